#pragma once
// WIN_H_COUNTBETVERLAG: lists the participant accounts whose participations
// lie in works of more than one publisher, or that have no statement
// settings, with the number of participations per publisher code, in
// C:\Temp\Util_Beteiligungen_Zaehlen.txt. Reads only.
//
// Thread safety: UI thread.

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome WIN_H_COUNTBETVERLAG();

}  // namespace juv
