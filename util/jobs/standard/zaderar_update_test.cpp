#include "util/jobs/standard/zaderar_update.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "util/batch/testing/file_mutations.h"
#include "util/jobs/standard/standard_golden.h"
#include "util/jobs/standard/standard_test_fixture.h"

namespace juv {
namespace {

namespace fs = std::filesystem;

constexpr char kListe[] = "F/temp/_import/ZM_Zaderar.txt";

struct Artikel {
  std::string nr, bestnr, konto, gruppe, notiz;
};

// A list line: new number, old number, title, composer in fields 1, 4, 9
// and 13 of 13.
std::string Zeile(const std::string& neu, const std::string& alt, const std::string& titel,
                  const std::string& komponist) {
  std::vector<std::string> f(13);
  f[0] = neu;
  f[1] = "x";
  f[3] = alt;
  f[8] = titel;
  f[12] = komponist;
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
  return line + "\r\n";
}

const std::string kKopf = "Neu\tB\tC\tAlt\tE\tF\tG\tH\tTitel\tJ\tK\tL\tKomponist\r\n";

std::string Liste() {
  return kKopf + Zeile("NEW1", "OLD1", "Sonate", "Bach") +  // switched
         Zeile("NEW2", "OLD2", "Fuge", "Bach") +            // other supplier
         Zeile("NEW3", "OLD3", "Lied", "Wolf") +            // group PH
         Zeile("NEW4", "DUP", "Duo", "Haydn") +             // three articles
         Zeile("EXIST", "OLD1", "Schon da", "Reger") +      // new number exists
         Zeile("NEW6", "UNKNOWN", "Fremd", "Berg") +        // old number unknown
         "   \r\n" +                                        // blank: read, skipped
         Zeile("NEW7890ABCDEF", " OLD7 ", "\"Das \"\"Lied\"\"\"", "Mahler") +  // cut to 10
         Zeile("", "OLD9", "", "");  // fields 1, 9, 13 blank
}

class ZaderarUpdateTest : public StandardJobsTest {
 protected:
  std::string TableFolder(const std::string& name) const override { return "ABTVERT/DATEN"; }

  void SetUp() override {
    StandardJobsTest::SetUp();
    JobTableTest::MakeTable("VARTIK", {}, {{"LF_BESTNR", 10}});
    ASSERT_TRUE(JobTableTest::Use("VARTIK"));
    for (const Artikel& a : std::vector<Artikel>{{"A1", "OLD1", "1019985", "NOT", ""},
                                                 {"A2", "OLD2", "1000000", "NOT", ""},
                                                 {"A3", "OLD3", "1019985", "PH ", ""},
                                                 {"A4", "DUP", "1019985", "NOT", ""},
                                                 {"A5", "DUP", "1019985", "NOT", ""},
                                                 {"A6", "DUP", "1000000", "NOT", ""},
                                                 {"A7", "OLD7", "1019985", "NOT", "Notiz 7"},
                                                 {"A8", "EXIST", "1019985", "NOT", ""}}) {
      Add("VARTIK", {{"ARTIKELNR", a.nr},
                     {"LF_BESTNR", a.bestnr},
                     {"LF_KONTO", a.konto},
                     {"ARTIKELGR", a.gruppe},
                     {"EDITION", "ED " + a.nr},
                     {"TITEL", "Titel " + a.nr},
                     {"KOMPONIST", "Komp " + a.nr}});
      if (!a.notiz.empty()) {
        ASSERT_TRUE(Area("VARTIK").Put("NOTIZ", plat::Value(a.notiz)).ok());
        ASSERT_TRUE(Area("VARTIK").Commit().ok());
      }
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("VARTIK").ok());
  }

  // The files of VARTIK (DBF, DBT, NTX) by name.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(root_ / "F" / "ABTVERT" / "DATEN")) {
      files[entry.path().filename().string()] =
          Get("F/ABTVERT/DATEN/" + entry.path().filename().string());
    }
    return files;
  }

  void Restore(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) Put("F/ABTVERT/DATEN/" + name, bytes);
  }

  std::vector<std::string> Articles() {
    EXPECT_TRUE(JobTableTest::Use("VARTIK", "READONLY"));
    std::vector<std::string> rows =
        StoredRows(Area("VARTIK"), 1, {"ARTIKELNR", "LF_BESTNR", "LF_KONTO", "NOTIZ"});
    (void)plat::table::CurrentTableContext().Close("VARTIK");
    return rows;
  }

  std::string Export() const { return ExportRows(root_, "ZM_Zaderar.dbf"); }

  JobOutcome Run(int key) {
    responder_.AnswerKey(key);
    responder_.AnswerKey(0);  // end message (or the refusal): closed
    return ZM_UPDATE_ZADERARARTIKEL();
  }
};

TEST_F(ZaderarUpdateTest, TestRunExportsEveryLineAndChangesNothing) {
  Put(kListe, Liste());
  const auto before = Files();
  std::string protocol;
  EXPECT_EQ(DriveStandardJob(
                root_, "ZM_Update_ZaderarArtikel", "10\n27\n",
                [] { (void)ZM_UPDATE_ZADERARARTIKEL(); }, protocol),
            kJobTestDone);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneTest);
  EXPECT_EQ(Files(), before);
  const std::string exported = Export();
  EXPECT_EQ(exported, StandardGoldenOf(exported, "zaderar_export.golden"));
  EXPECT_EQ(protocol, ProtocolGoldenOf(protocol, "zaderar_test.protocol"));
}

TEST_F(ZaderarUpdateTest, RealRunSwitchesTheArticlesAndASecondRunNone) {
  Put(kListe, Liste());
  EXPECT_EQ(Run(13), JobOutcome::kDoneReal);
  EXPECT_EQ(Export(), StandardGolden("zaderar_export.golden"));
  EXPECT_EQ(Articles(), (std::vector<std::string>{
                            "A1        |NEW1      |1024063|Alte Lieferanten-Nr.: OLD1\r\n",
                            "A2        |OLD2      |1000000|", "A3        |OLD3      |1019985|",
                            "A4        |DUP       |1019985|", "A5        |DUP       |1019985|",
                            "A6        |DUP       |1000000|",
                            "A7        |NEW7890ABC|1024063|Alte Lieferanten-Nr.: OLD7\r\nNotiz 7",
                            "A8        |EXIST     |1019985|"}));
  const auto after = Files();
  EXPECT_EQ(Run(13), JobOutcome::kDoneReal);
  EXPECT_EQ(Files(), after);
  const std::string second = Export();
  EXPECT_EQ(second, StandardGoldenOf(second, "zaderar_export_second.golden"));
}

TEST_F(ZaderarUpdateTest, LockedArticleStaysAndIsNotReportedAgain) {
  Put(kListe, kKopf + Zeile("NEW1", "OLD1", "Sonate", "Bach"));
  // Another workstation holds A1.
  ASSERT_TRUE(JobTableTest::Use("VARTIK", "SHARED", "HOLD"));
  ASSERT_TRUE(Area("HOLD").Goto(1).ok());
  ASSERT_TRUE(*Area("HOLD").LockRecord());
  EXPECT_EQ(Run(13), JobOutcome::kDoneReal);
  ASSERT_TRUE(plat::table::CurrentTableContext().Close("HOLD").ok());
  EXPECT_EQ(Export(),
            "A1|ED A1|NOT|OLD1|NEW1|1019985|Komp A1|Titel A1|Bach|Sonate|\r\n"
            "A1|ED A1|NOT|OLD1|NEW1|1019985|Komp A1|Titel A1|||Update gescheitert!\r\n"
            "A3|ED A3|PH|OLD3||1019985|Komp A3|Titel A3|||Artikel nicht in Zaderar-Datei!\r\n"
            "A4|ED A4|NOT|DUP||1019985|Komp A4|Titel A4|||Artikel nicht in Zaderar-Datei!\r\n"
            "A5|ED A5|NOT|DUP||1019985|Komp A5|Titel A5|||Artikel nicht in Zaderar-Datei!\r\n"
            "A7|ED A7|NOT|OLD7||1019985|Komp A7|Titel A7|||Artikel nicht in Zaderar-Datei!\r\n"
            "A8|ED A8|NOT|EXIST||1019985|Komp A8|Titel A8|||Artikel nicht in Zaderar-Datei!\r\n");
  EXPECT_EQ(Articles().front(), "A1        |OLD1      |1019985|");
}

TEST_F(ZaderarUpdateTest, BadListsChangeNothing) {
  struct Case {
    std::string name;
    std::optional<std::string> bytes;
    std::vector<std::string> message;
  };
  const std::string path = R"(F:\temp\_import\ZM_Zaderar.txt)";
  const std::vector<Case> cases = {
      {"missing", std::nullopt, {"Datei fehlt oder ist leer:", path}},
      {"empty", "", {"Datei fehlt oder ist leer:", path}},
      {"twelve fields",
       kKopf + Zeile("NEW1", "OLD1", "a", "b") + "N\tb\tc\tOLD2\te\tf\tg\th\ti\tj\tk\tl\r\n",
       {"Zu wenige Felder (mindestens 13)!", "Datei: " + path, "Zeile: 3",
        "Es wurde nichts geändert!"}},
      {"unclosed quote",
       kKopf + Zeile("NEW1", "OLD1", "\"Sonate", "Bach"),
       {"Anführungszeichen nicht geschlossen!", "Datei: " + path, "Zeile: 2",
        "Es wurde nichts geändert!"}},
      {"too many lines",
       [] {
         std::string list = kKopf;
         for (int i = 0; i < 500000; ++i) list += "\r\n";
         return list;
       }(),
       {"Quelldatei hat zu viele Zeilen (mehr als 500000)!", "Datei: " + path,
        "Es wurde nichts geändert!"}}};
  const auto before = Files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root_ / kListe);
    if (c.bytes) Put(kListe, *c.bytes);
    EXPECT_EQ(Run(13), JobOutcome::kFailed);
    EXPECT_EQ(LastMeldung(), c.message);
    EXPECT_EQ(Files(), before);
    EXPECT_FALSE(Exists("C/Temp/ZM_Zaderar.dbf"));
  }
}

// A line of far more fields than the list has (a spreadsheet saved with
// every empty column) is split only as far as needed; its first thirteen
// fields count as in any other line.
TEST_F(ZaderarUpdateTest, LineOfEndlessTabsKeepsItsFields) {
  std::string list = Liste();
  const std::string first = Zeile("NEW1", "OLD1", "Sonate", "Bach");
  const size_t at = list.find(first);
  ASSERT_NE(at, std::string::npos);
  list.insert(at + first.size() - 2, std::string(200000, '\t') + "x");
  Put(kListe, list);
  EXPECT_EQ(Run(10), JobOutcome::kDoneTest);
  EXPECT_EQ(Export(), StandardGolden("zaderar_export.golden"));
}

TEST_F(ZaderarUpdateTest, MutatedListsImportOrChangeNothing) {
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const auto before = Files();
  const std::string list = Liste();
  for (int i = 0; i < 500; ++i) {
    Put(kListe, MutateFile(list, rng));
    const JobOutcome outcome = Run(13);
    if (outcome == JobOutcome::kDoneReal) {
      EXPECT_EQ(LastMeldung().front(), "Ende der Verarbeitung") << i;
    } else {
      ASSERT_EQ(outcome, JobOutcome::kFailed) << i;
      const std::string first = LastMeldung().front();
      EXPECT_TRUE(first == "Zu wenige Felder (mindestens 13)!" ||
                  first == "Anführungszeichen nicht geschlossen!" ||
                  first == "Datei fehlt oder ist leer:")
          << i << ": " << first;
      EXPECT_EQ(Files(), before) << i;
    }
    EXPECT_EQ(responder_.pending(), 0u) << i;
    Restore(before);
  }
}

}  // namespace
}  // namespace juv
