// The soundfile-ID import on a TARCE2 and SFAALL fixture: a test run
// writes the real run's report and changes nothing; the real run needs the
// service key, writes the allowed tracks and marks the records, and a
// second run lists them as done; refusals are explained; an installation's
// rule file replaces the built-in rows, a bad one stops before anything.
#include "util/jobs/veo/import_sfu_ids.h"

#include <string>
#include <vector>

#include "framework/base/public_vars.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

constexpr char kImportSfuIdsReport[] = "C/Temp/VEO_Import_SoundfileIDs.txt";
constexpr char kSfFolder[] = "temp/import_SoundfileIDs";

Record ImportSfuIdsTrack(const std::string& katalog, const std::string& track,
                         const std::string& version, const std::string& titel,
                         const std::string& sf_id = "", const std::string& status = "") {
  return {{"KATALOGNR", katalog}, {"TRACK_NR", track}, {"VERSION_NR", version},
          {"TRK_TITEL", titel},   {"SF_ID", sf_id},    {"SF_STATUS", status},
          {"WERKNR", "0000001"}};
}

Record Sound(const std::string& name, const std::string& id, const std::string& titel,
             const std::string& upload = "", const std::string& erledigt = "") {
  return {{"SF_NAME", name},
          {"SF_ID", id},
          {"TRK_TITEL", titel},
          {"D_UPLOAD", upload},
          {"UPDATED_JN", erledigt},
          {"KATALOGNR", erledigt.empty() ? "" : "OLD1"},
          {"TRACK_NR", erledigt.empty() ? "" : "001"},
          {"VERSION_NR", erledigt.empty() ? "" : "01"}};
}

class ImportSfuIdsTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("TARCE2");
    Fill("TARCE2", {ImportSfuIdsTrack("5URB001", "005", "02", "Song A"),
                    ImportSfuIdsTrack("ZUB014", "001", "01", "Erster"),
                    ImportSfuIdsTrack("ZUB014", "001", "02", "Zweiter"),
                    ImportSfuIdsTrack("ZUB014", "003", "01", "Dritter"),
                    ImportSfuIdsTrack("ZUB015", "001", "01", "Fremd"),
                    ImportSfuIdsTrack("DWEL001", "105", "01", "Dwel", "OTHER", "6"),
                    ImportSfuIdsTrack("KALM525", "102", "00", "Kalm", "", "4"),
                    ImportSfuIdsTrack("MORLI017", "003", "00", "Anders"),
                    ImportSfuIdsTrack("BEX004A", "012", "01", "Ganz anderer Titel"),
                    ImportSfuIdsTrack("FASU 056", "003", "00", "O'Neil"),
                    ImportSfuIdsTrack("HELD", "001", "01", "Held", "HELD01", "6"),
                    ImportSfuIdsTrack("GLEM1163", "012", "00", "Status neun", "", "9")});
  }

  void MakeSfaall(const std::vector<std::string>& left_out = {}) {
    VeoJobTest::MakeTable("SFAALL", kSfFolder);
    if (left_out.empty()) return;
    // Made anew without the fields: a table from outside.
    for (const char* file : {"SFAALL.DBF", "SFAALLK1.NTX", "SFAALLK2.NTX"}) {
      std::filesystem::remove(root_ / "F" / kSfFolder / file);
    }
    JobTableTest::MakeTable("SFAALL", left_out);
  }

  void FillSfaall() {
    Fill("SFAALL",
         {Sound("5URB_001_TK05.2_x", "ID0001", "Song A", "1600000000000"),
          Sound("ZUB014_002", "ID0002", "Zweiter"), Sound("ZUB014_009", "ID0003", "Neunter"),
          Sound("DWEL_001_105.1", "ID0004", "Dwel"), Sound("KALM_525_TK047", "ID0005", "Kalm"),
          Sound("XYZ_1", "ID0006", "Nix"), Sound("MORLI017_TK003", "ID0007", "Titel"),
          Sound("BEX004A_012B_x", "ID0008", "Titel"), Sound("Fasu056_03", "ID0009", "ONEIL Remix"),
          Sound("ZZ_DONE", "ID0010", "Done", "", "J"), Sound("ZZ_HELD", "HELD01", "Held"),
          Sound("GLEM_1163_012", "ID0012", "Status neun")});
  }

  std::vector<std::string> Tracks() {
    std::vector<std::string> rows;
    if (!Use("TARCE2", "READONLY")) return {"<not open>"};
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("TARCE2");
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
      std::string row;
      for (const char* f : {"KATALOGNR", "TRACK_NR", "VERSION_NR", "SF_NAME", "SF_ID", "SF_STATUS",
                            "SF_UPDAT", "SF_PROT"}) {
        plat::Result<plat::Value> v = area->Get(f);
        if (!row.empty()) row += "|";
        if (v.ok()) row += v->IsDate() ? v->AsDate().Dtos() : v->AsString();
      }
      rows.push_back(row);
    }
    (void)plat::table::CurrentTableContext().Close("TARCE2");
    return rows;
  }
  std::vector<std::string> Marks() {
    return Rows("SFAALL", 2,
                {"SF_ID", "UPDATED_JN", "KATALOGNR", "TRACK_NR", "VERSION_NR", "DUBLETTE_X"});
  }

  void Echtlauf() {
    responder_.AnswerKey(10);
    Service();
    responder_.AnswerKey(27);  // do not open the report
  }
};

TEST_F(ImportSfuIdsTest, TestRunWritesTheRealReportAndChangesNothing) {
  MakeSfaall();
  FillSfaall();
  const std::string tarce2 = TableBytes("TARCE2");
  const std::string sfaall = TableBytes("SFAALL");
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("TARCE2"), tarce2);
  EXPECT_EQ(TableBytes("SFAALL"), sfaall);
  const std::string test_report = Get(kImportSfuIdsReport);
  EXPECT_EQ(test_report, GoldenOf(test_report, "import_sfu_ids.golden"));

  Echtlauf();
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get(kImportSfuIdsReport), test_report);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Protokoll öffnen?",
                                      R"(Datei: C:\Temp\VEO_Import_SoundfileIDs.txt)"}));

  const std::vector<std::string> tracks = Tracks();
  const auto row = [&](const std::string& start) {
    for (const std::string& r : tracks) {
      if (r.rfind(start, 0) == 0) return r;
    }
    return std::string("<none>");
  };
  const std::string blank_id(20, ' ');
  EXPECT_EQ(row("5URB001        |005|02"),
            "5URB001        |005|02|" + std::string("5URB_001_TK05.2_x") + std::string(43, ' ') +
                "|ID0001" + std::string(14, ' ') + "|6|20200913|(Info aus GEMA-Download)" +
                std::string(16, ' '));
  EXPECT_NE(row("ZUB014         |001|02").find("|ID0002"), std::string::npos);
  EXPECT_NE(row("BEX004A        |012|01").find("|ID0008"), std::string::npos);
  EXPECT_NE(row("FASU 056       |003|00").find("|ID0009"), std::string::npos);
  // Refused tracks keep what they had.
  EXPECT_NE(row("DWEL001        |105|01").find("|OTHER"), std::string::npos);
  EXPECT_EQ(row("KALM525        |102|00").find("ID0005"), std::string::npos);
  EXPECT_EQ(row("MORLI017       |003|00").find("ID0007"), std::string::npos);
  EXPECT_EQ(row("GLEM1163       |012|00").find("ID0012"), std::string::npos);

  const std::vector<std::string> marks = Marks();
  EXPECT_EQ(marks[0], "HELD01              | |               |   |  | ");
  EXPECT_EQ(marks[1], "ID0001              |J|5URB001        |005|02| ");
  EXPECT_EQ(marks[2], "ID0002              |J|ZUB014         |001|02| ");
  EXPECT_EQ(marks[3], "ID0003              | |               |   |  | ");
  EXPECT_EQ(marks[4], "ID0004              |N|DWEL001        |105|01|X");

  // A second run lists what the first did and writes nothing more.
  const std::string after = TableBytes("TARCE2");
  Echtlauf();
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kDoneReal);
  EXPECT_EQ(TableBytes("TARCE2"), after);
  EXPECT_EQ(Get(kImportSfuIdsReport),
            GoldenOf(Get(kImportSfuIdsReport), "import_sfu_ids_second.golden"));
}

TEST_F(ImportSfuIdsTest, ARunningNumberBeyondAnyCatalogueFindsNoTrack) {
  MakeSfaall();
  Fill("SFAALL", {Sound("ZUB014_99999999999999999999", "ID0099", "Erster")});
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kDoneTest);
  const std::string report = Get(kImportSfuIdsReport);
  EXPECT_NE(report.find("Trackzuordnung ist nicht möglich für: ZUB014"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("Laufende Nummer ermittelt"), std::string::npos) << report;
}

TEST_F(ImportSfuIdsTest, RealRunNeedsTheServiceKey) {
  MakeSfaall();
  FillSfaall();
  const std::string tarce2 = TableBytes("TARCE2");
  responder_.AnswerKey(10);
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kDeclined);
  EXPECT_EQ(FirstLines().back(), "Echtlauf: Service-Bestätigung!");
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("TARCE2"), tarce2);
  EXPECT_FALSE(Exists(kImportSfuIdsReport));
}

TEST_F(ImportSfuIdsTest, SfaallWithoutAFieldIsRefusedBeforeAnyTrack) {
  MakeSfaall({"DUBLETTE_X"});
  FillSfaall();
  const std::string tarce2 = TableBytes("TARCE2");
  responder_.AnswerKey(10);
  Service();
  responder_.AnswerKey(0);
  EXPECT_EQ(Ending([] { (void)VEO_IMPORT_SFU_IDS(); }), 1);
  EXPECT_EQ(LastMeldung().front(), "Feld fehlt in SFAALL: DUBLETTE_X");
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(TableBytes("TARCE2"), tarce2);
}

TEST_F(ImportSfuIdsTest, TheInstallationsRuleFileIsUsedInPlaceOfTheBuiltInRows) {
  MakeSfaall();
  Fill("SFAALL", {Sound("5URB_001_TK05.2_x", "ID0001", "Song A"),
                  Sound("NEU-5URB001-005.02", "ID0002", "Song A")});
  std::string file;
  for (const std::string& line : veo::BuiltInCatalogRuleLines()) {
    if (line.rfind("\"5URB\"", 0) != 0) file += line + "\r\n";
  }
  file += "\"NEU-\"|exakt|5-11 > 13|nein|V3\r\n";
  Put("F/ALLGEM/INITS/VEO_SF_Katalogregeln.txt", file);
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kDoneTest);
  const std::string report = Get(kImportSfuIdsReport);
  EXPECT_NE(report.find("Fehler: 5URB_001_TK05.2_x\r\n        Ermittelten Track nicht gefunden: "
                        "               .000.00\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("OK    : NEU-5URB001-005.02\r\n        5URB001        .005.02\r\n"),
            std::string::npos)
      << report;
}

TEST_F(ImportSfuIdsTest, ABadRuleLineStopsBeforeAnythingIsOpened) {
  MakeSfaall();
  FillSfaall();
  Put("F/ALLGEM/INITS/VEO_SF_Katalogregeln.txt",
      veo::BuiltInCatalogRuleLines()[0] + "\r\n\r\n\"X\"|exakt|1-2|ja|-\r\n");
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Katalogregeln fehlerhaft - Abbruch!",
                                      R"(Datei: F:\ALLGEM\INITS\VEO_SF_Katalogregeln.txt)",
                                      "Zeile 3: \"X\"|exakt|1-2|ja|-"}));
  EXPECT_FALSE(Exists(kImportSfuIdsReport));
}

TEST_F(ImportSfuIdsTest, ARulesFileAboveItsBoundStopsBeforeAnythingIsOpened) {
  MakeSfaall();
  FillSfaall();
  std::string rules;
  for (int i = 0; i < 10001; ++i) rules += "\r\n";
  Put("F/ALLGEM/INITS/VEO_SF_Katalogregeln.txt", rules);
  responder_.AnswerKey(0);
  EXPECT_EQ(VEO_IMPORT_SFU_IDS(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Katalogregeln fehlerhaft - Abbruch!",
                                      R"(Datei: F:\ALLGEM\INITS\VEO_SF_Katalogregeln.txt)",
                                      "Quelldatei hat zu viele Zeilen (mehr als 10000)!"}));
  EXPECT_FALSE(Exists(kImportSfuIdsReport));
}

}  // namespace
}  // namespace juv
