#pragma once
// The composer update of the Vienna work list: completes KOMPONIST of every
// GTIT01 title with the names of its arrangers (GTITIP parties of the roles
// "SR", "AR" and "SA") behind " // ", the names joined by " / ". A name is
// looked for without regard to case, so a second run adds nothing; a text
// longer than KOMPONIST is not written but reported and counted as an error.
// Report: C:\Temp\QW_Update_GTIT01_nach_GTITIP.txt.
//
// Thread safety: UI thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

// The arranger names of one title's parties, in party order: the trimmed
// name, a "surname, first name" cut to the surname, "(PROTECTED SHARES)" removed.
std::string KomponistName(std::string_view ipi_name);
bool ZaehltAlsBearbeiter(std::string_view empf_typ);

// The new composer text when `names` add something to `komponist`; none when
// every name is present already (compared in upper case).
std::optional<std::string> NeuerKomponist(std::string_view komponist,
                                          const std::vector<std::string>& names);

class UTEMP_GTIT01_UPDATE_DUMMYCLASS : public BatchJob {
 public:
  UTEMP_GTIT01_UPDATE_DUMMYCLASS();
  std::vector<std::string> GetIP_Info(std::string_view key);
  void Verarbeitung() override;
};

JobOutcome QW_UPDATE_GTIT01_NACH_GTITIP();

}  // namespace juv
