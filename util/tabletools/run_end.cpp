#include "util/tabletools/run_end.h"

#include "platform/gui/runtime.h"

namespace juv {
namespace {

constexpr int kDoneHz = 800;
constexpr int kFaultHz = 300;
// Long enough for the window system to draw what the run left uncovered
// (a closed question box, the refreshed statics); input waits meanwhile.
constexpr int kRepaintHundredths = 2;

}  // namespace

void EndOfRun(RunOutcome outcome) {
  plat::gui::Tone(outcome == RunOutcome::kDone ? kDoneHz : kFaultHz);
  plat::gui::Pause(kRepaintHundredths);
}

}  // namespace juv
