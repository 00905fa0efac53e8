// JUV_Zugferd_Class: trade parties from the account tables, the payment
// type and the VAT category of the buyer.

#include <tuple>

#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "framework/business/cards/card_number_star.h"
#include "framework/print/zf_tables.h"
#include "framework/print/zugferd_class.h"
#include "platform/xbase/compare.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Upper;

bool PartyBlank(std::string_view text) { return AllTrim(text).empty(); }

// A booking account read as a number and written back without blanks.
std::string AsNumberText(const std::string& field) {
  return AllTrim(plat::xbase::Str(plat::xbase::Val(AllTrim(field)), 20, 0));
}

bool CustomerIs(std::string_view code) {
  const std::optional<std::string>& kunde = oMainWindow().cJUV_Kunde;
  return kunde && plat::xbase::TextEquals(*kunde, code, false);
}

// Whole number in a field of three, blanks removed: 30 "30".
std::string Days(double n) { return AllTrim(plat::xbase::Str(n, 3, 0)); }

constexpr const char* kKeywords[] = {"BAG",     "STD",            "EINZUG", "NN",    "GUTSCHRIFT",
                                     "BEZAHLT", "GUTSCHRIFT/BAG", "KARTE",  "PAYPAL"};

}  // namespace

ZfAdresse JUV_Zugferd_Class::Get_ZF_Adresse(std::string_view cKonto) {
  ZfAdresse row;
  const std::string alias = cZF_KontoAlias;
  // Only the account itself: a near key must never give another party.
  if (!zf::SeekExact(alias, cKonto, "KONTO")) return row;

  if (CustomerIs("ZELMORAK") && alias.find("SKUND") != std::string::npos) {
    std::string candidate = AsNumberText(zf::Text(alias, "BUCHKTO_L"));
    if (zf::Seek("FBJOUR", cZF_RechnungNr) &&
        plat::xbase::TextEquals(zf::Text("FBJOUR", "RGNR"), cZF_RechnungNr, false)) {
      const std::string source = zf::Text("FBJOUR", "QAUFTRAG");
      if (source.starts_with("V") && zf::Seek("VAUFT0", source.substr(1)) &&
          zf::Text("VAUFT0", "VERLAG") != "KRN") {
        candidate = AsNumberText(zf::Text(alias, "BUCHKTO_V"));
      }
    }
    row.cID = plat::xbase::Val(candidate) != 0 ? candidate : zf::Text(alias, "KONTO");
  } else {
    const std::string booking = zf::Trimmed(alias, "BUCHKONTO");
    row.cID = booking.empty() ? zf::Text(alias, "KONTO") : booking;
  }
  row.cID = AllTrim(row.cID);

  std::vector<std::string> lines;
  for (const char* field : {"NAME1", "NAME2", "NAME3", "NAME4", "STR"}) {
    const std::string text = zf::Trimmed(alias, field);
    if (!text.empty()) lines.push_back(text);
  }
  if (lines.size() == 5) {
    lines[2] = lines[2] + " " + lines[3];
    lines[3] = lines[4];
  }
  lines.resize(5);
  row.cName = lines[0];
  row.cZeile1 = lines[1];
  row.cZeile2 = lines[2];
  row.cZeile3 = lines[3];
  row.cPLZ = zf::Trimmed(alias, "PLZ");
  row.cOrt = zf::Trimmed(alias, "ORT");
  row.cUStID = zf::Trimmed(alias, "USTID");
  row.cSteuerNr = zf::Trimmed(alias, "STEUERNR");
  // A blank country code is a domestic account; a code SLAND lacks leaves
  // the country empty, which the body refuses.
  const std::string kfz = zf::Text(alias, "KFZ");
  if (PartyBlank(kfz)) {
    row.cLand = home_country_;
  } else if (zf::SeekExact("SLAND", kfz, "KFZ")) {
    row.cLand = zf::Trimmed("SLAND", "ISO_CODE");
  }
  return row;
}

JUV_Zugferd_Class& JUV_Zugferd_Class::Set_XML_StdAdresse(std::string_view cKonto,
                                                         std::string_view cPrefix) {
  ZfPartei party;
  party.adr = Get_ZF_Adresse(cKonto);
  WriteParty(std::string(cPrefix), party);
  return *this;
}

void JUV_Zugferd_Class::WriteParty(const std::string& p, const ZfPartei& party) {
  const ZfAdresse& row = party.adr;
  // Put leaves out what is blank: the schema lets every one of these go.
  Put(p + "ram:ID", row.cID);
  Put(p + "ram:Name", row.cName);
  if (!PartyBlank(party.cRegister)) {
    Put(p + "ram:SpecifiedLegalOrganization|ram:ID", party.cRegister);
    PutAttr(p + "ram:SpecifiedLegalOrganization|ram:ID", "schemeID", "0094");
  }
  const std::pair<const std::string*, const char*> contact[] = {
      {&party.cKontakt, "ram:DefinedTradeContact|ram:PersonName"},
      {&party.cTelefon, "ram:DefinedTradeContact|ram:TelephoneUniversalCommunication|ram:CompleteNumber"},
      {&party.cFax, "ram:DefinedTradeContact|ram:FaxUniversalCommunication|ram:CompleteNumber"},
      {&party.cMail, "ram:DefinedTradeContact|ram:EmailURIUniversalCommunication|ram:URIID"},
      {&row.cPLZ, "ram:PostalTradeAddress|ram:PostcodeCode"},
      {&row.cZeile1, "ram:PostalTradeAddress|ram:LineOne"},
      {&row.cZeile2, "ram:PostalTradeAddress|ram:LineTwo"},
      {&row.cZeile3, "ram:PostalTradeAddress|ram:LineThree"},
      {&row.cOrt, "ram:PostalTradeAddress|ram:CityName"},
      {&row.cLand, "ram:PostalTradeAddress|ram:CountryID"},
      {&party.cRegion, "ram:PostalTradeAddress|ram:CountrySubDivisionName"},
  };
  for (const auto& [value, path] : contact) Put(p + path, AllTrim(*value));
  std::vector<std::pair<std::string, const char*>> registrations;
  if (!PartyBlank(row.cUStID)) registrations.emplace_back(AllTrim(row.cUStID), "VA");
  if (!PartyBlank(row.cSteuerNr)) registrations.emplace_back(AllTrim(row.cSteuerNr), "FC");
  for (size_t n = 0; n < registrations.size(); ++n) {
    const std::string path = p + "ram:SpecifiedTaxRegistration[" + std::to_string(n) + "]|ram:ID";
    Put(path, registrations[n].first);
    PutAttr(path, "schemeID", registrations[n].second);
  }
}

bool JUV_Zugferd_Class::ReadIssuer(ZfPartei& party, std::string& fehler) {
  party = {};
  party.cWo = "Verlag >" + AllTrim(cZF_Verlag_Aussteller) + "< in ZFDATA";
  if (!zf::SeekExact("ZFDATA", cZF_Verlag_Aussteller, "VERLAG")) {
    fehler = "Verlag >" + AllTrim(cZF_Verlag_Aussteller) +
             "< fehlt in ZFDATA (E-Rechnungsdaten des Ausstellers)";
    return false;
  }
  auto field = [](const char* name) { return zf::Trimmed("ZFDATA", name); };
  ZfAdresse& row = party.adr;
  row.cName = field("F_NAME");
  if (row.cName.empty()) {
    fehler = party.cWo + ": Firmenname (F_NAME) fehlt";
    return false;
  }
  if (!field("HR_NR").empty()) party.cRegister = AllTrim(field("HR_NR") + " " + field("HR_ORT"));
  party.cKontakt = field("ANS_NAME");
  party.cTelefon = field("ANS_TEL");
  party.cFax = field("ANS_FAX");
  party.cMail = field("ANS_MAIL");
  row.cPLZ = field("PLZ");
  row.cZeile1 = field("NAME2");
  row.cZeile2 = field("NAME3");
  row.cZeile3 = field("NAME4");
  row.cOrt = field("ORT");
  party.cRegion = field("BUNDLAND");
  row.cUStID = field("USTID");
  row.cSteuerNr = field("STEUERNR");
  const std::string kfz = zf::Text("ZFDATA", "KFZ");
  if (PartyBlank(kfz)) {
    row.cLand = "DE";
  } else if (zf::SeekExact("SLAND", kfz, "KFZ")) {
    row.cLand = zf::Trimmed("SLAND", "ISO_CODE");
  }
  if (row.cLand.empty()) {
    fehler = party.cWo + ": Länderkennzeichen >" + AllTrim(kfz) + "< fehlt in SLAND";
    return false;
  }
  home_country_ = row.cLand;
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    ZfBankKonto konto{field(("IBAN_" + k).c_str()), field(("KTONAME_" + k).c_str()),
                      field(("BIC_" + k).c_str())};
    // Without an IBAN the account cannot receive a transfer.
    if (!konto.cIBAN.empty()) party.aKonten.push_back(konto);
  }
  return true;
}

bool JUV_Zugferd_Class::ReadAccount(const std::string& konto, const char* what, ZfPartei& party,
                                    std::string& fehler) {
  party = {};
  const std::string alias = AllTrim(konto) >= "5000000" ? "RKUND" : "SKUND";
  party.cWo = std::string(what) + " >" + AllTrim(konto) + "< in " + alias;
  const std::string saved = cZF_KontoAlias;
  cZF_KontoAlias = alias;
  party.adr = Get_ZF_Adresse(konto);
  cZF_KontoAlias = saved;
  if (party.adr.cID.empty()) {
    fehler = std::string(what) + " >" + AllTrim(konto) + "< fehlt in " + alias;
    return false;
  }
  if (PartyBlank(party.adr.cName)) {
    fehler = party.cWo + ": Name fehlt";
    return false;
  }
  if (PartyBlank(party.adr.cLand)) {
    fehler = party.cWo + ": Länderkennzeichen >" + zf::Trimmed(alias, "KFZ") + "< fehlt in SLAND";
    return false;
  }
  // The account's own bank, for the party that is paid (a self-billed
  // invoice); the domestic bank first, the foreign one else.
  for (const auto& [iban, bic, name] :
       {std::tuple{"BANK_IBAN", "BANK_SWIFT", "KTO_INH"}, std::tuple{"AB_IBAN", "SWIFT_ADR", "AB_KTO_INH"}}) {
    ZfBankKonto bank{zf::Trimmed(alias, iban), zf::Trimmed(alias, name), zf::Trimmed(alias, bic)};
    if (!bank.cIBAN.empty()) {
      party.aKonten.push_back(bank);
      break;
    }
  }
  return true;
}

bool JUV_Zugferd_Class::CheckTaxParties(const ZfPartei& seller, const ZfPartei& buyer,
                                        std::string& fehler) const {
  std::vector<std::pair<std::string, double>> used;  // category, rate
  for (size_t n = 0; n < aZF_Positionen.size(); ++n) {
    const ZfPosition& p = aZF_Positionen[n];
    if (PartyBlank(p.cKategorie)) {
      fehler = "Position " + std::to_string(n + 1) + ": Steuerkategorie fehlt";
      return false;
    }
    used.emplace_back(AllTrim(p.cKategorie), p.nUStSatz);
  }
  for (const ZfZuAbschlag& a : aZF_TotalZuAbschlaege) {
    if (PartyBlank(a.cKategorie)) {
      fehler = "Zu- oder Abschlag: Steuerkategorie fehlt";
      return false;
    }
    used.emplace_back(AllTrim(a.cKategorie), a.nUStSatz);
  }
  const bool seller_vat = !PartyBlank(seller.adr.cUStID);
  const bool seller_tax = !PartyBlank(seller.adr.cSteuerNr);
  const bool buyer_vat = !PartyBlank(buyer.adr.cUStID);
  for (const auto& [category, rate] : used) {
    const std::string rate_text = AllTrim(plat::xbase::Str(rate, 12, 2));
    const bool zero_rated = category == "E" || category == "Z" || category == "AE" ||
                            category == "K" || category == "G" || category == "O";
    if ((category == "S" && rate <= 0) || (zero_rated && rate != 0)) {
      fehler = "Steuerkategorie " + category + " mit Steuersatz " + rate_text + " %";
      return false;
    }
    std::string missing;
    if ((category == "S" || category == "Z" || category == "E") && !seller_vat && !seller_tax) {
      missing = "USt-IdNr. oder Steuernummer";
    } else if ((category == "AE" || category == "K" || category == "G") && !seller_vat) {
      missing = "USt-IdNr.";
    }
    if (!missing.empty()) {
      fehler = seller.cWo + ": " + missing + " des Verkäufers fehlt (Steuerkategorie " + category + ")";
      return false;
    }
    if ((category == "AE" && !buyer_vat && PartyBlank(buyer.cRegister)) ||
        (category == "K" && !buyer_vat)) {
      fehler = buyer.cWo + ": USt-IdNr. des Käufers fehlt (Steuerkategorie " + category + ")";
      return false;
    }
  }
  // The seller must be identified by an identifier, a register entry or a VAT number.
  if (PartyBlank(seller.adr.cID) && PartyBlank(seller.cRegister) && !seller_vat) {
    fehler = seller.cWo + ": Handelsregister oder USt-IdNr. des Verkäufers fehlt";
    return false;
  }
  return true;
}

std::string JUV_Zugferd_Class::Get_ZF_USTID(std::string_view cKonto) {
  const std::string alias = std::string(cKonto) >= "5000000" ? "RKUND" : "SKUND";
  const plat::table::RecNo saved = zf::RecNo(alias);
  std::string result;
  if (zf::SeekExact(alias, cKonto, "KONTO")) result = zf::Trimmed(alias, "USTID");
  zf::GoBack(alias, saved);
  return result;
}

ZfZahlart JUV_Zugferd_Class::Get_ZF_Zahlart(std::string_view cCode) {
  const std::string code(cCode);
  ZfZahlart row;
  row.cArt = "UNGÜLTIG";
  row.cTextDE = "Zahlungsart ungültig STEXTE/ZAZ: >" + code + "<";
  row.cTextEN = "Payment type undefined STEXTE/ZAY: >" + code + "<";
  row.cMeansCode = "1";
  auto joined = [](ZfZahlart& r) {
    r.cText = r.cTextDE;
    if (!r.cTextEN.empty()) r.cText += (r.cText.empty() ? "" : " / ") + r.cTextEN;
    return r;
  };

  if (code.starts_with("GUTSCHRIFT")) {
    row = {"GUTSCHRIFT", "Gutschrift", "credit", "1", "", "", "", "", "Gutschrift / credit", ""};
    return row;
  }
  if (code.starts_with("   ")) {
    row.cArt = "STD";
    row.cTextDE = Days(nZF_Zahlung_Tage) + " Tage netto";
    row.cTextEN = Days(nZF_Zahlung_Tage) + " days net";
    if (nZF_Zahlung_SkontoProzent != 0) {
      const std::string percent = AllTrim(plat::xbase::Str(nZF_Zahlung_SkontoProzent, 12, 2));
      row.cTextDE += ", " + Days(nZF_Zahlung_SkontoTage) + " Tage " + percent + " % Skonto";
      row.cTextEN += ", " + Days(nZF_Zahlung_SkontoTage) + " days " + percent + " % cash discount";
    }
    return joined(row);
  }
  if (!zf::Seek("STEXTE", "ZAZ" + code)) return joined(row);

  const std::string bez2 = zf::Text("STEXTE", "BEZ2");
  const size_t at = Upper(bez2).find("ART=");
  if (at == std::string::npos) {
    row.cHinweis = "Zahlungsart: " + code + " ART-Eintrag fehlt in STEXTE...";
    return row;
  }
  std::string keyword = Upper(bez2.substr(at + 4));
  keyword = keyword.substr(0, keyword.find_first_of(" ;"));
  bool known = false;
  for (const char* k : kKeywords) known = known || keyword == k;
  if (!known) return row;

  row.cArt = keyword;
  row.cTextDE = zf::Trimmed("STEXTE", "BEZ");
  if (zf::Seek("STEXTE", "ZAY" + code)) row.cTextEN = zf::Trimmed("STEXTE", "BEZ");

  if (keyword == "KARTE" || keyword == "EINZUG") {
    const plat::table::RecNo saved = zf::RecNo("SKUND");
    if (!zf::Seek("SKUND", cZF_Konto_Empfaenger)) zf::ToPhantom("SKUND");
    auto has = [](const char* field) { return FIELD_EXIST_IN_TABLE(field, "SKUND"); };
    if (keyword == "KARTE") {
      row.cMeansCode = "54";
      if (has("KK_NR") && has("KK_INH")) {
        // With card encryption on, KK_NR holds only a marker: the number
        // comes deciphered from KK_CRYPTNR.
        row.cKarte = AllTrim(Get_ZF_Kreditkartenausgabe(AllTrim(StoredCardNumber("SKUND"))));
        row.cInhaber = zf::Trimmed("SKUND", "KK_INH");
      }
    } else {
      row.cMeansCode = "59";
      if (has("BANKNAME") && has("BANK_IBAN")) {
        row.cBankName = zf::Trimmed("SKUND", "BANKNAME");
        row.cIBAN = zf::Trimmed("SKUND", "BANK_IBAN");
        if (has("KTO_INH")) row.cInhaber = zf::Trimmed("SKUND", "KTO_INH");
      }
    }
    zf::GoBack("SKUND", saved);
  }
  return joined(row);
}

ZfUStKategorie JUV_Zugferd_Class::Get_ZF_USt_Category_Code(std::string_view cKfz, double nUStSatz,
                                                           std::optional<bool> lEinkommensteuer) {
  if (nUStSatz == 0 && lEinkommensteuer.value_or(false)) {
    return {"E", "Einkommensteuer / Solidaritätszuschlag (nicht steuerpflichtig)"};
  }
  if (nUStSatz != 0) return {"S", ""};
  if (std::string_view(cKfz).starts_with("   ")) {
    if (CustomerIs("TONVERA_KELDA")) {
      return {"E", "Leistungsempfänger = Steuerschuldner nach Par.13b Absatz 5 UStG"};
    }
    return {"E",
            "Der Unternehmer ist Kleinunternehmer im Sinne § 19 UStG. Umsatzsteuer wird daher "
            "nicht ausgewiesen."};
  }
  if (zf::Seek("SLAND", cKfz) && zf::Text("SLAND", "EUMITGL").starts_with("J")) {
    if (Get_ZF_USTID(cZF_Konto_Empfaenger).empty()) {
      return {"E", "Von der Steuer befreit / Exempt from tax"};
    }
    return {"AE", "Übergang der Steuerschuld auf den Leistungsempfänger (Reverse-Charge)"};
  }
  return {"G",
          "Der Unternehmer hat seinen Sitz außerhalb der EU. Umsatzsteuer wird daher nicht "
          "ausgewiesen."};
}

std::string JUV_Zugferd_Class::Get_ZF_USt_Befreiungsgrund() const {
  return juv::Get_ZF_USt_Befreiungsgrund(
      ZfEmpfaenger{lZF_Empf_Inland, lZF_Empf_EU, lZF_Empf_Drittland});
}

}  // namespace juv
