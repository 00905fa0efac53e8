#pragma once
// QW_EKPREIS_RESTORE: puts the purchase prices of the inventory copy ARTINV
// back into the article master VARTIK where they differ, and lists every
// restored price and every article number VARTIK lacks in the TAB-separated
// C:\Temp\QW_Restore_EKPREIS.txt. Service-only: only the special-functions
// key on the start prompt goes on; there is no test run. Each price is
// locked, written and committed on its own, so a broken run leaves whole
// articles and a second run skips those already restored.
// Thread safety: UI thread.

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome QW_EKPREIS_RESTORE();

}  // namespace juv
