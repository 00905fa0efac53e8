#pragma once
// Reading the works and participation records and the codes they refer to:
// field texts of a work area, the role name of a participation kind, the
// short name of an account and the name of a publisher code.
//
// Thread safety: the thread that owns the work areas.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::table {
class WorkArea;
}

namespace juv {

// The participation kinds; the case of the letter is part of the code.
inline constexpr std::string_view kBetArten = "Kabstvw";

// The field's text as stored (not trimmed); empty when the field is missing.
std::string FieldText(plat::table::WorkArea& area, std::string_view field);
// The same on the work area of `alias` in this thread.
std::string AreaText(std::string_view alias, std::string_view field);

// The role of a participation kind letter ("K" "Komponist"); any other
// text gives "BetArt ungültig: " and the text.
std::string BetArtName(std::string_view art);
// True for one of the kind letters (not the blank).
bool IsBetArt(std::string_view art);

// AllTrim(KURZ) of the RKUND account (order 1), nullopt when unknown.
std::optional<std::string> KontoKurz(std::string_view konto);
// AllTrim(BEZ) of the "VL " code in STEXTE (order 1), empty when unknown.
std::string VerlagName(std::string_view verlag);

// The protocol's lines for the conditions a change form names: one line
// for each of participant, recipient, kind and publisher that is not blank.
std::vector<std::string> ConditionLines(const std::string& beteiligt, const std::string& empfaenger,
                                        const std::string& art, const std::string& verlag);

}  // namespace juv
