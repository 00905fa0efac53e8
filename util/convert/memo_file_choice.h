#pragma once
// Which memo file is a table's, and which DBF, where the folder holds
// several spellings.
//
// The table layer finds a table's memo file regardless of case, and of two
// spellings neither of which is the table's own name (H11tw2.FPT and
// h11TW2.fpt beside H11TW2.DBF) it would take one by byte order: a guess.
// The whole-database runs ask here first and leave such a table out, named,
// rather than carry memos of a file that may be another table's.
//
// Thread safety: any thread.

#include <optional>
#include <string>

namespace juv::convert {

// Why the memo file of the table `dbf` (a system path) is undecided: two or
// more case variants of the memo file its version byte names, none of them
// the DBF's name with the memo extension (in the DBF extension's case or in
// lower case). Nullopt when the choice is clear or the table has no memos
// (a header that does not read counts as one with memos of either kind).
std::optional<std::string> UndecidedMemoFile(const std::string& dbf);

// Why the table file `dbf` (a system path, spelled as registered) is
// undecided: two or more case variants of it in its folder, none of them
// spelled as registered. Nullopt when the choice is clear.
std::optional<std::string> UndecidedTableFile(const std::string& dbf);

}  // namespace juv::convert
