#pragma once
// Dated archive folders. A raw path names the folder with placeholders,
// matched in any letter case and replaced at every occurrence:
//   "%TONVERA%"  the data root, inserted as it is (keeps its case)
//   "[JAHR]"     the year of the date, four digits
//   "[MONAT]"    the month, two digits
//   "[TAG]"      the day of the month, two digits
// Everything else of the path is upper-cased. The folder always ends in "\".
//
// Thread safety: any thread; messages block the calling thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace juv {

// The archive folder of `RohPfad` for `Datum` (nullopt: today). An empty date
// is a caller's mistake: it is reported as a warning and today is used. With
// `create` the folder is made (a folder that cannot be made ends the program).
std::string GET_ARCH_PFAD(std::string_view RohPfad, std::optional<plat::Date> Datum = std::nullopt,
                          bool create = true);

// Copies `file` (a full path; it stays where it is) into today's archive
// folder of `RohPfad`, named in upper case with the time stamp
// yyyymmdd_hhmmss either in front ("<stamp>_NAME.EXT") or before the last
// point ("NAME_<stamp>.EXT"). A file archived a second time within the same
// second gets "_2", "_3" ... before its extension, so no archive replaces
// another. False after the warning "Archivierung fehlgeschlagen:".
[[nodiscard]] bool AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(std::string_view file, std::string_view RohPfad,
                                                   bool stamp_in_front = false);

// The folder as the report engine's export settings take it: every "\"
// doubled, a doubled "\" at the end; a network path keeps its two leading
// backslashes undoubled.
std::string JUV_GET_LLEXPORT_PFAD(std::string_view folder);

}  // namespace juv
