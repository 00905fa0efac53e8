#pragma once
// H_AUFTAG_ORTE_DBF: collects every distinct place of performance of AUFTAG
// with its country code, looks the country's name up in SLAND and writes
// the table ORTE in the workstation's temporary folder (made new by
// SORTANLAGE on every run). Reads the database only.
//
// Thread safety: UI thread.

#include <string_view>

#include "util/batch/job_outcome.h"

namespace juv {

// Appends the rows of ORTE (open under its alias).
class UTEMP_AUFTAG_TO_DBF_CLASS {
 public:
  // One row: the code, the country's name from SLAND (or "KFZ ungültig!!")
  // and the place, cut to the field.
  void Orte_Write(std::string_view kfz, std::string_view ort);
};

JobOutcome H_AUFTAG_ORTE_DBF();

}  // namespace juv
