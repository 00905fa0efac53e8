#pragma once
// Small look-ups over fixed and table-held code lists: the role name of a
// participation kind letter, the code of a standard text found by words of
// its second text, and the income types.
//
// The STEXTE look-ups need the table open under "STEXTE"; they leave it
// selected in order 1 where their scan ended.
//
// Thread safety: the thread that owns the work areas (GETBETART: any).

#include <string>
#include <string_view>
#include <vector>

namespace juv {

// "Komponist" for "K", "Hauptbearbeiter" for "a", ... (case-sensitive; an
// argument that begins with the letter matches it); any other argument gives
// "BetArt ungültig: " and the argument.
std::string GETBETART(std::string_view art);

// The code of the record of kind `art` with the highest code whose BEZ2
// holds every search text (compared in upper case); "" when none.
std::string FIND_STEXTE_KZ(std::string_view art, const std::vector<std::string>& suche);
std::string FIND_STEXTE_KZ(std::string_view art, std::string_view suche);

// {KZ, trimmed BEZ} of every income type (kind "EIN") in code order, the
// kind's head record "000" first where there is one.
struct EinnahmenArt {
  std::string kz;
  std::string bez;
  bool operator==(const EinnahmenArt&) const = default;
};
std::vector<EinnahmenArt> JUV_GETARRAY_EINNAHMENARTEN();

}  // namespace juv
