// JUV_Zugferd_Class: the body of the document (header, notes, lines, trade
// agreement, delivery, settlement and totals), in the element order of the
// Cross Industry Invoice schema.

#include <cmath>

#include "framework/print/zf_tables.h"
#include "platform/table/table_context.h"
#include "framework/print/zugferd_class.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Round;
using plat::xbase::Str;

constexpr const char* kTransaction = "rsm:SupplyChainTradeTransaction|";
constexpr const char* kSeller =
    "rsm:SupplyChainTradeTransaction|ram:ApplicableHeaderTradeAgreement|ram:SellerTradeParty|";
constexpr const char* kSettlement =
    "rsm:SupplyChainTradeTransaction|ram:ApplicableHeaderTradeSettlement|";

std::string Index(size_t k) { return std::to_string(k); }
std::string Amount(double v) { return AllTrim(Str(Round(v, 2), 12, 2)); }
std::string Percent(double v) { return Amount(v); }
std::string LineTax(double v) { return AllTrim(Str(Round(v, 4), 20, 4)); }
bool Blank(std::string_view text) { return AllTrim(text).empty(); }

struct Kind {
  const char* kind;
  const char* name;
  const char* type_code;
};
// "GUTSCHRIFT" keeps 384 as a reversal does.
constexpr Kind kKinds[] = {
    {"RECHNUNG", "Rechnung / Invoice", "380"},
    {"GUTSCHRIFT", "Gutschrift / Credit Note", "384"},
    {"STORNO", "Stornorechnung / Reversal", "384"},
    {"TANTIEME", "Tantieme Abrechnung / Royalty Statement", "389"},
};

// "a part of" in the runtime's sense: `kind` is not empty and lies in `set`.
bool PartOf(std::string_view kind, std::string_view set) {
  return !kind.empty() && set.find(kind) != std::string_view::npos;
}

}  // namespace

void JUV_Zugferd_Class::PutDate(const std::string& path, const plat::Date& date) {
  Put(path, date.Dtos());
  PutAttr(path, "format", "102");
}

bool JUV_Zugferd_Class::Set_XML_Individuals(std::string& cMeldung) {
  cMeldung.clear();
  if (!oXML) {
    cMeldung = ":Set_XML_Individuals: kein XML-Objekt vorhanden!";
    return false;
  }
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    if (cZF_TypDokument == k.kind) kind = &k;
  }
  if (kind == nullptr) {
    cMeldung = ":Set_XML_Individuals: unbekannte Dokumentart: >" + cZF_TypDokument + "<";
    return false;
  }
  if (dZF_RechnungDatum.empty()) {
    cMeldung = ":Set_XML_Individuals: kein Rechnungsdatum angegeben!";
    return false;
  }
  // The standard wants at least one line; without one the file would not be
  // an e-invoice that any reader accepts.
  if (aZF_Positionen.empty()) {
    cMeldung = ":Set_XML_Individuals: keine Rechnungspositionen vorhanden!";
    return false;
  }
  const plat::table::RecNo skund = zf::RecNo("SKUND"), rkund = zf::RecNo("RKUND");

  cZF_KontoAlias = cZF_Konto_Empfaenger >= "5000000" ? "RKUND" : "SKUND";
  if (!zf::Seek(cZF_KontoAlias, cZF_Konto_Empfaenger)) zf::ToPhantom(cZF_KontoAlias);
  lZF_Empf_Inland = true;
  lZF_Empf_EU = true;
  lZF_Empf_Drittland = false;
  const std::string kfz = zf::Text(cZF_KontoAlias, "KFZ");
  if (!Blank(kfz) && zf::Seek("SLAND", kfz)) {
    lZF_Empf_Inland = false;
    if (zf::Text("SLAND", "EUMITGL") != "J") {
      lZF_Empf_EU = false;
      lZF_Empf_Drittland = true;
    }
  }

  WriteHeader(kind->name, kind->type_code);
  if (!zf::Seek("ZFDATA", cZF_Verlag_Aussteller) && zf::IsOpen("ZFDATA")) {
    (void)plat::table::CurrentTableContext().Find("ZFDATA")->GoTop();
  }
  WriteNotes();
  WriteLines();
  WriteAgreement();
  WriteDelivery();
  const ZfZahlart zahlart = Get_ZF_Zahlart(cZF_Zahlung_ArtKz);
  const bool settled = WriteSettlement(zahlart, cMeldung);

  zf::GoBack("SKUND", skund);
  zf::GoBack("RKUND", rkund);
  if (!settled) return false;
  if (!xml_fault_.empty()) {
    cMeldung = ":Set_XML_Individuals: Element nicht angelegt: " + xml_fault_;
    return false;
  }
  if (!zahlart.cHinweis.empty()) cMeldung = ":Set_XML_Individuals: " + zahlart.cHinweis;
  return true;
}

void JUV_Zugferd_Class::WriteHeader(const std::string& cName, const std::string& cTypeCode) {
  Put("rsm:ExchangedDocument|ram:ID", cZF_RechnungNr);
  Put("rsm:ExchangedDocument|ram:Name", cName);
  Put("rsm:ExchangedDocument|ram:TypeCode", cTypeCode);
  PutDate("rsm:ExchangedDocument|ram:IssueDateTime|udt:DateTimeString", dZF_RechnungDatum);
}

void JUV_Zugferd_Class::WriteNotes() {
  std::vector<ZfKommentar> notes;
  if (!Blank(zf::Text("ZFDATA", "RECHT_TXT"))) notes.push_back({"REG", zf::Trimmed("ZFDATA", "RECHT_TXT")});
  if (!Blank(zf::Text("ZFDATA", "SONST_TXT"))) notes.push_back({"", zf::Trimmed("ZFDATA", "SONST_TXT")});
  for (const ZfKommentar& c : aZF_Kommentare) {
    notes.push_back({Get_ZF_CleanText(c.cSubjectCode), Get_ZF_CleanText(c.cText)});
  }
  for (size_t k = 0; k < notes.size(); ++k) {
    const std::string note = "rsm:ExchangedDocument|ram:IncludedNote[ " + Index(k) + " ]|";
    Put(note + "ram:Content", notes[k].cText);
    if (!notes[k].cSubjectCode.empty()) Put(note + "ram:SubjectCode", notes[k].cSubjectCode);
  }
}

void JUV_Zugferd_Class::WriteLines() {
  const int nk = nZF_Nachkommastellen_Pos;
  auto price = [nk](double v) { return AllTrim(Str(Round(v, nk), 8 + nk, nk)); };
  const bool on_line = lZF_Rabatte_Auf_Positionsebene_Ausgeben;
  for (size_t n = 0; n < aZF_Positionen.size(); ++n) {
    ZfPosition& p = aZF_Positionen[n];
    const std::string line =
        std::string(kTransaction) + "ram:IncludedSupplyChainTradeLineItem[" + Index(n) + "]|";
    Put(line + "ram:AssociatedDocumentLineDocument|ram:LineID", Index(n));
    for (size_t m = 0; m < p.aNotizen.size(); ++m) {
      Put(line + "ram:AssociatedDocumentLineDocument|ram:IncludedNote[" + Index(m) +
              "]|ram:Content",
          Get_ZF_CleanText(p.aNotizen[m]));
    }
    if (!Blank(p.cArtikelNr)) Put(line + "ram:SpecifiedTradeProduct|ram:SellerAssignedID", p.cArtikelNr);
    if (Blank(p.cName)) p.cName = "Position ohne Bezeichnung!";
    Put(line + "ram:SpecifiedTradeProduct|ram:Name", Get_ZF_CleanText(p.cName));
    if (!p.cBeschreibung.empty()) {
      Put(line + "ram:SpecifiedTradeProduct|ram:Description", Get_ZF_CleanText(p.cBeschreibung));
    }

    // Discount figures; a quotient over 0 is 0.
    const double gross = p.nMenge * p.nBruttoPreis;
    p.nRabattBetrag = gross - p.nNetto;
    p.nRabattProzent = Round(100 - (gross == 0 ? 0 : p.nNetto / gross * 100), 4);
    p.nNettoPreis = p.nMenge == 0 ? 0 : p.nNetto / p.nMenge;
    if (p.nNettoPreis < 0 && p.nMenge > 0) {
      p.nNettoPreis = -p.nNettoPreis;
      p.nMenge = -p.nMenge;
    }

    const std::string unit = Get_ZF_UnitCode(p.cEinheit);
    const std::string gross_price =
        line + "ram:SpecifiedLineTradeAgreement|ram:GrossPriceProductTradePrice|";
    Put(gross_price + "ram:ChargeAmount", price(p.nBruttoPreis));
    Put(gross_price + "ram:BasisQuantity", "1");
    PutAttr(gross_price + "ram:BasisQuantity", "unitCode", unit);
    if (p.nRabattBetrag != 0) {
      if (on_line && p.nBruttoPreis - p.nNettoPreis != 0) {
        Put(gross_price + "ram:AppliedTradeAllowanceCharge|ram:ChargeIndicator[0]|udt:Indicator",
            "false");
        Put(gross_price + "ram:AppliedTradeAllowanceCharge|ram:ActualAmount",
            price(p.nBruttoPreis - p.nNettoPreis));
      } else if (!on_line) {
        Add_ZF_ZuAbschlag("false", p.nUStSatz, "VAT", p.cKategorie, p.nRabattBetrag);
      }
    }
    const double net_price = on_line ? p.nNettoPreis : p.nBruttoPreis;
    Put(line + "ram:SpecifiedLineTradeAgreement|ram:NetPriceProductTradePrice|ram:ChargeAmount",
        price(net_price));
    const std::string basis =
        line + "ram:SpecifiedLineTradeAgreement|ram:NetPriceProductTradePrice[0]|ram:BasisQuantity";
    Put(basis, "1");
    PutAttr(basis, "unitCode", unit);

    const std::string billed = line + "ram:SpecifiedLineTradeDelivery[0]|ram:BilledQuantity[0]";
    Put(billed, Get_ZF_Numstring_Min_NK(p.nMenge));
    PutAttr(billed, "unitCode", unit);
    if (p.nFreiMenge != 0) {
      const std::string free = line + "ram:SpecifiedLineTradeDelivery[0]|ram:ChargeFreeQuantity[0]";
      Put(free, Get_ZF_Numstring_Min_NK(p.nFreiMenge));
      PutAttr(free, "unitCode", unit);
    }

    const double tax = Round(p.nNetto * p.nUStSatz / 100, nk);
    const std::string trade_tax = line + "ram:SpecifiedLineTradeSettlement[0]|ram:ApplicableTradeTax[0]|";
    if (p.cKategorie != "S") Put(trade_tax + "ram:CalculatedAmount", LineTax(tax));
    Put(trade_tax + "ram:TypeCode", "VAT");
    if (!p.cBefreiungsgrund.empty()) Put(trade_tax + "ram:ExemptionReason", p.cBefreiungsgrund);
    Put(trade_tax + "ram:CategoryCode", p.cKategorie);
    Put(trade_tax + "ram:RateApplicablePercent", Percent(p.nUStSatz));
    Add_ZF_Zu_VAT_KAT_Summen(p.nNetto, p.nUStSatz, tax, p.cKategorie, p.cBefreiungsgrund);

    const double total = on_line ? p.nNetto : p.nMenge * p.nBruttoPreis;
    Put(line + "ram:SpecifiedLineTradeSettlement[0]|ram:SpecifiedTradeSettlementLineMonetarySummation|"
               "ram:LineTotalAmount",
        Amount(total));
  }
}

void JUV_Zugferd_Class::WriteAgreement() {
  const std::string agreement = std::string(kTransaction) + "ram:ApplicableHeaderTradeAgreement|";
  if (!Blank(cZF_BestellKz_Kunde)) Put(agreement + "ram:BuyerReference", AllTrim(cZF_BestellKz_Kunde));
  const std::string seller = kSeller;
  Put(seller + "ram:Name", zf::Trimmed("ZFDATA", "F_NAME"));
  if (!Blank(zf::Text("ZFDATA", "HR_NR"))) {
    const std::string id = seller + "ram:SpecifiedLegalOrganization|ram:ID";
    Put(id, zf::Trimmed("ZFDATA", "HR_NR") + " " + zf::Trimmed("ZFDATA", "HR_ORT"));
    PutAttr(id, "schemeID", "0094");
  }
  const std::pair<const char*, const char*> contact[] = {
      {"ANS_NAME", "ram:DefinedTradeContact|ram:PersonName"},
      {"ANS_TEL", "ram:DefinedTradeContact|ram:TelephoneUniversalCommunication|ram:CompleteNumber"},
      {"ANS_FAX", "ram:DefinedTradeContact|ram:FaxUniversalCommunication|ram:CompleteNumber"},
      {"ANS_MAIL", "ram:DefinedTradeContact|ram:EmailURIUniversalCommunication|ram:URIID"},
      {"PLZ", "ram:PostalTradeAddress|ram:PostcodeCode"},
      {"NAME2", "ram:PostalTradeAddress|ram:LineOne"},
      {"NAME3", "ram:PostalTradeAddress|ram:LineTwo"},
      {"NAME4", "ram:PostalTradeAddress|ram:LineThree"},
      {"ORT", "ram:PostalTradeAddress|ram:CityName"},
  };
  for (const auto& [field, path] : contact) {
    if (!Blank(zf::Text("ZFDATA", field))) Put(seller + path, zf::Trimmed("ZFDATA", field));
  }
  const std::string bundland = zf::Trimmed("ZFDATA", "BUNDLAND");
  const std::string country =
      zf::Seek("SLAND", zf::Text("ZFDATA", "KFZ")) ? zf::Text("SLAND", "ISO_CODE") : "DE";
  Put(seller + "ram:PostalTradeAddress|ram:CountryID", country);
  if (!bundland.empty()) Put(seller + "ram:PostalTradeAddress|ram:CountrySubDivisionName", bundland);

  std::vector<std::pair<std::string, const char*>> registrations;
  if (!Blank(zf::Text("ZFDATA", "USTID"))) registrations.emplace_back(zf::Trimmed("ZFDATA", "USTID"), "VA");
  if (!Blank(zf::Text("ZFDATA", "STEUERNR"))) registrations.emplace_back(zf::Trimmed("ZFDATA", "STEUERNR"), "FC");
  for (size_t k = 0; k < registrations.size(); ++k) {
    const std::string path =
        agreement + "ram:SellerTradeParty|ram:SpecifiedTaxRegistration[" + Index(k) + "]|ram:ID";
    Put(path, registrations[k].first);
    PutAttr(path, "schemeID", registrations[k].second);
  }
  Set_XML_StdAdresse(cZF_Konto_Empfaenger, agreement + "ram:BuyerTradeParty|");
}

void JUV_Zugferd_Class::WriteDelivery() {
  const std::string delivery = std::string(kTransaction) + "ram:ApplicableHeaderTradeDelivery|";
  if (plat::xbase::Val(cZF_Konto_LieferEmpf) != 0 && cZF_Konto_LieferEmpf != cZF_Konto_Empfaenger) {
    Set_XML_StdAdresse(cZF_Konto_LieferEmpf, delivery + "ram:ShipToTradeParty|");
  }
  PutDate(delivery + "ram:ActualDeliverySupplyChainEvent|ram:OccurrenceDateTime|udt:DateTimeString",
          dZF_LieferDatum.empty() ? dZF_RechnungDatum : dZF_LieferDatum);
}

bool JUV_Zugferd_Class::WriteSettlement(const ZfZahlart& zahlart, std::string& cMeldung) {
  const std::string s = kSettlement;
  const std::string& art = zahlart.cArt;
  if (art == "EINZUG") Put(s + "ram:CreditorReferenceID", zf::Trimmed("ZFDATA", "SEPA_ID"));
  if (art == "STD") {
    Put(s + "ram:PaymentReference",
        "Rechnung: " + cZF_RechnungNr + " Kunde: " + cZF_Konto_Empfaenger);
  }
  Put(s + "ram:InvoiceCurrencyCode", "EUR");

  auto means = [&s](size_t k) {
    return s + "ram:SpecifiedTradeSettlementPaymentMeans[" + Index(k) + "]|";
  };
  Put(means(0) + "ram:TypeCode", zahlart.cMeansCode);
  Put(means(0) + "ram:Information", zahlart.cText);
  if (PartOf(art, "STD")) {
    size_t k = 0;
    for (int n = 1; n <= 4; ++n) {
      const std::string iban = zf::Text("ZFDATA", "IBAN_" + std::to_string(n));
      const std::string name = zf::Text("ZFDATA", "KTONAME_" + std::to_string(n));
      if (Blank(iban + name)) continue;
      if (k > 0) {
        Put(means(k) + "ram:TypeCode", zahlart.cMeansCode);
        Put(means(k) + "ram:Information", zahlart.cText);
      }
      Put(means(k) + "ram:PayeePartyCreditorFinancialAccount|ram:IBANID", AllTrim(iban));
      Put(means(k) + "ram:PayeePartyCreditorFinancialAccount|ram:AccountName", AllTrim(name));
      Put(means(k) + "ram:PayeeSpecifiedCreditorFinancialInstitution|ram:BICID",
          zf::Trimmed("ZFDATA", "BIC_" + std::to_string(n)));
      ++k;
    }
  } else if (PartOf(art, "EINZUG*KARTE*PAYPAL")) {
    if (art == "KARTE" && !zahlart.cKarte.empty() && !zahlart.cInhaber.empty()) {
      Put(means(0) + "ram:ApplicableTradeSettlementFinancialCard[0]|ram:ID", zahlart.cKarte);
      Put(means(0) + "ram:ApplicableTradeSettlementFinancialCard[0]|ram:CardholderName",
          zahlart.cInhaber);
    }
    if (art == "EINZUG" && !zahlart.cIBAN.empty()) {
      Put(means(0) + "ram:PayerPartyDebtorFinancialAccount[0]|ram:IBANID", zahlart.cIBAN);
    }
  }

  std::string korrektur;
  if (!Set_ZF_Summenkorrektur(korrektur)) {
    cMeldung = korrektur;
    return false;
  }

  double basis_sum = 0, tax_sum = 0;
  for (size_t k = 0; k < aZF_Total_VAT_KAT_Summen.size(); ++k) {
    const ZfVatKategorie& v = aZF_Total_VAT_KAT_Summen[k];
    const std::string tax = s + "ram:ApplicableTradeTax[" + Index(k) + "]|";
    Put(tax + "ram:CalculatedAmount", Amount(v.nUSt));
    Put(tax + "ram:TypeCode", "VAT");
    if (!v.cBefreiungsgrund.empty()) Put(tax + "ram:ExemptionReason", v.cBefreiungsgrund);
    Put(tax + "ram:BasisAmount", Amount(v.nBasis));
    Put(tax + "ram:CategoryCode", v.cKategorie);
    Put(tax + "ram:RateApplicablePercent", Percent(v.nUStSatz));
    basis_sum += v.nBasis;
    tax_sum += v.nUSt;
  }

  if (!aZF_Rechnungsperiode[0].empty() && !aZF_Rechnungsperiode[1].empty()) {
    const std::string period = s + "ram:BillingSpecifiedPeriod[0]|";
    PutDate(period + "ram:StartDateTime|udt:DateTimeString", aZF_Rechnungsperiode[0]);
    PutDate(period + "ram:EndDateTime|udt:DateTimeString", aZF_Rechnungsperiode[1]);
  }

  // The document discount's percent and basis go only on its own entry.
  const double discount = Round(nZF_RabattBasisBetrag * nZF_Rabattsatz / 100, 2);
  bool discount_written = false;
  double allowances = 0, charges = 0;
  size_t written = 0;
  for (const ZfZuAbschlag& a : aZF_TotalZuAbschlaege) {
    const double amount = Round(std::fabs(a.nBetrag), 2);
    if (amount == 0) continue;
    const std::string entry = s + "ram:SpecifiedTradeAllowanceCharge[" + Index(written++) + "]|";
    const bool charge = a.cChargeIndicator == "true";
    Put(entry + "ram:ChargeIndicator|udt:Indicator", a.cChargeIndicator);
    const bool is_discount = !charge && !discount_written && discount != 0 &&
                             Round(a.nBetrag, 2) == discount;
    if (is_discount) {
      discount_written = true;
      Put(entry + "ram:CalculationPercent", Percent(nZF_Rabattsatz));
      Put(entry + "ram:BasisAmount", Amount(nZF_RabattBasisBetrag));
    }
    Put(entry + "ram:ActualAmount", Amount(a.nBetrag));
    std::string reason = cZF_RabattGrund;
    if (reason.empty()) {
      reason = "Individuelle Vereinbarung / Special agreement";
      if (amount <= 0.05) reason += " (evt. Rundungsdifferenz / possible rounding difference)";
    }
    Put(entry + "ram:Reason", reason);
    Put(entry + "ram:CategoryTradeTax|ram:TypeCode", a.cTypCode);
    Put(entry + "ram:CategoryTradeTax|ram:CategoryCode", a.cKategorie);
    Put(entry + "ram:CategoryTradeTax|ram:RateApplicablePercent", Percent(a.nUStSatz));
    (charge ? charges : allowances) += a.nBetrag;
  }

  const std::string terms = s + "ram:SpecifiedTradePaymentTerms[0]|";
  Put(terms + "ram:Description", zahlart.cText);
  if (!dZF_Zahlung_Ziel.empty()) {
    PutDate(terms + "ram:DueDateDateTime|udt:DateTimeString", dZF_Zahlung_Ziel);
  }

  const std::string sum = s + "ram:SpecifiedTradeSettlementHeaderMonetarySummation|";
  Put(sum + "ram:LineTotalAmount", Amount(basis_sum + allowances - charges));
  Put(sum + "ram:ChargeTotalAmount", Amount(charges));
  Put(sum + "ram:AllowanceTotalAmount", Amount(allowances));
  Put(sum + "ram:TaxBasisTotalAmount", Amount(basis_sum));
  Put(sum + "ram:TaxTotalAmount", Amount(tax_sum));
  PutAttr(sum + "ram:TaxTotalAmount", "currencyID", "EUR");
  Put(sum + "ram:GrandTotalAmount", Amount(basis_sum + tax_sum));
  Put(sum + "ram:TotalPrepaidAmount", "0.00");
  Put(sum + "ram:DuePayableAmount", Amount(basis_sum + tax_sum));
  return true;
}

}  // namespace juv
