// The Zinfonia work-ID import: a list with a found and an unknown work, a
// line without identifier, a work twice, an empty line and extra columns;
// a header-only list; a table of bad lists that each leave SMAT01
// byte-identical with their message; and 500 seeded mutations of the list.
#include "util/jobs/standard/zinfonia_ids.h"

#include <cstdlib>
#include <iostream>
#include <random>

#define JUV_COUNT_ALLOCATIONS  // this program counts what it allocates
#include "framework/util/testing/allocation_peak.h"
#undef JUV_COUNT_ALLOCATIONS  // not for the next files of a unity batch
#include "util/batch/testing/file_mutations.h"
#include "util/jobs/standard/vgm_test_fixture.h"

namespace juv {
namespace {

constexpr char kQuelle[] = "F/temp/BrelvanZinfoniaIDs.txt";
constexpr char kZinfoniaIdsReport[] = "C/Temp/Import_Zinfonia_WORKIDs.txt";

const std::string kZinfoniaIdsListe =
    "TonveraID\tZinfoniaID\tBemerkung\r\n"
    "1000001\tZF-0001\tx\r\n"
    "1234567\tZF-9999\r\n"
    "\r\n"
    "1000002\r\n"
    "1000003\tZF-alt\r\n"
    "1000003\tZF-0003\r\n";

class ZinfoniaIdsTest : public VgmJobsTest {
 protected:
  void SetUp() override {
    VgmJobsTest::SetUp();
    MakeTables({"SMAT01"});
    Fill("SMAT01", {{{"WERKNR", "1000001"}, {"TITEL1", "Eins"}, {"ZINF_WRKID", "ALT1"}},
                    {{"WERKNR", "1000002"}, {"TITEL1", "Zwei"}, {"ZINF_WRKID", "ALT2"}},
                    {{"WERKNR", "1000003"}, {"TITEL1", "Drei"}}});
  }

  std::vector<std::string> Ids() { return TableRows("SMAT01", 1, {"WERKNR", "ZINF_WRKID"}); }

  // Runs the job with "~Ja" and the one box that ends it answered; the
  // exit code of a program end, or -1.
  int Run() {
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    return Ending([] { (void)SMAT01_IMPORT_ZINFONIA_IDS(); });
  }
};

TEST_F(ZinfoniaIdsTest, ImportsTheListThroughTheDriver) {
  Put(kQuelle, kZinfoniaIdsListe);
  ASSERT_EQ(
      Drive("SMAT01_IMPORT_ZINFONIA_IDS", "10\n13\n", [] { (void)SMAT01_IMPORT_ZINFONIA_IDS(); }),
      kJobTestDone)
      << protocol_;
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "zinfonia_ids.protocol", false));
  const std::string report = Get(kZinfoniaIdsReport);
  EXPECT_EQ(report, GoldenOf(report, "zinfonia_ids.golden", true));
  const std::string blank(20, ' ');
  EXPECT_EQ(Ids(),
            (std::vector<std::string>{"1000001|ZF-0001" + std::string(13, ' '), "1000002|" + blank,
                                      "1000003|ZF-0003" + std::string(13, ' ')}));
  EXPECT_EQ(TableRows("SMAT01", 1, {"TITEL1"}).at(1).substr(0, 5), "Zwei ");
}

TEST_F(ZinfoniaIdsTest, HeaderOnlyListCountsNothing) {
  Put(kQuelle, "TonveraID\tZinfoniaID\r\n");
  const std::string smat01 = TableBytes("SMAT01");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       0",
                                                     "Fehler :       0", "OK:            0"}));
  EXPECT_EQ(Get(kZinfoniaIdsReport), "WerkNr\tZinfonia-ID\r\n");
  EXPECT_EQ(TableBytes("SMAT01"), smat01);
}

TEST_F(ZinfoniaIdsTest, BadListsChangeNoByte) {
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no file
    int exit;                         // -1: the job returned
    std::vector<std::string> message;
  };
  const std::string datei = R"(Datei: F:\temp\BrelvanZinfoniaIDs.txt)";
  const std::string kopf = "TonveraID\tZinfoniaID\r\n";
  const Case cases[] = {
      {"missing",
       std::nullopt,
       -1,
       {"Datei fehlt oder ist leer:", R"(F:\temp\BrelvanZinfoniaIDs.txt)"}},
      {"empty", "", -1, {"Datei fehlt oder ist leer:", R"(F:\temp\BrelvanZinfoniaIDs.txt)"}},
      {"header swapped",
       "ZinfoniaID\tTonveraID\r\n1000001\tX\r\n",
       1,
       {"Fehler Header! Siehe Protokoll", datei, "Zeile: 1"}},
      {"six digits",
       kopf + "1000001\tA\r\n100000\tB\r\n",
       -1,
       {"Werknummer ungültig (7 Ziffern)!", datei, "Zeile: 3", "Es wurde nichts importiert!"}},
      {"trailing blank",
       kopf + "1000001 \tA\r\n",
       -1,
       {"Werknummer ungültig (7 Ziffern)!", datei, "Zeile: 2", "Es wurde nichts importiert!"}},
      {"empty number",
       kopf + "1000001\tA\r\n\tB\r\n",
       -1,
       {"Werknummer ungültig (7 Ziffern)!", datei, "Zeile: 3", "Es wurde nichts importiert!"}},
      {"identifier too long",
       kopf + "1000001\t" + std::string(21, 'Z') + "\r\n",
       -1,
       {"Zinfonia-ID zu lang (höchstens 20 Zeichen)!", datei, "Zeile: 2",
        "Es wurde nichts importiert!"}},
      {"LF inside a line",
       kopf + "1000001\tA\n1000002\tB\r\n",
       -1,
       {"Zinfonia-ID mit Steuerzeichen!", datei, "Zeile: 2", "Es wurde nichts importiert!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(root_ / kQuelle);
    if (c.file) Put(kQuelle, *c.file);
    const std::string smat01 = TableBytes("SMAT01");
    EXPECT_EQ(Run(), c.exit);
    EXPECT_EQ(LastMeldung(), c.message);
    EXPECT_EQ(TableBytes("SMAT01"), smat01);
    EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  }
  // The header's report: the header line and the two pairs of mismatch lines.
  Put(kQuelle, "ZinfoniaID\tTonveraID\r\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Get(kZinfoniaIdsReport),
            "WerkNr\tZinfonia-ID\r\n"
            "Header-Fehler Soll: TonveraID\r\nHeader-Fehler Ist : ZinfoniaID\r\n"
            "Header-Fehler Soll: ZinfoniaID\r\nHeader-Fehler Ist : TonveraID\r\n");
}

TEST_F(ZinfoniaIdsTest, AListAboveTheBoundIsRefusedUnread) {
  // Sparse: as large as the bound says, without taking the disk.
  std::filesystem::resize_file(Put(kQuelle, "TonveraID\tZinfoniaID\r\n"), (64 << 20) + 1);
  const std::string smat01 = TableBytes("SMAT01");
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(SMAT01_IMPORT_ZINFONIA_IDS(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Quelldatei ist zu groß (mehr als 64 MB)!",
                                                     R"(Datei: F:\temp\BrelvanZinfoniaIDs.txt)",
                                                     "Es wurde nichts importiert!"}));
  EXPECT_EQ(TableBytes("SMAT01"), smat01);
}

TEST_F(ZinfoniaIdsTest, AListOfEmptyLinesCostsLittleMoreThanItsSize) {
  Put(kQuelle, "TonveraID\tZinfoniaID\r\n1000001\tA\r\n");
  size_t run_cost = 0;
  {
    const testing::AllocationPeak peak;
    EXPECT_EQ(Run(), -1);
    run_cost = peak.bytes();
  }
  std::string list = "TonveraID\tZinfoniaID\r\n";
  for (int i = 0; i < 400000; ++i) list += "\r\n";  // within the line bound
  Put(kQuelle, list);
  const testing::AllocationPeak peak;
  EXPECT_EQ(Run(), -1);
  EXPECT_LE(peak.bytes(), run_cost + 3 * list.size());
  EXPECT_EQ(LastMeldung().at(0), "Ende der Verarbeitung");  // walked through, not refused
}

TEST_F(ZinfoniaIdsTest, AWorkLockedElsewhereIsLeftWhenTheUserGivesUp) {
  Put(kQuelle, kZinfoniaIdsListe);
  // Another work area holds the lock of work 1000001 (record 1).
  ASSERT_TRUE(Use("SMAT01", "SHARED", "OTHER"));
  plat::table::WorkArea& other = *plat::table::CurrentTableContext().Find("OTHER");
  ASSERT_TRUE(other.Goto(1).ok());
  ASSERT_TRUE(other.LockRecord().value_or(false));
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // try again: still locked
  responder_.AnswerKey(27);  // give up this work
  responder_.AnswerKey(13);
  EXPECT_EQ(SMAT01_IMPORT_ZINFONIA_IDS(), JobOutcome::kDoneReal);
  (void)plat::table::CurrentTableContext().Close("OTHER");
  EXPECT_EQ(FirstLines()[1], "Konflikt SatzSperre(SMAT01) Werk: 1000001");
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       5",
                                                     "Fehler :       2", "OK:            3"}));
  EXPECT_NE(Get(kZinfoniaIdsReport)
                .find("1000001\tZF-0001\r\n1000001\tSatz gesperrt - nicht geändert!\r\n"),
            std::string::npos)
      << Get(kZinfoniaIdsReport);
  const std::vector<std::string> ids = Ids();
  EXPECT_EQ(ids.at(0), "1000001|ALT1" + std::string(16, ' '));
  EXPECT_EQ(ids.at(2), "1000003|ZF-0003" + std::string(13, ' '));
}

TEST_F(ZinfoniaIdsTest, SeededMutationsImportOrChangeNothing) {
  // JUV_MUTATION_SEED replays a printed seed.
  const char* replay = std::getenv("JUV_MUTATION_SEED");
  const unsigned seed = replay != nullptr ? static_cast<unsigned>(std::strtoul(replay, nullptr, 10))
                                          : std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::vector<std::string> endings = {"Ende der Verarbeitung",
                                            "Datei fehlt oder ist leer:",
                                            "Fehler Header! Siehe Protokoll",
                                            "Werknummer ungültig (7 Ziffern)!",
                                            "Zinfonia-ID zu lang (höchstens 20 Zeichen)!",
                                            "Zinfonia-ID mit Steuerzeichen!"};
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE("mutation " + std::to_string(i));
    Put(kQuelle, MutateFile(kZinfoniaIdsListe, rng));
    const std::string smat01 = TableBytes("SMAT01");
    const int exit = Run();
    ASSERT_EQ(responder_.pending(), 0u);
    ASSERT_TRUE(responder_.failures().empty()) << responder_.failures().front();
    const std::vector<std::string> last = LastMeldung();
    ASSERT_FALSE(last.empty());
    ASSERT_NE(std::find(endings.begin(), endings.end(), last[0]), endings.end()) << last[0];
    if (last[0] == "Ende der Verarbeitung") {
      ASSERT_EQ(exit, -1);
      ASSERT_EQ(LastJobOutcome(), JobOutcome::kDoneReal);
      ASSERT_EQ(Ids().size(), 3u);
    } else {
      ASSERT_EQ(TableBytes("SMAT01"), smat01);
    }
  }
}

}  // namespace
}  // namespace juv
