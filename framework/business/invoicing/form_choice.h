#pragma once
// What a list of report forms in the code list (a kind the caller names, in
// the alias "STEXTE") records about one form: BEZ begins with the form's
// name, BEZ2 holds the language mark "(E" or "(F" (any case) and the invoice
// type "[R]", "[G]" or "[S]" (upper case).
//
// A record matches a name when the first Len(name) characters of BEZ,
// trimmed and in upper case, equal the trimmed name in upper case.
//
// Thread safety: the thread that owns the work areas; STEXTE stays selected.

#include <string>
#include <string_view>

namespace juv {

// "E", "F" or "D" (no mark, or no matching record); the first matching
// record decides.
std::string FIND_FRM_SPRACHE(std::string_view name, std::string_view art);

// "R", "G", "S" or "" from the first matching record that has a type mark;
// the name is taken in upper case without "_KOPIE", so a working copy
// finds the form it was made from.
std::string FIND_FRM_RGTYP(std::string_view name, std::string_view art);

}  // namespace juv
