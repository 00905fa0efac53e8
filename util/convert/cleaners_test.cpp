// The two cleaners: soft line breaks in memos, line feeds in title fields.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "framework/access/table_registry.h"
#include "platform/os/clock.h"
#include "platform/table/table_file.h"
#include "platform/table/work_area.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/kill_chr10_job.h"
#include "util/convert/memo_cleaner.h"

namespace juv::convert {
namespace {

using plat::Value;

constexpr char kDaten[] = R"(F:\ALLGEM\DATEN\)";

// Runs a check each time a MELDUNG comes up, then answers from the script.
class HookedResponder : public TestResponder {
 public:
  std::function<void(const MeldungArgs&)> on_meldung;
  int Meldung(const MeldungArgs& args) override {
    if (on_meldung) on_meldung(args);
    return TestResponder::Meldung(args);
  }
};

std::unique_ptr<plat::table::WorkArea> OpenShared(const std::string& dbf) {
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(dbf);
  options.mode = plat::table::ShareMode::kShared;
  auto area = plat::table::WorkArea::Open(options);
  EXPECT_TRUE(area.ok()) << area.status().message();
  return area.ok() ? std::move(area).value() : nullptr;
}

TestResponder::Shown LastMeldung(const TestResponder& responder) {
  TestResponder::Shown last{BoxKind::kMeldung};
  for (const TestResponder::Shown& shown : responder.shown()) {
    if (shown.kind == BoxKind::kMeldung) last = shown;
  }
  return last;
}

// A second process on the table: 'L' locks record 2, 'R' reads the memo M1
// of record 1, 'Q' ends; each answer is one line.
class OtherWorkstation {
 public:
  explicit OtherWorkstation(const std::string& dbf) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      Serve(dbf, down[0], up[1]);
      ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }
  ~OtherWorkstation() {
    if (pid_ <= 0) return;
    ::close(to_);
    ::close(from_);
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  std::string Ask(char command) {
    if (::write(to_, &command, 1) != 1) return "no pipe";
    std::string answer;
    char c = 0;
    while (::read(from_, &c, 1) == 1 && c != '\n') answer += c;
    return answer;
  }

 private:
  static void Serve(const std::string& dbf, int in, int out) {
    plat::table::OpenOptions options;
    options.path = dbf;
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    const auto say = [out](std::string text) {
      text += '\n';
      (void)!::write(out, text.data(), text.size());
    };
    char command = 0;
    while (::read(in, &command, 1) == 1) {
      if (!area.ok()) {
        say("not open");
      } else if (command == 'L') {
        plat::Result<bool> held = (*area)->Goto(2).ok() ? (*area)->LockRecord() : false;
        say(held.ok() && *held ? "locked" : "refused");
      } else if (command == 'R') {
        plat::Result<plat::Value> memo =
            (*area)->Goto(1).ok() ? (*area)->Get("M1") : plat::Result<plat::Value>(plat::Value());
        say(memo.ok() ? memo->AsString() : "unreadable");
      } else if (command == 'Q') {
        say("bye");
        return;
      }
    }
  }

  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

class CleanersTest : public ConvertTest {};

TEST_F(CleanersTest, SoftLineBreaksBecomeBlanks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Wort\xEC\nWort", "Wort Wort"},
      {"Wort \xEC\n Wort", "Wort  Wort"},
      {"\xEC\n", " "},
      {"  Wort  ", "Wort"},
      {"a\xECx\nb\r\nc", "a\xECx\nb\r\nc"},
      {"\xEC\nA\xEC\n", " A "},
      {"", ""},
  };
  for (const auto& [stored, cleaned] : cases) EXPECT_EQ(CleanMemoValue(stored), cleaned) << stored;
  EXPECT_EQ(RecordHeaderLine(1), std::string(23, '-') + " Satz Nr.: 1 " + std::string(24, '-'));
  EXPECT_EQ(RecordHeaderLine(1234567),
            std::string(21, '-') + " Satz Nr.: ****** " + std::string(21, '-'));
}

TEST_F(CleanersTest, MemoCleanerCleansReportsAndSkipsALockedRecord) {
  const std::string memos = std::string(kDaten) + "MEMOS.DBF";
  SetTableRegistry({{"MEMOS", 0, kDaten}, {"FEHLT", 0, kDaten}, {"OHNE", 0, kDaten}});
  MakeTable(memos, {{"KZ", 'C', 3, 0}, {"M1", 'M', 10, 0}, {"M2", 'M', 10, 0}},
            {{Value("1"), Value::MakeMemo("Wort\xEC\nWort"), Value::MakeMemo("")},
             {Value("2"), Value::MakeMemo("a\xEC\nb"), Value::MakeMemo("")},
             {Value("3"), Value::MakeMemo("  Wort  "), Value::MakeMemo("x \xEC\n y")},
             {Value("4"), Value::MakeMemo("\xEC\n"), Value::MakeMemo("")},
             {Value("5"),
              Value::MakeMemo("\xEC"
                              "x\n\r\n"),
              Value::MakeMemo("ok")}});
  {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(memos);
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(4).ok());
    ASSERT_TRUE((*area)->Delete().ok());
  }
  MakeTable(std::string(kDaten) + "OHNE.DBF", {{"KZ", 'C', 3, 0}}, {{Value("x")}});

  // Another workstation, a process of its own, holds record 2 and reads
  // record 1 while the cleaner still runs.
  OtherWorkstation other(Host(memos));
  ASSERT_EQ(other.Ask('L'), "locked");
  std::string seen_by_other;
  HookedResponder hooked;
  ResponderScope scope(hooked);
  hooked.on_meldung = [&](const MeldungArgs& args) {
    if (args.lines.front() == "Konflikt SatzSperre!") seen_by_other = other.Ask('R');
  };
  hooked.AnswerKey(27);  // the conflict: "~Abbruch"
  hooked.AnswerKey(13);  // FEHLT missing
  hooked.AnswerKey(10);  // "~Weiter"
  hooked.AnswerKey(13);  // the end message

  ConvertState state;
  const RunCounts counts = CHR236_Loeschen(state, {});
  EXPECT_TRUE(hooked.failures().empty()) << hooked.failures().front();
  EXPECT_EQ(counts.converted, 2);
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(seen_by_other, "Wort Wort");
  EXPECT_EQ(
      LastMeldung(hooked).lines,
      (std::vector<std::string>{"Konvertierung beendet.", "Dateien konvertiert: 2", "Fehler: 1"}));
  EXPECT_EQ(other.Ask('Q'), "bye");

  std::unique_ptr<plat::table::WorkArea> after = OpenShared(memos);
  const std::vector<std::pair<std::string, std::string>> expected = {{"Wort Wort", ""},
                                                                     {"a\xEC\nb", ""},
                                                                     {"Wort", "x  y"},
                                                                     {" ", ""},
                                                                     {"\xEC"
                                                                      "x\n\r\n",
                                                                      "ok"}};
  for (size_t r = 0; r < expected.size(); ++r) {
    ASSERT_TRUE(after->Goto(static_cast<plat::table::RecNo>(r + 1)).ok());
    EXPECT_EQ(after->Get("M1")->AsString(), expected[r].first) << r + 1;
    EXPECT_EQ(after->Get("M2")->AsString(), expected[r].second) << r + 1;
  }
  EXPECT_EQ(Read(kKillChr236Report), Golden("Kill_CHR236.TXT"));
}

class KillChr10Test : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    oMainWindow().lSuperUser = true;  // the service key comes without its prompt
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 14, .minute = 3, .second = 22});
    SetTableRegistry({{"TUMSA2", 1, kDaten}, {"TRECOD", 0, kDaten}});
    MakeTable(std::string(kDaten) + "TUMSA2.DBF",
              {{"NR", 'C', 4, 0}, {"IN_TITEL1", 'C', 12, 0}, {"IN_TITEL2", 'C', 12, 0}},
              {{Value("0001"), Value("A\nB"), Value("C\r\nD")},
               {Value("0002"), Value("ohne"), Value("")},
               {Value("0003"), Value("x\n\ny"), Value("")}});
    MakeNtx(std::string(kDaten) + "TUMSA2.DBF", std::string(kDaten) + "TUMSA2K1.NTX", "NR");
    MakeTable(std::string(kDaten) + "TRECOD.DBF",
              {{"TT_TITEL", 'C', 10, 0}, {"TT_KURZ", 'C', 5, 0}},
              {{Value("T\n"), Value("")}, {Value("gut"), Value("k")}});
  }
  void TearDown() override {
    plat::os::ClearTestClock();
    ConvertTest::TearDown();
  }
};

TEST_F(KillChr10Test, LineFeedsBecomeBlanksAndAreReported) {
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the end message
  EXPECT_EQ(U_KILL_CHR10_INCHARS(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(responder_).lines,
            (std::vector<std::string>{"Ende der Verarbeitung",
                                      "Protokolldatei:", R"(C:\Temp\UKILL_CHR10.txt)"}));
  EXPECT_EQ(Read(kKillChr10Report), Golden("UKILL_CHR10.txt"));
  const std::string dump = Dump(std::string(kDaten) + "TUMSA2.DBF");
  EXPECT_NE(dump.find(R"(rec 1 -|"0001"|"A B         "|e"C\r D)"), std::string::npos) << dump;
  EXPECT_NE(dump.find(R"(rec 3 -|"0003"|"x  y        ")"), std::string::npos) << dump;
  EXPECT_NE(Dump(std::string(kDaten) + "TRECOD.DBF").find(R"(rec 1 -|"T         ")"),
            std::string::npos);
}

TEST_F(KillChr10Test, AFailedWriteEndsTheProgramInsteadOfReportingTheEnd) {
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the write error
  plat::table::TableFile::FailNthWrite(1);
  bool ended = false;
  try {
    (void)U_KILL_CHR10_INCHARS();
  } catch (const ProgramEnd&) {
    ended = true;
  }
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_TRUE(ended);
  std::vector<std::string> first_lines;
  for (const TestResponder::Shown& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kMeldung && !shown.lines.empty()) {
      first_lines.push_back(shown.lines[0]);
    }
  }
  EXPECT_NE(std::find(first_lines.begin(), first_lines.end(), "Fehler beim Schreiben ( TUMSA2 )"),
            first_lines.end());
  EXPECT_EQ(std::find(first_lines.begin(), first_lines.end(), "Ende der Verarbeitung"),
            first_lines.end());
}

TEST_F(KillChr10Test, WithoutTheServiceKeyNothingHappens) {
  const std::string before = Read(std::string(kDaten) + "TUMSA2.DBF");
  responder_.AnswerKey(13);
  EXPECT_EQ(U_KILL_CHR10_INCHARS(), JobOutcome::kDeclined);
  EXPECT_FALSE(Exists(kKillChr10Report));
  EXPECT_EQ(Read(std::string(kDaten) + "TUMSA2.DBF"), before);
}

TEST_F(KillChr10Test, ATableInUseEndsTheProgramUntouched) {
  std::unique_ptr<plat::table::WorkArea> other = OpenShared(std::string(kDaten) + "TRECOD.DBF");
  const std::string before = Read(std::string(kDaten) + "TUMSA2.DBF");
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the table layer's message
  responder_.AnswerKey(13);  // the job's
  EXPECT_THROW((void)U_KILL_CHR10_INCHARS(), ProgramEnd);
  bool refused = false;
  for (const TestResponder::Shown& shown : responder_.shown()) {
    if (!shown.lines.empty() &&
        shown.lines[0] == "Exclusives Open TRECOD fehlgeschlagen - Abbruch!") {
      refused = true;
    }
  }
  EXPECT_TRUE(refused);
  EXPECT_FALSE(Exists(kKillChr10Report));
  EXPECT_EQ(Read(std::string(kDaten) + "TUMSA2.DBF"), before);
}

}  // namespace
}  // namespace juv::convert
