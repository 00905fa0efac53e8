// juv_jobtest: runs one job of the utilities by its menu-function name on a
// data root without a user, answering its boxes from a script and writing a
// protocol (util/batch/job_test_driver.h has the command line, the script,
// the protocol and the exit statuses).
//
// The start is the program's own, headless: configuration, table and window
// registries and menu functions, no log-in and no keep-alive; where the
// program would wait for events the job runs, then the forms it opened are
// driven, then the program ends as it always does.
#include <optional>
#include <string>
#include <vector>

#include "framework/base/app_quit.h"
#include "framework/util/logs.h"
#include "platform/base/value.h"
#include "util/app/app_start.h"
#include "util/app/main_menu.h"
#include "util/app/main_window.h"
#include "util/batch/job_test_driver.h"

namespace {

// The argument the menu gives the function: that of its items when they all
// give the same, else none.
std::optional<plat::Value> MenuArgument(const std::string& function) {
  std::optional<plat::Value> found;
  bool first = true;
  for (const juv::SubMenuSpec& menu : juv::MainMenuSpec(juv::CurrentMenuConditions(false))) {
    for (const juv::MenuItemSpec& item : menu.items) {
      if (item.action.function != function) continue;
      const std::optional<plat::Value>& argument = item.action.argument;
      if (first) {
        found = argument;
        first = false;
      } else if (argument.has_value() != found.has_value() ||
                 (argument && !argument->ExactlyEquals(*found))) {
        return std::nullopt;
      }
    }
  }
  return found;
}

class JobTestLayer : public juv::HeadlessLayer {
 public:
  explicit JobTestLayer(juv::JobTestSession& session) : session_(session) {}

  void RunEventLoop() override {
    ran_ = true;
    // The start went through: a failing end from here is the job's own.
    (void)juv::TakeFailingEndStatus();
    session_.SetStarting(false);
    const juv::JobTestOptions& options = session_.options();
    if (!juv::HasMenuFunction(options.job)) {
      unknown_ = true;
      juv::NoteNormalEnd();  // a usage fault of the driver, no failed program
      juv::APPQUIT();
    }
    const std::optional<plat::Value> argument = session_.JobArgument(MenuArgument(options.job));
    const std::vector<const void*> before = juv::OpenWindowObjects();
    try {
      (void)juv::RunMenuAction({.function = options.job, .argument = argument});
      session_.DriveForms(before);
      session_.RequireWindowSteps(before);
    } catch (const juv::ProgramEnd&) {
      // The start turns every end into its own status, which is not the
      // run's: an end the job did not note as normal is a failed run.
      if (!juv::NormalEndNoted()) {
        session_.NoteProgramEnd();
        // The error log's entry of this end names the run's own status.
        juv::NoteFailingEndStatus(session_.FailingEndStatus());
      }
      // An end the driver made names its fault in the error log, not a box
      // the job showed before.
      if (const std::string fault = session_.fault_reason(); !fault.empty()) {
        juv::NoteFailingEndReason({"juv_jobtest: " + fault});
      }
      throw;
    }
    // The driver ends the program once the job has returned: an end asked
    // for, which leaves no failure entry in the error log.
    juv::NoteNormalEnd();
    juv::APPQUIT();
  }

  // A job's windows (and their refresh threads) end with the program, as
  // in the main window, never after its statics.
  void CloseWindows() override { juv::CloseRegisteredWindows(); }

  bool ran() const { return ran_; }
  bool unknown() const { return unknown_; }

 private:
  juv::JobTestSession& session_;
  bool ran_ = false;
  bool unknown_ = false;
};

juv::JobStart StartJob(juv::JobTestSession& session) {
  JobTestLayer layer(session);
  session.SetStarting(true);
  // Runtime errors are not turned into error boxes: they end the run with
  // status 1 instead of waiting for an answer the script does not have.
  (void)juv::StartJuvUtil(std::nullopt,
                          {.window = &layer,
                           .responder = &session.responder(),
                           .install_error_handler = false,
                           // A start that fails before the job (a work folder without the
                           // workstation's parameter files) is a root that cannot be loaded:
                           // the error log's entry names the run's status, as the protocol does.
                           .failed_start_status = juv::kJobTestUsage,
                           // Nobody is there to follow the updater, and the program's folder
                           // is not the run's to write into.
                           .without_user = true});
  session.SetStarting(false);
  (void)juv::TakeFailingEndStatus();
  if (layer.unknown()) return juv::JobStart::kUnknownJob;
  if (!layer.ran()) return juv::JobStart::kRootNotLoadable;
  return juv::JobStart::kRan;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The error log is shared with the programs of every workstation: its
  // entries say that this run wrote them.
  juv::NameErrorLogWriter("juv_jobtest");
  return juv::JobTestMain(args, StartJob);
}
