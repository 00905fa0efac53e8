#pragma once
// VEO_CHECK_UPDATE_GVL_NUMMERN: reads every "*.txt" of
// <root>\temp\_GVL_ID_Check\ (GVL statement lists, headings "(GVL)" to
// "Labelcode"), finds each recording's track through its producer reference
// and fills in a GVL number or an ISRC the track lacks; a number the track
// has is never overwritten, a different one is reported. Every line gives a
// row of the Excel export table C:\temp\VEO_Check_Update_GVL_Nr.dbf.
//
// A file is checked whole first: headings, a GVL number that is not 1 to 11
// digits, an ISRC that is not 12 letters and digits, a file that is no
// text; a refused file is named with its line and the run goes on with the
// next. "~Test" reports the same rows and changes no track.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

JobSpec VeoCheckUpdateGvlNummernSpec();
JobOutcome VEO_CHECK_UPDATE_GVL_NUMMERN();

}  // namespace juv
