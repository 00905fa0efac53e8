#include "util/batch/job_test_driver.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/secrets_file.h"
#include "framework/dialogs/special_password.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "framework/util/sound.h"
#include "platform/base/runtime_error.h"
#include "platform/base/secret.h"
#include "platform/gui/buttons.h"
#include "platform/gui/dialog.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/idle_handler.h"
#include "platform/gui/static_control.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "util/batch/batch_job_test_fixture.h"
#include "util/batch/testing/file_size_limit.h"

namespace juv {
namespace {

// A test-only form: "Konto:" with its field and a "~Start" button whose
// action shows what was entered.
class SampleForm {
 public:
  SampleForm() {
    plat::gui::EnsureApplication();
    dialog_ = std::make_unique<plat::gui::Dialog>(nullptr, nullptr, plat::gui::Point{0, 0},
                                                  plat::gui::Size{300, 200});
    dialog_->Create();
    auto* area = dialog_->drawing_area();
    label_ = std::make_unique<plat::gui::Static>(area, area, plat::gui::Point{10, 10},
                                                 plat::gui::Size{60, 20});
    label_->SetCaption(plat::Value("Konto:"));
    label_->Create();
    edit_ = std::make_unique<plat::gui::LineEdit>(area, area, plat::gui::Point{80, 10},
                                                  plat::gui::Size{100, 20});
    edit_->Create();
    button_ = std::make_unique<plat::gui::PushButton>(area, area, plat::gui::Point{10, 50},
                                                      plat::gui::Size{80, 24});
    button_->SetCaption(plat::Value("~Start"));
    button_->Create();
    button_->SetSlot(plat::gui::Slot::kActivate,
                     [this](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                       MELDUNG({.lines = {"Konto: " + edit_->text()}});
                       return plat::Value();
                     });
    (void)RegisterWindow("BEISPIEL_FORM", {});
    (void)SetWindowObject("BEISPIEL_FORM", dialog_.get());
  }
  ~SampleForm() { (void)SetWindowObject("BEISPIEL_FORM", nullptr); }

 private:
  std::unique_ptr<plat::gui::Dialog> dialog_;
  std::unique_ptr<plat::gui::Static> label_;
  std::unique_ptr<plat::gui::LineEdit> edit_;
  std::unique_ptr<plat::gui::PushButton> button_;
};

// A test-only modal window with an "~OK" button that closes it, waiting
// for input in its own loop as the print settings do; its "~Mehr" button
// opens the second window, which waits the same way.
void RunModalSample(const std::string& title = "Beispiel-Fenster") {
  plat::gui::EnsureApplication();
  plat::gui::Dialog dialog(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{200, 120});
  dialog.Create();
  dialog.SetTitle(title);
  plat::gui::PushButton more(dialog.drawing_area(), dialog.drawing_area(),
                             plat::gui::Point{100, 10}, plat::gui::Size{80, 24});
  more.SetCaption(plat::Value("~Mehr"));
  more.Create();
  more.SetSlot(plat::gui::Slot::kActivate,
               [](const plat::Value&, const plat::Value&, plat::gui::Object*) {
                 RunModalSample("Zweites Fenster");
                 return plat::Value();
               });
  plat::gui::PushButton ok(dialog.drawing_area(), dialog.drawing_area(), plat::gui::Point{10, 10},
                           plat::gui::Size{80, 24});
  ok.SetCaption(plat::Value("~OK"));
  ok.Create();
  ok.SetSlot(plat::gui::Slot::kActivate,
             [&dialog](const plat::Value&, const plat::Value&, plat::gui::Object*) {
               plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, &dialog);
               return plat::Value();
             });
  dialog.SetModalState(plat::gui::kApplicationModal);
  for (;;) {
    const plat::gui::Event e = plat::gui::AppEvent();
    plat::gui::Dispatch(e);
    if (e.code == plat::gui::kEventClose) break;
  }
  dialog.SetModalState(plat::gui::kModeless);
  MELDUNG({.lines = {title + " geschlossen"}});
}

class JobTestDriverTest : public BatchJobTest {
 protected:
  // Runs `job` through the driver with `answers`; the protocol lands in protocol_.
  int Drive(const std::string& job, const std::string& answers,
            std::vector<std::string> extra = {}) {
    Put("answers.txt", answers);
    std::vector<std::string> args = {"--root",     Host("F"),
                                     "--work",     root_.string(),
                                     "--answers",  Host("answers.txt"),
                                     "--protocol", Host("protocol.txt"),
                                     "--clock",    "2026-12-16 14:03:22"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(job);
    const int status = JobTestMain(args, [this](JobTestSession& session) {
      const std::string& name = session.options().job;
      if (name == "BEISPIEL_LAUF") {
        (void)testing::BEISPIEL_LAUF();
      } else if (name == "BEISPIEL_SERVICE") {
        // As the start does: the check comes from the secrets file.
        plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
        if (!secrets.ok() || !InstallSpecialFunctionsPassword(*secrets).ok()) {
          return JobStart::kRootNotLoadable;
        }
        JobSpec description = testing::SampleJobSpec();
        description.service = ServiceConfirmation::kOnPrompt;
        (void)RunBatchJob(description,
                          [&] { return std::make_unique<testing::SampleJob>(description); });
      } else if (name == "BEISPIEL_SCHRITT") {
        JobSpec description = testing::SampleJobSpec();
        description.progress_step = 2;
        (void)RunBatchJob(description,
                          [&] { return std::make_unique<testing::SampleJob>(description); });
      } else if (name == "BEISPIEL_BRUCH") {
        // A runtime error that no handler answered, inside a batch job.
        JobSpec description = testing::SampleJobSpec();
        (void)RunBatchJob(description, [&]() -> std::unique_ptr<BatchJob> {
          plat::RuntimeError error;
          error.description = "Lesefehler";
          error.operation = "SKIP";
          throw plat::ErrorBreak(error);
        });
      } else if (name == "BEISPIEL_ENDE") {
        // A program end inside a job that is no batch job, caught as the
        // program's own start catches it.
        try {
          MELDUNG({.lines = {"Abbruch!"}});
          APPQUIT();
        } catch (const ProgramEnd&) {
          session.NoteProgramEnd();
        }
      } else if (name == "BEISPIEL_DATUM") {
        const plat::Value day = JUV_CD_INPUT(
            {.lines = {"Stichtag eingeben"}, .label = "Stichtag:", .xInputVar = plat::Date()});
        if (day.IsDate()) MELDUNG({.lines = {"Stichtag: " + plat::xbase::Dtoc(day.AsDate())}});
      } else if (name == "BEISPIEL_ZAHL") {
        const plat::Value n = JUV_CD_INPUT({.lines = {"Anzahl eingeben"},
                                            .label = "Anzahl:",
                                            .xInputVar = plat::Value(0.0),
                                            .picture = "9999"});
        if (n.IsNumeric()) MELDUNG({.lines = {"Anzahl: " + plat::xbase::Str(n.AsNumber(), 4)}});
      } else if (name == "BEISPIEL_KZ") {
        const plat::Value kz = JUV_CD_INPUT({.lines = {"Kennzeichen eingeben"},
                                             .label = "Kz:",
                                             .xInputVar = plat::Value("   "),
                                             .picture = "@K!"});
        if (kz.IsChar()) MELDUNG({.lines = {"Kz: " + kz.AsString()}});
      } else if (name == "BEISPIEL_NAME") {
        const std::optional<std::string> db =
            InputBox({.lines = {"Datenbankname:"}, .initial = "", .length = 8});
        if (db) MELDUNG({.lines = {"Name: " + *db}});
      } else if (name == "BEISPIEL_TON") {
        JUV_SOUND(1);
      } else if (name == "BEISPIEL_FENSTER") {
        RunModalSample();
      } else if (name == "BEISPIEL_FEHLERLOG") {
        JUV_SYSLOG(plat::Value("Fehler beim Kopieren: Server nicht gesetzt"), kErrorLogFile);
      } else if (name == "BEISPIEL_LOG_ERSETZT") {
        // A job that deletes the protocol folder's files, the error log
        // among them, then logs why it failed.
        (void)plat::os::FileDelete(ProtocolFolder() + std::string(kErrorLogFile));
        JUV_SYSLOG(std::vector<std::string>{"Nicht gelöschte Dateien: 1", R"(F:\ALLGEM\alt.txt)"},
                   kErrorLogFile);
      } else if (name == "BEISPIEL_FREMDLOG") {
        // Another workstation's program fails meanwhile and says so in the
        // shared error log; this job only notes its own start.
        (void)plat::os::MakeDirs(ProtocolFolder());
        const std::string log =
            plat::os::HostPath(ProtocolFolder() + std::string(kErrorLogFile)).string();
        (void)plat::os::RunAndWait(
            {"/bin/sh", "-c",
             "printf '%s\\r\\n' '16.12.2026|14:03:22|JUV_UTIL|anna                |"
             "QS_ImportBestand: Update Bestand gescheitert Artikel: A1' >> \"$0\"",
             log});
        JUV_SYSLOG(plat::Value("Lauf gestartet"));
      } else if (name == "BEISPIEL_SYSLOG") {
        JUV_SYSLOG(std::vector<std::string>{"Lauf gestartet", "Zeile zwei"});
      } else if (name == "BEISPIEL_AUSNAHME") {
        throw std::runtime_error("Anmeldung mit geheim-123 gescheitert");
      } else if (name == "BEISPIEL_HAENGT") {
        // Waits with a time limit, so no window is asked: only the watchdog helps.
        plat::gui::WaitKeepingEventsFlowing([] { return false; });
      } else if (name == "BEISPIEL_HAENGT_HALB") {
        // Hangs with half a file written beside its target, as a download does.
        const char* target = std::getenv("JUV_TEST_HALF_FILE");
        plat::os::OsResult<plat::os::AtomicFile> half =
            plat::os::AtomicFile::Create(target == nullptr ? "" : target);
        if (half.ok()) (void)half->Append("Lagerbestand Zivo\t16.12.2026\r\n");
        plat::gui::WaitKeepingEventsFlowing([] { return false; });
      } else if (name == "BEISPIEL_UEBERTRAGUNG") {
        // A transfer that shows nothing but reports that it runs, for three
        // times the watchdog's second.
        for (int i = 0; i < 30; ++i) {
          StillBusy();
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      } else if (name == "BEISPIEL_FORM") {
        const std::vector<const void*> before = OpenWindowObjects();
        form_ = std::make_unique<SampleForm>();
        session.DriveForms(before);
      } else {
        return JobStart::kUnknownJob;
      }
      return JobStart::kRan;
    });
    protocol_ = Get("protocol.txt");
    return status;
  }

  static std::string Golden(const std::string& name) {
    std::ifstream in(std::string(JUV_SOURCE_DIR) + "/util/batch/testdata/" + name,
                     std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  bool ProtocolHas(const std::string& utf8) const {
    return protocol_.find(utf8) != std::string::npos;
  }

  std::string protocol_;
  std::unique_ptr<SampleForm> form_;
  WindowRegistryScope windows_;
};

TEST_F(JobTestDriverTest, TestRunProtocolEqualsTheGoldenFile) {
  const std::string table_before = Get(kTable);
  EXPECT_EQ(Drive("BEISPIEL_LAUF",
                  "# Testlauf\nexpect \"Beispiel-Lauf: KUNDEN markieren\"\n13\n"
                  "27   \n",
                  {"--progress"}),
            kJobTestDone);
  EXPECT_EQ(protocol_, Golden("beispiel_lauf.protocol"));
  EXPECT_EQ(Get(kTable), table_before) << "a test run changes no table byte";
  const std::string test_report = Get(kReport);
  EXPECT_EQ(Drive("BEISPIEL_LAUF", "10\n13\n27\n"), kJobTestDone);
  EXPECT_EQ(Get(kReport), test_report) << "the real run writes the test run's report";
  EXPECT_NE(Get(kTable), table_before);
}

TEST_F(JobTestDriverTest, RealRunOpensTheReportThroughTheRecordedStarter) {
  EXPECT_EQ(Drive("BEISPIEL_LAUF", "10\n10\n"), kJobTestDone);
  EXPECT_TRUE(ProtocolHas("OPEN C:\\Temp\\Beispiel_Lauf.txt\n")) << protocol_;
  EXPECT_TRUE(ProtocolHas("END 0 done-real\n"));
  EXPECT_TRUE(opened_.empty()) << "the desktop was not used";
}

TEST_F(JobTestDriverTest, ServicePasswordGoesThroughTheRealPrompt) {
  // The driver's work folder holds the configuration folder.
  Put("config/tonvera/secrets.ini", MakeSpecialFunctionsSecretLine("geheim", 1000) + "\n");
  std::filesystem::permissions(
      Host("config/tonvera/secrets.ini"),
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string table_before = Get(kTable);
  ::setenv("JUV_TEST_SERVICE_PASSWORD", "falsch", 1);
  EXPECT_EQ(Drive("BEISPIEL_SERVICE", "277\n"), kJobTestDeclined);
  EXPECT_TRUE(ProtocolHas("LINE Falsches Passwort!\n")) << protocol_;
  EXPECT_FALSE(ProtocolHas("falsch")) << "the password is never written";
  EXPECT_EQ(Get(kTable), table_before);

  ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
  EXPECT_EQ(Drive("BEISPIEL_SERVICE", "277\n27\n"), kJobTestDone);
  EXPECT_FALSE(ProtocolHas("geheim"));
  EXPECT_NE(Get(kTable), table_before);
  ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
  SetSpecialFunctionsCheck({});
}

TEST_F(JobTestDriverTest, ScriptFaultsAndUsage) {
  struct Case {
    const char* job;
    const char* answers;
    int status;
    const char* seen;
  };
  const Case cases[] = {
      {"BEISPIEL_LAUF", "13\n", 3, "FAULT Meldung ohne Antwort im Skript: Ende der Verarbeitung"},
      {"BEISPIEL_LAUF", "13\n27\n10\n", 3, "FAULT Antworten nicht verwendet: 1"},
      {"BEISPIEL_LAUF", "expect \"Etwas anderes\"\n13\n", 3, "FAULT Zeile 2: erwartet"},
      {"BEISPIEL_LAUF", "13\n5\n", 3,
       "FAULT Zeile 2: Taste 5 passt zu keinem Schalter der Meldung"},
      {"BEISPIEL_LAUF", "27\n", 2, "END 2 declined"},
      {"KEIN_LAUF", "", 4, "UNKNOWN JOB KEIN_LAUF"},
      // A waiting window takes form steps and keys, nothing else.
      {"BEISPIEL_FENSTER", "", 3, "FAULT Fenster ohne Antwort im Skript: Beispiel-Fenster"},
      // Enter presses the focused button ("~Mehr"), whose window then waits.
      {"BEISPIEL_FENSTER", "13\n", 3,
       "KEY 13\nWINDOW Zweites Fenster\nFAULT Fenster ohne Antwort im Skript: Zweites Fenster"},
      {"BEISPIEL_FENSTER", "text x\n", 3,
       "FAULT Zeile 1: das Fenster Beispiel-Fenster wartet auf einen Formularschritt oder eine "
       "Taste"},
      {"BEISPIEL_FENSTER", "press Weiter\n", 3,
       "FAULT Zeile 1: kein Schalter \"Weiter\" in Beispiel-Fenster"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    EXPECT_EQ(Drive(c.job, c.answers), c.status);
    EXPECT_TRUE(ProtocolHas(c.seen)) << protocol_;
  }
  EXPECT_EQ(plat::table::CurrentTableContext().Find("KUNDEN"), nullptr) << "closed on every end";
  Put("bad.txt", "jein\n");
  EXPECT_EQ(JobTestMain({"--root", Host("F"), "--answers", Host("bad.txt"), "BEISPIEL_LAUF"},
                        [](JobTestSession&) { return JobStart::kRan; }),
            kJobTestScriptFault);
  EXPECT_EQ(JobTestMain({"BEISPIEL_LAUF"}, [](JobTestSession&) { return JobStart::kRan; }),
            kJobTestUsage);
  for (const char* seconds : {"0", "x", "86401"}) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(JobTestMain({"--root", Host("F"), "--watchdog", seconds, "BEISPIEL_LAUF"},
                          [](JobTestSession&) { return JobStart::kRan; }),
              kJobTestUsage);
  }
}

// A window that runs its own wait for input (as the print settings do) is
// driven from the script while it waits.
TEST_F(JobTestDriverTest, WaitingWindowIsDrivenFromTheScript) {
  EXPECT_EQ(Drive("BEISPIEL_FENSTER", "press OK\n13\n"), kJobTestDone) << protocol_;
  EXPECT_TRUE(ProtocolHas("WINDOW Beispiel-Fenster\nPRESS OK\nBOX MELDUNG\n")) << protocol_;
  EXPECT_TRUE(ProtocolHas("LINE Beispiel-Fenster geschlossen\n"));
  EXPECT_EQ(plat::gui::ModalWindow(), nullptr) << "the window is gone";
  EXPECT_EQ(Drive("BEISPIEL_FENSTER", "close\n13\n"), kJobTestDone) << protocol_;
  EXPECT_TRUE(ProtocolHas("WINDOW Beispiel-Fenster\nCLOSE\nBOX MELDUNG\n")) << protocol_;
  // A window that a step opened waits in turn and takes the next steps.
  EXPECT_EQ(Drive("BEISPIEL_FENSTER", "press Mehr\npress OK\n13\npress OK\n13\n"), kJobTestDone)
      << protocol_;
  EXPECT_TRUE(
      ProtocolHas("WINDOW Beispiel-Fenster\nPRESS Mehr\nWINDOW Zweites Fenster\n"
                  "PRESS OK\nBOX MELDUNG\n"))
      << protocol_;
  EXPECT_TRUE(ProtocolHas("LINE Zweites Fenster geschlossen\n"));
  EXPECT_TRUE(ProtocolHas("LINE Beispiel-Fenster geschlossen\n"));
}

// Lines of the logs are the job's output too; one in the error log makes
// the run a failure, whatever the job reported.
TEST_F(JobTestDriverTest, LogLinesGoIntoTheProtocol) {
  struct Case {
    const char* job;
    int status;
    const char* seen;
  };
  const Case cases[] = {
      {"BEISPIEL_FEHLERLOG", kJobTestFailed,
       "LOG _JUV_Error_Log.TXT: Fehler beim Kopieren: Server nicht gesetzt\nEND 1 none\n"},
      {"BEISPIEL_SYSLOG", kJobTestDone,
       "LOG JUV_QPSYSLOG.TXT: Lauf gestartet\nLOG JUV_QPSYSLOG.TXT: Zeile zwei\nEND 0 none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Drive(c.job, ""), c.status);
    const std::string error_output = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ProtocolHas(c.seen)) << protocol_;
    // The error log's entries reach standard error too, the system log's do not.
    EXPECT_EQ(error_output.find("juv_jobtest: LOG Fehler beim Kopieren: Server nicht gesetzt\n") !=
                  std::string::npos,
              c.status == kJobTestFailed)
        << error_output;
    EXPECT_EQ(error_output.find("Lauf gestartet"), std::string::npos) << error_output;
  }
  // Lines of earlier runs are not this run's.
  EXPECT_EQ(Drive("BEISPIEL_TON", ""), kJobTestDone);
  EXPECT_FALSE(ProtocolHas("LOG ")) << protocol_;
}

// Lines another process adds to the shared error log while the job runs
// are not the job's: they neither reach the protocol nor fail the run.
TEST_F(JobTestDriverTest, OtherProgramsLogLinesAreNotTheJobs) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Drive("BEISPIEL_FREMDLOG", ""), kJobTestDone) << protocol_;
  const std::string error_output = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ProtocolHas("LOG JUV_QPSYSLOG.TXT: Lauf gestartet\nEND 0 none\n")) << protocol_;
  EXPECT_FALSE(ProtocolHas("Update Bestand")) << protocol_;
  EXPECT_EQ(error_output.find("Update Bestand"), std::string::npos) << error_output;
  // The other program's line is there, in the file.
  EXPECT_NE(Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT").find("Update Bestand gescheitert"),
            std::string::npos);
}

// A job that deletes the error log starts it anew: its lines are read from
// the new file's start, however long the old one was.
TEST_F(JobTestDriverTest, LogDeletedByTheJobIsReadFromItsStart) {
  Put("F/ALLGEM/PROT/_JUV_Error_Log.TXT", "16.12.2026|14:03:20|JUV_UTIL|x|alt\r\n");
  EXPECT_EQ(Drive("BEISPIEL_LOG_ERSETZT", ""), kJobTestFailed);
  // The log names the data root by its folder, as the program started there does.
  EXPECT_TRUE(ProtocolHas("LOG _JUV_Error_Log.TXT: Nicht gel\xC3\xB6schte Dateien: 1\n"
                          "LOG _JUV_Error_Log.TXT: " +
                          Host("F") + "/ALLGEM/alt.txt\nEND 1 none\n"))
      << protocol_;
}

TEST_F(JobTestDriverTest, ExceptionTextsAreRedacted) {
  plat::AddSecretToRedact(plat::Secret("geheim-123"));
  EXPECT_EQ(Drive("BEISPIEL_AUSNAHME", ""), kJobTestFailed);
  plat::ClearSecretsToRedactForTest();
  EXPECT_TRUE(ProtocolHas("ERROR Anmeldung mit *** gescheitert\n")) << protocol_;
  EXPECT_FALSE(ProtocolHas("geheim-123"));
}

// A run that hangs where no window is asked ends with a script fault once
// nothing happened for the watchdog's time.
TEST_F(JobTestDriverTest, WatchdogEndsAHangingRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((void)Drive("BEISPIEL_HAENGT", "", {"--watchdog", "1"}),
              ::testing::ExitedWithCode(kJobTestScriptFault), "seit 1 s geschieht nichts");
}

// The watchdog's end skips every destructor: half-written files go first,
// their targets stay.
TEST_F(JobTestDriverTest, WatchdogEndLeavesNoTemporaryFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Put("F/TEMP/qw_bestand_an_qs.txt", "alter Stand\r\n");
  ::setenv("JUV_TEST_HALF_FILE", Host("F/TEMP/qw_bestand_an_qs.txt").c_str(), 1);
  EXPECT_EXIT((void)Drive("BEISPIEL_HAENGT_HALB", "", {"--watchdog", "1"}),
              ::testing::ExitedWithCode(kJobTestScriptFault), "seit 1 s geschieht nichts");
  ::unsetenv("JUV_TEST_HALF_FILE");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(root_ / "F" / "TEMP")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"qw_bestand_an_qs.txt"});
  EXPECT_EQ(Get("F/TEMP/qw_bestand_an_qs.txt"), "alter Stand\r\n");
}

// Work that shows nothing but says it goes on (a transfer) is progress.
TEST_F(JobTestDriverTest, WorkThatGoesOnIsProgress) {
  EXPECT_EQ(Drive("BEISPIEL_UEBERTRAGUNG", "", {"--watchdog", "1"}), kJobTestDone) << protocol_;
  EXPECT_FALSE(ProtocolHas("FAULT")) << protocol_;
}

TEST_F(JobTestDriverTest, ProgressShowsTheLightsHints) {
  EXPECT_EQ(Drive("BEISPIEL_SCHRITT", "13\n27\n", {"--progress"}), kJobTestDone);
  EXPECT_TRUE(ProtocolHas("LIGHT ROT 2\n")) << protocol_;
  EXPECT_FALSE(ProtocolHas("LIGHT ROT 1\n"));
  EXPECT_EQ(Drive("BEISPIEL_SCHRITT", "13\n13\n27\n"), kJobTestDone);
  EXPECT_FALSE(ProtocolHas("LIGHT")) << "hints only with --progress";
}

// A scripted date goes through the date field's own check, as typed input
// does: one that is no date is refused with the field's warning, and the
// job goes on only with the next answer, never with an empty date.
TEST_F(JobTestDriverTest, DateAnswersAreCheckedAsTypedInput) {
  struct Case {
    const char* script;
    int status;
    const char* shown;  // the job's own line, or "" when it must not come
  };
  const Case cases[] = {
      {"text 31.02.2022\n13\ntext 28.02.2022\n13\n", kJobTestDone, "LINE Stichtag: 28.02.2022"},
      {"text 31.02.2022\n13\n", kJobTestScriptFault, ""},
      {"text 31.02.2022\n", kJobTestScriptFault, ""},
      {"text   .  .    \n13\n", kJobTestDone, "LINE Stichtag:   .  .    "},
      // No date at all is refused as a date that does not exist is, not
      // taken as the empty date.
      {"text abc\n13\ntext 28.02.2022\n13\n", kJobTestDone, "LINE Stichtag: 28.02.2022"},
      {"text 1.1.\n13\ntext 28.02.2022\n13\n", kJobTestDone, "LINE Stichtag: 28.02.2022"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Drive("BEISPIEL_DATUM", c.script), c.status) << protocol_;
    const std::string script = c.script;
    const std::string first = script.substr(5, script.find('\n') - 5);
    const bool refused =
        first != "28.02.2022" && first.find_first_of("0123456789abc") != std::string::npos;
    EXPECT_EQ(ProtocolHas(plat::text::Cp1252ToUtf8("LINE Kein gültiges Datum: " + first)), refused)
        << protocol_;
    if (*c.shown != '\0') {
      EXPECT_TRUE(ProtocolHas(c.shown)) << protocol_;
    } else {
      EXPECT_FALSE(ProtocolHas("LINE Stichtag: ")) << protocol_;
    }
  }
}

// A text answer goes into its field as typed: a character the field does
// not take, or more than it holds, is a script fault, never cut, turned into
// 0 or passed on as it stands; what fits is the job's.
TEST_F(JobTestDriverTest, TextAnswersAreCheckedAsTheFieldTakesThem) {
  struct Case {
    const char* job;
    const char* script;
    int status;
    const char* shown;  // a line of the protocol
  };
  const Case cases[] = {
      {"BEISPIEL_ZAHL", "text 12\n13\n", kJobTestDone, "LINE Anzahl:   12"},
      {"BEISPIEL_ZAHL", "text -3.5\n13\n", kJobTestDone, "LINE Anzahl:   -4"},
      {"BEISPIEL_ZAHL", "text ABC\n", kJobTestScriptFault,
       "FAULT Zeile 1: das Zahlenfeld nimmt \"ABC\" nicht an"},
      {"BEISPIEL_ZAHL", "text 12abc\n", kJobTestScriptFault,
       "FAULT Zeile 1: das Zahlenfeld nimmt \"12abc\" nicht an"},
      {"BEISPIEL_ZAHL", "text 1.2.3\n", kJobTestScriptFault, "FAULT Zeile 1: das Zahlenfeld"},
      {"BEISPIEL_KZ", "text XT9\n13\n", kJobTestDone, "LINE Kz: XT9"},
      {"BEISPIEL_KZ", "text XT3XT3XT3\n", kJobTestScriptFault,
       "FAULT Zeile 1: \"XT3XT3XT3\" ist l\xC3\xA4nger als das Feld (3 Zeichen)"},
      {"BEISPIEL_NAME", "text kunden\n13\n", kJobTestDone, "LINE Name: kunden"},
      {"BEISPIEL_NAME", "text kunden_2026\n", kJobTestScriptFault,
       "FAULT Zeile 1: \"kunden_2026\" ist l\xC3\xA4nger als das Feld (8 Zeichen)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + c.script);
    EXPECT_EQ(Drive(c.job, c.script), c.status) << protocol_;
    EXPECT_TRUE(ProtocolHas(c.shown)) << protocol_;
    if (c.status != kJobTestDone) {
      EXPECT_FALSE(ProtocolHas("LINE Anzahl:") || ProtocolHas("LINE Kz:") ||
                   ProtocolHas("LINE Name:"))
          << protocol_;
    }
  }
}

TEST_F(JobTestDriverTest, TonesAreRecordedNotPlayed) {
  EXPECT_EQ(Drive("BEISPIEL_TON", ""), kJobTestDone);
  EXPECT_EQ(protocol_.rfind("TONE ", 0), 0u) << protocol_;
  EXPECT_TRUE(ProtocolHas("END 0 none\n"));
}

TEST_F(JobTestDriverTest, UnattendedTakesTheDefaultAnswers) {
  EXPECT_EQ(Drive("BEISPIEL_LAUF", "13\n", {"--unattended"}), kJobTestDone);
  EXPECT_TRUE(ProtocolHas("ANSWER 10 (unattended)\n")) << protocol_;
  EXPECT_TRUE(ProtocolHas("OPEN C:\\Temp\\Beispiel_Lauf.txt\n"));
}

TEST_F(JobTestDriverTest, ErrorEndIsStatusOne) {
  Put(kReport, "alt\r\n");
  EXPECT_EQ(Drive("BEISPIEL_LAUF", "10\n27\n"), kJobTestFailed);
  EXPECT_TRUE(ProtocolHas("END 1 failed\n")) << protocol_;
  EXPECT_EQ(Get(kReport), "alt\r\n");
  EXPECT_EQ(Drive("BEISPIEL_LAUF", "13\n13\n27\n"), kJobTestDone);
  EXPECT_NE(Get(kReport), "alt\r\n");
}

TEST_F(JobTestDriverTest, RuntimeErrorIsStatusOneAndTheProtocolIsWritten) {
  EXPECT_EQ(Drive("BEISPIEL_BRUCH", "10\n"), kJobTestFailed);
  EXPECT_TRUE(ProtocolHas("ERROR Lesefehler (SKIP)\nEND 1 failed\n")) << protocol_;
}

TEST_F(JobTestDriverTest, ProgramEndInsideAJobIsStatusOne) {
  EXPECT_EQ(Drive("BEISPIEL_ENDE", "13\n"), kJobTestFailed);
  EXPECT_TRUE(ProtocolHas("LINE Abbruch!\n")) << protocol_;
  EXPECT_TRUE(ProtocolHas("END 1 none\n")) << protocol_;
}

TEST_F(JobTestDriverTest, ProtocolThatCannotBeWrittenIsNoSuccess) {
  Put("answers.txt", "13\n27\n");
  Put("protocol.txt", "alt\n");
  const std::vector<std::string> args = {
      "--root",       Host("F"),           "--work",     root_.string(),
      "--answers",    Host("answers.txt"), "--protocol", Host("protocol.txt"),
      "BEISPIEL_LAUF"};
  // The disk is full once the job has run: the protocol cannot be written.
  std::optional<testing::FileSizeLimit> full;
  const int status = JobTestMain(args, [&full](JobTestSession&) {
    (void)testing::BEISPIEL_LAUF();
    full.emplace(16);
    return JobStart::kRan;
  });
  full.reset();
  EXPECT_EQ(status, kJobTestUsage);
  EXPECT_EQ(Get("protocol.txt"), "alt\n") << "the old protocol stays whole";
}

// Every argument is checked before the job starts: a job that had written
// its reports before its protocol was found unwritable would have run for
// nothing.
TEST_F(JobTestDriverTest, UnusableArgumentsStopTheRunBeforeTheJob) {
  std::filesystem::create_directories(Host("ordner"));
  Put("datei.txt", "x");
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"protocol below /proc", {"--root", Host("F"), "--protocol", "/proc/nope/x.txt"}},
      {"protocol folder missing", {"--root", Host("F"), "--protocol", Host("fehlt/x.txt")}},
      {"protocol is a folder", {"--root", Host("F"), "--protocol", Host("ordner")}},
      {"protocol below a file", {"--root", Host("F"), "--protocol", Host("datei.txt/x.txt")}},
      {"root missing", {"--root", Host("fehlt")}},
      {"root is a file", {"--root", Host("datei.txt")}},
      {"work is a file", {"--root", Host("F"), "--work", Host("datei.txt")}},
      {"drive is a file", {"--root", Host("F"), "--drive", "G=" + Host("datei.txt")}},
      {"drive missing", {"--root", Host("F"), "--drive", "G=" + Host("fehlt")}},
      {"work missing", {"--root", Host("F"), "--work", Host("fehlt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.push_back("BEISPIEL_LAUF");
    bool ran = false;
    EXPECT_EQ(JobTestMain(args,
                          [&ran](JobTestSession&) {
                            ran = true;
                            return JobStart::kRan;
                          }),
              kJobTestUsage);
    EXPECT_FALSE(ran);
  }
  // A protocol that can be written: the check leaves nothing beside it.
  EXPECT_EQ(JobTestMain({"--root", Host("F"), "--protocol", Host("ordner/p.txt"), "BEISPIEL_LAUF"},
                        [](JobTestSession&) { return JobStart::kRan; }),
            kJobTestDone);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Host("ordner"))) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"p.txt"});
}

TEST_F(JobTestDriverTest, FormIsFilledAndStarted) {
  EXPECT_EQ(Drive("BEISPIEL_FORM", "field Konto=1000001\npress Start\n13\n"), kJobTestDone);
  EXPECT_TRUE(ProtocolHas("FIELD Konto=1000001\nPRESS Start\nBOX MELDUNG\n")) << protocol_;
  EXPECT_TRUE(ProtocolHas("LINE Konto: 1000001\n"));
  form_.reset();
  EXPECT_EQ(Drive("BEISPIEL_FORM", "field Name=x\n"), kJobTestScriptFault);
  EXPECT_TRUE(ProtocolHas("kein Feld mit der Beschriftung \"Name\"")) << protocol_;
  form_.reset();
}

}  // namespace
}  // namespace juv
