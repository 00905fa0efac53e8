#pragma once
// H_VISBMN_AUFBAU: empties the ISMN/ISBN look-up table VISBMN and fills it
// again from the article master VARTIK, one row per article with an ISMN or
// an ISBN. Every index file VISBMN has is open meanwhile (VISBMNK4 too,
// where the installation has it), so no order is left stale. "~Test"
// counts what a real run would write and changes nothing; the real run
// needs the service confirmation.
//
// Thread safety: UI thread.

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome H_VISBMN_AUFBAU();

}  // namespace juv
