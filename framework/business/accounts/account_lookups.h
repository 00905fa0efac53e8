#pragma once
// The account tables and the look-ups over them. An account number is seven
// digits; compared as text with "5000000", a lower number is an account of
// SKUND (general and customer accounts), "5000000" and above one of RKUND
// (participants). "0000000" stands for no account.
//
// No function opens a table: the caller has SKUND, RKUND and STEXTE open
// under these aliases. The seeks go through LESEN and leave the sought table
// selected; none restores the previously selected work area.
//
// Thread safety: the thread that owns the work areas.

#include <string>
#include <string_view>

namespace juv {

inline constexpr std::string_view kNoAccount = "0000000";

// "SKUND" or "RKUND" by the account-table rule.
std::string KontoTabelle(std::string_view konto);

// Short name, country code, postcode and town of the account in `alias`
// (order 1): "Meier, 76530 Baden-Baden", "Huber, A - 1010 Wien"; an unknown
// account gives the number and " Konto unbekannt!". A width above 0 pads or
// cuts the text to exactly that many characters.
std::string JUV_KONTOKURZ(std::string_view alias, std::string_view konto, int width = 0);

// The letter language of the account: "F" for France, "D" for domestic,
// Austrian, Swiss and unknown accounts, "E" for every other country. The
// account table is back on its record afterwards.
std::string JUV_GETSPRACHE(std::string_view konto);

// The publisher's account from the "VLN" code list: BEZ2 (participant
// account) when `kontoart` begins with "KREDITOR", else BEZ; "0000000" for
// an unknown code.
std::string GETVERLAGSKONTO(std::string_view verlag, std::string_view kontoart = "KREDITOR");
// The broadcaster's account from the "SEN" code list; "0000000" when unknown.
std::string GETSENDERKONTO(std::string_view sender);

struct VerlagNameCae {
  std::string name;
  std::string cae_nr;
  bool operator==(const VerlagNameCae&) const = default;
};
// Firm name (or short name) and CAE number of the publisher's participant
// account; "NAME UNBEKANNT: " + code in both when there is none.
VerlagNameCae GETVERLAGSNAME_CAE(std::string_view verlag);

}  // namespace juv
