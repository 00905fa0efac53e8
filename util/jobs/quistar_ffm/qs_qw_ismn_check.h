#pragma once
// QS_QW_ISMN_CHECK: lays the ISMN data of the two Quistar sites side by side
// in the local table C:\TEMP\ISMNQS.DBF, one row per ISMN. It runs twice on
// one workstation, first against the Frankfurt database, then against the
// Vienna one; each run overwrites only its own site's columns, and the
// Vienna run marks the rows whose cross references disagree (ERR_FFM,
// ERR_ZIVO; a mark once set stays). Articles that VARTIK does not hold are
// listed in C:\Temp\QS_QSB_ISMNCheck.txt.
//
// A missing ISMNQS is made with its sixteen columns (the widths of the
// fields copied into them) and the index ISMNQSK1 on ISMN; an existing one
// is used as it stands and never emptied.
// Thread safety: UI thread.

#include <string>

#include "util/batch/job_outcome.h"

namespace juv {

inline constexpr char kIsmnqsFolder[] = R"(C:\TEMP\)";
inline constexpr char kIsmnReport[] = R"(C:\Temp\QS_QSB_ISMNCheck.txt)";

// Whether two cross-reference values disagree (blanks at the ends ignored).
bool IsmnReferencesDiffer(std::string_view a, std::string_view b);

JobOutcome QS_QW_ISMN_CHECK();

}  // namespace juv
