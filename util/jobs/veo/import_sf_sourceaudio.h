#pragma once
// VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT: reads the audio library's
// full-repertoire metadata file
// <root>\temp\import_soundfiles_aus_sourceaudio\Gesamtrepertoire_Metadata.txt
// and marks each found track without upload state ready for upload ("3"),
// filling a blank soundfile name and track version. Every row gives a row of
// the Excel export table C:\temp\VEO_SoundfileUpdate.dbf with a remark.
//
// A missing file ends the run with "Datei nicht gefunden:"; a file with
// other headings, or that is not text, imports nothing. A track locked
// elsewhere is reported and left. "~Test" fills the export table the same
// way and changes no track.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

JobSpec VeoImportSfSourceAudioSpec();
JobOutcome VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT();

}  // namespace juv
