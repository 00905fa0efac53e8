#pragma once
// STD_RBET01_ERGAENZUNG: gives every participation in RBET01 that has a
// share row of income type "XT3" a row of "XT4" with the same share values,
// where that row is still missing; existing "XT4" rows stay as they are.
// The target type must be a code "EIN" + "XT4" in STEXTE. No report: the
// end message counts the rows read, ignored and written. A second run
// writes nothing.
//
// Thread safety: UI thread.

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome STD_RBET01_ERGAENZUNG();

}  // namespace juv
