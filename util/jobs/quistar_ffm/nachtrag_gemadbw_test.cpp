// The GEMA DBW supplement: the reference rules as tables of cases, the
// test run and the real runs through the job-test driver with golden
// protocols and reports, the refused lists and seeded mutations of the list.
#include "util/jobs/quistar_ffm/nachtrag_gemadbw.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "framework/base/program_end.h"
#include "framework/base/test_responder.h"
#include "framework/util/conversions.h"
#define JUV_COUNT_ALLOCATIONS  // this program counts what it allocates
#include "framework/util/testing/allocation_peak.h"
#undef JUV_COUNT_ALLOCATIONS  // not for the next files of a unity batch
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/table_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "util/batch/testing/file_mutations.h"
#include "util/jobs/quistar_ffm/ffm_drive_fixture.h"

namespace juv {
namespace {

plat::Value S(const std::string& text) { return plat::Value(text); }

TEST(GemaDbwRules, CatalogueKeyAndSubstitution) {
  struct Case {
    const char* field3;
    const char* key;
    const char* katalog;
  };
  const Case cases[] = {
      {"TQ 2258-3 Best Of", "TQ 2258-3", "TQ 2258"},
      {"TQ 2296-3 x", "TQ 2296-3", "TQ 2296"},
      {"TQ 2297-3 x", "TQ 2297-3", "TQ 2297-3"},  // no row for 2297
      {"TQ 2298-3 x", "TQ 2298-3", "TQ 2298"},
      {"TQ 2303-3 x", "TQ 2303-3", "TQ 2303-3"},
      {"TQ 2316-2 x", "TQ 2316-2", "TQ 2316"},
      {"TQ 2316-3 x", "TQ 2316-3", "TQ 2316-3"},
      {"TQ 2317-2 x", "TQ 2317-2", "TQ 2317-2"},
      {"TQ 2329-2 x", "TQ 2329-2", "TQ 2329"},
      {"TQ 2329-3 x", "TQ 2329-3", "TQ 2329"},
      {"TQ 2332-3 x", "TQ 2332-3", "TQ 2332"},
      {"TQ 2333-3 x", "TQ 2333-3", "TQ 2333-3"},
      {"DUK 02 Album", "DUK 02", "DUK002"},
      {"DUK 09 Album", "DUK 09", "DUK008"},
      {"DUK 011 Album", "DUK 011", "DUK011"},
      {"DUK 02", "DUK ", "DUK "},  // one blank: the first word and the blank
      {"PEV036 News, Vol", "PEV036 News,", "PEV036"},
      {"PEV039 Sentimen x", "PEV039 Sentimen", "PEV039"},
      {"pev033 Life x", "pev033 Life", "pev033 Life"},  // case counts
      {"TQ2258", "", ""},
      {"", "", ""},
      {"A  B", "A ", "A "},  // two blanks: an empty second word
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GemaCatalogueKey(c.field3), c.key) << c.field3;
    EXPECT_EQ(SubstituteCatalogueKey(GemaCatalogueKey(c.field3)), c.katalog) << c.field3;
  }
}

TEST(GemaDbwRules, TrackNumberGemaNumberAndSearchTitle) {
  EXPECT_EQ(GemaTrackNumber("TQ 225805", 7), 5);
  EXPECT_EQ(GemaTrackNumber("TQ 2258", 7), 0);
  EXPECT_EQ(GemaTrackNumber("DUK00212", 6), 12);
  EXPECT_EQ(GemaTrackNumber("TQ 2258x5", 7), 0);
  // More digits than a track number has: no number, not an overflow.
  EXPECT_EQ(GemaTrackNumber("TQ 2258" + std::string(30, '9'), 7), 0);
  EXPECT_EQ(GemaTrackNumber("TQ 225812345678", 7), 0);
  EXPECT_EQ(GemaTrackNumber("TQ 22589999999", 7), 9999999);

  struct Split {
    const char* field;
    const char* gemanr;
    const char* fassung;
    bool well_formed;
  };
  const Split splits[] = {
      {"4711", "0000004711", "000", true},
      {"4711-2", "0000004711", "002", true},
      {" 4711 - 2 ", "0000004711", "002", true},
      {"4711-123", "0000004711", "123", true},
      {"1234567890", "1234567890", "000", true},
      {"0", "0000000000", "000", true},
      {"", "0000000000", "000", true},
      {"12345678901", "", "", false},
      {"4711-1234", "", "", false},
      {"4711-", "", "", false},
      {"47 11", "", "", false},
      {"4711-2-3", "", "", false},
      {"abc", "", "", false},
      {"-2", "", "", false},
      {"4711.5", "", "", false},
  };
  for (const Split& s : splits) {
    EXPECT_EQ(GemaFieldWellFormed(s.field), s.well_formed) << s.field;
    if (!s.well_formed) continue;
    const GemaNumber n = SplitGemaNumber(s.field);
    EXPECT_EQ(n.gemanr, s.gemanr) << s.field;
    EXPECT_EQ(n.fassung, s.fassung) << s.field;
  }

  EXPECT_EQ(GemaSearchTitle("Best Of Life 2"), "Best Of Life");
  EXPECT_EQ(GemaSearchTitle("Best Of Life (Remix) 2"), "Best Of Life");
  EXPECT_EQ(GemaSearchTitle("  Ein sehr langer Titel der weitergeht"), "Ein sehr langer");
  EXPECT_EQ(GemaSearchTitle("Track Zwei"), "Track Zwei");
  EXPECT_EQ(GemaSearchTitle("Short"), "Short");
}

// A second workstation that holds the lock of one record of a table until
// it is ended.
class OtherWorkstation {
 public:
  OtherWorkstation(const std::filesystem::path& dbf, plat::table::RecNo recno) {
    int up[2];
    if (::pipe(up) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      plat::table::OpenOptions options;
      options.path = dbf;
      options.mode = plat::table::ShareMode::kShared;
      auto area = plat::table::WorkArea::Open(options);
      const bool held = area.ok() && (*area)->Goto(recno).ok() && (*area)->LockRecord().ok();
      (void)!::write(up[1], held ? "L" : "F", 1);
      ::pause();
      ::_exit(0);
    }
    ::close(up[1]);
    char answer = 0;
    locked_ = ::read(up[0], &answer, 1) == 1 && answer == 'L';
    ::close(up[0]);
  }
  ~OtherWorkstation() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

// The customer's list: the Part's example line, every finding once, the
// same number twice.
const char kListe[] =
    "TQ 225805\tSong A\tTQ 2258-3 Best Of\t\t\t\t4711-2\r\n"
    "TQ 225899\tBest Of Life 2\tTQ 2258-3 Best Of\t\t\t\t4712\r\n"
    "XX 1\tfoo\tXX 1 foo\t\t\t\t1\r\n"
    "TQ 225809\tShort\tTQ 2258-3 x\t\t\t\t5\r\n"
    "TQ 225805\tSong A\tTQ 2258-3 Best Of\t\t\t\t0\r\n"
    "TQ 225805\tSong A\tTQ 2258-3 Best Of\t\t\t\t1234\r\n"
    "TQ 225811\tSong W\tTQ 2258-3 Best Of\t\t\t\t777\r\n"
    "DUK 0201\tEins\tDUK 02\t\t\t\t88\r\n"
    "\r\n"
    "TQ 225805\tSong A\tTQ 2258-3 Best Of\t\t\t\t 4711 - 2 \r\n";

class NachtragGemaDbwTest : public FfmDriveTest {
 protected:
  void SetUp() override {
    FfmDriveTest::SetUp();
    std::vector<TableRegistryRow> rows;
    for (const char* name : {"SMAT01", "SMATGM", "TARCE0", "TARCE2"}) {
      MakeTable(name);
      rows.push_back({name, static_cast<int>(Keys(name).size()), TablePath(name)});
    }
    SetTableRegistry(rows);
    ASSERT_TRUE(Use("TARCE0"));
    Add("TARCE0", {{"KATALOGNR", S("TQ 2258")}});
    Add("TARCE0", {{"KATALOGNR", S("DUK002")}});
    Close("TARCE0");
    ASSERT_TRUE(Use("TARCE2"));
    const auto track = [&](const char* kat, const char* nr, const char* titel, const char* werk) {
      Add("TARCE2", {{"KATALOGNR", S(kat)},
                     {"TRACK_NR", S(nr)},
                     {"VERSION_NR", S("01")},
                     {"TRK_TITEL", S(titel)},
                     {"WERKNR", S(werk)}});
    };
    track("TQ 2258", "005", "Song A", "1000001");
    track("TQ 2258", "007", "Best Of Life (Remix)", "1000002");
    track("TQ 2258", "011", "Song W", "7777777");
    track("TQ 22580", "099", "Best Of Life", "1000003");  // another carrier
    Close("TARCE2");
    ASSERT_TRUE(Use("SMAT01"));
    Add("SMAT01", {{"WERKNR", S("1000001")}, {"TITEL1", S("Song A")}});
    Add("SMAT01", {{"WERKNR", S("1000002")},
                   {"TITEL1", S("Best Of Life")},
                   {"GEMANR", S("0000009999")},
                   {"FASSUNG_NR", S("001")}});
    Close("SMAT01");
    ASSERT_TRUE(Use("SMATGM"));
    Add("SMATGM", {{"WERKNR", S("1000009")},
                   {"GEMANR", S("0000001234")},
                   {"FASSUNG_NR", S("000")},
                   {"INFO", S("alt")}});
    Close("SMATGM");
    SetEnv("JUV_TEST_SERVICE_PASSWORD", "geheim");
  }

  std::string Tables() { return TableBytes("SMAT01") + TableBytes("SMATGM"); }
  std::vector<std::string> Works() {
    EXPECT_TRUE(Use("SMAT01", "READONLY"));
    std::vector<std::string> rows = Rows("SMAT01", {"WERKNR", "GEMANR", "FASSUNG_NR"});
    Close("SMAT01");
    return rows;
  }
  std::vector<std::string> Numbers() {
    EXPECT_TRUE(Use("SMATGM", "READONLY"));
    std::vector<std::string> rows = Rows("SMATGM", {"WERKNR", "GEMANR", "FASSUNG_NR", "INFO"});
    Close("SMATGM");
    for (std::string& row : rows) row = plat::xbase::Trim(row);
    return rows;
  }

  void List(const std::string& bytes) { Put("F/_import/RM_GEMANRN.TXT", bytes); }
  std::string Report() { return AsUtf8Lines(Get("C/Temp/QS_GEMA_DBW_Nachtrag.txt")); }

  int Run(const std::string& answers) {
    return Drive("QS_Nachtrag_GEMADBW", answers, [] { (void)QS_NACHTRAG_GEMADBW(); });
  }
};

TEST_F(NachtragGemaDbwTest, TestRunWritesNothingAndCountsTheWouldBeUpdates) {
  List(kListe);
  const std::string before = Tables();
  EXPECT_EQ(Run("10\n13\n"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "nachtrag_gemadbw_test.golden"));
  EXPECT_EQ(Report(), GoldenOf(Report(), "nachtrag_gemadbw_test_report.golden"));
  EXPECT_EQ(Tables(), before);
}

TEST_F(NachtragGemaDbwTest, RealRunAddsTheNumbersOnceAndKeepsAWorksNumber) {
  List(kListe);
  EXPECT_EQ(Run("277\n13\n"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "nachtrag_gemadbw.golden"));
  EXPECT_EQ(Report(), GoldenOf(Report(), "nachtrag_gemadbw_report.golden"));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{
                           " |1000009|0000001234|000|alt",
                           " |1000001|0000004711|002|Nachtrag RM 16.12.2026",
                           " |1000002|0000004712|000|Nachtrag RM 16.12.2026",
                       }));
  EXPECT_EQ(Works(), (std::vector<std::string>{" |1000001|0000004711     |002",
                                               " |1000002|0000009999     |001"}));

  // Again: every number is there now.
  const std::string tables = Tables();
  EXPECT_EQ(Run("277\n13\n13\n"), kJobTestDone);  // the old report is replaced
  EXPECT_EQ(Tables(), tables);
  EXPECT_NE(Report().find("TQ 2258         TQ 225805                      GEMA-Nummer bereits "
                          "eingetragen: 4711-2\n"),
            std::string::npos)
      << Report();
  EXPECT_NE(Report().find("Updates          :       0\n"), std::string::npos);
}

TEST_F(NachtragGemaDbwTest, MissingListIsAnEmptyRun) {
  EXPECT_EQ(Run("10\n13\n"), kJobTestDone);
  EXPECT_NE(Report().find(plat::text::Cp1252ToUtf8("Sätze gelesen    :       0\n")),
            std::string::npos)
      << Report();
}

TEST_F(NachtragGemaDbwTest, NeinOpensNothing) {
  List(kListe);
  EXPECT_EQ(Run("27\n"), kJobTestDeclined);
  EXPECT_FALSE(Exists("C/Temp/QS_GEMA_DBW_Nachtrag.txt"));
}

// A number the work has is "already there", even when another work's entry
// of the same number sorts before it.
TEST_F(NachtragGemaDbwTest, OwnEntryWinsOverAnotherWorksEntry) {
  ASSERT_TRUE(Use("SMATGM"));
  Add("SMATGM", {{"WERKNR", S("1000000")}, {"GEMANR", S("0000005555")}, {"FASSUNG_NR", S("000")}});
  Add("SMATGM", {{"WERKNR", S("1000001")}, {"GEMANR", S("0000005555")}, {"FASSUNG_NR", S("000")}});
  Close("SMATGM");
  List("TQ 225805\tSong A\tTQ 2258-3 Best Of\t\t\t\t5555\r\n");
  const std::string before = Tables();
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);
  EXPECT_EQ(QS_NACHTRAG_GEMADBW(), JobOutcome::kDoneReal);
  EXPECT_EQ(Tables(), before);
  EXPECT_NE(Report().find(" GEMA-Nummer bereits eingetragen: 5555\n"), std::string::npos)
      << Report();
  EXPECT_NE(Report().find("Fehler GEMA-Nr   :       0\n"), std::string::npos);
}

// An OEM installation (titles stored in code page 858) finds the track by
// its title and reports the same line as an ANSI one.
TEST_F(NachtragGemaDbwTest, OemInstallationReportsAsAnsiDoes) {
  const std::string titel = "Übermütige Grüße";  // program text: 1252
  List("TQ 225898\t" + titel + " 3\tTQ 2258-3 x\t\t\t\t4713\r\n");
  const auto stored_title = [&](const std::string& bytes) {
    ASSERT_TRUE(Use("TARCE2"));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("TARCE2");
    ASSERT_TRUE(area->Goto(2).ok());
    ASSERT_TRUE(area->Put("TRK_TITEL", S(bytes)).ok());
    ASSERT_TRUE(area->Commit().ok());
    Close("TARCE2");
  };
  const auto title_line = [&] {
    const std::string report = Get("C/Temp/QS_GEMA_DBW_Nachtrag.txt");
    const size_t at = report.find(" Tracknummer über Titel ermittelt: ");
    if (at == std::string::npos) return report;
    return report.substr(0, report.find("\r\n", at));
  };

  stored_title(titel);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  ASSERT_EQ(QS_NACHTRAG_GEMADBW(), JobOutcome::kDoneTest);
  const std::string ansi = title_line();
  EXPECT_NE(ansi.find("007 ÜBERMÜTIGE GRÜßE->ÜBERMÜTIGE GRÜßE"), std::string::npos) << ansi;

  SetCharsetSettings({.lCharset_ANSI = false});
  oMainWindow().lCharset_ANSI = false;
  stored_title(CONV_BEDINGT_TOOEMCP(titel));
  ASSERT_NE(CONV_BEDINGT_TOOEMCP(titel), titel);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // the report of the ANSI run is replaced
  responder_.AnswerKey(13);
  ASSERT_EQ(QS_NACHTRAG_GEMADBW(), JobOutcome::kDoneTest);
  EXPECT_EQ(title_line(), ansi);
}

// A work another workstation holds: "~Abbruch" in the conflict loop skips
// its line with an error line, and nothing of it is written.
TEST_F(NachtragGemaDbwTest, LockedWorkIsSkippedAfterAbbruch) {
  List("TQ 225805\tSong A\tTQ 2258-3 Best Of\t\t\t\t4711-2\r\n");
  const std::string before = Tables();
  OtherWorkstation other(root_ / "F" / "ALLGEM" / "DATEN" / "SMAT01.DBF", 1);
  ASSERT_TRUE(other.locked());
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(27);  // "~Abbruch" in the conflict loop
  responder_.AnswerKey(13);
  EXPECT_EQ(QS_NACHTRAG_GEMADBW(), JobOutcome::kDoneReal);
  EXPECT_EQ(FirstLines()[1], "Konflikt SatzSperre(SMAT01)!");
  EXPECT_EQ(Tables(), before);
  EXPECT_NE(
      Report().find("TQ 225805                      Werk gesperrt - nicht eingetragen: 1000001\n"),
      std::string::npos)
      << Report();
  EXPECT_NE(Report().find("Updates          :       0\n"), std::string::npos);
}

// A number that cannot be written (into the work or as its entry) ends the
// run failing instead of counting it as an update; a second run adds it.
// The first writes reach SMAT01, the later ones the new SMATGM entry.
class NachtragWriteFailureTest : public NachtragGemaDbwTest,
                                 public ::testing::WithParamInterface<int> {};

TEST_P(NachtragWriteFailureTest, FailedWriteEndsTheRunFailing) {
  List("TQ 225805\tSong A\tTQ 2258-3 Best Of\t\t\t\t4711-2\r\n");
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(0);  // the failure message
  plat::table::TableFile::FailNthWrite(GetParam());
  EXPECT_EQ(Ending([] { (void)QS_NACHTRAG_GEMADBW(); }), 1);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung().front().rfind("Fehler", 0), 0u);

  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the old report is replaced
  responder_.AnswerKey(13);
  EXPECT_EQ(QS_NACHTRAG_GEMADBW(), JobOutcome::kDoneReal);
  const std::vector<std::string> numbers = Numbers();
  EXPECT_NE(
      std::find(numbers.begin(), numbers.end(),
                " |1000001|0000004711|002|Nachtrag RM " + plat::xbase::Dtoc(plat::os::Today())),
      numbers.end());
  EXPECT_EQ(Works(), (std::vector<std::string>{" |1000001|0000004711     |002",
                                               " |1000002|0000009999     |001"}));
}

INSTANTIATE_TEST_SUITE_P(NthWrite, NachtragWriteFailureTest, ::testing::Values(1, 2, 4, 6, 8));

// A faulty list is refused whole, with its first bad line.
TEST_F(NachtragGemaDbwTest, BadListsChangeNothing) {
  const std::string good = "TQ 225805\tSong A\tTQ 2258-3 Best Of\t\t\t\t4711-2\r\n";
  struct Case {
    std::string bytes;
    std::string message;
    int line;
  };
  const Case cases[] = {
      {good + "TQ 225805\tSong A\tTQ 2258-3\t\t\t\t47-11-2\r\n", "GEMA-Nummer fehlerhaft: 47-11-2",
       2},
      {good + good + "x\tx\tx\t\t\t\t12345678901\r\n", "GEMA-Nummer fehlerhaft: 12345678901", 3},
      {"x\tx\tx\t\t\t\t4711-1234\r\n" + good, "GEMA-Nummer fehlerhaft: 4711-1234", 1},
      {good + "x\tx\tx\t\t\t\tabc", "GEMA-Nummer fehlerhaft: abc", 2},
      {good + std::string("TQ 2258\0"
                          "05\tx\tx\t\t\t\t1\r\n",
                          22),
       "Keine Textdatei (NUL-Zeichen)!", 2},
      {"\xEF\xBB\xBF" + good, "Keine ANSI-Textdatei (UTF-8)!", 1},
  };
  const std::string before = Tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    List(c.bytes);
    responder_.AnswerKey(kKeySpecialFunctions);
    // The report of the case before is replaced.
    if (Exists("C/Temp/QS_GEMA_DBW_Nachtrag.txt")) responder_.AnswerKey(13);
    responder_.AnswerKey(13);  // the refusal
    EXPECT_EQ(QS_NACHTRAG_GEMADBW(), JobOutcome::kFailed);
    EXPECT_EQ(LastMeldung(),
              (std::vector<std::string>{c.message, R"(Datei: F:\_import\RM_GEMANRN.TXT)",
                                        "Zeile: " + std::to_string(c.line)}));
    EXPECT_EQ(Tables(), before);
    EXPECT_NE(Get("C/Temp/QS_GEMA_DBW_Nachtrag.txt").find(c.message), std::string::npos);
  }
}

TEST_F(NachtragGemaDbwTest, AListAboveTheBoundIsRefusedUnread) {
  const std::string before = Tables();
  // Sparse: as large as the bound says, without taking the disk.
  std::filesystem::resize_file(Put("F/_import/RM_GEMANRN.TXT", "x\tx\tx\t\t\t\t1\r\n"),
                               (64 << 20) + 1);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the refusal
  EXPECT_EQ(QS_NACHTRAG_GEMADBW(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Quelldatei ist zu groß (mehr als 64 MB)!",
                                                     R"(Datei: F:\_import\RM_GEMANRN.TXT)"}));
  EXPECT_EQ(Tables(), before);
}

TEST_F(NachtragGemaDbwTest, AListOfSeparatorsCostsLittleMoreThanItsSize) {
  const auto run = [&](const std::string& bytes) {
    List(bytes);
    const testing::AllocationPeak peak;
    responder_.AnswerKey(kKeySpecialFunctions);
    if (Exists("C/Temp/QS_GEMA_DBW_Nachtrag.txt")) responder_.AnswerKey(13);
    responder_.AnswerKey(13);  // the refusal, or the end of a run of empty numbers
    (void)QS_NACHTRAG_GEMADBW();
    return peak.bytes();
  };
  const size_t run_cost = run("x\tx\tx\t\t\t\tabc\r\n");
  const std::string separators(2 * 1024 * 1024, '\t');
  EXPECT_LE(run(separators), run_cost + 3 * separators.size());
}

// Seeded mutations of the list: no crash, no unscripted box; a run either
// writes numbers of the rule or refuses the list and changes nothing.
TEST_F(NachtragGemaDbwTest, SeededMutationsOfTheList) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::vector<std::string> saved = {Get("F/ALLGEM/DATEN/SMAT01.DBF"),
                                          Get("F/ALLGEM/DATEN/SMATGM.DBF")};
  for (int i = 0; i < 500; ++i) {
    List(MutateFile(kListe, rng));
    const std::string before = Tables();
    (void)std::remove((root_ / "C" / "Temp" / "QS_GEMA_DBW_Nachtrag.txt").c_str());
    TestResponder quiet(TestResponder::Policy::kTakeDefault);
    JobOutcome outcome = JobOutcome::kNone;
    {
      ResponderScope scope(quiet);
      quiet.AnswerKey(kKeySpecialFunctions);
      ASSERT_NO_THROW(outcome = QS_NACHTRAG_GEMADBW()) << "mutation " << i;
    }
    for (const TestResponder::Shown& shown : quiet.shown()) {
      if (shown.kind != BoxKind::kMeldung && shown.kind != BoxKind::kMsgBox) continue;
      const std::string first = shown.lines.empty() ? "" : shown.lines.front();
      const bool scripted =
          first.rfind("Nachtrag GEMA-DBWs aus ", 0) == 0 || first == "Ende der Verarbeitung..." ||
          first.rfind("GEMA-Nummer fehlerhaft: ", 0) == 0 ||
          first == "Keine Textdatei (NUL-Zeichen)!" || first == "Keine ANSI-Textdatei (UTF-8)!";
      ASSERT_TRUE(scripted) << "mutation " << i << ": " << first;
    }
    if (outcome == JobOutcome::kFailed) {
      ASSERT_EQ(Tables(), before) << "mutation " << i;
      std::vector<std::string> refusal;
      for (const TestResponder::Shown& shown : quiet.shown()) {
        if (shown.kind == BoxKind::kMeldung) refusal = shown.lines;
      }
      ASSERT_EQ(refusal.size(), 3u) << "mutation " << i;
      ASSERT_EQ(refusal[2].rfind("Zeile: ", 0), 0u) << "mutation " << i;
      continue;
    }
    ASSERT_EQ(outcome, JobOutcome::kDoneReal) << "mutation " << i;
    for (const std::string& row : Numbers()) {
      const std::string gemanr = row.substr(10, 10);
      ASSERT_EQ(gemanr.find_first_not_of("0123456789"), std::string::npos) << row;
      ASSERT_EQ(row.substr(21, 3).find_first_not_of("0123456789"), std::string::npos) << row;
    }
    for (const std::string& row : Works()) {
      const std::string gemanr = plat::xbase::Trim(row.substr(10, 15));
      ASSERT_TRUE(gemanr.empty() || (gemanr.size() == 10 &&
                                     gemanr.find_first_not_of("0123456789") == std::string::npos))
          << row;
    }
  }
}

}  // namespace
}  // namespace juv
