// The GVL number import on a TARCE2 of three tracks with one GVL export and
// one SourceAudio export in the import folder: the reference forms, the
// number rules, the rows of the export table, the test run that changes no
// byte, the files refused whole, seeded mutations of both files and an OEM
// installation.
#include "util/jobs/veo/import_gvl_nummern.h"

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/program_end.h"
#include "framework/util/conversions.h"
#include "util/batch/testing/file_mutations.h"
#include "util/jobs/veo/gvl_test_fixture.h"

namespace juv {
namespace {

constexpr char kImportGvlNummernOrdner[] = "F/temp/import_GVL_Nummern/";
constexpr char kImportGvlNummernExport[] = "C/Temp/VEO_Import_GVL_Nr.dbf";

// A GVL export line: row number, title (column 3), reference (13), GVL
// number (14), ISRC (15), and the rest of the 41 columns empty.
std::string GvlZeile(const std::string& row, const std::string& titel, const std::string& ref,
                     const std::string& gvl, const std::string& isrc) {
  std::vector<std::string> cells(41);
  cells[0] = row;
  cells[2] = titel;
  cells[12] = ref;
  cells[13] = gvl;
  cells[14] = isrc;
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i == 0 ? "" : "\t") + cells[i];
  return line + "\r\n";
}

// A SourceAudio export line: title (column 2), catalogue (7), track (12),
// ISRC (31), GVL number (135).
std::string SaZeile(const std::string& titel, const std::string& kat, const std::string& track,
                    const std::string& isrc, const std::string& gvl) {
  std::vector<std::string> cells(135);
  cells[0] = "4711";
  cells[1] = titel;
  cells[6] = kat;
  cells[11] = track;
  cells[30] = isrc;
  cells[134] = gvl;
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i == 0 ? "" : "\t") + cells[i];
  return line + "\r\n";
}

std::string GvlDatei() {
  return GvlZeile("Row", "Title", "Reference", "GVL", "ISRC") +
         GvlZeile("1", "Love Song", "KX450.7.1", "500", "DEXY4190005") +
         GvlZeile("2", "Other", "GOR_GOR_0456_045", "300", "") +
         GvlZeile("3", "Nub", "KET_NUB_0007_x_012", "", "") +
         GvlZeile("4", "x", "UKA0815.1.1", "1", "") + GvlZeile("5", "x", "VARN12.1.1", "1", "") +
         GvlZeile("6", "x", "DWOL 7.1", "1", "") +
         GvlZeile("7", "Gor", "GOR_GOR_0456_045", " ", "XX");
}

std::string SaDatei() {
  std::string head = SaZeile("Title", "Cat", "Track", "ISRC", "GVL Number");
  head.replace(0, 4, "SourceAudio ID");
  return head + SaZeile("Nub", "nub07", "12", "", "") +
         SaZeile("Love Song", "KX450", "7", "", "99");
}

class ImportGvlNummernTest : public GvlJobTest {
 protected:
  void SetUp() override {
    GvlJobTest::SetUp();
    Fill("TARCE2",
         {Track("KX450", "007", "01", "Love Song (Radio Edit)", "DE-XY4190005", "00000000300"),
          Track("GOR0456", "045", "00", "Gor", "", "00000000500"),
          Track("NUB07", "012", "00", "Nub", "", "")});
  }

  void Files(const std::string& gvl = GvlDatei(), const std::string& sa = SaDatei()) {
    Put(std::string(kImportGvlNummernOrdner) + "a_gvl.txt", gvl);
    Put(std::string(kImportGvlNummernOrdner) + "b_sa.txt", sa);
  }

  // Runs the job with the start key, `refused` files acknowledged and
  // "~Nein" to the Excel question.
  JobOutcome Run(int key, int refused = 0) {
    responder_.AnswerKey(key);
    for (int i = 0; i < refused; ++i) responder_.AnswerKey(kKeyNone);
    responder_.AnswerKey(27);
    return VEO_IMPORT_GVL_NUMMERN();
  }
};

TEST_F(ImportGvlNummernTest, RealRunThroughTheDriverUpdatesAndReports) {
  Files();
  const std::string protocol = Drive(VEO_IMPORT_GVL_NUMMERN, "13\n27\n");
  EXPECT_EQ(protocol, GoldenUtf8(protocol, "import_gvl_nummern_test.protocol"));
  const std::string test_rows = DbfRows(kImportGvlNummernExport);
  const std::string real = Drive(VEO_IMPORT_GVL_NUMMERN, "10\n27\n");
  EXPECT_EQ(real, GoldenUtf8(real, "import_gvl_nummern.protocol"));
  EXPECT_EQ(Tracks(),
            (std::vector<std::string>{"GOR0456        |045|00|            |00000000500         ",
                                      "KX450          |007|01|DE-XY4190005|00000000500         ",
                                      "NUB07          |012|00|            |00000000000         "}));
  const std::string rows = DbfRows(kImportGvlNummernExport);
  if (HasDbfread()) {
    EXPECT_EQ(rows, GoldenUtf8(rows, "import_gvl_nummern.rows"));
    // The test run wrote the same rows.
    EXPECT_EQ(test_rows, rows);
  }
}

TEST_F(ImportGvlNummernTest, TestRunLeavesTheTrackTableByteIdentical) {
  Files();
  const std::string before = TableBytes("TARCE2");
  EXPECT_EQ(Run(13), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("TARCE2"), before);
  const std::vector<std::string> rows = Rows("TARCE2", 1, {"GVL_NR"});  // still the stored numbers
  EXPECT_EQ(rows, (std::vector<std::string>{"00000000500         ", "00000000300         ",
                                            "                    "}));
}

TEST_F(ImportGvlNummernTest, ATrackLockedElsewhereIsReportedAndLeft) {
  Put(std::string(kImportGvlNummernOrdner) + "g.txt",
      GvlZeile("Row", "", "", "", "") + GvlZeile("1", "Love Song", "KX450.7.1", "500", ""));
  ASSERT_TRUE(Use("TARCE2", "SHARED", "ANDERER"));
  ASSERT_TRUE(LESEN("ANDERER", 1, plat::Value("KX450          00701")));
  ASSERT_TRUE(SATZSPERRE("ANDERER"));
  const size_t seen = responder_.shown().size();
  ASSERT_EQ(Run(10), JobOutcome::kDoneReal);
  ASSERT_TRUE(plat::table::CurrentTableContext().Close("ANDERER").ok());
  EXPECT_EQ(plat::xbase::Trim(Rows("TARCE2", 1, {"GVL_NR"}).at(1)), "00000000300");
  if (HasDbfread()) {
    EXPECT_EQ(DbfRows(kImportGvlNummernExport),
              "Update gescheitert / Satzsperre!|ISRC weicht ab!||KX450|007|01|KX450.7.1|Love Song "
              "(Radio Edit)|Love Song|DE-XY4190005||1|2\n");
  }
  EXPECT_GT(responder_.shown().size(), seen);
}

TEST_F(ImportGvlNummernTest, NumberAndIsrcRules) {
  struct Case {
    const char* stored_gvl;
    const char* stored_isrc;
    const char* gvl;
    const char* isrc;
    const char* titel;
    std::vector<std::string> infos;  // INFO|INFO_ISRC|TITEL_ERR of each row
    const char* after;
  };
  const std::vector<Case> cases = {
      {"00000004711", "", "4711", "", "Nub", {"Update OK||"}, "00000004711"},
      {"500", "", "300", "", "Nub", {"kleinere GVL-Nr ignoriert||"}, "500"},
      {"300", "", "500", "", "Nub", {"Update OK||"}, "00000000500"},
      {"", "", "", "", "Nub", {"GVL-Nr ist Null!||"}, ""},
      {"7", "", "0", "", "Nub", {"kleinere GVL-Nr ignoriert||", "GVL-Nr ist Null!||"}, "7"},
      {"", "DE-XY4190005", "1", "DEXY4190005", "Nub", {"Update OK||"}, "00000000001"},
      {"", "DE-XY4190005", "1", "", "Nub", {"Update OK|ISRC weicht ab!|"}, "00000000001"},
      {"", "", "1", "DEXY4190005", "nub ", {"Update OK||"}, "00000000001"},
      {"", "", "1", "", "Nubber", {"Update OK||X"}, "00000000001"},
      {"", "", "1", "", "", {"Update OK||"}, "00000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored_gvl) + "/" + c.gvl + "/" + c.titel);
    (void)plat::table::CurrentTableContext().CloseAll();
    std::filesystem::remove_all(root_ / "F" / "ALLGEM");
    MakeTable("TARCE2");
    Fill("TARCE2", {Track("NUB07", "012", "00", "Nub", c.stored_isrc, c.stored_gvl)});
    std::filesystem::remove_all(root_ / kImportGvlNummernOrdner);
    Put(std::string(kImportGvlNummernOrdner) + "g.txt",
        GvlZeile("Row", "", "", "", "") + GvlZeile("1", c.titel, "NUB07.12.0", c.gvl, c.isrc));
    ASSERT_EQ(Run(10), JobOutcome::kDoneReal);
    plat::table::OpenOptions options;
    options.path = root_ / kImportGvlNummernExport;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    std::vector<std::string> infos;
    for (plat::Status s = (*area)->GoTop(); s.ok() && !(*area)->eof(); s = (*area)->Skip()) {
      infos.push_back(plat::xbase::Trim((*area)->Get("INFO")->AsString()) + "|" +
                      plat::xbase::Trim((*area)->Get("INFO_ISRC")->AsString()) + "|" +
                      plat::xbase::Trim((*area)->Get("TITEL_ERR")->AsString()));
    }
    (void)(*area)->Close();
    EXPECT_EQ(infos, c.infos);
    EXPECT_EQ(plat::xbase::Trim(Rows("TARCE2", 1, {"GVL_NR"}).at(0)), c.after);
  }
}

TEST_F(ImportGvlNummernTest, BadFilesAreRefusedWhole) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string good = GvlDatei();
  const std::vector<Case> cases = {
      {"empty", "", {"Fehler unbekannte Spalte-1: ", "Datei: g.txt", "Zeile: 1"}},
      {"layout", " Row\tx\r\n", {"Fehler unbekannte Spalte-1:  Row", "Datei: g.txt", "Zeile: 1"}},
      {"utf8 mark",
       "\xEF\xBB\xBF" + good,
       {"Fehler unbekannte Spalte-1: \xEF\xBB\xBFRow", "Datei: g.txt", "Zeile: 1"}},
      {"hyphen",
       good + GvlZeile("8", "Nub", "NUB07.12", "47-11", ""),
       {"GVL-Nummer fehlerhaft: 47-11", "Datei: g.txt", "Zeile: 9"}},
      {"twelve digits",
       GvlZeile("Row", "", "", "", "") + GvlZeile("1", "Nub", "NUB07.12", "123456789012", ""),
       {"GVL-Nummer fehlerhaft: 123456789012", "Datei: g.txt", "Zeile: 2"}},
      {"sa number",
       SaDatei() + SaZeile("Nub", "NUB07", "12", "", "x1"),
       {"GVL-Nummer fehlerhaft: x1", "Datei: g.txt", "Zeile: 4"}},
      {"nul", good + std::string("9\t\0\r\n", 5), {"Keine Textdatei!", "Datei: g.txt", "Zeile: 9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ / kImportGvlNummernOrdner);
    Put(std::string(kImportGvlNummernOrdner) + "g.txt", c.bytes);
    const std::string before = TableBytes("TARCE2");
    const size_t seen = responder_.shown().size();
    ASSERT_EQ(Run(10, 1), JobOutcome::kDoneReal);
    EXPECT_EQ(TableBytes("TARCE2"), before);
    std::vector<std::string> shown;
    const std::vector<TestResponder::Shown> boxes = responder_.shown();
    for (const auto& box : std::vector<TestResponder::Shown>(boxes.begin() + seen, boxes.end())) {
      if (!box.lines.empty() && box.lines.back() == "FEHLER - Datei wird ignoriert!") {
        shown.assign(box.lines.begin(), box.lines.end() - 1);
      }
    }
    EXPECT_EQ(shown, c.lines);
    plat::table::OpenOptions options;
    options.path = root_ / kImportGvlNummernExport;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    EXPECT_EQ((*area)->RecordCount().value_or(99), 0u);
    (void)(*area)->Close();
  }
}

TEST_F(ImportGvlNummernTest, ARefusedFileLeavesTheNextOneItsTurn) {
  Files("Kopf\r\n" + GvlDatei());
  ASSERT_EQ(Run(10, 1), JobOutcome::kDoneReal);
  // Only the SourceAudio file ran.
  EXPECT_EQ(plat::xbase::Trim(Rows("TARCE2", 1, {"GVL_NR"}).at(1)), "00000000300");
  EXPECT_EQ(plat::xbase::Trim(Rows("TARCE2", 1, {"GVL_NR"}).at(2)), "00000000000");
}

// Seeded mutations of both files: no crash, no box but the script's and
// the refusals; every GVL_NR the run left is empty or 11 digits.
TEST_F(ImportGvlNummernTest, MutatedFiles) {
  std::vector<std::string> files = {"F/ALLGEM/DATEN/TARCE2.DBF"};
  for (const std::string& key : Keys("TARCE2")) files.push_back("F/ALLGEM/DATEN/" + key + ".NTX");
  std::vector<std::string> bytes;
  for (const std::string& f : files) bytes.push_back(Get(f));
  const std::regex number("^([0-9]{11})? *$");
  for (unsigned seed = 1; seed <= 500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (size_t i = 0; i < files.size(); ++i) Put(files[i], bytes[i]);
    Files(MutateFile(GvlDatei(), rng), MutateFile(SaDatei(), rng));
    NoOpenResponder quiet("Excel-Protokoll öffnen?", 27);
    ResponderScope scope(quiet);
    quiet.AnswerKey(10);
    ASSERT_EQ(VEO_IMPORT_GVL_NUMMERN(), JobOutcome::kDoneReal);
    for (const auto& box : quiet.shown()) {
      if (box.kind != BoxKind::kMeldung) continue;
      const std::string first = box.lines.empty() ? "" : box.lines.front();
      const bool known =
          first == "Import GVL-Nummern" ||
          (box.lines.size() == 4 && box.lines[3] == "FEHLER - Datei wird ignoriert!");
      EXPECT_TRUE(known) << first;
    }
    for (const std::string& row : Rows("TARCE2", 1, {"GVL_NR"})) {
      EXPECT_TRUE(std::regex_match(row, number)) << row;
    }
    EXPECT_EQ(Rows("TARCE2", 1, {"ISRC_NR"}).size(), 3u);
  }
}

// An OEM installation: titles stored in code page 858 are reported as the
// ANSI installation reports them.
TEST_F(ImportGvlNummernTest, OemInstallationReportsTheSameText) {
  const std::string ansi_titel = "Müde Grüße";
  std::filesystem::remove_all(root_ / "F" / "ALLGEM");
  MakeTable("TARCE2");
  Fill("TARCE2", {Track("NUB07", "012", "00", ansi_titel, "", "")});
  Put(std::string(kImportGvlNummernOrdner) + "g.txt",
      GvlZeile("Row", "", "", "", "") + GvlZeile("1", ansi_titel, "NUB07.12.0", "5", ""));
  ASSERT_EQ(Run(13), JobOutcome::kDoneTest);
  const std::string ansi_rows = DbfRows(kImportGvlNummernExport);

  std::filesystem::remove_all(root_ / "F" / "ALLGEM");
  MakeTable("TARCE2");
  Fill("TARCE2", {Track("NUB07", "012", "00",
                        CONV_BEDINGT_TOOEMCP(ansi_titel, {.lCharset_ANSI = false}), "", "")});
  oMainWindow().lCharset_ANSI = false;
  SetCharsetSettings({.lCharset_ANSI = false, .cAnsiWaehrung = '\x80'});
  ASSERT_EQ(Run(13), JobOutcome::kDoneTest);
  EXPECT_EQ(DbfRows(kImportGvlNummernExport), ansi_rows);
  if (HasDbfread()) {
    EXPECT_NE(ansi_rows.find("Update OK||"), std::string::npos) << ansi_rows;
    EXPECT_NE(ansi_rows.find(plat::text::Cp1252ToUtf8(ansi_titel)), std::string::npos) << ansi_rows;
  }
}

}  // namespace
}  // namespace juv
