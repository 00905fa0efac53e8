// Runs of juv_jobtest on the demonstration root judged by what they wrote:
// each message names its file or folder as the user finds it on disk, the
// text import keeps an existing table and says so, and a run refused after
// the user's yes ends as failed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/testing/host_sandbox.h"

namespace {

class JobMessagesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = sandbox_.root();
    std::filesystem::create_directories(root_ / "work" / "C");
    ASSERT_EQ(Run(std::string("'") + JUV_MAKE_DEMO_ROOT + "' '" + (root_ / "root").string() +
                  "' '" + (root_ / "work" / "C").string() + "' >/dev/null 2>&1"),
              0);
    // The service password "geheim", and no card key.
    std::filesystem::create_directories(root_ / "work" / "config" / "tonvera");
    const std::filesystem::path secrets = root_ / "work" / "config" / "tonvera" / "secrets.ini";
    ASSERT_EQ(Run("printf 'geheim\\ngeheim\\n' | '" + std::string(JUV_SECRET_LINE_PROGRAM) +
                  "' SONDERFUNKTIONEN_HASH > '" + secrets.string() + "' 2>/dev/null"),
              0);
    std::filesystem::permissions(
        secrets, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  static int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int JobTest(const std::string& job, const std::string& answers, const std::string& extra) {
    {
      std::ofstream out(root_ / "answers.txt", std::ios::binary);
      out << answers;
    }
    return Run("JUV_TEST_SERVICE_PASSWORD=geheim '" + std::string(JUV_JOBTEST_PROGRAM) +
               "' --root '" + (root_ / "root").string() + "' --work '" + (root_ / "work").string() +
               "' --answers '" + (root_ / "answers.txt").string() + "' --protocol '" +
               (root_ / "protocol.txt").string() + "' " + extra + " " + job + " 2>/dev/null");
  }

  std::string Protocol() const {
    std::ifstream in(root_ / "protocol.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  plat::os::testing::HostSandbox sandbox_{"juv_jobtest_messages"};
  std::filesystem::path root_;
};

TEST_F(JobMessagesProgramTest, EachRunNamesItsFilesAsTheyLieOnDiskAndEndsAsItWent) {
  const std::string root = (root_ / "root").string();
  const std::string c = (root_ / "work" / "C").string();
  struct Case {
    const char* job;
    const char* answers;
    const char* extra;
    int status;
    std::vector<std::string> lines;   // in the protocol, in this order
    std::vector<std::string> absent;  // nowhere in it
  };
  const Case cases[] = {
      {"U_PLZ_Import",
       "277\nfield PLZ-Datei:=C:\\A-NEU\\fehlt.txt\npress Start\n13\n",
       "",
       1,
       {"LINE Quelldatei nicht vorhanden!\nLINE Datei: " + c + "/A-NEU/fehlt.txt\n", "END 1 "},
       {}},
      {"Win_BLZ_Import",
       "277\nfield BLZ-Datei:=C:\\A-NEU\\fehlt.txt\npress Start\n13\n",
       "",
       1,
       {"LINE Quelldatei nicht vorhanden!\nLINE Datei: " + c + "/A-NEU/fehlt.txt\n", "END 1 "},
       {}},
      {"VEO_Import_SFU_IDs",
       "27\n",
       "",
       2,
       {"LINE Quelle: " + root + "/TEMP/import_SoundfileIDs/SFAALL.DBF\n", "END 2 "},
       {}},
      {"VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR",
       "press Start\n27\n",
       "",
       0,
       {"LINE Ausgabe: " + c + "/TEMP/VEO_Werke.dbf\n", "END 0 "},
       {}},
      {"Win_DBF_to_TXT",
       "13\n",
       "",
       2,
       {"LINE TXT-Export aller Tonvera-Dateien nach:\nLINE " + c + "/Tonvera/_TXT_Export_/\n",
        "END 2 "},
       {}},
      // Every table of the root is there: each is kept and named so.
      {"Win_TXT_to_DBF",
       "277\npress Start\n",
       "--unattended",
       5,
       {"LINE Quellen: " + c + "/Tonvera/_TXT_Export_/\n",
        "LINE Zieldatei existiert bereits, bleibt unver\xC3\xA4ndert:\nLINE " + root +
            "/TEMP/DATEN/ARTINV.DBF\n",
        "LINE Dateien konvertiert: 0\nLINE Fehler: 0\nLINE Vorhanden, nicht ersetzt: ",
        "REASON Tabelle vorhanden, nicht ersetzt: ARTINV\n", "END 5 "},
       {"Fehler beim Konvertieren"}},
      // Confirmed twice, then refused for want of a key: failed, not declined.
      {"JUV_KK_Verschluesseln SKUND",
       "277\n277\n13\n",
       "",
       1,
       {"LINE Kein Schl\xC3\xBCssel f\xC3\xBCr die Kartenverschl\xC3\xBCsselung eingerichtet!\n"
        "LINE nicht ausgef\xC3\xBChrt!\n",
        "END 1 failed"},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.job);
    std::filesystem::remove(root_ / "protocol.txt");
    const int status = JobTest(k.job, k.answers, k.extra);
    const std::string protocol = Protocol();
    EXPECT_EQ(status, k.status) << protocol;
    size_t at = 0;
    for (const std::string& line : k.lines) {
      const size_t found = protocol.find(line, at);
      EXPECT_NE(found, std::string::npos) << line << "\n" << protocol;
      if (found != std::string::npos) at = found + line.size();
    }
    for (const std::string& text : k.absent) {
      EXPECT_EQ(protocol.find(text), std::string::npos) << text;
    }
    // No Windows form of a path in any box.
    EXPECT_EQ(protocol.find("LINE C:\\"), std::string::npos) << protocol;
  }
}

}  // namespace
