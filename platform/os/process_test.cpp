#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/os/environment.h"
#include "platform/os/file_ops.h"
#include "platform/os/os_test_fixture.h"
#include "platform/os/path_map.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public OsTest {};

TEST_F(ProcessTest, ArgumentsReachTheProgramUninterpreted) {
  const std::string kArguments[] = {
      "a b; echo pwned",
      "$(id) `id` $HOME",
      "\"quoted\" 'single' \\back\\slash",
      "*.DBF & | > out.txt < in.txt",
      "Gr\xF6\xDF"
      "e \x80",  // 1252: reaches the program as UTF-8 and comes back
      "",
  };
  for (const std::string& argument : kArguments) {
    SCOPED_TRACE(argument);
    OsResult<RunResult> run = RunAndWait({"printf", "[%s]", argument},
                                         {.working_folder = R"(F:\)", .capture_output = true});
    ASSERT_TRUE(run.ok()) << run.status().message();
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(run->output, "[" + argument + "]");
  }
  EXPECT_EQ(HostNames(root_ / "F"), std::vector<std::string>{});  // no redirection happened
}

TEST_F(ProcessTest, ExitCodesFoldersAndProgramsBySystemPath) {
  const fs::path script = MakeHostFile("F/BIN/report.sh", "#!/bin/sh\npwd\nexit 3\n");
  fs::permissions(script, fs::perms::owner_all);
  fs::create_directories(root_ / "F/ALLGEM/DATEN");

  OsResult<RunResult> run = RunAndWait(
      {R"(F:\bin\REPORT.SH)"}, {.working_folder = R"(f:\allgem\daten)", .capture_output = true});
  ASSERT_TRUE(run.ok()) << run.status().message();
  EXPECT_EQ(run->exit_code, 3);
  EXPECT_EQ(run->output, (root_ / "F/ALLGEM/DATEN").string() + "\n");

  run = RunAndWait({"sh", "-c", "kill -9 $$"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 128 + 9);

  EXPECT_EQ(RunAndWait({"juv-no-such-program"}).code(), kFileNotFound);
  EXPECT_EQ(RunAndWait({R"(F:\BIN\fehlt.exe)"}).code(), kFileNotFound);
  EXPECT_EQ(RunAndWait({}).code(), kInvalidParameter);
  EXPECT_EQ(StartDetached({"juv-no-such-program"}).code(), kFileNotFound);
}

TEST_F(ProcessTest, ChildrenSeeTheEnvironmentSetHere) {
  SetHostEnv("JUV_PROCESS_TEST", std::nullopt);
  ASSERT_TRUE(SetEnv("JUV_PROCESS_TEST", "M\xFCller").ok());
  OsResult<RunResult> run = RunAndWait({"printenv", "JUV_PROCESS_TEST"}, {.capture_output = true});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->output, "M\xFCller\n");
}

TEST_F(ProcessTest, DetachedProgramRunsOnItsOwn) {
  fs::create_directories(root_ / "F/ALLGEM");
  ASSERT_TRUE(StartDetached({"sh", "-c",
                             "echo $$ $(cut -d' ' -f6 /proc/$$/stat) > started.tmp && "
                             "mv started.tmp started.flag"},
                            R"(F:\allgem)")
                  .ok());
  // Not a measure of speed: the child gets a generous while to show up.
  for (int i = 0; i < 1000 && !FileExists(R"(F:\ALLGEM\started.flag)"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(FileExists(R"(F:\ALLGEM\started.flag)"));
  // "<pid> <session>": a session of its own, which the child leads.
  const std::string ids = ReadHostFile(root_ / "F/ALLGEM/started.flag");
  const size_t blank = ids.find(' ');
  ASSERT_NE(blank, std::string::npos) << ids;
  EXPECT_EQ(std::stoi(ids.substr(0, blank)), std::stoi(ids.substr(blank + 1)));
  EXPECT_NE(std::stoi(ids.substr(blank + 1)), ::getsid(0));
}

TEST_F(ProcessTest, DefaultOpenerHandsTheTargetToXdgOpen) {
  // A stand-in xdg-open first in PATH records what it is given.
  const fs::path fake = MakeHostFile(
      "bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
  fs::permissions(fake, fs::perms::owner_all);
  // And a stand-in xdg-mime that knows a program for the type.
  const fs::path mime = MakeHostFile(
      "bin/xdg-mime",
      "#!/bin/sh\n[ \"$2\" = filetype ] && echo application/pdf || echo viewer.desktop\n");
  fs::permissions(mime, fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  SetHostEnv("PATH", (root_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
  MakeHostFile("F/Rechnung 1.pdf", "x");

  ASSERT_TRUE(OpenWithDesktop(R"(F:\RECHNUNG 1.PDF)").ok());
  const fs::path args = root_ / "bin/xdg-open.args";
  // Not a measure of speed: the detached child gets a generous while.
  for (int i = 0; i < 1000 && !fs::exists(args); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadHostFile(args), (root_ / "F/Rechnung 1.pdf").string());
}

// xdg-open that finds no program for the file, or is not there at all:
// the caller learns it (and says so in German), and the helpers' English
// never reaches standard error.
TEST_F(ProcessTest, DesktopWithoutAProgramForTheFileIsRefusedQuietly) {
  const char* path = std::getenv("PATH");
  const std::string system_path = path ? path : "/usr/bin:/bin";
  MakeHostFile("F/Bericht.txt", "x");
  struct Case {
    const char* name;
    const char* xdg_open;  // script; nullptr: none on PATH
    int code;              // kOk: opened
  };
  const Case kCases[] = {
      {"no method", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
       kNoAssociation},
      {"action failed", "echo 'xdg-open: action failed' >&2; exit 4", kNoAssociation},
      {"file gone", "echo 'xdg-open: file does not exist' >&2; exit 2", kFileNotFound},
      {"viewer still running", "echo 'Gtk-Message: started' >&2; exec sleep 3 >/dev/null", kOk},
      {"none installed", nullptr, kNoAssociation},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "bin");
    // xdg-mime that cannot say, in its own words.
    fs::permissions(MakeHostFile("bin/xdg-mime", "#!/bin/sh\necho 'xdg-mime: no' >&2\nexit 4\n"),
                    fs::perms::owner_all);
    if (c.xdg_open != nullptr) {
      fs::permissions(MakeHostFile("bin/xdg-open", std::string("#!/bin/sh\n") + c.xdg_open + "\n"),
                      fs::perms::owner_all);
    }
    // Without the system's folders, so that no real xdg-open is found.
    SetHostEnv("PATH", (root_ / "bin").string() + (c.xdg_open ? ":" + system_path : ""));
    ::testing::internal::CaptureStderr();
    const OsStatus opened = OpenWithDesktop(R"(F:\BERICHT.TXT)");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened.code(), c.code) << opened.message();
    EXPECT_EQ(said, "");
  }
  SetHostEnv("PATH", system_path);
}

TEST_F(ProcessTest, DesktopTargetsGoThroughTheOpener) {
  MakeHostFile("F/ALLGEM/DATEN/RBET.DBF", "x");
  std::vector<std::string> opened;
  DesktopOpener previous = SetDesktopOpener([&opened](const std::string& target) {
    opened.push_back(target);
    return OsStatus::Ok();
  });
  struct Case {
    const char* target;
    std::string host;
  };
  const Case kCases[] = {
      {R"(F:\allgem\daten\rbet.dbf)", (root_ / "F/ALLGEM/DATEN/RBET.DBF").string()},
      {"mailto:info@example.de?Subject= Gr\xFC\xDF"
       "e",
       "mailto:info@example.de?Subject= Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"https://www.example.de", "https://www.example.de"},
      {"tel:0049301234", "tel:0049301234"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.target);
    opened.clear();
    ASSERT_TRUE(OpenWithDesktop(c.target).ok());
    EXPECT_EQ(opened, std::vector<std::string>{c.host});
  }
  SetDesktopOpener([](const std::string&) {
    return OsStatus::Error(kFileNotFound, "no program for this file type");
  });
  EXPECT_EQ(OpenWithDesktop(R"(F:\x.unknown)").code(), kFileNotFound);
  SetDesktopOpener(std::move(previous));
}

TEST_F(ProcessTest, ChildIsEndedByItsPidHoweverItsOwnerEnds) {
  int pid = -1;
  {
    OsResult<ChildProcess> child = ChildProcess::Start(
        {"/bin/sh", "-c", "echo bereit; exec sleep 60"}, {.capture_output = true});
    ASSERT_TRUE(child.ok()) << child.status().message();
    pid = child->pid();
    EXPECT_EQ(child->ReadLine(std::chrono::seconds(10)), "bereit");
    EXPECT_EQ(child->ReadLine(std::chrono::milliseconds(50)), std::nullopt);  // nothing more yet
    EXPECT_TRUE(child->Running());
  }                              // the owner goes without a Stop
  EXPECT_NE(::kill(pid, 0), 0);  // ended and reaped: no such process any more

  OsResult<ChildProcess> child = ChildProcess::Start({"/bin/sh", "-c", "exec sleep 60"});
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(child->Stop(), 128 + SIGTERM);
  EXPECT_EQ(child->Stop(), 128 + SIGTERM);  // asked again: the same answer
  EXPECT_FALSE(child->Running());

  OsResult<ChildProcess> ended = ChildProcess::Start({"/bin/sh", "-c", "exit 3"});
  ASSERT_TRUE(ended.ok());
  EXPECT_EQ(ended->ReadLine(std::chrono::milliseconds(10)), std::nullopt);  // no pipe asked for
  while (ended->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ended->Stop(), 3);
}

}  // namespace
}  // namespace plat::os
