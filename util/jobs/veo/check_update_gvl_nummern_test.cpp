// The GVL and ISRC check from GVL statements: numbers filled in only where
// the track has none, differences reported, the label rewrites on the way
// to the track, the test run that changes no byte, refused files and
// seeded mutations of a statement.
#include "util/jobs/veo/check_update_gvl_nummern.h"

#include <random>
#include <string>
#include <vector>

#include "framework/util/conversions.h"
#include "platform/text/cp1252.h"
#include "util/batch/testing/file_mutations.h"
#include "util/jobs/veo/gvl_test_fixture.h"

namespace juv {
namespace {

constexpr char kOrdner[] = "F/temp/_GVL_ID_Check/";
constexpr char kExport[] = "C/Temp/VEO_Check_Update_GVL_Nr.dbf";

std::string Zeile(const std::string& gvl, const std::string& ref, const std::string& titel,
                  const std::string& isrc) {
  return gvl + "\t" + ref + "\t" + titel + "\tInterpret\tKomponist\t" + isrc + "\tLC 0815\r\n";
}

const std::string kCheckUpdateGvlNummernKopf =
    "(GVL)\t(Hersteller)\tTitel\tInterpret\tKomponist\tISRC\tLabelcode\tMehr\r\n";

std::string Abrechnung() {
  return kCheckUpdateGvlNummernKopf + Zeile("4711", "BELQ-0815.2.1", "Song", "DE-AB1-19-00001") +
         Zeile("6", "VARN012.1.1", "Varn", "DEAB11900003") +
         Zeile("5", "VARN125.1.1", " v125 ", "") + Zeile("", "BX-12.3.1", "Bx", "DEAB11900004") +
         Zeile("7", "BX-471.1.1", "Other", "") + Zeile("1", "belq-0815.2.1", "Song", "") +
         Zeile("1", "AB47.3", "x", "") + Zeile("1", "---", "x", "") +
         Zeile("8", "VARN012.1.1", "Varn", "DE-AB1-19-00002");
}

class CheckUpdateGvlNummernTest : public GvlJobTest {
 protected:
  void SetUp() override {
    GvlJobTest::SetUp();
    Fill("TARCE2",
         {Track("BELQ0815", "002", "01", "Song", "", ""),
          Track("VARN 012", "001", "01", "Varn", "DEAB11900002", "00000000005"),
          Track("VARN125", "001", "01", "V125", "", "00000000005"),
          Track("BX012", "003", "01", "Bx", "", ""), Track("BX-471", "001", "01", "Bx4", "", "")});
  }

  JobOutcome Run(int key, int refused = 0) {
    responder_.AnswerKey(key);
    for (int i = 0; i < refused; ++i) responder_.AnswerKey(kKeyNone);
    responder_.AnswerKey(27);
    return VEO_CHECK_UPDATE_GVL_NUMMERN();
  }
};

TEST_F(CheckUpdateGvlNummernTest, FillsOnlyWhatIsEmptyThroughTheDriver) {
  Put(std::string(kOrdner) + "abrechnung.txt", Abrechnung());
  const std::string before = TableBytes("TARCE2");
  const std::string test = Drive(VEO_CHECK_UPDATE_GVL_NUMMERN, "13\n27\n");
  EXPECT_EQ(TableBytes("TARCE2"), before);
  const std::string test_rows = DbfRows(kExport);
  const std::string real = Drive(VEO_CHECK_UPDATE_GVL_NUMMERN, "10\n27\n");
  EXPECT_EQ(real, GoldenUtf8(real, "check_update_gvl_nummern.protocol"));
  EXPECT_EQ(Tracks(),
            (std::vector<std::string>{"BELQ0815       |002|01|DEAB11900001|00000004711         ",
                                      "BX-471         |001|01|            |                    ",
                                      "BX012          |003|01|DEAB11900004|00000000000         ",
                                      "VARN 012       |001|01|DEAB11900002|00000000005         ",
                                      "VARN125        |001|01|            |00000000005         "}));
  if (HasDbfread()) {
    const std::string rows = DbfRows(kExport);
    EXPECT_EQ(rows, GoldenUtf8(rows, "check_update_gvl_nummern.rows"));
    // The test run's rows differ only in the stored numbers before the update.
    EXPECT_EQ(test_rows, GoldenUtf8(test_rows, "check_update_gvl_nummern_test.rows"));
  }
}

TEST_F(CheckUpdateGvlNummernTest, BadFilesAreRefusedWhole) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<std::string> heading = {
      "Spaltenüberschriften nicht wie erwartet - Datei wird ignoriert!",
      "Soll: ",
      "(GVL)",
      "(Hersteller)",
      "Titel",
      "Interpret",
      "Komponist",
      "ISRC",
      "Labelcode",
      "Datei: g.txt",
      "Zeile: 1"};
  const std::vector<Case> cases = {
      {"empty", "", heading},
      {"third heading", "(GVL)\t(Hersteller)\t Titel\tInterpret\tKomponist\tISRC\tLabelcode\r\n",
       heading},
      {"utf8 mark", "\xEF\xBB\xBF" + Abrechnung(), heading},
      {"hyphen",
       Abrechnung() + Zeile("47-11", "BX-12.3.1", "Bx", ""),
       {"GVL-Nummer fehlerhaft: 47-11", "Datei: g.txt", "Zeile: 11",
        "FEHLER - Datei wird ignoriert!"}},
      {"twelve digits",
       kCheckUpdateGvlNummernKopf + Zeile("123456789012", "BX-12.3.1", "Bx", ""),
       {"GVL-Nummer fehlerhaft: 123456789012", "Datei: g.txt", "Zeile: 2",
        "FEHLER - Datei wird ignoriert!"}},
      {"short isrc",
       kCheckUpdateGvlNummernKopf + Zeile("1", "BX-12.3.1", "Bx", "DE-AB1-19-0000"),
       {"ISRC fehlerhaft: DE-AB1-19-0000", "Datei: g.txt", "Zeile: 2",
        "FEHLER - Datei wird ignoriert!"}},
      {"isrc sign",
       kCheckUpdateGvlNummernKopf + Zeile("1", "BX-12.3.1", "Bx", "DEAB1190000!"),
       {"ISRC fehlerhaft: DEAB1190000!", "Datei: g.txt", "Zeile: 2",
        "FEHLER - Datei wird ignoriert!"}},
      {"nul",
       Abrechnung() + std::string("1\t\0\r\n", 5),
       {"Keine Textdatei!", "Datei: g.txt", "Zeile: 11", "FEHLER - Datei wird ignoriert!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ / kOrdner);
    Put(std::string(kOrdner) + "g.txt", c.bytes);
    const std::string before = TableBytes("TARCE2");
    const size_t seen = responder_.shown().size();
    ASSERT_EQ(Run(10, 1), JobOutcome::kDoneReal);
    EXPECT_EQ(TableBytes("TARCE2"), before);
    std::vector<std::vector<std::string>> boxes;
    const std::vector<TestResponder::Shown> shown = responder_.shown();
    for (size_t i = seen; i < shown.size(); ++i) {
      if (shown[i].kind == BoxKind::kMeldung) boxes.push_back(shown[i].lines);
    }
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], c.lines);
    plat::table::OpenOptions options;
    options.path = root_ / kExport;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    EXPECT_EQ((*area)->RecordCount().value_or(99), 0u);
    (void)(*area)->Close();
  }
}

// An OEM installation: a title stored in code page 858 is compared and
// reported as the ANSI installation does.
TEST_F(CheckUpdateGvlNummernTest, OemInstallationReportsTheSameText) {
  const std::string titel = "Müde Grüße";
  const auto run = [&](const std::string& stored) {
    (void)plat::table::CurrentTableContext().CloseAll();
    std::filesystem::remove_all(root_ / "F" / "ALLGEM");
    MakeTable("TARCE2");
    Fill("TARCE2", {Track("BX012", "003", "01", stored, "", "")});
    Put(std::string(kOrdner) + "g.txt",
        kCheckUpdateGvlNummernKopf + Zeile("5", "BX-12.3.1", titel, ""));
    EXPECT_EQ(Run(13), JobOutcome::kDoneTest);
    return DbfRows(kExport);
  };
  const std::string ansi = run(titel);
  oMainWindow().lCharset_ANSI = false;
  SetCharsetSettings({.lCharset_ANSI = false, .cAnsiWaehrung = '\x80'});
  EXPECT_EQ(run(CONV_BEDINGT_TOOEMCP(titel, {.lCharset_ANSI = false})), ansi);
  if (HasDbfread()) {
    EXPECT_EQ(ansi.rfind("Update GVL-Nr|Update GVL-Nummer||", 0), 0u) << ansi;
    EXPECT_NE(ansi.find(plat::text::Cp1252ToUtf8(titel)), std::string::npos) << ansi;
  }
}

// Seeded mutations of a statement: no crash, no box but the script's and
// the refusals; a GVL_NR is empty, as stored or 11 digits, an ISRC_NR as
// stored or 12 letters and digits.
TEST_F(CheckUpdateGvlNummernTest, MutatedStatements) {
  std::vector<std::string> files = {"F/ALLGEM/DATEN/TARCE2.DBF"};
  for (const std::string& key : Keys("TARCE2")) files.push_back("F/ALLGEM/DATEN/" + key + ".NTX");
  std::vector<std::string> bytes;
  for (const std::string& f : files) bytes.push_back(Get(f));
  const auto digits = [](const std::string& text, size_t count, bool alnum) {
    const std::string t = plat::xbase::Trim(text);
    if (t.empty()) return true;
    if (t.size() != count) return false;
    for (unsigned char c : t) {
      if (alnum ? !std::isalnum(c) : !std::isdigit(c)) return false;
    }
    return true;
  };
  for (unsigned seed = 1; seed <= 500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (size_t i = 0; i < files.size(); ++i) Put(files[i], bytes[i]);
    Put(std::string(kOrdner) + "abrechnung.txt", MutateFile(Abrechnung(), rng));
    NoOpenResponder quiet("Excel-Protokoll öffnen?", 27);
    ResponderScope scope(quiet);
    quiet.AnswerKey(10);
    ASSERT_EQ(VEO_CHECK_UPDATE_GVL_NUMMERN(), JobOutcome::kDoneReal);
    for (const auto& box : quiet.shown()) {
      if (box.kind != BoxKind::kMeldung) continue;
      const std::string first = box.lines.empty() ? "" : box.lines.front();
      const bool known =
          first == "Import/Abgleich GVL-Nummern" ||
          first == "Spaltenüberschriften nicht wie erwartet - Datei wird ignoriert!" ||
          (box.lines.size() == 4 && box.lines[3] == "FEHLER - Datei wird ignoriert!");
      EXPECT_TRUE(known) << first;
    }
    const std::vector<std::string> rows = Rows("TARCE2", 1, {"GVL_NR", "ISRC_NR"});
    ASSERT_EQ(rows.size(), 5u);
    for (const std::string& row : rows) {
      const size_t bar = row.find('|');
      EXPECT_TRUE(digits(row.substr(0, bar), 11, false)) << row;
      EXPECT_TRUE(digits(row.substr(bar + 1), 12, true)) << row;
    }
  }
}

}  // namespace
}  // namespace juv
