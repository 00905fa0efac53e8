#include "updater/update_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/access/access_test_fixture.h"
#include "framework/access/version_check.h"
#include "framework/access/window_registry.h"
#include "framework/base/program_end.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "updater/upd_start.h"

namespace juv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kInstalled[] = R"(C:\Tonvera\Progs\juv_util)";
constexpr char kMaster[] = R"(F:\QPMASTER\juv_util)";
constexpr char kInstalledHost[] = "C/Tonvera/Progs/juv_util";
constexpr char kMasterHost[] = "F/QPMASTER/juv_util";
constexpr char kUpdateRunOrderHost[] = "C/Tonvera/LOCAX/JUV_UPD.INI";

struct StartRecord {
  std::vector<std::string> argv;
  bool wait;
};

// A stand-in installation: the old program in C:\Tonvera\Progs, a newer
// master copy in F:\QPMASTER, larger than one copy buffer so that a copy can
// fail half-way. Starts and pauses are recorded, never made.
class UpdateRunTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    std::string master(200 * 1024, '\0');
    for (size_t i = 0; i < master.size(); ++i) master[i] = static_cast<char>(i * 131 % 251);
    master_bytes_ = master;
    MakeProgram(kInstalledHost, "#!/bin/sh\n# alte Version\n", 10, 8, 0);
    MakeProgram(kMasterHost, master_bytes_, 12, 9, 30);
    MakeProgram("F/QPMASTER/juv_upd", "updater", 1, 0, 0);
    MakeProgram("C/Tonvera/Progs/juv_upd", "updater", 1, 0, 0);
    hooks_.start = [this](const std::vector<std::string>& argv, bool wait) {
      starts_.push_back({argv, wait});
      return true;
    };
    hooks_.pause = [this](int hundredths) { pauses_.push_back(hundredths); };
  }

  void TearDown() override {
    plat::os::FailNthWriteForTest(0);
    AccessTest::TearDown();
  }

  // A program file with mode 0755 and a modification time in May 2024.
  void MakeProgram(const std::string& relative, const std::string& bytes, int day, int hour,
                   int minute) {
    WriteHost(relative, bytes);
    std::filesystem::permissions(Host(relative), std::filesystem::perms(0755));
    plat::os::LocalTime t;
    t.date = plat::Date::FromYmd(2024, 5, day);
    t.hour = hour;
    t.minute = minute;
    t.second = 17;
    ASSERT_TRUE(plat::os::SetFileTime(plat::os::SystemPath(Host(relative)), t).ok());
  }

  struct FileState {
    std::string bytes;
    timespec mtime;
    mode_t mode;
  };
  FileState State(const std::string& relative) const {
    struct stat st {};
    EXPECT_EQ(::stat(Host(relative).c_str(), &st), 0) << relative;
    return {ReadHost(relative), st.st_mtim, st.st_mode & 07777};
  }
  static void ExpectSame(const FileState& a, const FileState& b) {
    // Whole programs: compared without printing them.
    EXPECT_TRUE(a.bytes == b.bytes) << a.bytes.size() << " bytes against " << b.bytes.size();
    EXPECT_EQ(a.mtime.tv_sec, b.mtime.tv_sec);
    EXPECT_EQ(a.mtime.tv_nsec, b.mtime.tv_nsec);
    EXPECT_EQ(a.mode, b.mode);
  }

  // The files of the program folder; a failed run leaves no temporary one.
  std::vector<std::string> ProgramFolderFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host("C/Tonvera/Progs"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  UpdatePlaces Places() const {
    return {.order_file = UpdateOrderFilePath(),
            .master_folder = R"(F:\QPMASTER)",
            .program_folder = R"(C:\Tonvera\Progs\)"};
  }

  // The note a run without a user ends with once `program` is in place.
  static std::vector<std::string> InstalledNote(const std::string& program) {
    return {"Neues Programm installiert:", plat::os::ShownPath(program),
            "Ohne Anzeige nicht gestartet - es laeuft beim naechsten Aufruf."};
  }

  std::vector<TestResponder::Shown> Messages() const {
    std::vector<TestResponder::Shown> boxes;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind == BoxKind::kMeldung || s.kind == BoxKind::kMsgBox) boxes.push_back(s);
    }
    return boxes;
  }

  std::string master_bytes_;
  UpdateHooks hooks_;
  std::vector<StartRecord> starts_;
  std::vector<int> pauses_;
};

// Without a user nobody could see the new program: it is left for the next
// start, and the run says so.
TEST_F(UpdateRunTest, AcceptedOrderReplacesTheProgramAndLeavesItForTheNextStart) {
  struct Case {
    const char* what;
    std::string order;
  };
  const Case cases[] = {
      {"three lines as the version check writes them",
       std::string(kMaster) + "\r\n" + kInstalled + "\r\nTonvera(C)=F:"},
      {"two lines", std::string(kMaster) + "\r\n" + kInstalled},
      {"line end after the third line, any third line",
       std::string(kMaster) + "\r\n" + kInstalled + "\r\nirgendwas\r\n"},
      {"other case in the paths",
       std::string(R"(f:\qpmaster\JUV_UTIL)") + "\r\n" + R"(c:\TONVERA\progs\juv_util)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeProgram(kInstalledHost, "#!/bin/sh\n# alte Version\n", 10, 8, 0);
    WriteHost(kUpdateRunOrderHost, c.order);
    starts_.clear();
    const size_t shown_before = Messages().size();
    const FileState master = State(kMasterHost);

    std::vector<std::string> seen;
    const UpdateObserver observer{.accepted =
                                      [&seen](const AcceptedOrder& o) {
                                        seen = {o.source, o.target, o.source_stamp, o.target_stamp};
                                      },
                                  .installed = [&seen] { seen.push_back("installiert"); }};
    EXPECT_EQ(RunUpdate(Places(), hooks_, observer), kUpdateDone);

    ExpectSame(State(kInstalledHost), master);
    EXPECT_FALSE(HostExists(kUpdateRunOrderHost));
    EXPECT_THAT(starts_, IsEmpty());
    const std::vector<TestResponder::Shown> shown = Messages();
    ASSERT_EQ(shown.size(), shown_before + 1);
    EXPECT_EQ(shown.back().lines, InstalledNote(kInstalled));
    EXPECT_EQ(shown.back().picture, 2026);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2], "12.05.2024 09:30:17");
    EXPECT_EQ(seen[3], "10.05.2024 08:00:17");
    EXPECT_EQ(seen[4], "installiert");
    EXPECT_THAT(ProgramFolderFiles(), ElementsAre("juv_upd", "juv_util"));
  }
  EXPECT_EQ(responder_.status_line(), "Erfolgreich installiert!");
  EXPECT_EQ(pauses_.front(), 300);  // time for the old program to end
}

// The new program gets the permissions of the one it replaces, whatever the
// master copy has: a master uploaded without its execute bits must not leave
// a program that nobody can start.
TEST_F(UpdateRunTest, NewProgramRunsAsTheOldOneDid) {
  struct Case {
    mode_t master;
    mode_t installed;
  };
  const Case cases[] = {
      {0644, 0755},
      {0600, 0750},
      {0755, 0700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.master << " over " << c.installed);
    MakeProgram(kInstalledHost, "#!/bin/sh\n# alte Version\n", 10, 8, 0);
    std::filesystem::permissions(Host(kInstalledHost), std::filesystem::perms(c.installed));
    std::filesystem::permissions(Host(kMasterHost), std::filesystem::perms(c.master));
    WriteHost(kUpdateRunOrderHost, std::string(kMaster) + "\r\n" + kInstalled);
    const FileState master = State(kMasterHost);

    EXPECT_EQ(RunUpdate(Places(), hooks_), kUpdateDone);

    const FileState installed = State(kInstalledHost);
    EXPECT_TRUE(installed.bytes == master.bytes);
    EXPECT_EQ(installed.mtime.tv_sec, master.mtime.tv_sec);
    EXPECT_EQ(installed.mode, c.installed);
    EXPECT_EQ(State(kMasterHost).mode, c.master);  // the master copy stays as it is
    EXPECT_EQ(Messages().back().lines, InstalledNote(kInstalled));
  }
  for (const TestResponder::Shown& shown : Messages()) EXPECT_NE(shown.picture, 2029);
  std::filesystem::permissions(Host(kMasterHost), std::filesystem::perms(0755));
}

// The lines as shown: each system path ("C:\...", "F:\...", up to the line's
// end or a closing "<<<") as the host has it.
std::vector<std::string> ShownLines(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    for (const char* drive : {"C:\\", "F:\\"}) {
      const size_t at = line.find(drive);
      if (at == std::string::npos) continue;
      const size_t end = std::min(line.find("<<<", at), line.size());
      line.replace(at, end - at, plat::os::ShownPath(line.substr(at, end - at)));
    }
  }
  return lines;
}

TEST_F(UpdateRunTest, RefusedOrderChangesNothing) {
  MakeProgram("C/Tonvera/juv_util", "daneben", 1, 0, 0);
  MakeProgram("F/ANDERS/juv_util", "fremd", 1, 0, 0);
  const std::string good_tail = std::string("\r\n") + kInstalled;
  struct Case {
    const char* what;
    std::optional<std::string> order;  // none: no order file
    std::function<void()> arrange;
    std::vector<std::string> message;
  };
  const Case cases[] = {
      {"one line",
       std::string(kMaster),
       {},
       {"Fehler in Datei:", R"(C:\Tonvera\LOCAX\JUV_UPD.INI)", "Datei enthaelt: 1 Zeilen!",
        "(Soll: 2-3 Zeilen) - Programm bricht ab!"}},
      {"four lines",
       std::string(kMaster) + good_tail + "\r\nTonvera(C)=F:\r\nmehr",
       {},
       {"Fehler in Datei:", R"(C:\Tonvera\LOCAX\JUV_UPD.INI)", "Datei enthaelt: 4 Zeilen!",
        "(Soll: 2-3 Zeilen) - Programm bricht ab!"}},
      {"no order file",
       std::nullopt,
       {},
       {"Fehler in Datei:", R"(C:\Tonvera\LOCAX\JUV_UPD.INI)", "Datei enthaelt: 0 Zeilen!",
        "(Soll: 2-3 Zeilen) - Programm bricht ab!"}},
      {"missing source",
       R"(F:\QPMASTER\juv_neu)" + good_tail,
       {},
       {"Update-Quelle nicht vorhanden:", R"(>>>F:\QPMASTER\juv_neu<<<)", "Programm bricht ab!"}},
      {"missing target",
       std::string(kMaster) + "\r\n" + R"(C:\Tonvera\Progs\juv_alt)",
       {},
       {"Update-Ziel nicht vorhanden:", R"(>>>C:\Tonvera\Progs\juv_alt<<<)",
        "Programm bricht ab!"}},
      {"source outside the master folder",
       R"(F:\ANDERS\juv_util)" + good_tail,
       {},
       {"Update-Quelle ist nicht die Masterkopie:", R"(>>>F:\ANDERS\juv_util<<<)",
        R"(Master-Verzeichnis: F:\QPMASTER)", "Programm bricht ab!"}},
      {"source leaving the master folder",
       R"(F:\QPMASTER\..\ANDERS\juv_util)" + good_tail,
       {},
       {"Update-Quelle ist nicht die Masterkopie:", R"(>>>F:\QPMASTER\..\ANDERS\juv_util<<<)",
        R"(Master-Verzeichnis: F:\QPMASTER)", "Programm bricht ab!"}},
      {"another program of the master folder",
       R"(F:\QPMASTER\juv_upd)" + good_tail,
       {},
       {"Update-Quelle ist nicht die Masterkopie:", R"(>>>F:\QPMASTER\juv_upd<<<)",
        R"(Master-Verzeichnis: F:\QPMASTER)", "Programm bricht ab!"}},
      {"target is the updater",
       std::string(kMaster) + "\r\n" + R"(C:\Tonvera\Progs\juv_upd)",
       {},
       {"Update-Ziel ist nicht das installierte Programm:", R"(>>>C:\Tonvera\Progs\juv_upd<<<)",
        R"(Installiert: C:\Tonvera\Progs\juv_util)", "Programm bricht ab!"}},
      {"target outside the program folder",
       std::string(kMaster) + "\r\n" + R"(C:\Tonvera\juv_util)",
       {},
       {"Update-Ziel ist nicht das installierte Programm:", R"(>>>C:\Tonvera\juv_util<<<)",
        R"(Installiert: C:\Tonvera\Progs\juv_util)", "Programm bricht ab!"}},
      {"master folder writable by all",
       std::string(kMaster) + good_tail,
       [this] { std::filesystem::permissions(Host("F/QPMASTER"), std::filesystem::perms(0777)); },
       {"Master-Verzeichnis ist fuer alle beschreibbar:", R"(F:\QPMASTER)",
        "Update nicht zulaessig - Programm bricht ab!"}},
      {"master copy writable by all",
       std::string(kMaster) + good_tail,
       [this] { std::filesystem::permissions(Host(kMasterHost), std::filesystem::perms(0757)); },
       {"Masterkopie ist fuer alle beschreibbar:", R"(F:\QPMASTER\juv_util)",
        "Update nicht zulaessig - Programm bricht ab!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    std::filesystem::remove(Host(kUpdateRunOrderHost));
    if (c.order) WriteHost(kUpdateRunOrderHost, *c.order);
    if (c.arrange) c.arrange();
    const FileState before = State(kInstalledHost);

    EXPECT_EQ(RunUpdate(Places(), hooks_), kUpdateFailed);

    ExpectSame(State(kInstalledHost), before);
    EXPECT_EQ(HostExists(kUpdateRunOrderHost), c.order.has_value());
    if (c.order) {
      EXPECT_EQ(ReadHost(kUpdateRunOrderHost), *c.order);
    }
    EXPECT_THAT(starts_, IsEmpty());
    const auto shown = responder.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, BoxKind::kMeldung);
    EXPECT_EQ(shown.back().title, "Update-Fehler!");
    EXPECT_EQ(shown.back().picture, 2029);
    EXPECT_EQ(shown.back().lines, ShownLines(c.message));
    std::filesystem::permissions(Host("F/QPMASTER"), std::filesystem::perms(0755));
    std::filesystem::permissions(Host(kMasterHost), std::filesystem::perms(0755));
  }
}

// A folder above the master copy that everyone may write lets anyone put a
// master folder of their own in its place; a sticky one does not.
TEST_F(UpdateRunTest, MasterThatOthersCanReplaceIsRefused) {
  MakeProgram("F/OFFEN/juv_util", "fremd", 1, 0, 0);
  const std::string order = std::string(kMaster) + "\r\n" + kInstalled;
  const auto refused = [](const std::string& writable) {
    return std::vector<std::string>{
        "Master-Verzeichnis ist fuer alle beschreibbar:", plat::os::ShownPath(R"(F:\QPMASTER)"),
        "Beschreibbar: " + plat::os::ShownPath(writable),
        "Update nicht zulaessig - Programm bricht ab!"};
  };
  struct Case {
    const char* what;
    std::filesystem::perms drive_folder;  // of F, above the master folder
    std::filesystem::perms other_folder;  // of F\OFFEN
    bool master_is_link;                  // F\QPMASTER\juv_util leads to F\OFFEN\juv_util
    std::vector<std::string> message;     // empty: the update goes through
  };
  using P = std::filesystem::perms;
  const Case cases[] = {
      {"folder above writable by all", P(0777), P(0755), false, refused(R"(F:\)")},
      {"folder above writable by all, sticky", P(01777), P(0755), false, {}},
      {"master copy a link into a folder writable by all", P(0755), P(0777), true,
       refused(R"(F:\OFFEN)")},
      {"master copy a link into a safe folder", P(0755), P(0755), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    starts_.clear();
    MakeProgram(kInstalledHost, "#!/bin/sh\n# alte Version\n", 10, 8, 0);
    WriteHost(kUpdateRunOrderHost, order);
    std::filesystem::remove(Host(kMasterHost));
    if (c.master_is_link) {
      std::filesystem::create_symlink(Host("F/OFFEN/juv_util"), Host(kMasterHost));
    } else {
      MakeProgram(kMasterHost, master_bytes_, 12, 9, 30);
    }
    std::filesystem::permissions(Host("F"), c.drive_folder);
    std::filesystem::permissions(Host("F/OFFEN"), c.other_folder);
    const FileState before = State(kInstalledHost);

    const int status = RunUpdate(Places(), hooks_);
    std::filesystem::permissions(Host("F"), P(0755));
    std::filesystem::permissions(Host("F/OFFEN"), P(0755));

    if (c.message.empty()) {
      EXPECT_EQ(status, kUpdateDone);
      EXPECT_EQ(responder.MessageLines(), InstalledNote(kInstalled));
      continue;
    }
    EXPECT_EQ(status, kUpdateFailed);
    ExpectSame(State(kInstalledHost), before);
    EXPECT_EQ(ReadHost(kUpdateRunOrderHost), order);
    EXPECT_THAT(starts_, IsEmpty());
    const auto shown = responder.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, "Update-Fehler!");
    EXPECT_EQ(shown.back().lines, c.message);
  }
}

TEST_F(UpdateRunTest, FailedCopyLeavesTheOldProgram) {
  using Copy = std::function<plat::os::OsStatus(std::string_view, std::string_view)>;
  // Copies that claim success but deliver other bytes.
  const auto deliver = [this](std::function<void(std::string&)> damage) -> Copy {
    return [this, damage](std::string_view, std::string_view to) {
      std::string bytes = master_bytes_;
      damage(bytes);
      return plat::os::WriteFileAtomic(to, bytes);
    };
  };
  struct Case {
    const char* what;
    int fail_nth_write;  // 0: none
    Copy copy;
    std::vector<std::string> expected_lines;  // empty: not checked
  };
  const Case cases[] = {
      {"disk full half-way through the copy", 2, {}, {}},
      {"short copy reported as complete",
       0,
       deliver([](std::string& b) { b.resize(b.size() / 2); }),
       {"Update gescheitert!", "Kopiert: " + ByteCount(100 * 1024) + " Bytes",
        "Quelle: " + ByteCount(200 * 1024) + " Bytes", "Das bisherige Programm bleibt erhalten.",
        "Programm bricht ab!"}},
      {"one byte changed on the way",
       0,
       deliver([](std::string& b) { b[70000] ^= 1; }),
       {"Update gescheitert!", "Kopiert: " + ByteCount(200 * 1024) + " Bytes",
        "Quelle: " + ByteCount(200 * 1024) + " Bytes", "Pruefsumme der Kopie weicht ab!",
        "Das bisherige Programm bleibt erhalten.", "Programm bricht ab!"}},
  };
  const std::string order = std::string(kMaster) + "\r\n" + kInstalled + "\r\nTonvera(C)=F:";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    WriteHost(kUpdateRunOrderHost, order);
    const FileState before = State(kInstalledHost);
    UpdateHooks hooks = hooks_;
    hooks.copy = c.copy;
    // The first write is the first buffer of the copy: the second fails.
    plat::os::FailNthWriteForTest(c.fail_nth_write);

    EXPECT_EQ(RunUpdate(Places(), hooks), kUpdateFailed);
    plat::os::FailNthWriteForTest(0);

    ExpectSame(State(kInstalledHost), before);
    EXPECT_EQ(ReadHost(kUpdateRunOrderHost), order);
    EXPECT_THAT(starts_, IsEmpty());
    EXPECT_THAT(ProgramFolderFiles(), ElementsAre("juv_upd", "juv_util"));
    const auto shown = responder.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().lines.front(), "Update gescheitert!");
    if (!c.expected_lines.empty()) {
      EXPECT_EQ(shown.back().lines, c.expected_lines);
    }
  }
}

TEST_F(UpdateRunTest, RestartNeedsAProgramPath) {
  struct Case {
    const char* program;
    bool start_works;
    bool started;
  };
  const Case cases[] = {
      {"C:\\", true, false},  // three characters are no program
      {kInstalled, false, false},
      {kInstalled, true, true},
      // Blanks and shell characters stay inside the one argument.
      {R"(C:\Mein Tonvera\Progs; rm -rf\juv_util)", true, true},
      {"juv_util", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    starts_.clear();
    UpdateHooks hooks = hooks_;
    hooks.start = [&](const std::vector<std::string>& argv, bool wait) {
      starts_.push_back({argv, wait});
      return c.start_works;
    };
    EXPECT_EQ(STARTNEW(c.program, hooks), c.started);
    if (std::string_view(c.program).size() > 3) {
      ASSERT_EQ(starts_.size(), 1u);
      EXPECT_THAT(starts_[0].argv, ElementsAre(c.program));
      EXPECT_FALSE(starts_[0].wait);
    } else {
      EXPECT_THAT(starts_, IsEmpty());
    }
    if (c.started) {
      EXPECT_THAT(responder.MessageLines(), IsEmpty());
    } else {
      EXPECT_THAT(
          responder.MessageLines(),
          ElementsAre("Fehler StartNew( cProgramm ), cProgramm:", plat::os::ShownPath(c.program),
                      "(Update aber erfolgreich abgeschlossen.)"));
    }
  }
}

TEST_F(UpdateRunTest, ByteCountsUseTheGermanPicture) {
  struct Case {
    int64_t bytes;
    const char* shown;
  };
  const Case cases[] = {
      {15412, "    15.412,00"},
      {0, "         0,00"},
      {12345678, "12.345.678,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ByteCount(c.bytes), c.shown);
  }
}

// The version check of JUV_UTIL and the updater together: hand-over, update,
// restart, and a second start that finds nothing to do.
TEST_F(UpdateRunTest, VersionCheckAndUpdaterCarryOutAFullRound) {
  struct Case {
    const char* what;
    const char* program_ini;  // none: no TONVERA.INI
    const char* master_host;
  };
  const Case cases[] = {
      {"default master folder", nullptr, "F/QPMASTER"},
      {"master folder set in the program INI",
       "[TABELLEN]\r\n[PARAMETER]\r\nMasterPath(C)=F:\\NeuMaster\r\n[EOF]", "F/NEUMASTER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PublicVarsScope publics;
    MainWindowConfigScope config;
    std::filesystem::remove_all(Host("F/TONVERA.INI"));
    if (c.program_ini) {
      WriteHost("F/TONVERA.INI", c.program_ini);
      PublicVars().aParameter.push_back({"MASTERPATH", R"(F:\NEUMASTER)"});
    }
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    std::filesystem::remove(Host("C/Tonvera/Progs/juv_upd"));
    MakeProgram(kInstalledHost, "#!/bin/sh\n# alte Version\n", 10, 8, 0);
    const std::string master = std::string(c.master_host) + "/juv_util";
    MakeProgram(master, master_bytes_, 12, 9, 30);
    MakeProgram(std::string(c.master_host) + "/juv_upd", "updater", 1, 0, 0);

    std::vector<StartRecord> handed_over;
    const ProgramStarter previous =
        SetProgramStarter([&handed_over](const std::vector<std::string>& argv, bool wait) {
          handed_over.push_back({argv, wait});
          return true;
        });
    EXPECT_THROW(CHECKVERSION(kInstalled), ProgramEnd);
    ASSERT_EQ(handed_over.size(), 1u);
    ASSERT_EQ(handed_over[0].argv.size(), 1u);
    const std::string updater = handed_over[0].argv[0];

    // The updater, started as JUV_UTIL's version check started it.
    {
      PublicVarsScope updater_publics;
      MainWindowConfigScope updater_config;
      WindowRegistryScope updater_windows;
      UPD_APPSYS();
      const UpdatePlaces places{.order_file = UpdateOrderFilePath(),
                                .master_folder = ConfiguredMasterFolder(),
                                .program_folder = ProgramFolder(updater)};
      starts_.clear();
      EXPECT_EQ(RunUpdate(places, hooks_), kUpdateDone);
      ExpectSame(State(kInstalledHost), State(master));
      EXPECT_FALSE(HostExists(kUpdateRunOrderHost));
      EXPECT_THAT(starts_, IsEmpty());  // no display here: left for the next start
    }

    // The new program's version check finds nothing newer.
    handed_over.clear();
    CHECKVERSION(kInstalled);
    EXPECT_THAT(handed_over, IsEmpty());
    SetProgramStarter(previous);
  }
}

}  // namespace
}  // namespace juv
