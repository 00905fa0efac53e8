#pragma once
// The job-test driver: runs one job by its menu-function name on a data
// root without a user, answers its boxes from a script and writes what it
// showed into a protocol, so that a job's checks are a script, a golden
// protocol and the files the job left.
//
//   juv_jobtest --root DIR [--work DIR] [--drive X=DIR] [--answers FILE]
//               [--protocol FILE] [--clock "2026-12-16 14:03:22"]
//               [--watchdog SECONDS] [--unattended] [--progress] JOB [ARGUMENT]
//
// --root is drive F: and the data root; --work holds drive C: (C\), the
// home (home\), the data and the configuration folders (xdg\, config\; the
// secrets file is config\tonvera\secrets.ini). Relative paths count from
// the working folder at the start. The clock stands still at --clock (a test
// clock set before is cleared at the end); the desktop starter and the tones
// are recorded, never used. ARGUMENT ".T." or ".F." is a logical; without
// one the job gets the argument its menu items give it (when they agree).
// Windows are drawn off screen unless the caller chose a Qt platform and a
// display is there.
//
// Answer script (UTF-8), one answer a line, "#" starts a comment:
//   13                 a key code (277: Alt+Y, then the service password
//                      from JUV_TEST_SERVICE_PASSWORD, typed into the real
//                      prompt and checked as any password is)
//   text <value>       an input box or JUV_CD_INPUT: that value
//   cancel             an input box, JUV_CD_INPUT or a file dialog: cancelled
//   file <path>        a file dialog: that file
//   expect "<line>"    the next box that takes an answer must begin so
//   field <label>=<value>, tick <label>, untick <label>, press <caption>,
//   close              drive the window the job opened: the newest modal
//                      window while the job waits for input, else the
//                      newest registered window once the job function has
//                      returned; a key code typed into a waiting window
//
// Print windows of the report engine: the print options (BOX PRINT, with
// "PRINTER <proposed printer>") take "file <path>" (a PDF file), 13 (the
// proposed printer), 27 or cancel; the preview (BOX PREVIEW, with "FILE
// <pdf>") takes 13 (closed), 27 or cancel, or "file <path>" (saved there,
// then closed); the form editor (BOX EDITOR) 27 or cancel (closed unchanged).
//
// Protocol (UTF-8): one block per box, in order, blank line after each:
//   BOX MELDUNG|MSGBOX|INPUT|CD_INPUT|FILE|PRINT|PREVIEW|EDITOR, TITLE,
//   PICTURE, LINE ..., BUTTON <key> <caption> ..., ANSWER ...; "OPEN <path>"
//   for the desktop starter, "TONE <Hz> <length>", "WINDOW <title>" when a
//   waiting window takes script steps, "LOG <file>: <text>" for each line the
//   job wrote into the error log or the system log (without date, time,
//   program and user), with --progress the busy light and progress hints;
//   last "END <status> <outcome>". Paths stay in the system form.
//
// Exit status: 0 ran to its end (real or test run), 1 failed (error end,
// runtime error, a line in the error log), 2 declined, 3 script fault (a box
// or window without a fitting answer, answers left over, an expect that did
// not match, nothing happened for the --watchdog time, default 60 s), 4 usage
// (bad command line, unknown job, bad job argument, data root not loadable;
// a folder argument that is no folder and a protocol file that cannot be
// written are found before the job starts),
// 5 ran to its end but left data out (framework/base/left_out.h; the lines
// it logged are the reasons; "LEFT OUT <count>" and "REASON <text>" before
// END, with --unattended on standard error too).
// With --unattended a box without an answer takes the unattended default and
// is recorded; a window never does: a window the job opened that took no
// step is a script fault, with or without --unattended. The watchdog ends a run that hangs
// outside the program's event wait at once, with the protocol written so far;
// work that shows nothing but says it goes on (StillBusy: a running transfer,
// which ends by its own bounds) is progress, and the temporary files of
// unfinished writes are removed before that end.
//
// The library serves the program and, in process, the tests of each job
// folder (the starter decides how the job is found and run).
//
// Thread safety: one run at a time, on the UI thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/left_out.h"
#include "framework/base/responder.h"
#include "platform/base/value.h"

namespace juv {

struct JobTestOptions {
  std::string root;                                    // host folder
  std::optional<std::string> work{};                   // host folder
  std::vector<std::pair<char, std::string>> drives{};  // X=DIR
  std::optional<std::string> answers{};                // host file
  std::optional<std::string> protocol{};               // host file; none: standard output
  std::optional<std::string> clock{};                  // "YYYY-MM-DD HH:MM:SS"
  int watchdog_seconds = 60;  // no box, step or progress for this long: script fault
  bool unattended = false;
  bool progress = false;
  std::string job;
  std::optional<std::string> argument{};
};

inline constexpr int kJobTestDone = 0;
inline constexpr int kJobTestFailed = 1;
inline constexpr int kJobTestDeclined = 2;
inline constexpr int kJobTestScriptFault = 3;
inline constexpr int kJobTestUsage = 4;
inline constexpr int kJobTestLeftOut = kLeftOutExitStatus;

// The options of a command line (without the program name), or the reason
// it is none.
struct ParsedJobTestArgs {
  std::optional<JobTestOptions> options;
  std::string error;
};
ParsedJobTestArgs ParseJobTestArgs(const std::vector<std::string>& args);

// One line of an answer script.
struct ScriptStep {
  enum class Kind { kKey, kText, kCancel, kFile, kField, kTick, kUntick, kPress, kClose };
  Kind kind = Kind::kKey;
  int key = 0;
  std::string text{};   // text, file, field value (1252)
  std::string label{};  // field, tick, untick, press
  std::optional<std::string> expect{};
  int line = 0;
};
// The steps of a script (UTF-8 text), or the reason it is none.
struct ParsedScript {
  std::vector<ScriptStep> steps;
  std::string error;
};
ParsedScript ParseAnswerScript(std::string_view utf8);

class ScriptResponder;

// What a starter reports.
enum class JobStart { kRan, kUnknownJob, kRootNotLoadable };

// The run in progress, handed to the starter.
class JobTestSession {
 public:
  JobTestSession(const JobTestOptions& options, ScriptResponder& responder)
      : options_(options), responder_(responder) {}
  const JobTestOptions& options() const { return options_; }
  Responder& responder();
  // A starter that runs the program's start first marks it: the start's
  // boxes take their default answers and are noted on standard error.
  void SetStarting(bool starting);
  // A starter whose own start catches the program's end (as the program's
  // start does) marks an end inside the job that was not a normal one, so
  // that the run counts as failed.
  void NoteProgramEnd() { program_ended_ = true; }
  bool program_ended() const { return program_ended_; }
  // Why the driver ended the run (a script fault); empty when it did not.
  std::string fault_reason() const;
  // The status the run ends with when the program ended inside the job,
  // as it stands now: for the error log's entry of that end.
  int FailingEndStatus() const;
  // The argument the job runs with: the command line's, else `menu_default`
  // (what the job's menu items pass). ".T." and ".F." are logicals.
  std::optional<plat::Value> JobArgument(std::optional<plat::Value> menu_default) const;
  // Drives the newest registered window that was not open in `before`
  // (window objects of the window registry) with the script's form steps,
  // until the script's next step is no form step. Call after the job
  // function returned.
  void DriveForms(const std::vector<const void*>& before);
  // Ends the run as a script fault when a registered window that was not
  // open in `before` took no script step: a job that only opened its
  // window has done nothing. Call after DriveForms.
  void RequireWindowSteps(const std::vector<const void*>& before);

 private:
  const JobTestOptions& options_;
  ScriptResponder& responder_;
  bool program_ended_ = false;
};

// The open windows of the window registry, for DriveForms.
std::vector<const void*> OpenWindowObjects();

using JobStarter = std::function<JobStart(JobTestSession& session)>;

// Sets up drives, clock, recorders and the script responder, runs `start`
// and writes the protocol. Returns the exit status. `start` runs with the
// script responder in force; a program end inside it is the run's end.
int RunJobTest(const JobTestOptions& options, const JobStarter& start);

// The whole program: parses, runs, reports usage errors on standard error.
// Chooses the off-screen platform first where no display would serve.
int JobTestMain(const std::vector<std::string>& args, const JobStarter& start);

}  // namespace juv
