#include "util/app/app_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/access/instance_lock.h"
#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "util/app/main_menu.h"
#include "util/app/start_test_fixture.h"
#include "util/app/workstation_home.h"

namespace juv {
namespace {

// A window layer that only notes what the start asked of it.
class RecordingLayer : public HeadlessLayer {
 public:
  void Construct(std::string_view title) override {
    constructed = true;
    HeadlessLayer::Construct(title);
  }
  void BuildMenu() override { menu_built = true; }
  void CreateQuickStartButtons() override { buttons = QuickStart().aSSB_Default.size(); }
  bool constructed = false;
  bool menu_built = false;
  size_t buttons = 0;
};

class AppStartTest : public StartTest {
 protected:
  int Start(std::optional<std::string> argument) {
    return StartJuvUtil(
        std::move(argument),
        {.window = &layer_, .responder = &responder_, .install_error_handler = false});
  }
  RecordingLayer layer_;
};

TEST_F(AppStartTest, InteractiveStartRunsTheHooksAndEntersTheEventLoop) {
  WriteWorkingConfiguration();
  EXPECT_EQ(Start(std::nullopt), 0) << ::testing::PrintToString(responder_.MessageLines());
  EXPECT_TRUE(layer_.constructed);
  EXPECT_TRUE(layer_.menu_built);
  EXPECT_TRUE(layer_.event_loop_ran());
  EXPECT_EQ(layer_.title(), "[JUV_UTIL] - DEMO VERLAG - LOCAX [OEM] Utilities 25.09.08 / Linux");
  EXPECT_EQ(aJUVWindows().size(), 39u);
  EXPECT_EQ(layer_.buttons, 3u);

  // The program parameter file was written with the defaults.
  const std::string qpi = ReadHost("root/ALLGEM/INITS/JUV_UTIL.QPI");
  EXPECT_NE(qpi.find("qw_bestand_an_qs.txt"), std::string::npos);
  EXPECT_EQ(UtilMembers().cXChangeQS_Directory, (root_ / "root").string() + R"(\TEMP\)");
  EXPECT_EQ(UtilMembers().cXChangeQS_FileName, "qw_bestand_an_qs.txt");
}

TEST_F(AppStartTest, TitleWithoutFirmLeavesTheGap) {
  PublicVars().PRN = "JUV_UTIL";
  struct Case {
    const char* file;
    const char* title;
  };
  const Case cases[] = {
      {"/opt/tonvera/juv_util", "[JUV_UTIL] -  - LOCAX [OEM] Utilities 25.09.08 / R"},
      {R"(C:\Prog\Juv_Util2.exe)", "[JUV_UTIL] -  - LOCAX [ANSI] Utilities 25.09.08 / R"},
      {"/opt/tonvera/juv_util2", "[JUV_UTIL] -  - LOCAX [ANSI] Utilities 25.09.08 / R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(BuildTitle(c.file, "R"), c.title);
  }
  // A data root whose tables hold 1252 text says so, whatever the program's name.
  const bool ansi_before = oMainWindow().lCharset_ANSI;
  oMainWindow().lCharset_ANSI = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("lCharset_ANSI ") + c.file);
    EXPECT_EQ(BuildTitle(c.file, "R"), "[JUV_UTIL] -  - LOCAX [ANSI] Utilities 25.09.08 / R");
  }
  oMainWindow().lCharset_ANSI = ansi_before;
}

TEST_F(AppStartTest, TitleSaysAnsiOnARootWithAnsiTables) {
  WriteLocalFile("");
  WriteWorkstationIni("");
  std::string ini = kTestProgramIni;
  ini.insert(ini.find("[EOF]"), "lCharset_ANSI(L)=ja\r\n");
  WriteProgramIni(ini);
  EXPECT_EQ(Start(std::nullopt), 0) << ::testing::PrintToString(responder_.MessageLines());
  EXPECT_EQ(layer_.title(), "[JUV_UTIL] - DEMO VERLAG - LOCAX [ANSI] Utilities 25.09.08 / Linux");
  EXPECT_EQ(MainWindowTitle(), layer_.title());
}

TEST_F(AppStartTest, RecognisesUnattendedJobsByTheirFullName) {
  struct Case {
    const char* argument;
    const char* job;  // nullptr: interactive
  };
  const Case cases[] = {
      {"QS_ImportBestand", "QS_ImportBestand"},
      {"QS_ImportBestand_nacht", "QS_ImportBestand"},
      {"QW_ExportBestand", "QW_ExportBestand"},
      {"ADS_AlleBenutzerAbmelden", "ADS_AlleBenutzerAbmelden"},
      {"qs_importbestand", nullptr},
      {"QS_Import", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const std::optional<std::string_view> job = MatchUnattendedJob(c.argument);
    if (c.job == nullptr) {
      EXPECT_FALSE(job.has_value());
    } else {
      EXPECT_EQ(job.value_or(""), c.job);
    }
  }
  EXPECT_FALSE(MatchUnattendedJob(std::nullopt).has_value());
}

TEST_F(AppStartTest, UnattendedJobRunsWithoutWindowOrEventLoop) {
  WriteWorkingConfiguration();
  struct Case {
    const char* argument;
    bool job_result;
    int status;
  };
  const Case cases[] = {{"QW_ExportBestand", true, 0}, {"QW_ExportBestand2", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    int runs = 0;
    bool main_table_open = false;
    SetUnattendedJobForTest("QW_ExportBestand", [&] {
      ++runs;
      main_table_open = OEFFNEN("MainWindow");
      MELDUNG({.lines = {"Exportdatei geschrieben"}});
      return c.job_result;
    });
    RecordingLayer layer;
    const int status = StartJuvUtil(
        c.argument, {.window = &layer, .responder = &responder_, .install_error_handler = false});
    ClearUnattendedJobsForTest();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(main_table_open);
    EXPECT_FALSE(layer.constructed);  // no window at all
    EXPECT_FALSE(layer.event_loop_ran());
    EXPECT_TRUE(responder_.MessageLines().empty());  // nothing shown to a user
    // Every message went into the error log file instead.
    const std::string log = ReadHost("root/ALLGEM/PROT/_JUV_Error_Log.TXT");
    EXPECT_NE(log.find("Exportdatei geschrieben"), std::string::npos);
  }
}

TEST_F(AppStartTest, UnattendedJobThatIsNotBuiltEndsWithFailure) {
  WriteWorkingConfiguration();
  SetUnattendedJobForTest("QS_ImportBestand", {});
  EXPECT_EQ(Start("QS_ImportBestand"), 1);
  ClearUnattendedJobsForTest();
  EXPECT_FALSE(layer_.event_loop_ran());
}

TEST_F(AppStartTest, StartThatEndsOnAnErrorExitsWithFailure) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"empty data root",
       [this] {
         WriteLocalFile("");
         WriteWorkstationIni("");
       }},
      {"invalid entry in the program parameter file",
       [this] {
         WriteWorkingConfiguration();
         WriteHost("root/ALLGEM/INITS/JUV_UTIL.QPI", "abc=1\r\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    RecordingLayer layer;
    const int status = StartJuvUtil(
        std::nullopt, {.window = &layer, .responder = &responder_, .install_error_handler = false});
    EXPECT_NE(status, 0) << ::testing::PrintToString(responder_.MessageLines());
    EXPECT_FALSE(layer.event_loop_ran());
  }
}

// A layer whose event loop runs one thing that ends the program, as a
// dispatched event would.
class EndingLayer : public RecordingLayer {
 public:
  explicit EndingLayer(std::function<void()> action) : action_(std::move(action)) {}
  void RunEventLoop() override {
    ClearFailureMark();
    action_();
    ADD_FAILURE() << "the action did not end the program";
    APPQUIT();
  }

 private:
  std::function<void()> action_;
};

TEST_F(AppStartTest, OnlyAnEndAskedForExitsWithSuccess) {
  struct Case {
    const char* what;
    std::function<void()> action;
    bool success;
  };
  const Case cases[] = {
      {"the menu's Beenden",
       [] {
         (void)RunMenuAction({"APPQUIT", std::nullopt});
       },
       true},
      {"an end asked for elsewhere",
       [] {
         NoteNormalEnd();
         APPQUIT();
       },
       true},
      {"a text input handed no text, date or number",
       [] { (void)JUV_CD_INPUT({.lines = {"Suche"}}); }, false},
      {"a record that cannot be appended", [] { AppendOrQuit("GIBTSNICHT"); }, false},
      {"a plain box before the end",
       [] {
         MsgBox("Abbruch!");
         APPQUIT();
       },
       false},
      {"a question answered with the end",
       [] {
         (void)MELDUNG({.lines = {"Weiter?"}, .picture = kPictureQuestion});
         APPQUIT();
       },
       false},
      {"an end without any box", [] { APPQUIT(); }, false},
      {"a table that is not registered",
       [] { (void)JUV_DBF_USE("TRECOD", "TRECOD", "EXCLUSIVE"); }, false},
  };
  const std::string log_file = "root/ALLGEM/PROT/_JUV_Error_Log.TXT";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWorkingConfiguration();
    WriteHost(log_file, "");
    EndingLayer layer(c.action);
    const int status = StartJuvUtil(
        std::nullopt, {.window = &layer, .responder = &responder_, .install_error_handler = false});
    // An end after an error stays in the error log, with the last error shown.
    const std::string log = ReadHost(log_file);
    if (c.success) {
      EXPECT_EQ(status, 0) << ::testing::PrintToString(responder_.MessageLines());
      EXPECT_EQ(log.find("Programm mit Fehler beendet"), std::string::npos) << log;
    } else {
      EXPECT_NE(status, 0) << ::testing::PrintToString(responder_.MessageLines());
      EXPECT_NE(log.find("Programm mit Fehler beendet (Status 1)"), std::string::npos) << log;
    }
  }
  const std::string log = ReadHost(log_file);
  EXPECT_NE(log.find("  Datei ist nicht in aJUVTables: >TRECOD<\r\n  Programm wird abgebrochen!"),
            std::string::npos)
      << log;
}

// Alt+Y on the error box that ends the run: the prompt's own boxes follow,
// and the error log's entry still names the error.
TEST_F(AppStartTest, TheFailingEndNamesTheErrorNotTheServicePrompt) {
  const std::string log_file = "root/ALLGEM/PROT/_JUV_Error_Log.TXT";
  WriteWorkingConfiguration();
  WriteHost(log_file, "");
  EndingLayer layer([this] {
    SetSpecialFunctionsCheck([](std::string_view answer) { return answer == "geheim"; });
    oMainWindow().lSuperUser = false;
    responder_.AnswerKey(kKeySpecialFunctions);
    responder_.AnswerText("geheim");
    (void)MELDUNG({.lines = {"Öffnen ASBET gescheitert - Abbruch!"}, .picture = kPictureError});
    APPQUIT();
  });
  const int status = StartJuvUtil(
      std::nullopt, {.window = &layer, .responder = &responder_, .install_error_handler = false});
  SetSpecialFunctionsCheck({});
  oMainWindow().lSuperUser = false;
  EXPECT_EQ(status, 1);
  const std::string log = ReadHost(log_file);
  EXPECT_NE(log.find("Programm mit Fehler beendet (Status 1)\r\n  Öffnen ASBET gescheitert - "
                     "Abbruch!"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find(std::string(kSpecialFunctionsGranted)), std::string::npos) << log;
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(kSpecialFunctionsGranted)),
            lines.end())
      << ::testing::PrintToString(lines);
}

// A layer with a window: one instance per user.
class WindowLayer : public RecordingLayer {
 public:
  bool OneInstancePerUser() override { return true; }
};

TEST_F(AppStartTest, SecondStartHandsOverAndEndsNormally) {
  WriteWorkingConfiguration();
  plat::Result<InstanceLock> running = InstanceLock::Acquire(R"(C:\Tonvera\)", "JUV_UTIL");
  ASSERT_TRUE(running.ok());
  WindowLayer layer;
  const int status = StartJuvUtil(
      "Win_STEXTE", {.window = &layer, .responder = &responder_, .install_error_handler = false});
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(layer.menu_built);  // ended before its window showed
  EXPECT_FALSE(layer.event_loop_ran());
  EXPECT_EQ(TakeStartParameterHandOver(R"(C:\Tonvera\)"), "Win_STEXTE");
}

}  // namespace
}  // namespace juv
