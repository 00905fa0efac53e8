// The juv_jobtest program on the demonstration data root: the program's own
// start, a menu function run by name, and the exit statuses of a job that is
// not there and of a root that cannot be loaded.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/testing/host_sandbox.h"

namespace {

class JobTestProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = sandbox_.root();
    std::filesystem::create_directories(root_ / "work" / "C");
    ASSERT_EQ(Run(std::string("'") + JUV_MAKE_DEMO_ROOT + "' '" + (root_ / "root").string() +
                  "' '" + (root_ / "work" / "C").string() + "' >/dev/null 2>&1"),
              0);
  }

  static int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs the program on `root` with `answers`; the exit status.
  int JobTest(const std::string& root, const std::string& job, const std::string& answers) {
    {
      std::ofstream out(root_ / "answers.txt", std::ios::binary);
      out << answers;
    }
    return Run(std::string("'") + JUV_JOBTEST_PROGRAM + "' --root '" + root + "' --work '" +
               (root_ / "work").string() + "' --answers '" + (root_ / "answers.txt").string() +
               "' --protocol '" + (root_ / "protocol.txt").string() + "' " + job + " 2>/dev/null");
  }

  std::string Protocol() const {
    std::ifstream in(root_ / "protocol.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  plat::os::testing::HostSandbox sandbox_{"juv_jobtest"};
  std::filesystem::path root_;
};

TEST_F(JobTestProgramTest, RunsAMenuFunctionByName) {
  EXPECT_EQ(JobTest((root_ / "root").string(), "Yorvel_Nix", ""), 0);
  EXPECT_EQ(Protocol(), "BOX MSGBOX\nTITLE \nLINE aktuell nix YV...\n\nEND 0 none\n");
}

TEST_F(JobTestProgramTest, UnknownJobAndUnloadableRootAreUsageErrors) {
  EXPECT_EQ(JobTest((root_ / "root").string(), "KEIN_LAUF", ""), 4);
  EXPECT_EQ(Protocol(), "UNKNOWN JOB KEIN_LAUF\nEND 4 none\n");
  std::filesystem::remove_all(root_ / "work" / "C" / "Tonvera");
  EXPECT_EQ(JobTest((root_ / "leer").string(), "Yorvel_Nix", ""), 4);
}

TEST_F(JobTestProgramTest, AnswersLeftOverAreAScriptFault) {
  EXPECT_EQ(JobTest((root_ / "root").string(), "Yorvel_Nix", "13\n"), 3);
  EXPECT_NE(Protocol().find("FAULT answers left over: 1\n"), std::string::npos) << Protocol();
}

// A window function that ends the program on an error: the run failed,
// although the program's start turns every end into a status of its own.
TEST_F(JobTestProgramTest, AnEndInsideTheJobIsAFailedRun) {
  // The export's error log cannot be made.
  std::filesystem::create_directories(root_ / "work" / "C" / "A-NEU" / "__SQL_Export.LOG.tmp" /
                                      "x");
  EXPECT_EQ(JobTest((root_ / "root").string(), "Win_DBF_to_SQL",
                    "10\n13\nfield Datenbank=juvtest\npress Start\n13\n"),
            1)
      << Protocol();
  EXPECT_NE(Protocol().find("LINE Fehler bei Dateianlage!\n"), std::string::npos) << Protocol();
  EXPECT_NE(Protocol().find("END 1 none\n"), std::string::npos) << Protocol();
}

// The bank-code import window on the demonstration root: the service code
// through the real prompt, the file typed into the form, "~Start".
TEST_F(JobTestProgramTest, ImportsBankCodesThroughTheWindow) {
  std::filesystem::create_directories(root_ / "work" / "config" / "tonvera");
  const std::filesystem::path secrets = root_ / "work" / "config" / "tonvera" / "secrets.ini";
  ASSERT_EQ(Run("printf 'geheim\\ngeheim\\n' | '" + std::string(JUV_SECRET_LINE_PROGRAM) +
                "' SONDERFUNKTIONEN_HASH > '" + secrets.string() + "' 2>/dev/null"),
            0);
  std::filesystem::permissions(
      secrets, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string record(168, ' ');
  record.replace(0, 8, "37010050");
  record.replace(107, 18, "BEISPIELBANK KOELN");
  record.replace(139, 11, "BSPLDEK1XXX");
  record[158] = 'U';
  std::filesystem::create_directories(root_ / "work" / "C" / "A-NEU");
  {
    std::ofstream out(root_ / "work" / "C" / "A-NEU" / "blz.txt", std::ios::binary);
    out << record << "\r\n";
  }
  ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
  const int status = JobTest((root_ / "root").string(), "Win_BLZ_Import",
                             "277\nfield BLZ-Datei:=C:\\A-NEU\\blz.txt\npress Start\n10\n13\n");
  ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
  EXPECT_EQ(status, 0) << Protocol();
  EXPECT_NE(Protocol().find("LINE Dateiimport Fehlerfrei beendet...\n"), std::string::npos)
      << Protocol();
}

// The VEO jobs by their menu names on the demonstration root: test runs
// end done, a real run without the service key is declined.
TEST_F(JobTestProgramTest, RunsTheVeoJobsByName) {
  const std::string root = (root_ / "root").string();
  EXPECT_EQ(JobTest(root, "VEO_Del_GEMA_Dubletten", "13\n13\n"), 0) << Protocol();
  EXPECT_NE(Protocol().find("END 0 done-test"), std::string::npos) << Protocol();
  EXPECT_EQ(JobTest(root, "VEO_Del_GEMA_Fassung_000", "10\n13\n"), 2) << Protocol();
  EXPECT_EQ(JobTest(root, "VEO_GEMA_Sperre", "13\n13\n"), 0) << Protocol();
  EXPECT_EQ(JobTest(root, "VEO_Check_GEMA_DBW_Alt", "10\n13\n"), 0) << Protocol();
  EXPECT_EQ(JobTest(root, "CWR_Import_DEL VEO", "text 1000\ntext 1001\n13\n27\n"), 0) << Protocol();
  EXPECT_NE(Protocol().find("LINE Werke im Bereich: 0"), std::string::npos) << Protocol();
}

}  // namespace
