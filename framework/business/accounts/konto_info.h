#pragma once
// KONTO_INFO: one account of SKUND or RKUND in a small modal window: search
// term, address in its country's layout, customer kind, VAT id, telephone,
// fax, e-mail, web address, the DATEV ledger accounts (when the table has
// both fields) and a box with the payment card, the bookkeeping and the
// general information. The caller learns which button ended it.
//
// The full card number is shown only to a user with the right
// "Stammdaten Kreditkartennummer"; everyone else sees it masked.
//
// Thread safety: UI thread, on its work areas.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace juv {

inline constexpr std::string_view kKreditkartenRecht = "Stammdaten Kreditkartennummer";

struct KontoInfoArgs {
  std::string konto_alias;   // the open account table
  std::string land_alias;    // SLAND
  long recno = 0;            // the account's record
  std::string stexte_alias;  // STEXTE
  bool nur_ansicht = false;  // view-only: only "~Zurück"
  // Whether the user holds a right; empty: Zugangsberechtigung without
  // messages.
  std::function<bool(std::string_view)> recht{};
};

// What the window shows, read from the tables.
struct KontoInfoInhalt {
  std::string titel;
  std::vector<std::pair<std::string, std::string>> zeilen;  // label, value: 14 or 15
  std::string info;                                         // the information box
};
KontoInfoInhalt KontoInfoLesen(const KontoInfoArgs& args);

// 2 after "~Auswählen", 1 after "~Zurück", 0 after "Abbruch" or when the
// window was closed otherwise. The account table stands on the account
// afterwards.
int KONTO_INFO(const KontoInfoArgs& args);

}  // namespace juv
