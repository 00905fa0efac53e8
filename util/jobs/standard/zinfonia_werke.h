#pragma once
// ZQ_WERKE_ZINFONIA: decides for every work of SMAT01 whether it is offered
// on the Zinfonia platform and keeps that in ZINF_STATE ("1" offered, "0"
// withdrawn). A work is offered when its number qualifies (not "0000000" or
// "9999999", not beginning with 32 to 35), it is not blocked and it has
// rental material in SMAT02; an offered work whose number no longer
// qualifies is withdrawn. The offered and the withdrawn works go into the
// tab-separated report "C:\Temp\BREL_Zinfonia_Werke.txt". The test run
// writes the same report and counts and leaves SMAT01 as it is.
//
// Thread safety: UI thread.

#include <string_view>

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

class UTEMP_ZQ_WERKE_ZINFONIA_CLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;
  void Verarbeitung() override;

 private:
  // Writes `state` into ZINF_STATE of the current work (real runs only).
  void Status_Setzen(std::string_view state);
  // The report line of the current work with `last` in the last column.
  void Zeile(std::string_view last);
};

// True when a work with this number may be offered.
bool ZinfoniaWerknummer(std::string_view werknr);

JobSpec ZqWerkeZinfoniaSpec();
JobOutcome ZQ_WERKE_ZINFONIA();

}  // namespace juv
