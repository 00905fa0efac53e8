#include "util/batch/job_outcome.h"

#include <atomic>

namespace juv {
namespace {

std::atomic<JobOutcome> g_last{JobOutcome::kNone};

}  // namespace

std::string_view JobOutcomeName(JobOutcome outcome) {
  switch (outcome) {
    case JobOutcome::kDoneReal:
      return "done-real";
    case JobOutcome::kDoneTest:
      return "done-test";
    case JobOutcome::kDeclined:
      return "declined";
    case JobOutcome::kFailed:
      return "failed";
    case JobOutcome::kBadArgument:
      return "bad-argument";
    case JobOutcome::kNone:
      break;
  }
  return "none";
}

bool UnattendedJobResult(JobOutcome outcome) {
  return outcome == JobOutcome::kDoneReal || outcome == JobOutcome::kDoneTest;
}

void NoteJobOutcome(JobOutcome outcome) { g_last.store(outcome); }
JobOutcome LastJobOutcome() { return g_last.load(); }
void ClearJobOutcome() { g_last.store(JobOutcome::kNone); }

}  // namespace juv
