// Unattended runs say why they failed on standard error, whichever job
// family failed and whether the job showed its reason or only logged it: a
// job of each family runs once into a failure on a data root without its
// tables, as JUV_UTIL runs a job named by its argument.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/base/runtime_error.h"
#include "platform/base/secret.h"
#include "platform/text/cp1252.h"
#include "util/app/app_start.h"
#include "util/app/main_menu.h"
#include "util/app/start_test_fixture.h"
#include "util/batch/job_outcome.h"

namespace juv {
namespace {

constexpr char kUnattendedFailureErrorLog[] = "root/ALLGEM/PROT/_JUV_Error_Log.TXT";

bool UnattendedFailureContains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class UnattendedFailureTest : public StartTest {
 protected:
  void SetUp() override {
    StartTest::SetUp();
    WriteWorkingConfiguration();
  }
  void TearDown() override {
    ClearUnattendedJobsForTest();
    plat::ClearSecretsToRedactForTest();
    StartTest::TearDown();
  }

  // Runs `job` as the unattended job `name`; standard error lands in `output`.
  int Run(std::string_view name, std::function<bool()> job, std::string& output) {
    if (job) SetUnattendedJobForTest(name, std::move(job));
    HeadlessLayer layer;
    ::testing::internal::CaptureStderr();
    const int status = StartJuvUtil(
        std::string(name),
        {.window = &layer, .responder = &responder_, .install_error_handler = false});
    output = ::testing::internal::GetCapturedStderr();
    ClearUnattendedJobsForTest();
    return status;
  }
};

// A menu job of the program as an unattended job.
std::function<bool()> MenuJob(std::string function) {
  return [function] {
    ClearJobOutcome();
    EXPECT_TRUE(RunMenuAction({.function = function})) << function;
    return UnattendedJobResult(LastJobOutcome());
  };
}

TEST_F(UnattendedFailureTest, EveryFamilysFailureReasonIsOnStandardError) {
  struct Case {
    const char* family;
    std::function<bool()> job;  // empty: the program's own job of that name
    const char* name;
    const char* reason;  // on standard error
    const char* logged;  // in the error log
  };
  const Case kCases[] = {
      {"service: log-off without the dictionary", {}, "ADS_AlleBenutzerAbmelden", "Benutzer",
       "Benutzer"},
      {"VEO", MenuJob("VEO_Import_SFNamen"), "QS_ImportBestand",
       "Öffnen TARCE2 gescheitert - Abbruch!", "Öffnen TARCE2 gescheitert - Abbruch!"},
      {"Quistar", MenuJob("QS_Check_MFAUF"), "QS_ImportBestand", "Fehler beim Öffnen",
       "Fehler beim Öffnen"},
      {"standard", MenuJob("STD_Check_VARTIK_Bestand"), "QS_ImportBestand",
       "Fehler beim Öffnen", "Fehler beim Öffnen"},
      // Its messages are off: the reason is only logged.
      {"stock exchange", {}, "QW_ExportBestand", "QW_ExportBestand: Open VARTIK gescheitert!",
       "QW_ExportBestand: Open VARTIK gescheitert!"},
      {"a job that only logs, in two lines",
       [] {
         JUV_SYSLOG(plat::Value(std::string("Auftrag: Fehler!\r\nGrund: Datei gesperrt")),
                    kErrorLogFile);
         return false;
       },
       "QS_ImportBestand", "Auftrag: Fehler! / Grund: Datei gesperrt\n",
       "Auftrag: Fehler!\r\nGrund: Datei gesperrt\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.family);
    std::filesystem::remove(Host(kUnattendedFailureErrorLog));
    std::string output;
    EXPECT_EQ(Run(c.name, c.job, output), 1) << output;
    EXPECT_TRUE(UnattendedFailureContains(output, plat::text::Cp1252ToUtf8(c.reason))) << output;
    EXPECT_TRUE(UnattendedFailureContains(ReadHost(kUnattendedFailureErrorLog), c.logged))
        << ReadHost(kUnattendedFailureErrorLog);
  }
}

// A message's own entry in the error log is not repeated on standard error,
// and a secret never reaches it.
TEST_F(UnattendedFailureTest, EachReasonIsOneLineOnceWithoutSecrets) {
  plat::AddSecretToRedact(plat::Secret(std::string("Geheim-42")));
  std::string output;
  EXPECT_EQ(Run(
                "QS_ImportBestand",
                [] {
                  MELDUNG({.lines = {"Anmeldung mit Geheim-42 gescheitert"},
                           .picture = kPictureError});
                  JUV_SYSLOG(plat::Value(std::string("Server sagt: Geheim-42 falsch")),
                             kErrorLogFile);
                  return false;
                },
                output),
            1);
  EXPECT_FALSE(UnattendedFailureContains(output, "Geheim-42")) << output;
  size_t count = 0;
  for (size_t at = output.find("Anmeldung mit"); at != std::string::npos;
       at = output.find("Anmeldung mit", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << output;
  EXPECT_TRUE(UnattendedFailureContains(output, "Server sagt: *** falsch\n")) << output;
}

}  // namespace
}  // namespace juv
