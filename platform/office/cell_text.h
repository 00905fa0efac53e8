#pragma once
// Workbook text (UTF-8) as the program's code page 1252. A character that
// 1252 cannot hold becomes the plain letter it is written with ("ř" -> "r")
// where there is one, else "?"; either way it is counted.
// Pure functions; any thread.

#include <string>
#include <string_view>

namespace plat::office {

std::string CellTextFromUtf8(std::string_view utf8, int* replaced);

// The 1252 character for a code point: its own, the nearest letter, or '?'
// (then *exact is false).
char NearestCp1252(char32_t cp, bool* exact);

}  // namespace plat::office
