#pragma once
// H_ABRECHPERIODE and H_MAILVERSAND_SPERREN: rewrite one setting in every
// record of the statement-settings table the service staff choose (ASBET,
// GEMABT or VARTAS): the statement period becomes the twelve months of the
// previous calendar year, or the e-mail dispatch is switched off. Service
// only: the real run needs the special-functions key; there is no test run.
// The table is open EXCLUSIVE, so no record locks; no stamps are written.
//
// Thread safety: UI thread.

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome H_ABRECHPERIODE();
JobOutcome H_MAILVERSAND_SPERREN();

}  // namespace juv
