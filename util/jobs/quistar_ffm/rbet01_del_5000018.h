#pragma once
// QS_RBET01_DEL_5000018: marks deleted every work-related share line of the
// participant account 5000018 in RBET01 (work number other than "0000000")
// and lists each one in C:\Temp\QS_DEL_5000018.txt. Service-only: only the
// special-functions key on the start prompt goes on; there is no test run.
//
// Each line is locked, deleted and committed on its own, so a run that ends
// half way leaves whole lines deleted or untouched; the table is never
// packed. Thread safety: UI thread.

#include <string>

#include "util/batch/job_outcome.h"

namespace plat::table {
class WorkArea;
}

namespace juv {

inline constexpr char kRbet01Konto[] = "5000018";
// The participant's short name in the menu caption, prompt and report title.
inline constexpr char kRbet01Kurzname[] = "Quistar Edition";

// Whether the current record of an RBET01 area is a line to remove.
bool IsRbet01LineToRemove(plat::table::WorkArea& area);
// The report line of the current record: the fields joined by "|".
std::string Rbet01ReportLine(plat::table::WorkArea& area);

JobOutcome QS_RBET01_DEL_5000018();

}  // namespace juv
