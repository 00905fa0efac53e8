#pragma once
// VEO_DEL_GEMA_DUBLETTEN: deletes the repetitions of a GEMA registration in
// SMATGM (equal WERKNR, GEMANR and FASSUNG_NR), keeping the first of each in
// order 1, and lists every deleted row in C:\Temp\Del_GEMA_DBW_Dubletten.txt.
//
// "~Test" writes the same report and changes nothing; the real run needs the
// service confirmation. Each deletion is locked, written and committed on its
// own, so a run broken off in the middle leaves the rest for the next run.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

JobSpec VeoDelGemaDublettenSpec();
JobOutcome VEO_DEL_GEMA_DUBLETTEN();

}  // namespace juv
