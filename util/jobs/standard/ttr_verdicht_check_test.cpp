#include "util/jobs/standard/ttr_verdicht_check.h"

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "util/jobs/standard/standard_test_fixture.h"

namespace juv {
namespace {

class TtrVerdichtCheckTest : public StandardJobsTest {
 protected:
  void SetUp() override {
    StandardJobsTest::SetUp();
    SetTableRegistry({{"TRECOD", 1, R"(F:\ALLGEM\DATEN\)"}, {"TTRACK", 1, R"(F:\ALLGEM\DATEN\)"}});
    InitWindowRegistry(kUtilitiesWindowRegistry);
    ASSERT_TRUE(RegisterWindow("ZM_Check_TTR_Verdicht", {{"TRECOD ALIAS TRECOD_S", "SHARED"},
                                                         {"TRECOD ALIAS TRECOD", "READONLY"},
                                                         {"TTRACK ALIAS TTRACK", "READONLY"}})
                    .ok());
  }

  // Carriers {number, compressed into} and tracks {number, production}.
  void Make(const std::vector<std::pair<std::string, std::string>>& carriers,
            const std::vector<std::pair<std::string, std::string>>& tracks) {
    MakeIndexed("TRECOD", {{"TT_BESTNR", 'C', 6, 0, 0}, {"VERDICHT", 'C', 6, 0, 0}}, "TT_BESTNR",
                carriers);
    MakeIndexed("TTRACK", {{"TT_BESTNR", 'C', 6, 0, 0}, {"TT_PRODNR", 'C', 5, 0, 0}}, "TT_BESTNR",
                tracks);
  }

  void MakeIndexed(const std::string& name, std::vector<plat::table::FieldDescriptor> fields,
                   const std::string& key,
                   const std::vector<std::pair<std::string, std::string>>& rows) {
    const std::filesystem::path folder = root_ / "F" / "ALLGEM" / "DATEN";
    const std::filesystem::path file = folder / (name + ".DBF");
    ASSERT_TRUE(
        plat::table::WorkArea::Create(file, fields, plat::table::TableEngine::kDbfNtx).ok());
    plat::table::OpenOptions options;
    options.path = file;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const auto& [a, b] : rows) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put(1, plat::Value(a)).ok());
      ASSERT_TRUE((*area)->Put(2, plat::Value(b)).ok());
    }
    ASSERT_TRUE(
        (*area)->CreateIndex({.file = folder / (name + "K1.NTX"), .key_expression = key}).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }

  std::string Report() const { return Get("C/Temp/ZM_TTR_VerdichtungsCheck.txt"); }

  WindowRegistryScope windows_;
  TableRegistryScope tables_;
};

TEST_F(TtrVerdichtCheckTest, ReportsChainsUnknownTargetsOtherTitlesAndRings) {
  Make({{"A", "B"},    // A -> B -> C: chain of 2, same titles as C
        {"B", "C"},    // B -> C: same titles
        {"C", ""},     //
        {"D", "E"},    // D -> E: other titles
        {"E", " "},    //
        {"F", "G"},    // F -> G -> X, X missing
        {"G", "X"},    //
        {"R1", "R2"},  // a ring
        {"R2", "R1"},  //
        {"S", "S"}},   // compressed into itself
       {{"A", "00002"},
        {"A", "00001"},
        {"B", "00001"},
        {"B", "00002"},
        {"C", "00001"},
        {"C", "00002"},
        {"D", "00001"},
        {"E", "00001"},
        {"E", "00003"}});
  responder_.AnswerKey(13);  // start
  responder_.AnswerKey(13);  // end message
  EXPECT_EQ(ZM_CHECK_TTR_VERDICHT(), JobOutcome::kDoneReal);
  const std::string b31(31, ' ');
  EXPECT_EQ(Report(),
            "Prüfung Tonträger auf ungültige und Mehrfachverdichtungen  16.12.2026\r\n"
            "A      *** WARNUNG *** Kettenverdichtung: 2\r\n"
            "D      *** FEHLER *** Verdichtung auf andere Titel\r\n" +
                b31 + "D     : 00001\r\n" + b31 + "E     : 00001 00003\r\n" +
                "F      *** WARNUNG *** Kettenverdichtung: 2\r\n"
                "F      *** FEHLER *** Verdichtungsnummer unbekannt: X     \r\n"
                "R1     *** FEHLER *** Zyklische Verdichtung: R1    \r\n"
                "R2     *** FEHLER *** Zyklische Verdichtung: R2    \r\n"
                "S      *** FEHLER *** Zyklische Verdichtung: S     \r\n"
                "Tonträger geprüft     :      10\r\n"
                "falsche Verdichtungen :       4\r\n"
                "Mehrfach-Verdichtungen:       2\r\n");
  EXPECT_EQ(LastMeldung().front(), "Ende der Verarbeitung");
  // G's own target is missing: the plain box, and no line of its own.
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Programmfehler 2 "), lines.end());
}

// Tables that do not open make a failed run, never a finished one: no end
// message, and the reason in the error log.
TEST_F(TtrVerdichtCheckTest, TablesThatDoNotOpenFailTheRun) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* logged;  // a line of the error log
  };
  plat::table::TableContext other;
  const Case cases[] = {
      {"missing table",
       [this] { std::filesystem::remove(root_ / "F" / "ALLGEM" / "DATEN" / "TRECOD.DBF"); },
       "Datei: TRECOD nicht vorhanden!\r\n"},
      {"missing index",
       [this] { std::filesystem::remove(root_ / "F" / "ALLGEM" / "DATEN" / "TTRACKK1.NTX"); },
       "Datei: TTRACKK1 nicht vorhanden!\r\n"},
      {"table held by another program",
       [this, &other] {
         plat::table::OpenOptions options;
         options.path = root_ / "F" / "ALLGEM" / "DATEN" / "TTRACK.DBF";
         options.alias = "FREMD";
         options.mode = plat::table::ShareMode::kExclusive;
         ASSERT_TRUE(other.Use(options).ok());
       },
       "Fehler beim Öffnen der Tabelle: TTRACK\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make({{"A", "B"}, {"B", ""}}, {{"A", "00001"}, {"B", "00001"}});
    std::filesystem::remove(root_ / "F" / "ALLGEM" / "PROT" / "_JUV_Error_Log.TXT");
    std::filesystem::remove(root_ / "C" / "Temp" / "ZM_TTR_VerdichtungsCheck.txt");
    c.arrange();
    ClearJobOutcome();
    for (int i = 0; i < 3; ++i) responder_.AnswerKey(13);  // start, both error boxes
    EXPECT_EQ(ZM_CHECK_TTR_VERDICHT(), JobOutcome::kFailed);
    EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
    EXPECT_EQ(LastMeldung().front(),
              "Das Öffnen der Dateien für das Fenster 'ZM_CHECK_TTR_VERDICHT'");
    const std::string log = Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(plat::table::CurrentTableContext().Find("TRECOD_S"), nullptr);
    (void)other.CloseAll();
    for (const char* name : {"TRECOD", "TTRACK"}) {
      for (const char* ext : {".DBF", "K1.NTX"}) {
        std::filesystem::remove(root_ / "F" / "ALLGEM" / "DATEN" / (name + std::string(ext)));
      }
    }
  }
}

TEST_F(TtrVerdichtCheckTest, EscAtThePromptChangesNothing) {
  Make({{"A", "B"}}, {});
  responder_.AnswerKey(0);
  EXPECT_EQ(ZM_CHECK_TTR_VERDICHT(), JobOutcome::kDeclined);
  EXPECT_FALSE(std::filesystem::exists(root_ / "C" / "Temp" / "ZM_TTR_VerdichtungsCheck.txt"));
}

}  // namespace
}  // namespace juv
