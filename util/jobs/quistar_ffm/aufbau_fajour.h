#pragma once
// QS_AUFBAU_FAJOUR: builds the statement journal FAJOUR from its two source
// journals, first TAJOUR, then VAJOUR. Every source line becomes line 1 of
// its document unless FAJOUR holds line 1 of that document number already;
// the lines passed over and the appended lines whose payee account RKUND
// does not know go to the export table C:\temp\QS_FAJOUR.dbf. A second run
// appends only what is still missing. Each row is committed on its own.
// Thread safety: UI thread.

#include <string>

#include "util/batch/job_outcome.h"

namespace juv {

inline constexpr char kFajourExport[] = R"(C:\temp\QS_FAJOUR.dbf)";

// The key of line 1 of document `rgnr` in FAJOUR order 1: the number in the
// width of FAJOUR's RGNR, then LFDNR as " 1".
std::string FajourLine1Key(std::string_view rgnr, int rgnr_width);

JobOutcome QS_AUFBAU_FAJOUR();

}  // namespace juv
