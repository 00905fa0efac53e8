#pragma once
// QS_BUCHUNGSMERKER_FAJOUR: sets the booking flag DRUCKKZ to "2" on every
// line of the statement journal FAJOUR dated on or before a cut-off date the
// user enters (an empty document date counts as earlier than every date).
// Lines booked already are not touched. Only DRUCKKZ is written, each line
// locked and committed on its own, so a broken run leaves whole lines.
// Thread safety: UI thread.

#include "platform/base/date.h"
#include "util/batch/job_outcome.h"

namespace juv {

// Whether a line with document date `rgdat` and flag `druckkz` gets flagged.
bool FajourLineToFlag(plat::Date rgdat, std::string_view druckkz, plat::Date bis);

JobOutcome QS_BUCHUNGSMERKER_FAJOUR();

}  // namespace juv
