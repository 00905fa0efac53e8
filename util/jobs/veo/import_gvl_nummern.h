#pragma once
// VEO_IMPORT_GVL_NUMMERN: reads every "*.txt" of "<root>\temp\import_GVL_Nummern\"
// (GVL exports, first heading "Row", and SourceAudio exports, first heading
// "SourceAudio ID") and writes the GVL number of each found track into
// TARCE2->GVL_NR, unless the stored number is greater. ISRC and title are
// compared and reported; every data line gives a row of the Excel export
// table C:\temp\VEO_Import_GVL_Nr.dbf.
//
// A file is checked whole before any of it is used: an unknown layout, a
// file that is no text, a GVL number that is not 1 to 11 digits make it
// refused with a message naming the file and the line, and the run goes on
// with the next file. "~Test" reports the same rows and changes no track.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

JobSpec VeoImportGvlNummernSpec();
JobOutcome VEO_IMPORT_GVL_NUMMERN();

}  // namespace juv
