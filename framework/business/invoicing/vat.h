#pragma once
// The VAT rules of invoicing: VAT codes and rates of the code list "MWS",
// the default rate of an account, the check of an invoice's VAT treatment,
// the net amount of a gross amount and the service date around the German
// rate change of the second half of 2020.
//
// A rate is read from BEZ of its "MWS" record with "," or "." as decimal
// separator: the number at the start of the text.
//
// The seeks go through LESEN and leave the sought table selected. Nothing is
// written. Thread safety: the thread that owns the work areas.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace juv {

// The rate of VAT code `kz`; 0 when the code has no record.
double GET_MWST_SATZ(std::string_view kz);

// The first VAT code (in code order) whose rate equals `satz`; "" when none,
// reported as "Fehler Stammdaten!" when `show_messages` is set.
std::string GET_MWST_KZ(double satz, bool show_messages = true);

// The default VAT rate of an invoice to the account: nMwStHalbe for a
// domestic account and for one in another EU country without VAT id, else 0.
// `found` tells a real 0 from an unknown account or country (messages M1 and
// M2) and from a missing nMwStHalbe.
struct MwStFuerKonto {
  double satz = 0;
  bool found = false;
};
MwStFuerKonto Get_MwSt_Satz_fuer_Konto(std::string_view konto, bool show_messages = true);

// Checks an invoice's VAT treatment for the account in `alias`: the account
// and its country must exist, a foreign customer outside the EU pays no VAT,
// one inside the EU without VAT needs an (entered or confirmed) VAT id, and
// a charged `satz` must have a VAT code. VAT charged to a customer with a VAT
// id only warns, unless `strict`. The alias is back on its record afterwards.
[[nodiscard]] bool MWST_Berechnung_OK(bool mwst_berechnet, std::string_view alias,
                                      std::string_view konto, std::optional<double> satz,
                                      bool show_messages = true, bool strict = false);

// gross / (100 + rate) * 100, rounded half away from zero to `decimals`
// places (2 unless 2 to 4).
double JUV_GetNetto_Betrag(double brutto, double satz, double decimals = 2);

// "30062020" for an invoice of 1.7.-31.12.2020 that still charges 7 or 19 %,
// "31122020" for one of 2021 that still charges 5 or 16 %, else "".
std::string GetLeistungsdatumTTMMJJJ(plat::Date datum, double satz);

}  // namespace juv
