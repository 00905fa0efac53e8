#pragma once
// VEO_GEMA_SPERRE: flags the VR income lines of GEMAIN as blocked ("S" in
// ABRKENNZ) for works of publisher "TBX" paid through the societies 011 and
// 080 or none, whose payout share is not 100 %. Report:
// C:\Temp\TBX_VR_Sperren.txt.
//
// Only lines whose flag changes are written and counted, so a second run
// counts 0. The one exempt participant (composer participation K 5000082 /
// 5000082, share above 85 %) is exempt only when the parameter
// VEO_SPERRE_AUSNAHME_NAME names him; without it nobody is. "~Test" writes
// the report and changes nothing; the real run needs the service
// confirmation. Each line is locked, written and committed alone.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

inline constexpr char kVeoSperreAusnahmeParameter[] = "VEO_SPERRE_AUSNAHME_NAME";

JobSpec VeoGemaSperreSpec();
JobOutcome VEO_GEMA_SPERRE();

}  // namespace juv
