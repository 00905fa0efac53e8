#pragma once
// Start of JUV_UTIL: the start hooks in their order (ERRORSYS, APPSYS,
// DBESYS, MAIN), the unattended jobs, and the exit status.
//
// An argument that names an unattended job is recognised before anything
// else starts: such a run has no window and no event loop, speaks through
// the unattended responder (every message to standard error and into the
// error log file), puts every entry of the error log file on standard error
// as well (one line each, secrets redacted) and ends after the job.
// Interactive starts go through a window layer (main_window.h for the real
// one); tests put in their own.
//
// Before APPSYS the start registers the program's functions and connects the
// test protocol; APPSYS reads the installation's secrets after the
// configuration, MAIN opens the rights check's tables when it is on
// (start_hooks.h).
//
// Exit status: 0 only for an end that was asked for and noted so
// (NoteNormalEnd, framework/base/app_quit.h): the menu's "Beenden", the main
// window's close box, a hand-over on purpose (to the updater, to a running
// instance, after a first multi-user start), a log-off by the administrator,
// an unattended job that did its work. Every other end is not 0: after an
// error box or a program error message, after a failed unattended job, when
// the main window's tables cannot be opened, anywhere in the start. Without
// a display an interactive start says so and ends with 1. An unattended job
// that did its work but left data out (framework/base/left_out.h) ends with
// kLeftOutExitStatus, its count and first reasons in the error log and on
// standard error.
//
// Thread safety: the start runs on the main thread; NoteNormalEnd and
// NoteFailingEnd from any thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/app_quit.h"
#include "framework/base/responder.h"
#include "util/app/config_loader.h"

namespace juv {

inline constexpr std::string_view kProgramName = "JUV_UTIL";
inline constexpr std::string_view kProgramVersion = "25.09.08";

// What the start needs from the window system.
class StartWindowLayer {
 public:
  virtual ~StartWindowLayer() = default;
  // Constructs the main window; chooses the display values (init_oMainWindow).
  virtual void Construct(std::string_view title) = 0;
  // Creates it with status line and busy light and fixes the workstation
  // home (Check_Multiuser).
  virtual void Create() = 0;
  virtual LoaderHooks loader_hooks() = 0;
  // Shows it maximised, in front, with the focus.
  virtual void ShowAndFocus() = 0;
  virtual void SetTitle(std::string_view title) = 0;
  // The help viewer for the manual at `help_file`, which exists.
  virtual void SetHelp(std::string_view help_file) = 0;
  virtual void BuildMenu() = 0;
  virtual void InitShortCuts() = 0;
  virtual void RemoveStartPicture() = 0;
  // Builds the quick-start button bar from the lists Div_Inits filled.
  virtual void CreateQuickStartButtons() = 0;
  // Reads and dispatches events until the program ends (ProgramEnd); calls
  // ClearFailureMark before each dispatch.
  virtual void RunEventLoop() = 0;
  // Closes the registered windows, the last row first (APPQUIT).
  virtual void CloseWindows() = 0;
  // What the title shows as the runtime's version.
  virtual std::string RuntimeVersion() = 0;
  // Whether a second start of the same user hands over to this one
  // (JUV_ToTopIfRuns): a program with a window, not an unattended run.
  virtual bool OneInstancePerUser() { return true; }
};

// A layer without windows: unattended runs and tests. Its event loop ends
// the program at once.
class HeadlessLayer : public StartWindowLayer {
 public:
  void Construct(std::string_view title) override;
  void Create() override;
  LoaderHooks loader_hooks() override { return {}; }
  void ShowAndFocus() override {}
  void SetTitle(std::string_view title) override { title_ = title; }
  void SetHelp(std::string_view help_file) override { help_ = help_file; }
  void BuildMenu() override {}
  void InitShortCuts() override {}
  void RemoveStartPicture() override {}
  void CreateQuickStartButtons() override {}
  void RunEventLoop() override;
  void CloseWindows() override {}
  std::string RuntimeVersion() override { return "Linux"; }
  bool OneInstancePerUser() override { return false; }

  const std::string& title() const { return title_; }
  const std::string& help() const { return help_; }
  bool event_loop_ran() const { return event_loop_ran_; }

 private:
  std::string title_;
  std::string help_;
  bool event_loop_ran_ = false;
};

// Unattended jobs by name. A job returns true when it did its work.
using UnattendedJob = std::function<bool()>;
inline constexpr std::string_view kUnattendedJobNames[] = {"QS_ImportBestand", "QW_ExportBestand",
                                                           "ADS_AlleBenutzerAbmelden"};
// The job an argument names: the first name the argument begins with,
// upper and lower case distinguished; nullopt for an interactive start.
std::optional<std::string_view> MatchUnattendedJob(std::optional<std::string_view> argument);
void RegisterUnattendedJob(std::string_view name, UnattendedJob job);
void UnregisterUnattendedJob(std::string_view name);
// Tests: the start registers the program's own jobs again, so a stand-in
// goes here and wins over them until cleared (an empty job: not built).
void SetUnattendedJobForTest(std::string_view name, UnattendedJob job);
void ClearUnattendedJobsForTest();

// The quick-start lists Div_Inits fills.
struct QuickStartCandidate {
  int bitmap = 0;
  std::string action{};  // the name of the function the button runs
  std::string caption{};
  bool operator==(const QuickStartCandidate&) const = default;
};
struct QuickStartDefault {
  int bitmap = 0;
  int candidate = 0;  // from 1
  bool operator==(const QuickStartDefault&) const = default;
};
struct QuickStartLists {
  std::vector<QuickStartCandidate> aSSB_Defines{};
  std::vector<QuickStartDefault> aSSB_Default{};
};
QuickStartLists& QuickStart();

// The title: "[JUV_UTIL] - <firm> - LOCAX [<ANSI|OEM>] Utilities <version> / <runtime>".
// ANSI for the ANSI build, and wherever the data root's tables hold 1252
// text (lCharset_ANSI).
std::string BuildTitle(std::string_view program_file, std::string_view runtime_version);
// The title the start gave the main window; windows that show their own
// text there put it back with this when they close.
std::string MainWindowTitle();

// The exit status of the end now under way (NoteNormalEnd: app_quit.h).
void NoteFailingEnd();
void ClearFailureMark();

// The start hooks. APPSYS and MAIN need the layer; MAIN returns false when
// the main window's tables cannot be opened. `start_parameter` is what a
// second start hands over to the running instance. An unattended run never
// hands over to the updater: it notes that an update waits and does its job.
void APPSYS(StartWindowLayer& layer, std::optional<std::string_view> start_parameter = {},
            bool unattended = false);
void Div_Inits(StartWindowLayer& layer);
[[nodiscard]] bool MAIN(std::optional<std::string> argument, StartWindowLayer& layer);

// Runs the whole program on `layer` and `responder` for an interactive start
// (an unattended one uses its own). Returns the exit status.
struct StartEnvironment {
  StartWindowLayer* window = nullptr;
  Responder* responder = nullptr;
  bool install_error_handler = true;
  // A driver with exit statuses of its own: the status the error log's
  // entry names when the start fails; the layer's event loop takes it back
  // (TakeFailingEndStatus) once the start went through. 0: the program's.
  int failed_start_status = 0;
  // A driver that runs jobs without a user (the job-test driver): the start
  // never hands over to the updater, as an unattended job's does not.
  bool without_user = false;
};
int StartJuvUtil(std::optional<std::string> argument, const StartEnvironment& environment);

// An interactive start without a display: says so on standard error and in
// the error log file of the data root in TONVERA (when set). Returns the
// exit status, 1.
inline constexpr std::string_view kNoDisplayMessage =
    "Keine Anzeige verfügbar (DISPLAY/WAYLAND_DISPLAY nicht gesetzt)";
int EndWithoutDisplay();

// The program: an unattended job without windows, else the main window on
// the desktop (defined with the window layer, main_window.cpp). Returns the
// exit status.
int RunJuvUtil(int argc, char** argv);

}  // namespace juv
