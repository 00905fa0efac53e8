#pragma once
// RunBatchJob: the job function every menu-started job shares. In order:
// busy light (before or after the prompt, as the job's variant says), the
// start prompt, the service confirmation of real runs that need one, the job
// object, the tables and the report (in the job's order), DivInits and the
// test-run flag, Verarbeitung, the counter lines, "CLOSE", the tables
// closed, the end message (offering the report or the workbook), the light
// green. Each run records its outcome (job_outcome.h).
//
// A declined prompt opens and writes nothing. A program end inside the run
// (JobQuit) records a failed run and goes on up once the job object has
// closed its report, export table and tables.
//
// Thread safety: UI thread.

#include <functional>
#include <memory>

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

using JobFactory = std::function<std::unique_ptr<BatchJob>()>;

JobOutcome RunBatchJob(const JobSpec& description, const JobFactory& make);

// The start-prompt answer as a run: nullopt when it starts nothing, else
// whether it is a test run. Service confirmations are not asked here.
std::optional<bool> TestRunOfKey(const JobSpec& description, int key);

// The real run's service confirmation of the JobSpec, for jobs that run the
// pieces themselves; false when it was not given.
[[nodiscard]] bool AskServiceConfirmation(const JobSpec& description);

}  // namespace juv
