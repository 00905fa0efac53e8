#include "framework/business/invoicing/vat.h"

#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/business/accounts/account_lookups.h"
#include "framework/business/record_fields.h"
#include "platform/base/value.h"
#include "platform/xbase/compare.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

double RateOf(std::string_view bez) {
  return plat::xbase::Val(plat::xbase::StrTran(bez, ",", "."));
}

std::string Picture(double satz) { return plat::xbase::Transform(plat::Value(satz), "@E 999.99"); }

void Warn(bool show, std::vector<std::string> lines, std::string title = " JUV Meldung") {
  if (show)
    MELDUNG({.lines = std::move(lines), .title = std::move(title), .picture = kPictureWarning});
}

bool IsKind(std::string_view alias, std::string_view kind) {
  return !fields::AtEnd(alias) && plat::xbase::TextEquals(fields::Text(alias, "ART"), kind);
}

}  // namespace

double GET_MWST_SATZ(std::string_view kz) {
  if (!LESEN("STEXTE", 1, plat::Value("MWS" + std::string(kz)))) return 0;
  return RateOf(fields::Text("STEXTE", "BEZ"));
}

std::string GET_MWST_KZ(double satz, bool show_messages) {
  std::string kz;
  (void)LESEN("STEXTE", 1, plat::Value("MWS"));
  while (IsKind("STEXTE", "MWS")) {
    if (RateOf(fields::Text("STEXTE", "BEZ")) == satz) {
      kz = fields::Text("STEXTE", "KZ");
      break;
    }
    fields::SkipNext("STEXTE");
  }
  if (kz.empty()) {
    Warn(show_messages,
         {"Fehler Stammdaten!", "MwSt-Satz: " + Picture(satz) + "% nicht verschlüsselt!",
          "Bitte Service anfordern!"});
  }
  return kz;
}

MwStFuerKonto Get_MwSt_Satz_fuer_Konto(std::string_view konto, bool show_messages) {
  const std::string table = KontoTabelle(konto);
  if (!LESEN(table, 1, plat::Value(konto))) {
    Warn(show_messages, {"Fehler Aufruf ::Get_MwSt_Satz_fuer_Konto( cKonto )!",
                         "Konto unbekannt: " + std::string(konto), "Bitte Service informieren!"});
    return {};
  }
  const std::string kfz = fields::Text(table, "KFZ");
  bool half = kfz == "   ";
  if (!half) {
    const bool vat_id = !AllTrim(fields::Text(table, "USTID")).empty();
    if (!LESEN("SLAND", 1, plat::Value(kfz))) {
      Warn(show_messages, {"Fehler: KFZ-Kz unbekannt!", "Konto: " + std::string(konto),
                           "KFZ: " + kfz, "Bitte korrigieren!"});
      return {};
    }
    if (AllTrim(fields::Text("SLAND", "EUMITGL")) != "J" || vat_id) return {0, true};
    half = true;
  }
  const std::optional<double>& rate = oMainWindow().nMwStHalbe;
  if (!rate) {
    // A missing setting must not pass as a rate of 0 on an invoice.
    MELDUNG({.lines = {"Fehler Konfiguration: nMwStHalbe fehlt!"}, .picture = kPictureError});
    return {};
  }
  return {*rate, true};
}

bool MWST_Berechnung_OK(bool mwst_berechnet, std::string_view alias, std::string_view konto,
                        std::optional<double> satz, bool show_messages, bool strict) {
  const long saved = fields::Recno(alias);
  const std::string nr(konto);
  bool ok = true;
  auto fail = [&](std::string id, std::vector<std::string> lines) {
    ok = false;
    Warn(show_messages, std::move(lines), " Fehler #" + id);
  };
  const std::string check = "Fehler MwSt-Berechnungsprüfung:";
  const std::string service = "Bitte Service informieren";
  if (!LESEN(alias, 1, plat::Value(konto))) {
    fail("23997", {"Fehler MwSt-Berechnungsprüfung!", "Konto unbekannt: " + nr, service});
  } else {
    const std::string kfz = fields::Text(alias, "KFZ");
    const std::string ustid = AllTrim(fields::Text(alias, "USTID"));
    const bool entered = !ustid.empty();
    const bool confirmed = entered && AllTrim(fields::Text(alias, "UST_OK_JN")) == "J";
    if (!LESEN("SLAND", 1, plat::Value(kfz))) {
      fail("23996", {"Fehler MwSt-Berechnungsprüfung!", "KFZ-Kennzeichen unbekannt: " + kfz,
                     "Konto: " + nr, service});
    } else if (kfz == "   ") {
      // domestic: VAT or not, both are right
    } else if (AllTrim(fields::Text("SLAND", "EUMITGL")) == "J") {
      const bool must_confirm = oMainWindow().lUST_ID_MussBestaetigtSein;
      if (!mwst_berechnet) {
        if (must_confirm && !confirmed) {
          fail("23994", {check, "EU-Kunde ohne MwSt, aber USt-ID ist nicht eingetragen bzw.",
                         "nicht bestätigt. (Bestätigung ist Pflicht!)", "Konto: " + nr, service});
        } else if (!must_confirm && !entered) {
          fail("23993",
               {check, "EU-Kunde ohne MwSt, aber USt-ID ist nicht eingetragen.",
                "(Bestätigung ist nicht als verpflichtend definiert.)", "Konto: " + nr, service});
        }
      } else if (must_confirm ? confirmed : entered) {
        Warn(show_messages,
             {"Achtung: Fehler MwSt-Berechnung?",
              std::string("Der Kunde hat eine ") + (must_confirm ? "bestätigte" : "eingetragene") +
                  " USt-ID, es soll aber trotzdem MwSt",
              "berechnet werden. Bitte ggf. korrigieren, der Druck wird aber",
              "nicht automatisch verhindert."});
        if (strict) ok = false;
      }
    } else if (mwst_berechnet) {
      fail("23992", {check, "Auslands-Kunde (Nicht-EU) mit MwSt!", "Konto: " + nr, service});
    }
  }
  if (ok && satz && GET_MWST_KZ(*satz, false).empty()) {
    fail("23991",
         {check, "Der MwSt-Satz: " + AllTrim(Picture(*satz)) + " ist ungültig",
          "oder nicht in den Standardtexten, Kz-Art 'MWS' eingetragen!", "Bitte korrigieren!"});
  }
  // Back on its record without selecting it: the table sought last stays
  // selected, as after the other look-ups.
  fields::Goto(alias, saved);
  return ok;
}

double JUV_GetNetto_Betrag(double brutto, double satz, double decimals) {
  const int places = decimals >= 2 && decimals <= 4 ? static_cast<int>(decimals) : 2;
  return plat::xbase::Round(brutto / (100 + satz) * 100, places);
}

std::string GetLeistungsdatumTTMMJJJ(plat::Date datum, double satz) {
  if (datum.empty()) return std::string();
  const std::string rate = AllTrim(plat::xbase::Str(satz, 12, 2));
  const plat::Date from2020 = plat::Date::FromYmd(2020, 7, 1);
  const plat::Date to2020 = plat::Date::FromYmd(2020, 12, 31);
  if (datum >= from2020 && datum <= to2020) {
    return rate == "7.00" || rate == "19.00" ? "30062020" : std::string();
  }
  if (datum.year() == 2021) return rate == "5.00" || rate == "16.00" ? "31122020" : std::string();
  return std::string();
}

}  // namespace juv
