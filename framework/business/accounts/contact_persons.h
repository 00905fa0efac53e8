#pragma once
// The contact persons of an account from SKUNAP (accounts below 5000000) or
// RKUNAP, and the choice of one e-mail address among an account's standard
// address and the contacts of its tagged contact memo.
//
// SKUNAP/RKUNAP: KONTO (order 1), ANREDE, AKADTITEL, VORNAME, NAME,
// FUNKTION, TELEFON, EMAIL1, EMAIL2; open under their names.
//
// Thread safety: the thread that owns the work areas; the choice: UI thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace plat::gui {
class Object;
}

namespace juv {

// One row of Get_Ansprechpartner_Array_Fuer_Konto. The e-mail form leaves
// `telefon` empty and has one row per address.
struct AnsprechpartnerRow {
  std::string name;  // salutation, title, first name, surname
  std::string funktion;
  std::string telefon;
  std::string email;
  bool operator==(const AnsprechpartnerRow&) const = default;
};

// The contacts of the account in index order: with `form` "EMAIL" (exact)
// one row per non-blank EMAIL1/EMAIL2, otherwise one row per contact that has
// any of name, function, telephone or EMAIL1.
std::vector<AnsprechpartnerRow> Get_Ansprechpartner_Array_Fuer_Konto(
    std::string_view konto, std::string_view form = "DEFAULT");

// The telephone text trimmed; "" when nothing but "+", "(0)" and blanks.
std::string Get_TelefonNr(std::string_view telefon);

// Lets the user pick an e-mail address of the SKUND accounts `konten` (a
// text or an array of texts; each account once) in a choice list with
// `parent` as parent; the pick goes to `adresse`, which stays unchanged
// without one. `fertig` runs at the end of every run past the argument
// checks. SKUND is back on its record afterwards.
void Auswahl_MailAdresse_aus_Konto(const plat::Value& konten, std::string& adresse,
                                   const std::function<void()>& fertig = {},
                                   plat::gui::Object* parent = nullptr);

}  // namespace juv
