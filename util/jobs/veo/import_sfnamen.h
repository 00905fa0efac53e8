#pragma once
// VEO_IMPORT_SFNAMEN: reads every "*.txt" soundfile list of
// <root>\temp\import_Soundfiles\ (TAB-separated, a heading row) and writes
// soundfile name and version name into the track version of each row,
// marking it ready for upload ("3") unless it is one of GLEM1163/GLEM1164.
// Report: C:\Temp\VEO_Import_SoundfileNames.txt.
//
// A list whose headings differ, or that is not text (NUL bytes), is
// reported and skipped as a whole. A track locked elsewhere is reported and
// left; the job does not wait. "~Test" writes the same report and changes
// nothing.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

JobSpec VeoImportSfNamenSpec();
JobOutcome VEO_IMPORT_SFNAMEN();

}  // namespace juv
