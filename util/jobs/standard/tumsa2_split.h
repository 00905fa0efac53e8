#pragma once
// ZM_TUMSA2_SPLIT: moves the records of a fixed record-number range of
// TUMSA2 that belong to statement "0000352" with the placeholder position
// "*****" to statement "0000353", numbered 00001 upwards in record order.
// Every other record of the range is an error line of the report
// "C:\Temp\ZM_TUMSA2_Auftrag_352.txt" and stays as it is. The table is
// opened exclusively through the window registry row "ZM_TUMSA2_Split".
//
// The run cannot be undone, so it offers a test run (the report of the real
// run, no table byte changed) and the real run needs the service
// confirmation.
//
// Thread safety: UI thread.

#include <cstdint>

#include "util/batch/job_outcome.h"

namespace juv {

inline constexpr uint32_t kTumsa2SplitVon = 3557667;
inline constexpr uint32_t kTumsa2SplitBis = 3619215;

// The job over the records `von` to `bis` inclusive (the menu's job uses
// the constants above).
JobOutcome ZM_TUMSA2_SPLIT(uint32_t von = kTumsa2SplitVon, uint32_t bis = kTumsa2SplitBis);

}  // namespace juv
