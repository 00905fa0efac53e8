#pragma once
// Links between two orders and the names of order kinds.
//
// AUFVRB (open under the alias the caller passes; order 1 = AUFTRAG1 +
// AUFTRAG2): a link between orders X and Y is the two rows (X, Y) and
// (Y, X) with the same KOMMENTAR, so the links of an order are found by a
// seek of its reference alone. Order references are eight characters.
//
// Order kinds are STEXTE rows (alias STEXTE, order 1) of kind "PAR" with the
// code = department code + kind code:
//   "L", "B" -> "AR"   "A" -> "BR"   "R" -> "CR"   "N" -> "NR"   "K" -> "KR"
//   "V" has no order kinds.
//
// Thread safety: the thread that owns the work areas.

#include <string>
#include <string_view>

namespace juv {

// Writes (any mode but "LÖSCHEN") or removes ("LÖSCHEN", exactly) the link
// between `order1` and `order2`, each direction by itself: an existing row
// only gets the comment, a missing one is appended, so a half link is
// repaired by the next write. References shorter than eight characters are
// padded with blanks; a longer one is refused (false, nothing written). A
// refused row lock is retried through the warning box; false when the user
// gave up there, or after "Fehler beim Schreiben in AUFVRB!" when the table
// refused a row (the rows handled before stay). A failed append ends the
// program.
[[nodiscard]] bool AUFVRB_SCHREIBEN_LOESCHEN(std::string_view alias, std::string_view mode,
                                             std::string_view order1, std::string_view order2,
                                             std::string_view comment);

// The name of an order kind as stored in BEZ (untrimmed); empty when the
// department has no kinds or the row is missing; "Abteilung ungültig: " +
// the letter for an unknown department. "L" and "B" also match a longer
// text that begins with them.
std::string GETAUFTRAGSART(std::string_view department, std::string_view kind);

}  // namespace juv
