#pragma once
// ZM_CHECK_TTR_VERDICHT: the read-only check of the sound-carrier
// compressions in TRECOD. Each compressed carrier is followed to the end of
// its chain; the report "C:\Temp\ZM_TTR_VerdichtungsCheck.txt" names
// targets that do not exist, compressions onto a carrier with other titles
// (the TTRACK production numbers differ) and chain compressions. A chain
// that comes back to a carrier it has visited is a ring: it is reported as
// " *** FEHLER *** Zyklische Verdichtung: " + the carrier and counted as a
// wrong compression. Changes no table.
//
// Thread safety: UI thread.

#include <string>
#include <utility>
#include <vector>

#include "util/batch/job_outcome.h"

namespace plat::table {
class WorkArea;
}

namespace juv {

// The end of the chain that starts at carrier `bestnr`, sought in `trecod`
// (order 1 on TT_BESTNR).
struct TtrChain {
  int steps = 0;
  std::string final_nr;  // the last carrier, or the first number not found
  bool ring = false;     // the chain came back to a carrier it had passed
};
TtrChain Get_Final_BestNr(plat::table::WorkArea& trecod, const std::string& bestnr);

JobOutcome ZM_CHECK_TTR_VERDICHT();

}  // namespace juv
