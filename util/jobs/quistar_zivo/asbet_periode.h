#pragma once
// QW_ASBET2: moves every statement setting of ASBET whose period is exactly
// the third quarter of 2015 back to the first quarter of 2015 and lists the
// account of each changed record in C:\Temp\QW_ASBET2.txt. Service-only:
// only the special-functions key on the start prompt goes on; there is no
// test run. ASBET is open EXCLUSIVE, so no record locks are needed.
// Thread safety: UI thread.

#include "platform/base/date.h"
#include "util/batch/job_outcome.h"

namespace juv {

// The period after the correction, or nullopt when (von, bis) is not the
// period searched for.
std::optional<std::pair<plat::Date, plat::Date>> KorrigiertePeriode(plat::Date von, plat::Date bis);

JobOutcome QW_ASBET2();

}  // namespace juv
