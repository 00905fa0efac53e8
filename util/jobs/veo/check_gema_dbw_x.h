#pragma once
// VEO_CHECK_GEMA_DBW_X: lists the registrations (number and version) that
// SMATGM gives to more than one work, looking from every row the track
// import did not create. When the other row of a pair comes from the track
// import and the two works' titles do not match, the "Korrektur" run
// deletes it and, when it was its work's standard number, gives the work
// its first other row. Report: C:\Temp\Check_SMATGM.txt (with "Lösch-Info").
//
// "~Ja" only checks (texts ending in " TEST", nothing locked or written);
// "Korrektur" needs the service confirmation.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

JobSpec VeoCheckGemaDbwXSpec();
JobOutcome VEO_CHECK_GEMA_DBW_X();

}  // namespace juv
