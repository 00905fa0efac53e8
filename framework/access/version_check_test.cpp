#include "framework/access/version_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/access/access_test_fixture.h"
#include "framework/base/program_end.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"

namespace juv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kRunning[] = R"(C:\Tonvera\Progs\juv_util)";
constexpr char kOrderFile[] = "C/Tonvera/LOCAX/JUV_UPD.INI";

struct StartRecord {
  std::vector<std::string> argv;
  bool wait;
};

// Program starts are recorded, never made.
class VersionCheckTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    previous_ = SetProgramStarter([this](const std::vector<std::string>& argv, bool wait) {
      starts_.push_back({argv, wait});
      return start_works_;
    });
  }
  void TearDown() override {
    SetProgramStarter(previous_);
    AccessTest::TearDown();
  }

  // Makes a file with the given modification time.
  void MakeFile(const std::string& system_path, int day, int hour, int minute) {
    ASSERT_TRUE(plat::os::WriteFileAtomic(system_path, "x").ok());
    plat::os::LocalTime t;
    t.date = plat::Date::FromYmd(2024, 5, day);
    t.hour = hour;
    t.minute = minute;
    ASSERT_TRUE(plat::os::SetFileTime(system_path, t).ok());
  }

  void Installed(int day, int hour, int minute) {
    ASSERT_TRUE(plat::os::MakeDirs(R"(C:\Tonvera\Progs)").ok());
    ASSERT_TRUE(plat::os::MakeDirs(R"(F:\QPMASTER)").ok());
    MakeFile(kRunning, day, hour, minute);
  }

  std::vector<StartRecord> starts_;
  bool start_works_ = true;
  ProgramStarter previous_;
};

TEST_F(VersionCheckTest, NewerMasterCopyHandsOverToTheUpdater) {
  Installed(10, 8, 0);
  MakeFile(R"(F:\QPMASTER\juv_util)", 10, 9, 30);  // same day, later time
  MakeFile(R"(F:\QPMASTER\juv_upd)", 1, 0, 0);
  WriteHost(kOrderFile, "alt\r\nalt\r\nalt\r\nalt");  // left from an earlier run

  EXPECT_THROW(CHECKVERSION(kRunning), ProgramEnd);

  EXPECT_EQ(ReadHost(kOrderFile),
            "F:\\QPMASTER\\juv_util\r\nC:\\Tonvera\\Progs\\juv_util\r\nTonvera(C)=F:");
  // The missing local updater was copied first and is the one started.
  EXPECT_TRUE(HostExists("C/Tonvera/Progs/juv_upd"));
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_THAT(starts_[0].argv, ElementsAre(R"(C:\Tonvera\Progs\juv_upd)"));
  EXPECT_FALSE(starts_[0].wait);

  const auto shown = responder_.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "JUV Update");
  EXPECT_EQ(shown[0].picture, 2026);
  EXPECT_THAT(shown[0].lines, ElementsAre("Achtung: Neue Programmversion gefunden!",
                                          "Neue Version:", "10.05.2024  09:30:00",
                                          "Aktuell gestartetes Programm:", "10.05.2024  08:00:00",
                                          "Update via: " + Host("C/Tonvera/Progs/juv_upd").string(),
                                          "01.05.2024  00:00:00",
                                          "Die automatische Aktualisierung wird gestartet!"));
  EXPECT_EQ(shown[1].kind, BoxKind::kAppQuit);

  // What the updater reads back.
  const std::optional<UpdateOrder> order = ReadUpdateOrder(UpdateOrderFilePath());
  ASSERT_TRUE(order.has_value());
  EXPECT_EQ(order->source, R"(F:\QPMASTER\juv_util)");
  EXPECT_EQ(order->target, kRunning);
  EXPECT_EQ(order->data_root, "F:");
}

// A master updater that lost its execute bits on the way to the server (a
// plain upload) must not leave a local updater nobody can start.
TEST_F(VersionCheckTest, TheLocalUpdaterCanBeRun) {
  for (const bool copied : {true, false}) {
    SCOPED_TRACE(copied ? "copied from the master" : "already there");
    Installed(10, 8, 0);
    MakeFile(R"(F:\QPMASTER\juv_util)", 12, 8, 0);
    MakeFile(R"(F:\QPMASTER\juv_upd)", 3, 0, 0);
    std::filesystem::remove(Host("C/Tonvera/Progs/juv_upd"));
    if (!copied) MakeFile(R"(C:\Tonvera\Progs\juv_upd)", 4, 0, 0);
    std::filesystem::permissions(Host("F/QPMASTER/juv_upd"), std::filesystem::perms(0640));
    if (!copied) {
      std::filesystem::permissions(Host("C/Tonvera/Progs/juv_upd"), std::filesystem::perms(0600));
    }
    starts_.clear();
    EXPECT_THROW(CHECKVERSION(kRunning), ProgramEnd);
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_THAT(starts_[0].argv, ElementsAre(R"(C:\Tonvera\Progs\juv_upd)"));
    struct stat st;
    ASSERT_EQ(::stat(Host("C/Tonvera/Progs/juv_upd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, copied ? 0750u : 0700u);
    // The master's own file is not ours to change.
    ASSERT_EQ(::stat(Host("F/QPMASTER/juv_upd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

TEST_F(VersionCheckTest, UpdateOrderNeedsItsFirstTwoLines) {
  struct Case {
    const char* file;
    bool valid;
    std::optional<std::string> data_root;
  };
  const Case cases[] = {
      {"A\r\nB\r\nTonvera(C)=/srv/tonvera", true, "/srv/tonvera"},
      {"A\r\nB", true, std::nullopt},
      {"A\r\nB\r\nTonvera(N)=1", true, std::nullopt},
      {"A", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteHost(kOrderFile, c.file);
    const std::optional<UpdateOrder> order = ReadUpdateOrder(UpdateOrderFilePath());
    ASSERT_EQ(order.has_value(), c.valid);
    if (!order) continue;
    EXPECT_EQ(order->source, "A");
    EXPECT_EQ(order->target, "B");
    EXPECT_EQ(order->data_root, c.data_root);
  }
  std::filesystem::remove(Host(kOrderFile));
  EXPECT_FALSE(ReadUpdateOrder(UpdateOrderFilePath()).has_value());
}

TEST_F(VersionCheckTest, NothingHappensUnlessTheMasterCopyIsNewer) {
  struct Case {
    const char* what;
    int day, hour, minute;
  };
  const Case cases[] = {
      {"same date and time", 10, 8, 0},
      {"same date, earlier time", 10, 7, 59},
      {"earlier date, later time", 9, 23, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installed(10, 8, 0);
    MakeFile(R"(F:\QPMASTER\juv_util)", c.day, c.hour, c.minute);
    MakeFile(R"(F:\QPMASTER\juv_upd)", 1, 0, 0);
    CHECKVERSION(kRunning);
    EXPECT_THAT(starts_, IsEmpty());
    EXPECT_FALSE(HostExists(kOrderFile));
    EXPECT_FALSE(HostExists("C/Tonvera/Progs/juv_upd"));
    EXPECT_THAT(responder_.shown(), IsEmpty());
  }
}

TEST_F(VersionCheckTest, MasterPathSettingAndTheMasterItself) {
  Installed(10, 8, 0);
  ASSERT_TRUE(plat::os::MakeDirs(R"(F:\NEUMASTER)").ok());
  MakeFile(R"(F:\NEUMASTER\juv_util)", 11, 8, 0);
  MakeFile(R"(F:\NEUMASTER\juv_upd)", 11, 8, 0);
  PublicVars().aParameter.push_back({"MASTERPATH", R"(F:\NEUMASTER)"});

  // Started from the master folder: no message, nothing started.
  CHECKVERSION(R"(F:\NEUMASTER\juv_util)");
  EXPECT_THAT(responder_.shown(), IsEmpty());

  EXPECT_THROW(CHECKVERSION(kRunning), ProgramEnd);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(ReadHost(kOrderFile).substr(0, 23), "F:\\NEUMASTER\\juv_util\r\n");
}

TEST_F(VersionCheckTest, AMissingMasterCopyIsReportedAndStartUpGoesOn) {
  Installed(10, 8, 0);
  CHECKVERSION(kRunning);
  EXPECT_THAT(responder_.MessageLines(),
              ElementsAre("Achtung: Die Masterkopie dieses Programms ist nicht vorhanden!",
                          "Es kann kein automatischer Update durchgefuehrt werden!",
                          "Master: " + Host("F/QPMASTER/juv_util").string()));
  EXPECT_THAT(starts_, IsEmpty());
}

// A run without a user never hands over: the updater would start the program
// again without its job, where nobody sees it. It says that an update waits
// and goes on; nothing is written, copied or started.
TEST_F(VersionCheckTest, ARunWithoutAUserLeavesTheUpdateWaiting) {
  Installed(10, 8, 0);
  MakeFile(R"(F:\QPMASTER\juv_util)", 12, 9, 30);
  MakeFile(R"(F:\QPMASTER\juv_upd)", 1, 0, 0);

  CHECKVERSION(kRunning, VersionCheckMode::kReportOnly);

  EXPECT_THAT(starts_, IsEmpty());
  EXPECT_FALSE(HostExists(kOrderFile));
  EXPECT_FALSE(HostExists("C/Tonvera/Progs/juv_upd"));
  const auto shown = responder_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].picture, 2026);  // a note, not an error: the job goes on
  EXPECT_THAT(shown[0].lines,
              ElementsAre("Achtung: Neue Programmversion gefunden!",
                          "Neue Version:", "12.05.2024  09:30:00",
                          "Aktuell gestartetes Programm:", "10.05.2024  08:00:00",
                          "Ohne Benutzer wird nicht aktualisiert: der Auftrag läuft mit diesem "
                          "Programm.",
                          "Die Aktualisierung folgt beim nächsten Start mit Anzeige."));

  // Nothing newer: nothing to say.
  MakeFile(R"(F:\QPMASTER\juv_util)", 9, 0, 0);
  CHECKVERSION(kRunning, VersionCheckMode::kReportOnly);
  EXPECT_EQ(responder_.shown().size(), 1u);
}

TEST_F(VersionCheckTest, UpdaterRefreshAndItsFailures) {
  // An up-to-date local updater is not copied again.
  Installed(10, 8, 0);
  MakeFile(R"(F:\QPMASTER\juv_util)", 12, 8, 0);
  MakeFile(R"(F:\QPMASTER\juv_upd)", 3, 0, 0);
  MakeFile(R"(C:\Tonvera\Progs\juv_upd)", 3, 0, 0);
  WriteHost("C/Tonvera/Progs/juv_upd", "lokal");  // same time kept below
  plat::os::LocalTime t;
  t.date = plat::Date::FromYmd(2024, 5, 3);
  ASSERT_TRUE(plat::os::SetFileTime(R"(C:\Tonvera\Progs\juv_upd)", t).ok());
  EXPECT_THROW(CHECKVERSION(kRunning), ProgramEnd);
  EXPECT_EQ(ReadHost("C/Tonvera/Progs/juv_upd"), "lokal");

  // No updater anywhere: the refresh fails and the program ends.
  {
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    std::filesystem::remove(Host("C/Tonvera/Progs/juv_upd"));
    std::filesystem::remove(Host("F/QPMASTER/juv_upd"));
    starts_.clear();
    EXPECT_THROW(CHECKVERSION(kRunning), ProgramEnd);
    const auto shown = responder.shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_THAT(shown[shown.size() - 2].lines,
                ElementsAre("Die Aktualisierung des Programm JUV_UPD.EXE ist", "gescheitert!",
                            "Quelle/Ziel:", Host("F/QPMASTER/juv_upd").string(),
                            Host("C/Tonvera/Progs/juv_upd").string(),
                            "Bitte den Service anfordern - Abbruch!"));
    EXPECT_THAT(starts_, IsEmpty());
  }

  // An updater that cannot be started is not passed over in silence.
  MakeFile(R"(F:\QPMASTER\juv_upd)", 3, 0, 0);
  start_works_ = false;
  TestResponder responder(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(responder);
  EXPECT_THROW(CHECKVERSION(kRunning), ProgramEnd);
  EXPECT_THAT(responder.MessageLines().back(), "Bitte den Service anfordern - Abbruch!");
  EXPECT_EQ(responder.MessageLines()[responder.MessageLines().size() - 3],
            "Achtung: Updateprogramm konnte nicht gestartet werden!");
}

TEST_F(VersionCheckTest, ScriptIsOwnerOnlyAndRunByTheShell) {
  std::vector<std::string> lines = {"cd [AKT_PATH]", "echo [AKT_PATH][AKT_PATH]", "exit"};
  EXPECT_TRUE(JUV_CREATEANDEXCECUTEBAT(lines, std::nullopt, /*no_wait=*/false));

  const std::string folder = ProgramFolder(RunningProgramFile());
  EXPECT_THAT(lines, ElementsAre("cd " + folder, "echo " + folder + folder, "exit"));
  const std::string script = "C/Tonvera/LOCAX/TempStart.BAT";
  EXPECT_EQ(ReadHost(script), "cd " + folder + "\necho " + folder + folder + "\nexit\n");
  struct stat st;
  ASSERT_EQ(::stat(Host(script).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_THAT(starts_[0].argv, ElementsAre("/bin/sh", Host(script).string()));
  EXPECT_TRUE(starts_[0].wait);

  start_works_ = false;
  std::vector<std::string> more = {"true"};
  EXPECT_FALSE(JUV_CREATEANDEXCECUTEBAT(more, R"(C:\Tonvera\LOCAX\xchg.sh)"));
  EXPECT_FALSE(starts_.back().wait);
  EXPECT_EQ(ReadHost("C/Tonvera/LOCAX/xchg.sh"), "true\n");
}

TEST_F(VersionCheckTest, ProgramFolderKeepsItsSeparator) {
  EXPECT_EQ(ProgramFolder(R"(C:\Tonvera\Progs\juv_util)"), R"(C:\Tonvera\Progs\)");
  EXPECT_EQ(ProgramFolder("/opt/tonvera/bin/juv_util"), "/opt/tonvera/bin/");
  EXPECT_EQ(ProgramFolder("juv_util"), R"(C:\Tonvera\Progs\)");
  EXPECT_FALSE(RunningProgramFile().empty());
}

}  // namespace
}  // namespace juv
