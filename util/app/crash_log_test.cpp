#include "util/app/crash_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/base/main_window_config.h"
#include "util/app/crash_test_fixture.h"
#include "util/app/error_handler.h"

namespace juv {
namespace {

const CrashLogContext kContext{.program_file = R"(F:\PROGS\JUV_UTIL)",
                               .date = "15.03.2024",
                               .time = "10:15:42",
                               .runtime_version = "12.2.20220819",
                               .operating_system = "Linux 6.1"};

// The lines between "oError:args" and "oError:canDefault".
std::vector<std::string> ArgLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& line : lines) {
    if (line.rfind("oError:canDefault", 0) == 0) break;
    if (in) out.push_back(line);
    if (line == "oError:args         :") in = true;
  }
  return out;
}

TEST(CrashLogLinesTest, ArgumentsShowTheirTypeAndValue) {
  struct Case {
    const char* name;
    std::optional<plat::ValueArray> args;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no argument list", std::nullopt, {"           -> NIL"}},
      {"empty list", plat::ValueArray{}, {}},
      {"each type",
       plat::ValueArray{plat::Value("KUNDE"), plat::Value(-12.5), plat::Value(3),
                        plat::Value(plat::Date::FromYmd(2024, 3, 15)), plat::Value(false),
                        plat::Value(), plat::Value::MakeMemo("Notiz"),
                        plat::Value(plat::ValueArray{"a", 1})},
       {"          -> VALTYPE: C VALUE: KUNDE", "          -> VALTYPE: N VALUE: -12.5",
        "          -> VALTYPE: N VALUE: 3", "          -> VALTYPE: D VALUE: 15.03.2024",
        "          -> VALTYPE: L VALUE: .F.", "          -> VALTYPE: U VALUE: NIL",
        "          -> VALTYPE: M VALUE: Notiz", "          -> VALTYPE: A VALUE: {a, 1}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::RuntimeError error;
    error.args = c.args;
    EXPECT_EQ(ArgLines(CrashLogLines(error, {}, kContext)), c.lines);
  }
}

TEST(CrashLogLinesTest, CallStackOfTheErrorOrElseTheActiveChain) {
  struct Case {
    const char* name;
    int thread;
    std::optional<std::vector<plat::RuntimeError::Frame>> own;
    std::vector<std::string> tail;  // the lines after "CALLSTACK:" and its rule
  };
  const std::vector<plat::RuntimeError::Frame> active = {{"OEFFNEN  ", 345}, {"MAIN", 12}};
  const Case cases[] = {
      {"main thread, active chain",
       1,
       std::nullopt,
       {"(EVM Event Dispatcher)", "Called from OEFFNEN(345)", "Called from MAIN(12)", ""}},
      {"other thread, own stack up to the first nameless level",
       3,
       std::vector<plat::RuntimeError::Frame>{{"JUV_KEEPALIVE", 7}, {"", 0}, {"HIDDEN", 1}},
       {"Called from JUV_KEEPALIVE(7)", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::RuntimeError error;
    error.thread = c.thread;
    error.call_stack = c.own;
    const std::vector<std::string> lines = CrashLogLines(error, active, kContext);
    auto it = std::find(lines.begin(), lines.end(), "CALLSTACK:");
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(std::vector<std::string>(it + 2, lines.end()), c.tail);
  }
}

class CrashLogFileTest : public CrashTest {};

TEST_F(CrashLogFileTest, LinksUnderTheLogNameAreNeitherFollowedNorEmptied) {
  const std::filesystem::path folder = root_ / "C" / "Tonvera";
  const std::filesystem::path victim = root_ / "home" / "important.txt";
  std::filesystem::create_directories(victim.parent_path());
  Put("home/important.txt", "keep me");
  std::filesystem::create_symlink(victim, folder / "QPPERROR.LOG");
  std::filesystem::create_hard_link(victim, folder / "QPPERROR.001");
  // Nobody reads this FIFO: an open that waits for a reader would hang the
  // end of the program.
  ASSERT_EQ(::mkfifo((folder / "QPPERROR.002").c_str(), 0666), 0);

  const std::optional<std::string> written = WriteCrashLogFile({"", "ERROR LOG", ""});
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, R"(C:\Tonvera\QPPERROR.003)");
  std::ifstream in(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "QPPERROR.LOG"));
}

class CrashLogSecretsTest : public CrashTest {};

TEST_F(CrashLogSecretsTest, SecretsShowAsStars) {
  Put("config/tonvera/secrets.ini", "ADS_ADMIN_PASSWORD=Adm1n!\nFehlerMail_Passwort=s3cret\n");
  ::chmod((root_ / "config" / "tonvera" / "secrets.ini").c_str(), 0600);
  oMainWindow().cCryptKey = plat::Secret("K3yK3y");
  RegisterSecretsToRedact();
  plat::RuntimeError error;
  error.description = "connect;PWD=Adm1n!";
  error.args = plat::ValueArray{"s3cret", "K3yK3y"};
  error.cargo = plat::ValueArray{"x", 7, "login Adm1n! refused"};
  const std::vector<std::string> lines = CrashLogLines(error, {}, kContext);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  for (const char* secret : {"Adm1n!", "s3cret", "K3yK3y"}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(all.find("oError:description  : connect;PWD=***"), std::string::npos);
  EXPECT_NE(all.find("          -> VALTYPE: C VALUE: ***"), std::string::npos);
  plat::ClearSecretsToRedactForTest();
}

}  // namespace
}  // namespace juv
