#pragma once
// The postal address of an account in the layout of its country, and the
// one-line sender text of a participant account.
//
// The country rules come from SLAND (order 1, by the account's KFZ): LPLZ is
// how many characters of PLZ are printed, POSPLZ where they stand (1 before
// the town, 2 after it, 3 before the country name, 4 after it) and LDRUCK
// "J" asks for a country line. A country without a row gets 7 characters
// before the town and no country line.
//
// Thread safety: the thread that owns the work areas.

#include <string>
#include <string_view>
#include <vector>

namespace juv {

struct AdressformArgs {
  std::string zusatzzeile = " ";  // one more line when not all blanks
  int zeilen = 8;                 // the list is filled up to zeilen + 1 entries
};

// The address lines of the account in `alias` (order 1): names, extra line,
// street, postcode-and-town line, country line, then empty entries. An
// unknown account gives {"Unbekanntes Konto:", ">" + number + "<"}.
std::vector<std::string> ADRESSFORM(std::string_view alias, std::string_view land_alias,
                                    std::string_view konto, const AdressformArgs& args = {});
// The same as one text with CR LF between the lines and no empty lines at
// its end; "Unbekanntes Konto: >" + number + "<" for an unknown account.
std::string ADRESSFORM_Text(std::string_view alias, std::string_view land_alias,
                            std::string_view konto, const AdressformArgs& args = {});

// Firm name, street, town and country of the RKUND account joined by " · ";
// "Unbekanntes Konto: " + number when there is none. Reads RKUND and SLAND.
std::string GET_ABSENDERZEILE(std::string_view konto);

}  // namespace juv
