#pragma once
// How a batch job ended, recorded by every run so that the job-test driver
// and the unattended runs can tell a finished job from one that was
// declined or failed.
//
// Thread safety: any thread; the last outcome is process-wide.

#include <functional>
#include <string_view>
#include <utility>

namespace juv {

enum class JobOutcome {
  kNone,         // no job has run
  kDoneReal,     // ran to its end, real run
  kDoneTest,     // ran to its end, test run
  kDeclined,     // start prompt or service confirmation not passed; nothing opened
  kFailed,       // an error end: the program was ended, or the report is incomplete
  kBadArgument,  // called with an argument it does not take; nothing opened
};

// "done-real", "done-test", "declined", "failed", "bad-argument", "none".
std::string_view JobOutcomeName(JobOutcome outcome);

// What an unattended run reports: true only when the job ran to its end.
[[nodiscard]] bool UnattendedJobResult(JobOutcome outcome);

// A job function as an unattended job of the program (RegisterUnattendedJob):
// true only when the run was done.
inline std::function<bool()> AsUnattendedJob(std::function<JobOutcome()> job) {
  return [job = std::move(job)] { return UnattendedJobResult(job()); };
}

void NoteJobOutcome(JobOutcome outcome);
JobOutcome LastJobOutcome();
// Forgets the last outcome (kNone), before a run whose outcome is wanted.
void ClearJobOutcome();

}  // namespace juv
