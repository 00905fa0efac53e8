#include "framework/business/invoicing/invoice_numbers.h"

#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/business/record_fields.h"
#include "platform/base/value.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::SubStr;

constexpr std::string_view kMarker = "VORJAHR=";

// Seven digits that have a successor within seven digits.
bool Usable(std::string_view number) {
  if (number.size() != 7 || number == "9999999") return false;
  for (char c : number) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string Successor(std::string_view number) {
  return plat::xbase::StrZero(plat::xbase::Val(number) + 1, 7);
}

[[noreturn]] void Fail(std::string_view schluessel, std::string_view alias,
                       std::vector<std::string> extra) {
  std::vector<std::string> lines = {"Fehler Rechnungsnummer-Vergabe!",
                                    "Parameter: " + std::string(schluessel),
                                    "STEXTE   : " + std::string(alias)};
  lines.insert(lines.end(), extra.begin(), extra.end());
  lines.push_back("Bitte Service anfordern - Abbruch! ");
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  APPQUIT();
}

}  // namespace

std::string GETNEXTRGNR(std::string_view schluessel, std::string_view alias,
                        std::optional<std::string>* bez2, std::optional<plat::Date> datum) {
  if (!LESEN(alias, 1, plat::Value(schluessel))) Fail(schluessel, alias, {});
  const bool vorjahr = datum && !datum->empty() && datum->year() == plat::os::Today().year() - 1;
  while (!SATZSPERRE()) {
    MELDUNG({.lines = {"Konflikt SatzSperre(STEXTE/" + std::string(schluessel) + ")",
                       "Bitte klicken Sie so oft 'OK' bis diese Meldung nicht mehr erscheint..."},
             .picture = kPictureWarning});
    (void)plat::table::CurrentTableContext().Select(alias);
  }
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  auto refuse = [&](std::vector<std::string> extra) {
    (void)area->Unlock();
    Fail(schluessel, alias, std::move(extra));
  };

  std::string number;
  if (vorjahr) {
    const std::string text = fields::Text(alias, "BEZ2");
    const int position = plat::xbase::At(kMarker, plat::xbase::Upper(text));
    if (position == 0) refuse({"Rechnungsnummer Vorjahr angefordert, aber nicht belegt!"});
    number = SubStr(text, position + 8, 7);
    if (!Usable(number)) refuse({"Zähler ungültig oder erschöpft: " + number});
    const std::string updated =
        SubStr(text, 1, position + 7) + Successor(number) + SubStr(text, position + 15);
    if (bez2 != nullptr) *bez2 = updated;
    (void)area->Put("BEZ2", plat::Value(updated));
  } else {
    const std::string bez = fields::Text(alias, "BEZ");
    number = SubStr(bez, 1, 7);
    if (!Usable(number)) refuse({"Zähler ungültig oder erschöpft: " + number});
    (void)area->Put("BEZ", plat::Value(Successor(number) + SubStr(bez, 8)));
    if (bez2 != nullptr && bez2->has_value()) (void)area->Put("BEZ2", plat::Value(**bez2));
  }
  if (!CommitAndUnlock(alias)) {
    // Handing out a number whose successor was not stored would repeat it.
    MELDUNG({.lines = {"Fehler Rechnungsnummer-Vergabe!", "Parameter: " + std::string(schluessel),
                       "Zähler konnte nicht gespeichert werden!",
                       "Bitte Service anfordern - Abbruch! "},
             .picture = kPictureError});
    APPQUIT();
  }
  return number;
}

}  // namespace juv
