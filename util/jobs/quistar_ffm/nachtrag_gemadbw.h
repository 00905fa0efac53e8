#pragma once
// QS_NACHTRAG_GEMADBW: adds the GEMA DBW numbers of the customer's list
// <data root>\_import\RM_GEMANRN.TXT (TAB-separated: track reference, track
// title, sound-carrier text, ..., GEMA number in field 7) to the works of
// the tracks it names: a new SMATGM entry per number, and the number in
// SMAT01 where the work has none yet. Lines that cannot be placed go to the
// report C:\Temp\QS_GEMA_DBW_Nachtrag.txt with the reason. The real run is
// for service staff only (277 on the prompt); the test run writes nothing.
//
// The whole list is checked before anything is written: a GEMA number field
// that is neither blank nor "digits[-digits]" (at most 10 and 3), a NUL
// byte or a UTF-8 byte-order mark refuses the file with its line.
// Thread safety: UI thread.

#include <optional>
#include <string>
#include <string_view>

#include "util/batch/job_outcome.h"

namespace juv {

inline constexpr char kGemaDbwListe[] = R"(\_import\RM_GEMANRN.TXT)";
inline constexpr char kGemaDbwReport[] = R"(C:\Temp\QS_GEMA_DBW_Nachtrag.txt)";

// The catalogue key of a sound-carrier text: its first two blank-separated
// words with one blank between ("TQ 2258-3 Best Of" -> "TQ 2258-3"); one
// blank only gives the first word and that blank; no blank gives "".
std::string GemaCatalogueKey(std::string_view text);
// The key after the fixed substitution table (exact match), else unchanged.
std::string SubstituteCatalogueKey(const std::string& key);
// The track number: the numeric value of `reference` behind its first
// `length` characters; 0 when that has more than seven digits.
long GemaTrackNumber(std::string_view reference, size_t length);

struct GemaNumber {
  std::string gemanr;   // 10 digits
  std::string fassung;  // 3 digits
};
// "4711-2" -> "0000004711"/"002", "4711" -> "0000004711"/"000".
GemaNumber SplitGemaNumber(std::string_view field);
// The file check of field 7: blank, or digits with an optional "-" and
// digits, blanks around each part allowed, at most 10 and 3 digits.
bool GemaFieldWellFormed(std::string_view field);
// The title to search a track by: cut before "(", a trailing number word
// dropped, at most 18 characters, trimmed.
std::string GemaSearchTitle(std::string_view title);

JobOutcome QS_NACHTRAG_GEMADBW();

}  // namespace juv
