// The built program, started as a user starts it: what it says without a
// display, what a second start of the same user does, and that it runs
// without core files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/cp1252.h"
#include "util/app/app_start.h"
#include "util/app/start_test_fixture.h"

extern char** environ;

namespace juv {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Bounds for a program that hangs; a working one is far below them.
constexpr seconds kStartBound{60};

class ProgramTest : public StartTest {
 protected:
  void TearDown() override {
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    StartTest::TearDown();
  }

  // Starts the program with this process's environment less `unset`;
  // standard error goes to `error_file` when given.
  pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& unset = {},
              const std::optional<fs::path>& error_file = std::nullopt) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string line(*entry);
      bool keep = true;
      for (const std::string& name : unset) keep = keep && line.rfind(name + "=", 0) != 0;
      if (keep) environment.push_back(line);
    }
    std::vector<char*> env;
    for (std::string& line : environment) env.push_back(line.data());
    env.push_back(nullptr);
    std::vector<std::string> args = {JUV_UTIL_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (error_file) {
      posix_spawn_file_actions_addopen(&actions, 2, error_file->c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(failed, 0) << std::strerror(failed);
    if (failed == 0) running_.push_back(pid);
    return pid;
  }

  // The exit status, or nullopt when the program still runs after `bound`.
  std::optional<int> Wait(pid_t pid, seconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(running_, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  static bool WaitFor(const std::function<bool()>& condition, seconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  static std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Soft and hard core size limits of a running process, "0 0" when it may
  // write no core file.
  static std::string CoreLimit(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Max core file size", 0) != 0) continue;
      std::istringstream fields(line.substr(std::strlen("Max core file size")));
      std::string soft, hard;
      fields >> soft >> hard;
      return soft + " " + hard;
    }
    return "no limits";
  }

  // The running program is its own master copy, so the version check is quiet.
  void PlaceMasterCopy() {
    const fs::path master = Host("root/QPMASTER/juv_util");
    fs::create_directories(master.parent_path());
    fs::copy_file(JUV_UTIL_PROGRAM, master, fs::copy_options::overwrite_existing);
    fs::last_write_time(master, fs::last_write_time(JUV_UTIL_PROGRAM));
  }

  std::vector<pid_t> running_;
};

TEST_F(ProgramTest, WithoutDisplayItSaysSoAndEndsWithFailure) {
  const fs::path errors = Host("stderr.txt");
  const pid_t pid = Spawn({}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, errors);
  EXPECT_EQ(Wait(pid, kStartBound), 1);
  // Standard error speaks UTF-8.
  EXPECT_NE(Slurp(errors).find(plat::text::Cp1252ToUtf8(kNoDisplayMessage)), std::string::npos)
      << Slurp(errors);
  // The error log is 1252, as every log of the data root.
  EXPECT_NE(ReadHost("root/ALLGEM/PROT/_JUV_Error_Log.TXT").find(std::string(kNoDisplayMessage)),
            std::string::npos);
}

TEST_F(ProgramTest, UnattendedJobRunsWithoutDisplayAndNamesItsFailure) {
  WriteWorkingConfiguration();
  PlaceMasterCopy();
  const fs::path errors = Host("stderr.txt");
  // As under cron: no display and no runtime folder.
  const pid_t pid =
      Spawn({"ADS_AlleBenutzerAbmelden"},
            {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}, errors);
  // No dictionary session here: nobody could be logged off.
  EXPECT_EQ(Wait(pid, kStartBound), 1);
  const std::string reason = "Aufruf ::ADS_AlleBenutzerAbmelden() - kein Datadictionary verbunden!";
  EXPECT_NE(Slurp(errors).find(reason), std::string::npos) << Slurp(errors);
  // Standard error holds the run's own words only, none of Qt's notices.
  EXPECT_EQ(Slurp(errors).find("QStandardPaths"), std::string::npos) << Slurp(errors);
  EXPECT_NE(ReadHost("root/ALLGEM/PROT/_JUV_Error_Log.TXT").find(reason), std::string::npos);
}

// An X server of the test's own on a free display number, ended by its pid.
class TestXServer {
 public:
  TestXServer() {
    for (int n = 90; n < 200 && pid_ == 0; ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
          fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
        continue;
      }
      display_ = ":" + std::to_string(n);
      std::vector<std::string> args = {"/usr/bin/Xvfb", display_, "-nolisten",  "tcp",
                                       "-screen",       "0",      "1280x800x24"};
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
      posix_spawn_file_actions_destroy(&actions);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 200 && pid_ != 0 && !fs::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ready_ = pid_ != 0 && fs::exists(socket);
    }
  }
  ~TestXServer() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  TestXServer(const TestXServer&) = delete;
  TestXServer& operator=(const TestXServer&) = delete;
  bool ready() const { return ready_; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  bool ready_ = false;
  std::string display_;
};

// A start with a window, under su or a bare session without a runtime
// folder: Qt's notices of what it chose stay off standard error there too.
TEST_F(ProgramTest, InteractiveStartKeepsQtNoticesOffStandardError) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  TestXServer x;
  ASSERT_TRUE(x.ready());
  WriteWorkingConfiguration();
  PlaceMasterCopy();
  const fs::path errors = Host("stderr.txt");
  const std::optional<std::string> display =
      std::getenv("DISPLAY") != nullptr ? std::optional<std::string>(std::getenv("DISPLAY"))
                                        : std::nullopt;
  ::setenv("DISPLAY", x.display().c_str(), 1);
  const pid_t pid = Spawn({}, {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}, errors);
  if (display) {
    ::setenv("DISPLAY", display->c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Host("C/Tonvera/JUV_UTIL.SOCK")); }, kStartBound))
      << Slurp(errors);
  // Its window is up: what it said so far is what a user sees.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Wait(pid, seconds(0)), std::nullopt);  // still running
  EXPECT_EQ(Slurp(errors).find("QStandardPaths"), std::string::npos) << Slurp(errors);
}

TEST_F(ProgramTest, SecondStartOfOneUserHandsOverToTheRunningWindow) {
  WriteWorkingConfiguration();
  PlaceMasterCopy();
  const pid_t first = Spawn({});
  // The running instance listens once it holds the user's lock.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Host("C/Tonvera/JUV_UTIL.SOCK")); }, kStartBound));

  const pid_t second = Spawn({"Tonvera_Info"});
  EXPECT_EQ(Wait(second, kStartBound), 0);
  // The running window came forward and took the start parameter.
  const fs::path hand_over = Host("C/Tonvera/JUV_UTIL_juv_start_parameter.txt");
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(hand_over); }, kStartBound));
  EXPECT_EQ(Wait(first, seconds(0)), std::nullopt);  // still running, still one window
}

// Passwords and keys pass through the running program: it may write no core
// file, whatever limit it was started with.
TEST_F(ProgramTest, RunningProgramWritesNoCoreFile) {
  WriteWorkingConfiguration();
  PlaceMasterCopy();
  // Started with the largest limit this test may give it.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &before), 0);
  rlimit wide = before;
  wide.rlim_cur = ::geteuid() == 0 ? RLIM_INFINITY : before.rlim_max;
  if (::geteuid() == 0) wide.rlim_max = RLIM_INFINITY;
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &wide), 0);
  const pid_t running = Spawn({});
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &before), 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Host("C/Tonvera/JUV_UTIL.SOCK")); }, kStartBound));
  EXPECT_EQ(CoreLimit(running), "0 0");
}

}  // namespace
}  // namespace juv
