#pragma once
// CHK_VAUFT1_VSTATE: the read-only check of the order-line statistics.
// For every order of VAUFT0 it computes the statistics rows the sales rules
// would write for the order's lines (VSTATE_Schreiben) and compares them
// with VSTATE; every difference, every missing row and every row without
// its line becomes one quoted line of "C:\Temp\CHK_VAUFT1_VSTATE.txt".
// All four tables are opened READONLY: the job changes nothing.
//
// Thread safety: UI thread.

#include <string>
#include <string_view>

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"
#include "util/sales/sales_codes.h"

namespace juv {

// The job's report and processing; the keyword decoders are the same
// component the sales rules hold.
class CHK_VAUFT1_VSTATE_Class : public BatchJob {
 public:
  using BatchJob::BatchJob;

  // Walks VAUFT0 in order 1; counter 1 orders read, 2 orders with findings.
  void Verarbeitung() override;

  // Checks the order `cAuftrag`, whose header is the current record of
  // `cAlias0`, against the rows of `cAliasState`; the lines are read under
  // "VAUFT1". True when at least one finding was reported.
  [[nodiscard]] bool VSTATE_Check(std::string_view cAuftrag, std::string_view cAlias0,
                                  std::string_view cAliasState);

  SalesCodes codes;

 private:
  // One finding: the line of the current VAUFT1 and VAUFT0 records with
  // `bemerkung` as its last column. `ohne_zeile`: the columns taken from
  // VAUFT1 stay empty (a statistics row without its line).
  void Befund(std::string_view bemerkung, bool ohne_zeile = false);

  bool befund_ = false;  // a finding was reported for the current order
};

JobSpec ChkVauft1VstateSpec();

JobOutcome CHK_VAUFT1_VSTATE();

}  // namespace juv
