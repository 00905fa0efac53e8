#pragma once
// CWR_IMPORT_DEL: undoes a sound-carrier import of publisher code "VEO" or
// "KVR" over a range of work numbers: each work of the range in SMAT01 with
// its tracks (TARCE2), its CWR work (CWRWRK) and that work's rows in the
// eight CWR sub-tables, its participations (RBET, RBET01), authors (SMATBT)
// and GEMA numbers (SMATGM); then the sound carriers (TARCE0) left without
// tracks; last a pack of the sixteen tables. Report:
// C:\Temp\VEO_CWR_Import_DEL_<first>_<last>.txt.
//
// The start question also counts the works of the range and those of
// another publisher (deleted all the same). "~Test" writes the full report
// and changes no byte; the real run needs the service confirmation. All
// sixteen tables are opened EXCLUSIVE with every index file the table
// registry names, so that none goes stale through the deletes and the pack.
// Pending deletes are committed after every hundredth work.
//
// Thread safety: UI thread.

#include <string>

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome CWR_IMPORT_DEL(const std::string& verlag);

}  // namespace juv
