#include "util/convert/ntx_to_cdx.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/left_out.h"
#include "framework/base/public_vars.h"
#include "platform/table/cdx_index.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_test_driver.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/ntx_to_cdx_window.h"
#include "util/convert/table_swap.h"
#include "util/convert/testing/hostile_journals.h"
#include "util/convert/text_export.h"
#include "util/sqlexport/testing/edge_root.h"

namespace juv::convert {
namespace {

using plat::Value;

constexpr char kSource[] = R"(E:\ALT\ALLGEM\DATEN\)";
constexpr char kTarget[] = R"(F:\ALLGEM\DATEN\)";
constexpr char kSourceIni[] = R"(E:\ALT\Tonvera.ini)";
constexpr char kTargetIni[] = R"(F:\Tonvera.ini)";

class NtxToCdxTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    oMainWindow().lSuperUser = true;  // the service key comes without its prompt
    std::filesystem::create_directories(root_ / "E");
    std::filesystem::create_directories(root_ / "G");
    SetHostEnv("JUV_DRIVE_E", (root_ / "E").string());
    SetHostEnv("JUV_DRIVE_G", (root_ / "G").string());
    Write(kSourceIni, "[TABELLEN]\r\n");
    Write(kTargetIni, "[TABELLEN]\r\n");
    SetTableRegistry({{"T", 3, kTarget}});
    const std::string t = std::string(kSource) + "T.DBF";
    std::filesystem::create_directories(plat::os::HostPath(kSource));
    MakeTable(t, {{"KZ", 'C', 5, 0}, {"NAME", 'C', 20, 0}, {"NOTIZ", 'M', 10, 0}},
              {{Value("A1"), Value("Zeta"), Value::MakeMemo("erste\r\nNotiz")},
               {Value("B2"), Value("alpha"), Value::MakeMemo("")},
               {Value("C3"), Value("Mitte"), Value::MakeMemo("weg")},
               {Value("D4"), Value("beta"), Value::MakeMemo(std::string(700, 'x'))},
               {Value("E5"), Value("Omega"), Value::MakeMemo("letzte")}});
    {
      plat::table::OpenOptions options;
      options.path = plat::os::HostPath(t);
      options.mode = plat::table::ShareMode::kExclusive;
      auto area = plat::table::WorkArea::Open(options);
      ASSERT_TRUE(area.ok());
      ASSERT_TRUE((*area)->Goto(3).ok());
      ASSERT_TRUE((*area)->Delete().ok());
    }
    MakeNtx(t, std::string(kSource) + "TK1.NTX", "KZ");
    MakeNtx(t, std::string(kSource) + "TK3.NTX", "UPPER(NAME)");
    // The old target: another table under the same name.
    MakeTable(std::string(kTarget) + "T.DBF", {{"ALT", 'C', 3, 0}}, {{Value("alt")}});
  }

  // Every file of a folder with its bytes.
  std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : Names(folder)) files[name] = Read(folder + name);
    return files;
  }

  static std::string Records(const std::string& dump) {
    std::string out;
    for (size_t from = 0; from < dump.size();) {
      size_t end = dump.find('\n', from);
      end = end == std::string::npos ? dump.size() : end + 1;
      if (dump.compare(from, 4, "rec ") == 0 || dump.compare(from, 6, "field ") == 0) {
        out += dump.substr(from, end - from);
      }
      from = end;
    }
    return out;
  }
};

// The window through the job-test driver, by its labels as a user reads
// them: the typed source goes through the field's check, a table that
// cannot be converted ends the run as one that left data out.
class NtxToCdxJobTest : public NtxToCdxTest {
 protected:
  int Drive(const std::string& script) {
    std::filesystem::remove(Host(R"(C:\TEMP\ntx.protocol)"));
    Write(R"(C:\TEMP\ntx.answers)", script);
    JobTestOptions options;
    options.root = (root_ / "F").string();
    options.work = root_.string();
    options.answers = Host(R"(C:\TEMP\ntx.answers)");
    options.protocol = Host(R"(C:\TEMP\ntx.protocol)");
    options.job = "JUV_NTX_to_CDX";
    return RunJobTest(options, [](JobTestSession& session) {
      PublicVars().Tonvera = "F:";
      (void)RegisterWindow("JUV_NTX_to_CDX", {});
      const std::vector<const void*> before = OpenWindowObjects();
      // Gone however the run ends: a script fault ends it by an exception.
      struct Form {
        JUV_NTX__to_CDX_JUVGetDialog* window = NtxToCdxMake();
        ~Form() {
          (void)SetWindowObject("JUV_NTX_to_CDX", nullptr);
          window->Destroy();
          delete window;
        }
      } form;
      (void)SetWindowObject("JUV_NTX_to_CDX",
                            static_cast<const void*>(static_cast<plat::gui::Dialog*>(form.window)));
      session.DriveForms(before);
      return JobStart::kRan;
    });
  }
  std::string Protocol() const { return Read(R"(C:\TEMP\ntx.protocol)"); }
};

TEST_F(NtxToCdxJobTest, TheTypedSourceConvertsAndGapsEndAsLeftOut) {
  const std::string run =
      "field Quelle:=E:\\ALT\\Tonvera.ini\npress Start\n277\nexpect \"Konvertierung beendet:\"\n13\n";
  EXPECT_EQ(Drive(run), kJobTestDone) << Protocol();
  EXPECT_NE(Dump(std::string(kTarget) + "T.DBF").find("Zeta"), std::string::npos);
  EXPECT_TRUE(Exists(std::string(kTarget) + "T.CDX"));

  // A registered table without its source file is left out.
  SetTableRegistry({{"T", 3, kTarget}, {"FEHLT", 1, kTarget}});
  EXPECT_EQ(Drive("field Quelle:=E:\\ALT\\Tonvera.ini\npress Start\n277\n13\n13\n"),
            kJobTestLeftOut)
      << Protocol();
  EXPECT_NE(Protocol().find("\nLEFT OUT 1\nREASON Quelldatei nicht vorhanden: "),
            std::string::npos)
      << Protocol();

  // The start question answered otherwise converts nothing: declined.
  EXPECT_EQ(Drive("field Quelle:=E:\\ALT\\Tonvera.ini\npress Start\n27\n"), kJobTestDeclined)
      << Protocol();
}

// Journals and files set aside that this program did not write, beside
// the target of a conversion: the run touches no file of the data root,
// the source tree or outside it, leaves the table out and says why.
class NtxToCdxHostileJournalTest : public NtxToCdxJobTest {
 protected:
  void SetUp() override {
    NtxToCdxJobTest::SetUp();
    outside_ = root_ / "OUTSIDE";
  }
  // The old target as a dBASE table with its memo file and a key file.
  void FreshTarget() {
    std::filesystem::remove_all(Host(kTarget));
    std::filesystem::remove_all(outside_);
    std::filesystem::create_directories(Host(kTarget));
    MakeTable(std::string(kTarget) + "T.DBF", {{"ALT", 'C', 3, 0}, {"NOTIZ", 'M', 10, 0}},
              {{Value("alt"), Value::MakeMemo("alte Notiz")}});
    MakeNtx(std::string(kTarget) + "T.DBF", std::string(kTarget) + "TK1.NTX", "ALT");
  }
  std::map<std::string, std::string> Everything() const {
    return testing::TreeState(root_, {"C", "PROT", "TEMP"});
  }
  std::filesystem::path outside_;
};

TEST_F(NtxToCdxHostileJournalTest, AJournalThatProvesNothingTouchesNoFile) {
  const std::vector<testing::HostileJournal>& cases = testing::HostileJournals();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    FreshTarget();
    testing::PlantHostileJournal(i, Host(kTarget), kTarget, "T", outside_);
    const std::map<std::string, std::string> before = Everything();
    const std::string planted_aside = Read(std::string(kTarget) + "~KA_T.CDX");
    const int status = Drive("field Quelle:=E:\\ALT\\Tonvera.ini\npress Start\n277\n13\n13\n");
    if (cases[i].stray_only) {
      // Named, left where it lies; the table itself is converted.
      EXPECT_EQ(status, kJobTestDone) << Protocol();
      EXPECT_NE(Protocol().find("Beiseite gelegt ohne Journal, bleibt liegen: "), std::string::npos)
          << Protocol();
      EXPECT_EQ(Read(std::string(kTarget) + "~KA_T.CDX"), planted_aside);
      EXPECT_NE(Read(std::string(kTarget) + "T.CDX"), planted_aside);
      continue;
    }
    EXPECT_EQ(status, kJobTestLeftOut) << Protocol();
    EXPECT_NE(Protocol().find("LINE Journal nicht eindeutig: "), std::string::npos) << Protocol();
    EXPECT_NE(Protocol().find("REASON Unterbrochener Austausch nicht aufzul"), std::string::npos)
        << Protocol();
    const std::map<std::string, std::string> after = Everything();
    EXPECT_TRUE(after == before) << testing::TreeDifference(before, after);
  }
}

TEST_F(NtxToCdxHostileJournalTest, ADeclinedRunLeavesAnInterruptedSwapAsItStands) {
  FreshTarget();
  // A swap killed after the DBF's move: the next run that goes ahead
  // finishes it, a declined one leaves it.
  const pid_t pid = ::fork();
  if (pid == 0) {
    SetSwapFaultHookForTest([](const SwapStep& s) {
      if (s.number == 4) ::_exit(7);
      return true;
    });
    TestResponder lenient(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(lenient);
    (void)RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
    ::_exit(0);
  }
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  ASSERT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 7);
  ASSERT_TRUE(Exists(SwapJournalName(std::string(kTarget) + "T.DBF")));
  const std::map<std::string, std::string> before = Everything();
  EXPECT_EQ(Drive("field Quelle:=E:\\ALT\\Tonvera.ini\npress Start\n27\n"), kJobTestDeclined)
      << Protocol();
  const std::map<std::string, std::string> after = Everything();
  EXPECT_TRUE(after == before) << testing::TreeDifference(before, after);
  EXPECT_EQ(Protocol().find("Unterbrochener Austausch"), std::string::npos) << Protocol();
  // Answered with the service key: finished, then converted.
  EXPECT_EQ(Drive("field Quelle:=E:\\ALT\\Tonvera.ini\npress Start\n277\n13\n13\n"), kJobTestDone)
      << Protocol();
  EXPECT_NE(Protocol().find("Abgeschlossen, die neue Tabelle steht."), std::string::npos)
      << Protocol();
  EXPECT_FALSE(Exists(SwapJournalName(std::string(kTarget) + "T.DBF")));
}

TEST_F(NtxToCdxJobTest, AFieldStepRunsTheFieldsCheckOrNamesItsFault) {
  // The check refuses a file that is no Tonvera.ini: its message shows, and
  // the start finds no source, which fails the run.
  EXPECT_EQ(Drive("field Quelle:=E:\\ALT\\liste.txt\npress Start\n"), kJobTestFailed) << Protocol();
  EXPECT_NE(Protocol().find("LINE Keine Tonvera.ini gefunden\n"), std::string::npos) << Protocol();
  EXPECT_NE(Protocol().find("LINE Bitte zuerst alle Verzeichnisse ausw"), std::string::npos)
      << Protocol();
  // The target is the running root's and cannot be typed into.
  EXPECT_EQ(Drive("field Ziel:=E:\\ALT\\Tonvera.ini\n"), kJobTestScriptFault) << Protocol();
  EXPECT_NE(Protocol().find("FAULT Zeile 1: das Feld \"Ziel:\" ist gesperrt"), std::string::npos)
      << Protocol();
}

TEST_F(NtxToCdxTest, TreeRootIsTheFolderOfTheIni) {
  EXPECT_EQ(TreeRoot(R"(E:\ALT\Tonvera.ini   )"), R"(E:\ALT\)");
  EXPECT_EQ(TreeRoot(R"(f:\tonvera.INI)"), R"(f:\)");
  // A host folder keeps its spelling: it is found and shown as typed.
  EXPECT_EQ(TreeRoot("/srv/daten/tonvera/Tonvera.ini"), "/srv/daten/tonvera/");
}

// A data root under a lower-case folder: the report names every file as it
// is on disk, not as its upper-case spelling that does not exist.
TEST_F(NtxToCdxTest, TheReportShowsThePathsAsOnDisk) {
  const std::filesystem::path old_root = plat::os::HostPath(R"(E:\ALT)");
  const std::filesystem::path lower = old_root.parent_path() / "neu" / "quelle";
  std::filesystem::create_directories(lower.parent_path());
  std::filesystem::copy(old_root, lower, std::filesystem::copy_options::recursive);
  const std::string ini = (lower / "Tonvera.ini").string();
  Write(ini, "[TABELLEN]\r\n");
  responder_.AnswerKey(13);
  EXPECT_FALSE(StartNtxToCdx(ini, kTargetIni, {}));
  const std::string report = Read(kNtxToCdxReport);
  const std::filesystem::path daten = lower / "ALLGEM" / "DATEN";
  for (const std::string& shown :
       {"  Quelle: " + (daten / "T.DBF").string(),
        "  Ziel  : " + plat::os::HostPath(std::string(kTarget) + "T.DBF").string() +
            " (wird ersetzt)",
        "  " + (daten / "TK1.NTX").string() + " -> Tag TK1: KZ"}) {
    EXPECT_NE(report.find(shown + "\r\n"), std::string::npos) << shown << "\n" << report;
  }
  EXPECT_EQ(report.find("NEU"), std::string::npos) << report;
  EXPECT_EQ(report.find('\\'), std::string::npos) << report;
}

TEST_F(NtxToCdxTest, DryRunListsTheTagsAndChangesNothing) {
  const auto before = Tree(kTarget);
  bool stored = false;
  responder_.AnswerKey(13);  // the start question: "~Ja" is not the service key
  EXPECT_FALSE(StartNtxToCdx(kSourceIni, kTargetIni, [&] { stored = true; }));
  EXPECT_TRUE(stored);
  EXPECT_EQ(Tree(kTarget), before);
  const std::string report = Read(kNtxToCdxReport);
  EXPECT_NE(report.find(plat::os::ShownPath(std::string(kSource) + "TK1.NTX") + " -> Tag TK1: KZ"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(plat::os::ShownPath(std::string(kSource) + "TK3.NTX") +
                        " -> Tag TK2: UPPER(NAME)"),
            std::string::npos);
  EXPECT_NE(report.find("(wird ersetzt)"), std::string::npos);
  const std::vector<std::string> lines = responder_.shown().back().lines;
  EXPECT_EQ(lines.back(), "(Service-Bestätigung!)");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Datensätze: 5"), lines.end());
}

TEST_F(NtxToCdxTest, RunBuildsOneCdxWithTheSourceKeys) {
  const std::string source_dump =
      Dump(std::string(kSource) + "T.DBF",
           {std::string(kSource) + "TK1.NTX", std::string(kSource) + "TK3.NTX"});
  const auto source_before = Tree(kSource);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the end message
  EXPECT_TRUE(StartNtxToCdx(kSourceIni, kTargetIni, {}));
  std::vector<std::string> end;
  for (const auto& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kMeldung) end = shown.lines;
  }
  EXPECT_EQ(end, (std::vector<std::string>{"Konvertierung beendet:", "Tabellen kovertiert: 1",
                                           "Tabellen Fehler: 0", "Datensätze gesamt: 5"}));
  EXPECT_EQ(Tree(kSource), source_before);
  EXPECT_EQ(Names(kTarget), (std::vector<std::string>{"T.CDX", "T.DBF", "T.FPT"}));
  const std::string target_dump = Dump(std::string(kTarget) + "T.DBF");
  EXPECT_NE(target_dump.find("order 1 TK1 key KZ "), std::string::npos) << target_dump;
  EXPECT_NE(target_dump.find("order 2 TK2 key UPPER(NAME) "), std::string::npos);
  EXPECT_NE(target_dump.find("rec 3 *|"), std::string::npos);
  EXPECT_EQ(Records(target_dump), Records(source_dump));
  EXPECT_NE(target_dump.find("seq 2: 2 4 3 5 1"), std::string::npos) << target_dump;
}

// Another reader of FoxPro tables sees the same memos.
TEST_F(NtxToCdxTest, DbfreadReadsTheConvertedMemos) {
  constexpr const char* kPython = "/usr/bin/python3";
  if (std::system((std::string(kPython) + " -c 'import dbfread' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "python3-dbfread not installed";
  }
  responder_.AnswerKey(13);
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  ASSERT_EQ(counts.converted, 1);
  const std::string script = Host(R"(C:\TEMP\memos.py)");
  Write(R"(C:\TEMP\memos.py)",
        "import dbfread,sys\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
        "for r in t: print(repr(r['NOTIZ'] or ''))\n"
        "for r in t.deleted: print('*' + repr(r['NOTIZ'] or ''))\n");
  const std::string out = Host(R"(C:\TEMP\memos.out)");
  const std::string command = std::string(kPython) + " " + script + " " +
                              Host(std::string(kTarget) + "T.DBF") + " > " + out;
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Read(R"(C:\TEMP\memos.out)"),
            "'erste\\r\\nNotiz'\n''\n'" + std::string(700, 'x') + "'\n'letzte'\n*'weg'\n");
}

// A source NTX of another program over a function the table layer does not
// know: the CDX would lack that order, so the table is not converted and
// the box names the order; the old target stays.
TEST_F(NtxToCdxTest, ATableWithAKeptOrderIsNotConverted) {
  plat::table::NtxCreateOptions other;
  other.key_expression = "SOUNDEX(NAME)";
  other.key_length = 4;
  ASSERT_TRUE(
      plat::table::CreateNtx(plat::os::HostPath(std::string(kSource) + "TK3.NTX"), other, {})
          .ok());
  const auto target_before = Tree(kTarget);
  responder_.AnswerKey(13);
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  EXPECT_EQ(counts.converted, 0);
  EXPECT_EQ(counts.errors, 1);
  ASSERT_FALSE(responder_.shown().empty());
  const std::vector<std::string> lines = responder_.shown()[0].lines;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[1].find("TK3.NTX (TK3): nicht umzusetzen: "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("SOUNDEX"), std::string::npos) << lines[1];
  EXPECT_EQ(Tree(kTarget), target_before);
}

// An NTX order whose keys are in another form than ours would come through
// the conversion in our form, where its program no longer finds the
// records: the conversion compares first, as a rebuild does. The table is
// skipped and named, the run leaves it out (status 5), and every file of
// both trees stays byte for byte. Another program's K20 order (N20.5,
// testdata/SCHL2N1.ntx: some numbers of 17 digits it read one binary place
// off) beside one we follow (SCHL2N2.ntx, STR(-BETRAG)); and an order of
// our own table whose keys were not upper-cased.
TEST_F(NtxToCdxTest, AnOrderInAnotherFormLeavesItsTableAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* named;
  };
  const Case cases[] = {
      {"another program's numbers",
       [&] {
         SetTableRegistry({{"SCHLUE2N", 2, kTarget}});
         const std::pair<const char*, const char*> files[] = {{"SCHLUE2N.dbf", "SCHLUE2N.DBF"},
                                                              {"SCHLUE2N.dbt", "SCHLUE2N.DBT"},
                                                              {"SCHL2N2.ntx", "SCHLUE2NK1.NTX"},
                                                              {"SCHL2N1.ntx", "SCHLUE2NK2.NTX"}};
         for (const auto& [name, as] : files) {
           const std::string bytes = Golden(name);
           ASSERT_FALSE(bytes.empty()) << "util/convert/testdata/" << name << " missing";
           Write(std::string(kSource) + as, bytes);
         }
       },
       "SCHLUE2NK2.NTX (SCHLUE2NK2): nicht umzusetzen: Sätze unter einem anderen "
       "Schlüssel als dem hier gebildeten: 12"},
      {"keys not upper-cased",
       [&] {
         SetTableRegistry({{"T", 3, kTarget}});
         plat::table::NtxCreateOptions other;
         other.key_expression = "UPPER(NAME)";
         other.key_length = 20;
         const auto key = [](const char* name) {
           std::string k = name;
           k.resize(20, ' ');
           return k;
         };
         ASSERT_TRUE(plat::table::CreateNtx(Host(std::string(kSource) + "TK3.NTX"), other,
                                            {{key("ALPHA"), 2},
                                             {key("BETA"), 4},
                                             {key("MITTE"), 3},
                                             {key("Omega"), 5},
                                             {key("ZETA"), 1}})
                         .ok());
       },
       "TK3.NTX (TK3): nicht umzusetzen: Sätze unter einem anderen Schlüssel als dem "
       "hier gebildeten: 1"},
  };
  const auto source = Tree(kSource);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Names(kSource)) std::filesystem::remove(Host(kSource + name));
    for (const auto& [name, bytes] : source) Write(std::string(kSource) + name, bytes);
    c.make();
    const auto source_before = Tree(kSource);
    const auto target_before = Tree(kTarget);
    // The dry pass says so already.
    ASSERT_TRUE(WriteNtxToCdxReport(PlanNtxToCdx(R"(E:\ALT\)", R"(F:\)")));
    EXPECT_NE(Read(kNtxToCdxReport).find(c.named), std::string::npos) << Read(kNtxToCdxReport);
    ForgetLeftOut();
    TestResponder lenient(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(lenient);
    const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
    EXPECT_EQ(counts.converted, 0);
    EXPECT_EQ(counts.errors, 1);
    EXPECT_EQ(LeftOutSoFar().count, 1);
    std::string shown;
    for (const auto& box : lenient.shown()) {
      for (const std::string& line : box.lines) shown += line + "\n";
    }
    EXPECT_NE(shown.find(c.named), std::string::npos) << shown;
    EXPECT_TRUE(Tree(kSource) == source_before);
    EXPECT_TRUE(Tree(kTarget) == target_before);
  }
}

// Another program's NTX files with FOR BETRAG > 0, UNIQUE and DESCENDING
// (testdata/SCHLUESN.*, an independent xBase engine's table with three of
// its five NTX files, and what that engine saw): the CDX tags hold the
// records those orders
// hold, in their sequence, and keep doing so after the table's reopen and
// an append. A descending tag is walked backwards, as every CDX reader
// walks it: its equal keys come in falling record numbers.
TEST_F(NtxToCdxTest, TheCdxKeepsForUniqueAndDescending) {
  SetTableRegistry({{"SCHLUESN", 3, kTarget}});
  const std::pair<const char*, const char*> files[] = {{"SCHLUESN.dbf", "SCHLUESN.DBF"},
                                                       {"SCHLUESN.dbt", "SCHLUESN.DBT"},
                                                       {"SCHLN3.ntx", "SCHLUESNK1.NTX"},
                                                       {"SCHLN4.ntx", "SCHLUESNK2.NTX"},
                                                       {"SCHLN5.ntx", "SCHLUESNK3.NTX"}};
  for (const auto& [name, as] : files) {
    const std::string bytes = Golden(name);
    ASSERT_FALSE(bytes.empty()) << "util/convert/testdata/" << name << " missing";
    Write(std::string(kSource) + as, bytes);
  }
  // The other program's sequence of each of those orders.
  const std::string expected = Golden("SCHLUESN.expected.txt");
  const auto sequence = [](const std::string& dump, int order) {
    const std::string head = "\nseq " + std::to_string(order) + ": ";
    const size_t at = dump.find(head);
    if (at == std::string::npos) return std::string("(none)");
    return dump.substr(at + head.size(), dump.find('\n', at + head.size()) - at - head.size());
  };
  // The dry pass lists what each tag carries.
  ASSERT_TRUE(WriteNtxToCdxReport(PlanNtxToCdx(R"(E:\ALT\)", R"(F:\)")));
  const std::string report = Read(kNtxToCdxReport);
  for (const char* tag :
       {"Tag SCHLUESNK1: NAME FOR BETRAG > 0\r\n", "Tag SCHLUESNK2: LEFT(NAME,4) UNIQUE\r\n",
        "Tag SCHLUESNK3: UPPER(NAME) DESCENDING\r\n"}) {
    EXPECT_NE(report.find(tag), std::string::npos) << tag << report;
  }
  ForgetLeftOut();
  responder_.AnswerKey(13);
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  EXPECT_EQ(counts.converted, 1);
  EXPECT_EQ(counts.errors, 0);
  EXPECT_EQ(LeftOutSoFar().count, 0);
  const std::string table = std::string(kTarget) + "SCHLUESN.DBF";
  std::string dump = Dump(table);
  for (const char* order : {"order 1 SCHLUESNK1 key NAME for BETRAG > 0 desc F\n",
                            "order 2 SCHLUESNK2 key LEFT(NAME,4) for  desc F\n",
                            "order 3 SCHLUESNK3 key UPPER(NAME) for  desc T\n"}) {
    EXPECT_NE(dump.find(order), std::string::npos) << order << dump.substr(0, 600);
  }
  EXPECT_EQ(sequence(dump, 1), sequence(expected, 3));
  EXPECT_EQ(sequence(dump, 2), sequence(expected, 4));
  // The NTX sequence with each run of equal keys the other way round.
  const auto open_target = [&](plat::table::ShareMode mode) {
    plat::table::OpenOptions open;
    open.path = Host(table);
    open.mode = mode;
    open.engine = plat::table::TableEngine::kFoxCdx;
    return plat::table::WorkArea::Open(open);
  };
  std::vector<std::string> names(151);
  {
    auto area = open_target(plat::table::ShareMode::kReadOnly);
    ASSERT_TRUE(area.ok()) << area.status().message();
    for (plat::table::RecNo r = 1; r <= 150; ++r) {
      ASSERT_TRUE((*area)->Goto(r).ok());
      names[r] = plat::xbase::Upper((*area)->Get("NAME")->AsString());
    }
  }
  std::vector<plat::table::RecNo> ntx;
  std::istringstream in(sequence(expected, 5));
  for (plat::table::RecNo r; in >> r;) ntx.push_back(r);
  ASSERT_EQ(ntx.size(), 150u);
  for (auto run = ntx.begin(); run != ntx.end();) {
    auto end = std::find_if(run, ntx.end(), [&](auto r) { return names[r] != names[*run]; });
    std::reverse(run, end);
    run = end;
  }
  std::string walked;
  for (plat::table::RecNo r : ntx) walked += (walked.empty() ? "" : " ") + std::to_string(r);
  EXPECT_EQ(sequence(dump, 3), walked);
  // The tags' headers say so, for other programs too.
  {
    auto cdx = plat::table::CdxFile::Open(Host(std::string(kTarget) + "SCHLUESN.CDX"),
                                          plat::table::ShareMode::kReadOnly);
    ASSERT_TRUE(cdx.ok()) << cdx.status().message();
    EXPECT_EQ((*cdx)->Tag("SCHLUESNK1")->for_expression(), "BETRAG > 0");
    EXPECT_TRUE((*cdx)->Tag("SCHLUESNK2")->unique());
    EXPECT_FALSE((*cdx)->Tag("SCHLUESNK3")->unique());
    EXPECT_TRUE((*cdx)->Tag("SCHLUESNK3")->descending());
  }
  // A record with a prefix the unique tag has and no amount: the first two
  // tags stay as they were, the third takes it.
  {
    auto area = open_target(plat::table::ShareMode::kShared);
    ASSERT_TRUE(area.ok()) << area.status().message();
    ASSERT_TRUE((*area)->AppendBlank().ok());
    ASSERT_TRUE((*area)->Put("NAME", Value("Lena 151")).ok());
    ASSERT_TRUE((*area)->Put("BETRAG", Value(-1.0)).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  dump = Dump(table);
  EXPECT_EQ(sequence(dump, 1), sequence(expected, 3));
  EXPECT_EQ(sequence(dump, 2), sequence(expected, 4));
  EXPECT_NE(sequence(dump, 3).find(" 151 "), std::string::npos) << sequence(dump, 3);
}

// An order whose tag would hold other records than its NTX file is named,
// and its table is left as it was: a unique order whose record of a key
// took another key (the next record of the old key never came in), an
// order that missed a change.
TEST_F(NtxToCdxTest, AnOrderTheCdxCannotCarryLeavesItsTable) {
  const std::string t = std::string(kSource) + "T.DBF";
  const std::string tk3 = Host(std::string(kSource) + "TK3.NTX");
  const auto open = [&](std::vector<std::filesystem::path> indexes) {
    plat::table::OpenOptions options;
    options.path = Host(t);
    options.mode = plat::table::ShareMode::kExclusive;
    options.indexes = std::move(indexes);
    return plat::table::WorkArea::Open(options);
  };
  const auto change_name = [&](plat::table::RecNo recno, const char* name, bool with_tk3) {
    auto area = open(with_tk3 ? std::vector<std::filesystem::path>{tk3}
                              : std::vector<std::filesystem::path>{});
    ASSERT_TRUE(area.ok()) << area.status().message();
    ASSERT_TRUE((*area)->Goto(recno).ok());
    ASSERT_TRUE((*area)->Put("NAME", Value(name)).ok());
    ASSERT_TRUE((*area)->Close().ok());
  };
  const auto make_tk3 = [&](const char* key, const char* condition, bool unique) {
    auto area = open({});
    ASSERT_TRUE(area.ok()) << area.status().message();
    plat::table::IndexCreateOptions index;
    index.file = tk3;
    index.key_expression = key;
    index.for_expression = condition;
    index.unique = unique;
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* named;
  };
  const Case cases[] = {
      {"unique order behind its records",
       [&] {
         change_name(3, "anton", false);
         make_tk3("UPPER(LEFT(NAME,1))", "", true);
         change_name(2, "Xaver", true);  // "A" goes with record 2; record 3 stays out
       },
       "TK3.NTX (TK3) -> Tag TK2: Sätze anders als in der NTX-Datei: 1 (erster: 3)"},
      // Found by the comparison before the conversion, as a rebuild finds
      // it: the order holds the record where we make no key.
      {"order that missed a change",
       [&] {
         make_tk3("UPPER(NAME)", "NAME > \"M\"", false);
         change_name(1, "Anna", false);  // out of the order, written without it
       },
       "TK3.NTX (TK3): nicht umzusetzen: Sätze unter einem anderen Schlüssel als dem hier "
       "gebildeten: 1"},
  };
  const auto source = Tree(kSource);
  const auto target = Tree(kTarget);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Names(kSource)) std::filesystem::remove(Host(kSource + name));
    for (const auto& [name, bytes] : source) Write(std::string(kSource) + name, bytes);
    c.make();
    ForgetLeftOut();
    TestResponder lenient(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(lenient);
    const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
    EXPECT_EQ(counts.converted, 0);
    EXPECT_EQ(counts.errors, 1);
    EXPECT_EQ(LeftOutSoFar().count, 1);
    std::string shown;
    for (const auto& box : lenient.shown()) {
      for (const std::string& line : box.lines) shown += line + "\n";
    }
    EXPECT_NE(shown.find(c.named), std::string::npos) << shown;
    EXPECT_TRUE(Tree(kTarget) == target);
  }
}

TEST_F(NtxToCdxTest, ARowReadingItsOwnTargetIsRefused) {
  SetTableRegistry({{"S", 0, R"(G:\X\)"}});
  std::filesystem::create_directories(root_ / "G" / "X");
  MakeTable(R"(G:\X\S.DBF)", {{"A", 'C', 1, 0}}, {{Value("a")}});
  const std::string before = Read(R"(G:\X\S.DBF)");
  responder_.AnswerKey(13);
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  EXPECT_EQ(counts.errors, 1);
  EXPECT_EQ(responder_.shown()[0].lines[0], "Quelle und Ziel sind dieselbe Datei:");
  EXPECT_EQ(Read(R"(G:\X\S.DBF)"), before);
  EXPECT_EQ(Names(R"(G:\X\)"), std::vector<std::string>{"S.DBF"});
}

TEST_F(NtxToCdxTest, AFailedCopyLeavesTheOldTarget) {
  const auto before = Tree(kTarget);
  for (int n : {1, 3, 6, 10}) {
    TestResponder lenient(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(lenient);
    plat::table::TableFile::FailNthWrite(n);
    const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
    plat::table::TableFile::FailNthWrite(0);
    EXPECT_EQ(counts.errors, 1) << n;
    EXPECT_TRUE(Tree(kTarget) == before) << n;
  }
}

// The new memo file must not reach the old table when a later file of the
// new one cannot take its place.
TEST_F(NtxToCdxTest, AFailedReplaceKeepsTheOldTablesMemos) {
  for (const std::string& name : Names(kTarget)) {
    std::filesystem::remove(Host(std::string(kTarget) + name));
  }
  MakeTable(std::string(kTarget) + "T.DBF", {{"ALT", 'C', 3, 0}, {"NOTIZ", 'M', 10, 0}},
            {{Value("alt"), Value::MakeMemo("alte Notiz")}}, plat::table::TableEngine::kFoxCdx);
  const auto before = Tree(kTarget);
  ASSERT_EQ(before.size(), 2u);  // the table and its memo file
  // A folder where the new CDX belongs: its move fails after the memo file's.
  std::filesystem::create_directories(Host(std::string(kTarget) + R"(T.CDX\X)"));
  TestResponder lenient(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(lenient);
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  EXPECT_EQ(counts.errors, 1);
  EXPECT_EQ(counts.converted, 0);
  std::vector<std::string> message;
  for (const auto& shown : lenient.shown()) {
    if (shown.kind == BoxKind::kMeldung) message = shown.lines;
  }
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(message.back(), "Die alte Zieldatei bleibt erhalten.");
  // The operating system's reason: a rename never replaces what it finds
  // in a place it takes as free.
  EXPECT_TRUE(message.at(1).find("Is a directory") != std::string::npos ||
              message.at(1).find("File exists") != std::string::npos)
      << message.at(1);
  std::filesystem::remove_all(Host(std::string(kTarget) + "T.CDX"));
  EXPECT_TRUE(Tree(kTarget) == before);
  EXPECT_NE(Dump(std::string(kTarget) + "T.DBF").find("alte Notiz"), std::string::npos);
  // Without the folder in the way: the new table with its memos, under the
  // old memo file's name, and nothing set aside is left.
  EXPECT_EQ(RunNtxToCdx(R"(E:\ALT\)", R"(F:\)").converted, 1);
  std::vector<std::string> names = Names(kTarget);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "T.CDX");
  EXPECT_EQ(names[1], "T.DBF");
  EXPECT_EQ(names[2], before.rbegin()->first);
  EXPECT_NE(Dump(std::string(kTarget) + "T.DBF").find("erste"), std::string::npos);
}

TEST_F(NtxToCdxTest, MutatedSourcesNeverCrashTheRun) {
  const auto source = Tree(kSource);
  const auto target = Tree(kTarget);
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  TestResponder lenient(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(lenient);
  std::vector<std::string> victims;
  for (const auto& [name, bytes] : source) victims.push_back(name);
  ASSERT_EQ(victims.size(), 4u);  // DBF, DBT and two NTX files
  for (int round = 0; round < 200; ++round) {
    for (const auto& [name, bytes] : source) Write(std::string(kSource) + name, bytes);
    for (const std::string& name : Names(kTarget)) {
      std::filesystem::remove(Host(std::string(kTarget) + name));
    }
    for (const auto& [name, bytes] : target) Write(std::string(kTarget) + name, bytes);
    const std::string victim = victims[random() % victims.size()];
    std::string bytes = source.at(victim);
    if (random() % 4 == 0) {
      bytes.resize(random() % bytes.size());
    } else {
      for (int i = 0; i < 4; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    Write(std::string(kSource) + victim, bytes);
    const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
    EXPECT_EQ(counts.converted + counts.errors, 1);
    if (counts.errors == 1) {
      EXPECT_TRUE(Tree(kTarget) == target)
          << "seed " << seed << " round " << round << " " << victim;
    }
    if (HasFailure()) return;
  }
}

// Every record's memos as the table layer reads them, by record and field;
// a memo that does not read as "<unreadable: why>".
std::vector<std::string> MemosOf(const std::string& dbf, plat::table::TableEngine engine) {
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(dbf);
  options.alias = "MEMOS";
  options.mode = plat::table::ShareMode::kReadOnly;
  options.engine = engine;
  options.open_structural = false;
  auto area = plat::table::WorkArea::Open(options);
  if (!area.ok()) return {"<no open: " + area.status().message() + ">"};
  std::vector<std::string> memos;
  const uint32_t count = (*area)->RecordCount().value_or(0);
  for (uint32_t r = 1; r <= count; ++r) {
    if (!(*area)->Goto(r).ok()) return {"<no goto>"};
    for (int f = 1; f <= (*area)->field_count(); ++f) {
      if ((*area)->header().fields[static_cast<size_t>(f) - 1].type != 'M') continue;
      const plat::Result<Value> memo = (*area)->Get(f);
      memos.push_back(std::to_string(r) + "/" + std::to_string(f) + ": " +
                      (memo.ok() ? memo->AsString() : "<unreadable: " + memo.status().message()));
    }
  }
  return memos;
}

bool OnlyNewTableFiles(const std::vector<std::string>& names, const std::string& table) {
  for (const std::string& name : names) {
    const std::string upper = plat::xbase::Upper(name);
    if (upper.rfind(table + ".", 0) != 0 && upper.rfind(table + "K", 0) != 0 &&
        upper.rfind("~KA_" + table, 0) != 0) {
      continue;
    }
    if (upper != table + ".DBF" && upper != table + ".FPT" && upper != table + ".CDX") return false;
  }
  return true;
}

// A table whose memos grew, shrank and emptied (a DBT with dead blocks and
// pointers all over it), converted over an old target that is the same
// table in the NTX form: every memo reads back as before, memo by memo,
// through either engine, and none of the old table's DBT and NTX files
// stays beside the new one.
TEST_F(NtxToCdxTest, MemosThatGrewAndShrankComeOverMemoByMemo) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const std::string source = std::string(kSource) + "T.DBF";
  for (const std::string& name : Names(kSource)) {
    std::filesystem::remove(Host(std::string(kSource) + name));
  }
  MakeTable(source, {{"KZ", 'C', 5, 0}, {"NOTIZ", 'M', 10, 0}, {"NOTIZ2", 'M', 10, 0}});
  {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(source);
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    const auto memo = [&] {
      std::string text(random() % 3 == 0 ? 0 : random() % (random() % 4 == 0 ? 5000 : 200), 'm');
      for (char& c : text) c = static_cast<char>('A' + random() % 58);
      return text;
    };
    for (int r = 1; r <= 200; ++r) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put("KZ", Value(std::to_string(r))).ok());
      ASSERT_TRUE((*area)->Put("NOTIZ", Value::MakeMemo(memo())).ok());
      ASSERT_TRUE((*area)->Put("NOTIZ2", Value::MakeMemo(memo())).ok());
    }
    for (int change = 0; change < 600; ++change) {
      ASSERT_TRUE((*area)->Goto(1 + random() % 200).ok());
      ASSERT_TRUE((*area)->Put(random() % 2 ? "NOTIZ" : "NOTIZ2", Value::MakeMemo(memo())).ok());
    }
    ASSERT_TRUE((*area)->Goto(7).ok());
    ASSERT_TRUE((*area)->Delete().ok());
  }
  MakeNtx(source, std::string(kSource) + "TK1.NTX", "KZ");
  // The old target: the same table, in the NTX form, its files in other case.
  for (const std::string& name : Names(kTarget)) {
    std::filesystem::remove(Host(std::string(kTarget) + name));
  }
  for (const auto& [name, bytes] : Tree(kSource)) {
    const std::string lower = name == "T.DBF" ? name : plat::xbase::Lower(name);
    Write(std::string(kTarget) + lower, bytes);
  }
  const std::vector<std::string> before = MemosOf(source, plat::table::TableEngine::kDbfNtx);
  ASSERT_EQ(before.size(), 400u);
  for (const std::string& memo : before) ASSERT_EQ(memo.find("<unreadable"), std::string::npos);
  EXPECT_EQ(MemosOf(std::string(kTarget) + "T.DBF", plat::table::TableEngine::kDbfNtx), before);

  TestResponder lenient(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(lenient);
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  ASSERT_EQ(counts.converted, 1);
  for (const auto engine : {plat::table::TableEngine::kFoxCdx, plat::table::TableEngine::kDbfNtx}) {
    const std::vector<std::string> after = MemosOf(std::string(kTarget) + "T.DBF", engine);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
  }
  EXPECT_TRUE(OnlyNewTableFiles(Names(kTarget), "T")) << plat::xbase::Upper(Names(kTarget).back());
  EXPECT_EQ(Names(kTarget).size(), 3u);
}

// A memo the new table cannot carry (its pointer past the memo file) is
// named by record and field, and the old target stays as it was: the run
// counts a table error and notes the table as left out.
TEST_F(NtxToCdxTest, AMemoThatCannotBeCarriedLeavesTheOldTableNamed) {
  const std::string source = std::string(kSource) + "T.DBF";
  std::string dbf = Read(source);
  const size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9])
                                                                 << 8;
  const size_t length = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11])
                                                                  << 8;
  dbf.replace(header + length * 3 + 1 + 5 + 20, 10, "    999999");  // record 4's NOTIZ
  Write(source, dbf);
  const auto before = Tree(kTarget);
  TestResponder lenient(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(lenient);
  ForgetLeftOut();
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  EXPECT_EQ(counts.errors, 1);
  EXPECT_EQ(counts.converted, 0);
  EXPECT_EQ(LeftOutSoFar().count, 1);
  EXPECT_TRUE(Tree(kTarget) == before);
  std::string shown;
  for (const auto& box : lenient.shown()) {
    for (const std::string& line : box.lines) shown += line + "\n";
  }
  EXPECT_NE(shown.find("Memo nicht zu übernehmen: Satz 4, Feld NOTIZ"), std::string::npos) << shown;
}

// The demonstration root converted over a copy of itself: every memo of
// every table it converts reads as before, and no DBT or NTX file of the
// old tables stays beside the new ones.
TEST_F(NtxToCdxTest, TheDemonstrationRootKeepsEveryMemo) {
  std::filesystem::remove_all(root_ / "F");
  std::filesystem::remove_all(root_ / "E" / "ALT");
  const std::string ddf = std::string(JUV_SOURCE_DIR) + "/resources/ddf";
  ASSERT_TRUE(juv::sqlexport::testing::CopyDemoRoot(JUV_MAKE_DEMO_ROOT, ddf, root_ / "F"));
  ASSERT_TRUE(juv::sqlexport::testing::CopyDemoRoot(JUV_MAKE_DEMO_ROOT, ddf, root_ / "E" / "ALT"));
  const auto registry = ParseTableSection(Read(R"(F:\TONVERA.INI)"), "F:");
  ASSERT_TRUE(registry.ok());
  SetTableRegistry(*registry);
  std::map<std::string, std::vector<std::string>> before;
  size_t memos = 0;
  for (const TableRegistryRow& row : *registry) {
    const std::string dbf = row.folder + row.name + ".DBF";
    if (!Exists(dbf)) continue;
    before[dbf] = MemosOf(dbf, plat::table::TableEngine::kDbfNtx);
    memos += before[dbf].size();
  }
  ASSERT_GT(memos, 0u);
  TestResponder lenient(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(lenient);
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  EXPECT_GT(counts.converted, 0);
  for (const TableRegistryRow& row : *registry) {
    const std::string dbf = row.folder + row.name + ".DBF";
    if (before.count(dbf) == 0) continue;
    SCOPED_TRACE(dbf);
    const std::vector<std::string> after = MemosOf(dbf, plat::table::TableEngine::kFoxCdx);
    ASSERT_EQ(after.size(), before[dbf].size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[dbf][i]);
    if (Exists(row.folder + row.name + ".CDX")) {
      EXPECT_TRUE(OnlyNewTableFiles(Names(row.folder), plat::xbase::Upper(row.name)));
    }
  }
}

// The swap of a converted table stopped before each of its steps (a kill
// in a process of its own, or the operating system refusing the step), then
// started again: the table is whole at every point, nothing set aside stays,
// and what was done is named.
class NtxToCdxSwapTest : public NtxToCdxTest {
 protected:
  void SetUp() override {
    NtxToCdxTest::SetUp();
    // The old target: a dBASE table with its memo file and a key file, all
    // of which go aside during the swap.
    for (const std::string& name : Names(kTarget)) {
      std::filesystem::remove(Host(std::string(kTarget) + name));
    }
    MakeTable(std::string(kTarget) + "T.DBF", {{"ALT", 'C', 3, 0}, {"NOTIZ", 'M', 10, 0}},
              {{Value("alt"), Value::MakeMemo("alte Notiz")}});
    MakeNtx(std::string(kTarget) + "T.DBF", std::string(kTarget) + "TK1.NTX", "ALT");
    before_ = Tree(kTarget);
    ASSERT_EQ(before_.size(), 3u);
  }
  void TearDown() override {
    SetSwapFaultHookForTest({});
    NtxToCdxTest::TearDown();
  }

  void PutBackTheOldTarget() {
    for (const std::string& name : Names(kTarget)) {
      std::filesystem::remove(Host(std::string(kTarget) + name));
    }
    for (const auto& [name, bytes] : before_) Write(std::string(kTarget) + name, bytes);
  }

  // The conversion in a process of its own, killed just before step `step`.
  int KilledBefore(int step) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      SetSwapFaultHookForTest([step](const SwapStep& s) {
        if (s.number == step) ::_exit(7);
        return true;
      });
      TestResponder lenient(TestResponder::Policy::kTakeDefault);
      ResponderScope scope(lenient);
      (void)RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static bool SetAside(const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& n) { return n.rfind("~K", 0) == 0; });
  }

  // The table converted: its new files and nothing beside them.
  void ExpectConverted() {
    const std::vector<std::string> names = Names(kTarget);
    EXPECT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
    EXPECT_FALSE(SetAside(names)) << ::testing::PrintToString(names);
    EXPECT_TRUE(Exists(std::string(kTarget) + "T.CDX"));
    EXPECT_NE(Dump(std::string(kTarget) + "T.DBF").find("erste"), std::string::npos);
  }

  std::map<std::string, std::string> before_;
  // What a reader that repairs nothing finds of the table that stands: the
  // memo file its version byte names, with a sane header, holding every
  // record's memo block; the CDX its header flag names; a dBASE table's key
  // file; and this program's table layer opens it with them and reads every
  // memo and every key.
  void ExpectTableStands() {
    const std::string dbf = Read(std::string(kTarget) + "T.DBF");
    ASSERT_GT(dbf.size(), 32u);
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(dbf[at]); };
    const unsigned version = byte(0);
    const size_t header = byte(8) | byte(9) << 8;
    const size_t record = byte(10) | byte(11) << 8;
    const size_t count =
        byte(4) | byte(5) << 8 | byte(6) << 16 | static_cast<size_t>(byte(7)) << 24;
    std::vector<std::pair<size_t, size_t>> memos;  // offset in the record, length
    for (size_t at = 32, offset = 1; at + 32 <= header && dbf[at] != '\x0D'; at += 32) {
      if (dbf[at + 11] == 'M') memos.emplace_back(offset, byte(at + 16));
      offset += byte(at + 16);
    }
    ASSERT_FALSE(memos.empty());
    const bool fox = version == 0xF5 || version == 0x30;
    ASSERT_TRUE(fox || version == 0x83) << version;
    const std::string memo = Read(std::string(kTarget) + (fox ? "T.FPT" : "T.DBT"));
    ASSERT_GE(memo.size(), 512u) << (fox ? "T.FPT" : "T.DBT");
    const auto mbyte = [&](size_t at) { return static_cast<unsigned char>(memo[at]); };
    const size_t block = fox ? (mbyte(6) << 8 | mbyte(7)) : 512;
    ASSERT_GT(block, 0u);
    for (size_t r = 0; r < count; ++r) {
      for (const auto& [offset, length] : memos) {
        const std::string cell = dbf.substr(header + r * record + offset, length);
        size_t pointer = 0;
        if (version == 0x30) {
          for (size_t i = 4; i-- > 0;) pointer = pointer << 8 | static_cast<unsigned char>(cell[i]);
        } else if (cell.find_first_not_of(' ') != std::string::npos) {
          pointer = std::stoul(cell);
        }
        if (pointer == 0) continue;
        EXPECT_LT(pointer * block, memo.size()) << "record " << r + 1;
      }
    }
    if (fox) {
      EXPECT_EQ(byte(28) & 1, 1) << "a FoxPro table without its CDX flag";
    }
    if ((byte(28) & 1) != 0) {
      EXPECT_TRUE(Exists(std::string(kTarget) + "T.CDX"));
    }
    if (!fox) {
      EXPECT_TRUE(Exists(std::string(kTarget) + "TK1.NTX"));
    }
    plat::table::OpenOptions options;
    options.path = Host(std::string(kTarget) + "T.DBF");
    options.mode = plat::table::ShareMode::kReadOnly;
    options.engine = fox ? plat::table::TableEngine::kFoxCdx : plat::table::TableEngine::kDbfNtx;
    if (!fox) options.indexes.push_back(Host(std::string(kTarget) + "TK1.NTX"));
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    EXPECT_EQ((*area)->order_count(), fox ? 2 : 1);
    for (uint32_t r = 1; r <= count; ++r) {
      ASSERT_TRUE((*area)->Goto(r).ok());
      for (int f = 1; f <= static_cast<int>((*area)->header().fields.size()); ++f) {
        if ((*area)->header().fields[static_cast<size_t>(f) - 1].type != 'M') continue;
        EXPECT_TRUE((*area)->Get(f).ok()) << "record " << r;
      }
    }
    EXPECT_TRUE((*area)->CompareOrders().ok());
  }
};

// Steps: the new FPT and CDX in beside the old table (1, 2), the new DBF
// over the old one (3), the DBT and the NTX file aside (4, 5), the old
// files removed (6).
constexpr int kSwapSteps = 6;
constexpr int kDbfStep = 3;

TEST_F(NtxToCdxSwapTest, AKillAtEveryStepIsFinishedOrUndoneAndNamed) {
  for (int step = 1; step <= kSwapSteps; ++step) {
    SCOPED_TRACE(step);
    PutBackTheOldTarget();
    ASSERT_EQ(KilledBefore(step), 7);
    ASSERT_TRUE(Exists(SwapJournalName(std::string(kTarget) + "T.DBF")));
    // Before anything mends it, whichever DBF stands has its own files.
    ExpectTableStands();
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    ASSERT_TRUE(RecoverInterruptedSwap(std::string(kTarget) + "T.DBF"));
    ASSERT_FALSE(responder.shown().empty());
    const std::vector<std::string> named = responder.shown().back().lines;
    ASSERT_GE(named.size(), 2u);
    EXPECT_EQ(named[0].rfind("Unterbrochener Austausch aufgelöst: ", 0), 0u) << named[0];
    if (step <= kDbfStep) {
      // The new DBF was not in place yet: the old table as it was.
      EXPECT_EQ(named[1], "Rückgängig gemacht, die alte Tabelle bleibt.");
      EXPECT_TRUE(Tree(kTarget) == before_) << ::testing::PrintToString(Names(kTarget));
      EXPECT_NE(Dump(std::string(kTarget) + "T.DBF").find("alte Notiz"), std::string::npos);
    } else {
      EXPECT_EQ(named[1], "Abgeschlossen, die neue Tabelle steht.");
      ExpectConverted();
    }
    // A second look finds nothing to do.
    EXPECT_EQ(RecoverSwap(std::string(kTarget) + "T.DBF").kind, SwapRecovery::Kind::kNone);
    // Started again, the run converts the table.
    EXPECT_EQ(RunNtxToCdx(R"(E:\ALT\)", R"(F:\)").converted, 1);
    ExpectConverted();
  }
}

// The conversion killed at moments drawn at random (the table's build, the
// journal's writing, the swap): the table stands whole before anything
// mends it, and the next look leaves no journal, nothing set aside and no
// temporary file.
TEST_F(NtxToCdxSwapTest, AKillAtARandomMomentLeavesATableThatOpens) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    PutBackTheOldTarget();
    const int micros = std::uniform_int_distribution<int>(0, 40000)(random);
    const pid_t pid = ::fork();
    if (pid == 0) {
      TestResponder lenient(TestResponder::Policy::kTakeDefault);
      ResponderScope scope(lenient);
      (void)RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(micros));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ExpectTableStands();
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    ASSERT_TRUE(RecoverInterruptedSwap(std::string(kTarget) + "T.DBF"));
    ExpectTableStands();
    for (const std::string& name : Names(kTarget)) {
      EXPECT_NE(name.rfind("~KJ_", 0), 0u) << name;
      EXPECT_NE(name.rfind("~KA_", 0), 0u) << name;
      EXPECT_NE(name.rfind(".~KJ_", 0), 0u) << name;
    }
  }
}

TEST_F(NtxToCdxSwapTest, ARunStartedAfterAKillAndTheExportBothMendTheTableFirst) {
  // The conversion's start: the swap is undone, named, and the table converted.
  ASSERT_EQ(KilledBefore(kDbfStep), 7);
  {
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    EXPECT_EQ(RunNtxToCdx(R"(E:\ALT\)", R"(F:\)").converted, 1);
    ASSERT_FALSE(responder.shown().empty());
    EXPECT_EQ(responder.shown().front().lines.at(1),
              "Rückgängig gemacht, die alte Tabelle bleibt.");
  }
  ExpectConverted();
  // The text export's open of the table: the new table (DBF in place) is
  // finished, then exported with its memos.
  PutBackTheOldTarget();
  ASSERT_EQ(KilledBefore(6), 7);
  TestResponder responder(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(responder);
  ConvertState state;
  ASSERT_TRUE(ExportTable("T", 1, {}, state, {}));
  EXPECT_EQ(responder.shown().front().lines.at(1), "Abgeschlossen, die neue Tabelle steht.");
  ExpectConverted();
  EXPECT_NE(Read(R"(C:\Tonvera\_TXT_Export_\ALLGEM\DATEN\T.TXT)").find("erste"), std::string::npos);
}

// A run killed while it wrote the journal leaves its temporary file: the
// next look at the table removes it, and a journal being written under its
// writer's lock stays.
TEST_F(NtxToCdxSwapTest, ATemporaryJournalOfAKilledRunGoesAtTheNextLook) {
  const std::filesystem::path folder = Host(kTarget);
  const std::filesystem::path left = folder / ".~KJ_T.TXT.0123456789abcdef.tmp";
  const std::filesystem::path held = folder / ".~KJ_T.TXT.fedcba9876543210.tmp";
  std::ofstream(left) << "TABELLE\t";
  std::ofstream(held) << "TABELLE\t";
  const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(RecoverSwap(std::string(kTarget) + "T.DBF").kind, SwapRecovery::Kind::kNone);
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(held));
  ::close(fd);
  std::filesystem::remove(held);
  EXPECT_TRUE(Tree(kTarget) == before_) << ::testing::PrintToString(Names(kTarget));
}

TEST_F(NtxToCdxSwapTest, ASwapWhoseTableIsHeldIsLeftToItsOwner) {
  ASSERT_EQ(KilledBefore(3), 7);
  const std::map<std::string, std::string> midway = Tree(kTarget);
  {
    // Held as the converter holds it while it swaps: not interrupted, running.
    auto held = plat::table::TableFile::Open(Host(std::string(kTarget) + "T.DBF"),
                                             plat::table::ShareMode::kExclusive);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(RecoverSwap(std::string(kTarget) + "T.DBF").kind, SwapRecovery::Kind::kBusy);
    EXPECT_TRUE(Tree(kTarget) == midway);
  }
  EXPECT_EQ(RecoverSwap(std::string(kTarget) + "T.DBF").kind, SwapRecovery::Kind::kUndone);
  EXPECT_TRUE(Tree(kTarget) == before_);
}

TEST_F(NtxToCdxSwapTest, AStepTheSystemRefusesLeavesTheOldTableWholeAndSaysWhy) {
  for (int step = 1; step <= kSwapSteps; ++step) {
    SCOPED_TRACE(step);
    PutBackTheOldTarget();
    SetSwapFaultHookForTest([step](const SwapStep& s) { return s.number != step; });
    TestResponder lenient(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(lenient);
    const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
    SetSwapFaultHookForTest({});
    ExpectTableStands();
    if (step <= kDbfStep) {
      EXPECT_EQ(counts.errors, 1);
      std::vector<std::string> lines;
      for (const auto& shown : lenient.shown()) {
        if (!shown.lines.empty() && shown.lines[0].rfind("Fehler bei der Konvertierung", 0) == 0)
          lines = shown.lines;
      }
      ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lenient.shown().back().lines);
      EXPECT_NE(lines.at(1).find("Vorgang nicht zulässig"), std::string::npos) << lines.at(1);
      EXPECT_EQ(lines.back(), "Die alte Zieldatei bleibt erhalten.");
      EXPECT_TRUE(Tree(kTarget) == before_) << ::testing::PrintToString(Names(kTarget));
    } else {
      // The new table stands; what could not be removed is written down
      // and goes at the next open.
      EXPECT_EQ(counts.converted, 1);
      EXPECT_TRUE(SetAside(Names(kTarget)));
      ASSERT_TRUE(RecoverInterruptedSwap(std::string(kTarget) + "T.DBF"));
      ExpectConverted();
    }
  }
}

// Makes `path` unchangeable (immutable for root, read-only else), or back;
// false when the file system does not let us.
bool SetUnchangeable(const std::string& path, bool on) {
  if (::geteuid() != 0) {
    std::error_code ec;
    std::filesystem::permissions(
        path,
        on ? std::filesystem::perms::owner_read
           : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        ec);
    return !ec;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

// A target the system does not let us change: the reason is the system's,
// and the old table stays as it was.
TEST_F(NtxToCdxSwapTest, AnUnchangeableTargetIsNamedByTheSystemsReason) {
  const std::string dbf = Host(std::string(kTarget) + "T.DBF");
  if (!SetUnchangeable(dbf, true)) GTEST_SKIP() << "the file system keeps no such mark";
  struct Unmark {
    std::string path;
    ~Unmark() { (void)SetUnchangeable(path, false); }
  } unmark{dbf};
  TestResponder lenient(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(lenient);
  EXPECT_EQ(RunNtxToCdx(R"(E:\ALT\)", R"(F:\)").errors, 1);
  std::vector<std::string> lines;
  for (const auto& shown : lenient.shown()) {
    if (!shown.lines.empty() && shown.lines[0].rfind("Fehler bei der Konvertierung", 0) == 0)
      lines = shown.lines;
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.at(1).find("Zieldatei in Benutzung"), std::string::npos) << lines.at(1);
  EXPECT_NE(lines.at(1).find("Zieldatei nicht zu ändern"), std::string::npos) << lines.at(1);
  EXPECT_TRUE(lines.at(1).find("Operation not permitted") != std::string::npos ||
              lines.at(1).find("Permission denied") != std::string::npos)
      << lines.at(1);
  EXPECT_EQ(lines.back(), "Die alte Zieldatei bleibt erhalten.");
  EXPECT_TRUE(Tree(kTarget) == before_);
}

}  // namespace
}  // namespace juv::convert
