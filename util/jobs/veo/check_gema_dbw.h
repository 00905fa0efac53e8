#pragma once
// VEO_CHECK_GEMA_DBW_ALT: lists the GEMA registration numbers that SMATGM
// gives to more than one work. The first row of each number (order 2) is
// compared with each further row of that number; a row of another work is
// one line of C:\Temp\Check_SMATGM.txt. Reads only.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

JobSpec VeoCheckGemaDbwSpec();
JobOutcome VEO_CHECK_GEMA_DBW_ALT();

}  // namespace juv
