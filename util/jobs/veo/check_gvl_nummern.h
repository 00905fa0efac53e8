#pragma once
// VEO_CHECK_GVL_NUMMERN: compares the GVL numbers of the SourceAudio track
// export <root>\temp\VEO-2023-10-23_Tabstop.txt with TARCE2->GVL_NR and
// writes, for every track whose stored number the platform lacks or has
// otherwise, a line of the re-import file
// <root>\temp\GVL_Nummern_fuer_SourceAudio.csv; tracks not found and tracks
// without a stored number go into the protocol
// <root>\temp\GVL_Nummern_fuer_SourceAudio_Protokoll.txt with five counts.
//
// Reads only. Both files are written whole at the end (beside their names,
// then renamed), so a broken run never leaves half a re-import file. A
// missing or empty export is named and nothing is written.
//
// Thread safety: UI thread.

#include <string>
#include <string_view>

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome VEO_CHECK_GVL_NUMMERN();

// A field of the re-import file: in double quotes, inner quotes doubled,
// when it holds a comma; otherwise as read.
std::string CsvFeld(std::string_view field);

}  // namespace juv
