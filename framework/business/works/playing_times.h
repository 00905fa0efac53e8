#pragma once
// Playing times typed as text, as the title data of works and editions hold
// them: up to three parts counted from the right (seconds, minutes, hours),
// separated by ":", "," or "." (all three count as ":", so no part has a
// fraction). A part may exceed its usual range (125 minutes, 90 seconds);
// each is read as a number from its start, a part without digits being 0.
//
// Thread safety: plain functions, any thread.

#include <string>
#include <string_view>

namespace juv {

// Seconds of the playing time: "1:02:03" 3723, "3,30" and "3.30" 210, "45" 45.
// Beyond two separators the hours part is read up to its first ":".
double Convert_Spieldauer_to_Sekunden(std::string_view spieldauer);

// "PT1H2M3S"; hours, minutes and seconds each only when above 0, and an
// empty text for a time of zero (never "PT0S").
std::string Convert_Spieldauer_To_ISO8601(std::string_view spieldauer);

// The time in the display form "HH:MM:SS" or "MMM:SS" (any case), with
// blanks in front to the length of the input. Here a bare number is minutes
// (unlike Convert_Spieldauer_to_Sekunden). Blanks of the input's length for
// any other form or a time of zero. A result longer than the input comes
// back whole; a number too wide for its place is written as asterisks.
std::string Convert_String_to_hhmmss(std::string_view spieldauer, std::string_view form);

}  // namespace juv
