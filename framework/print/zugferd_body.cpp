// JUV_Zugferd_Class: the body of the document (header, notes, lines, trade
// agreement, delivery, settlement and totals), in the element order of the
// Cross Industry Invoice schema, with the amounts agreeing as EN 16931 asks:
// lines, allowances and charges, the basis and the tax of each rate.

#include <cmath>
#include <cstdlib>

#include "framework/print/zf_tables.h"
#include "framework/print/zugferd_class.h"
#include "framework/util/logs.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Round;
using plat::xbase::Str;

constexpr const char* kTransaction = "rsm:SupplyChainTradeTransaction|";
constexpr const char* kSettlement =
    "rsm:SupplyChainTradeTransaction|ram:ApplicableHeaderTradeSettlement|";
constexpr const char* kRounding = "Rundungsdifferenz / rounding difference";

std::string Index(size_t k) { return std::to_string(k); }
std::string Amount(double v) { return AllTrim(Str(Round(v, 2), 12, 2)); }
std::string Percent(double v) { return Amount(v); }
std::string LineTax(double v) { return AllTrim(Str(Round(v, 4), 20, 4)); }
bool Blank(std::string_view text) { return AllTrim(text).empty(); }

// Amounts of two decimals are added in cents, so that sums agree exactly.
long long Cents(double v) { return std::llround(Round(v, 2) * 100); }
std::string Money(long long cents) { return Amount(static_cast<double>(cents) / 100); }
std::string Figure(long long cents) {
  return AllTrim(Str(static_cast<double>(cents) / 100, 20, 4));
}

struct Kind {
  const char* kind;
  const char* name;
  const char* type_code;
  bool credit_note;   // amounts positive, the type says the direction
  bool self_billed;   // the party paid (the account) is the seller
  bool needs_reference;
};
// A credit note is 381; a reversal corrects an invoice (384) and names it.
constexpr Kind kKinds[] = {
    {"RECHNUNG", "Rechnung / Invoice", "380", false, false, false},
    {"GUTSCHRIFT", "Gutschrift / Credit Note", "381", true, false, false},
    {"STORNO", "Stornorechnung / Reversal", "384", false, false, true},
    {"TANTIEME", "Tantieme Abrechnung / Royalty Statement", "389", false, true, false},
};

// "a part of" in the runtime's sense: `kind` is not empty and lies in `set`.
bool PartOf(std::string_view kind, std::string_view set) {
  return !kind.empty() && set.find(kind) != std::string_view::npos;
}

std::string AccountAlias(const std::string& konto) {
  return AllTrim(konto) >= "5000000" ? "RKUND" : "SKUND";
}

// Categories whose breakdown must say why no tax is charged.
bool NeedsReason(const std::string& category) {
  return category == "E" || category == "AE" || category == "K" || category == "G" ||
         category == "O";
}

}  // namespace

void JUV_Zugferd_Class::PutDate(const std::string& path, const plat::Date& date) {
  if (date.empty()) return;
  Put(path, date.Dtos());
  PutAttr(path, "format", "102");
}

bool JUV_Zugferd_Class::Set_XML_Individuals(std::string& cMeldung) {
  cMeldung.clear();
  auto refuse = [&cMeldung](const std::string& text) {
    cMeldung = ":Set_XML_Individuals: " + text;
    return false;
  };
  if (!oXML) return refuse("kein XML-Objekt vorhanden!");
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    if (cZF_TypDokument == k.kind) kind = &k;
  }
  if (kind == nullptr) return refuse("unbekannte Dokumentart: >" + cZF_TypDokument + "<");
  if (dZF_RechnungDatum.empty()) return refuse("kein Rechnungsdatum angegeben!");
  if (Blank(cZF_RechnungNr)) return refuse("keine Rechnungsnummer angegeben!");
  // The standard wants at least one line; without one the file would not be
  // an e-invoice that any reader accepts.
  if (aZF_Positionen.empty()) return refuse("keine Rechnungspositionen vorhanden!");
  if (kind->needs_reference && Blank(cZF_Bezug_RechnungNr)) {
    return refuse("keine Nummer der stornierten Rechnung angegeben!");
  }
  const plat::table::RecNo skund = zf::RecNo("SKUND"), rkund = zf::RecNo("RKUND");
  auto restore = [&] {
    zf::GoBack("SKUND", skund);
    zf::GoBack("RKUND", rkund);
  };

  cZF_KontoAlias = AccountAlias(cZF_Konto_Empfaenger);
  if (!zf::SeekExact(cZF_KontoAlias, cZF_Konto_Empfaenger, "KONTO")) zf::ToPhantom(cZF_KontoAlias);
  lZF_Empf_Inland = true;
  lZF_Empf_EU = true;
  lZF_Empf_Drittland = false;
  const std::string kfz = zf::Text(cZF_KontoAlias, "KFZ");
  if (!Blank(kfz) && zf::SeekExact("SLAND", kfz, "KFZ")) {
    lZF_Empf_Inland = false;
    if (zf::Text("SLAND", "EUMITGL") != "J") {
      lZF_Empf_EU = false;
      lZF_Empf_Drittland = true;
    }
  }

  // The parties come from the records the invoice names, or there is no invoice.
  std::string fehler;
  ZfPartei issuer, account, ship_to;
  const bool separate_delivery = plat::xbase::Val(cZF_Konto_LieferEmpf) != 0 &&
                                 AllTrim(cZF_Konto_LieferEmpf) != AllTrim(cZF_Konto_Empfaenger);
  const char* role = kind->self_billed ? "Konto des Urhebers" : "Konto des Rechnungsempfängers";
  if (!ReadIssuer(issuer, fehler) || !ReadAccount(cZF_Konto_Empfaenger, role, account, fehler) ||
      (separate_delivery && !ReadAccount(cZF_Konto_LieferEmpf, "Lieferkonto", ship_to, fehler))) {
    restore();
    return refuse(fehler);
  }
  // A self-billed invoice is made out by the buyer: the party paid sells.
  const ZfPartei& seller = kind->self_billed ? account : issuer;
  const ZfPartei& buyer = kind->self_billed ? issuer : account;
  (void)zf::SeekExact("ZFDATA", cZF_Verlag_Aussteller, "VERLAG");  // the notes and SEPA_ID
  PrepareFigures(kind->credit_note);
  if (!CheckTaxParties(seller, buyer, fehler)) {
    restore();
    return refuse(fehler);
  }

  WriteHeader(kind->name, kind->type_code);
  WriteNotes();
  WriteLines();
  WriteAgreement(seller, buyer);
  WriteDelivery(separate_delivery ? &ship_to : nullptr);
  const ZfZahlart zahlart = Get_ZF_Zahlart(cZF_Zahlung_ArtKz);
  (void)zf::SeekExact("ZFDATA", cZF_Verlag_Aussteller, "VERLAG");
  const bool settled = WriteSettlement(zahlart, seller, cMeldung);

  restore();
  LogCleanedTexts();
  if (!settled) return false;
  if (!xml_fault_.empty()) return refuse("Element nicht angelegt: " + xml_fault_);
  if (!zahlart.cHinweis.empty()) cMeldung = ":Set_XML_Individuals: " + zahlart.cHinweis;
  return true;
}

void JUV_Zugferd_Class::LogCleanedTexts() {
  const std::vector<std::string> paths = oXML->TakeCleanedPaths();
  if (paths.empty()) return;
  std::vector<std::string> lines = {"E-Rechnung " + AllTrim(cZF_RechnungNr) +
                                    ": Steuerzeichen aus Feldern entfernt:"};
  lines.insert(lines.end(), paths.begin(), paths.end());
  JUV_SYSLOG(lines);
}

void JUV_Zugferd_Class::PrepareFigures(bool credit_note) {
  // A credit note says its direction by its type: its amounts are positive.
  if (credit_note) {
    double sum = 0;
    for (const ZfPosition& p : aZF_Positionen) sum += p.nNetto;
    if (Cents(sum) < 0) {
      for (ZfPosition& p : aZF_Positionen) {
        p.nNetto = -p.nNetto;
        p.nMenge = -p.nMenge;
      }
      for (ZfSumme& t : aZF_TotalSummen) {
        t.nNetto = -t.nNetto;
        t.nUSt = -t.nUSt;
      }
      for (ZfZuAbschlag& a : aZF_TotalZuAbschlaege) a.nBetrag = -a.nBetrag;
      nZF_RabattBasisBetrag = -nZF_RabattBasisBetrag;
    }
  }
  if (nZF_Rabattsatz == 0) return;
  const std::string reason =
      cZF_RabattGrund.empty() ? "Rabatt / Discount" : Get_ZF_CleanText(cZF_RabattGrund);
  bool given = false;
  for (ZfZuAbschlag& a : aZF_TotalZuAbschlaege) {
    if (a.cChargeIndicator != "false") continue;
    given = true;
    // The caller's own entry of the discount carries its percentage and basis.
    if (a.nProzent == 0 && nZF_RabattBasisBetrag != 0 &&
        Cents(a.nBetrag) == Cents(nZF_RabattBasisBetrag * nZF_Rabattsatz / 100)) {
      a.nProzent = nZF_Rabattsatz;
      a.nBasis = nZF_RabattBasisBetrag;
      if (a.cGrund.empty()) a.cGrund = reason;
      break;
    }
  }
  if (given) return;
  // The discount of each category and rate, on the net of its lines.
  std::vector<ZfZuAbschlag> discounts;
  for (const ZfPosition& p : aZF_Positionen) {
    ZfZuAbschlag* found = nullptr;
    for (ZfZuAbschlag& d : discounts) {
      if (d.cKategorie == p.cKategorie && d.nUStSatz == p.nUStSatz) found = &d;
    }
    if (found == nullptr) {
      discounts.push_back({"false", p.nUStSatz, "VAT", p.cKategorie, 0, reason, nZF_Rabattsatz, 0});
      found = &discounts.back();
    }
    found->nBasis += Round(p.nNetto, 2);
  }
  for (ZfZuAbschlag& d : discounts) {
    d.nBasis = Round(d.nBasis, 2);
    d.nBetrag = Round(d.nBasis * nZF_Rabattsatz / 100, 2);
    aZF_TotalZuAbschlaege.push_back(d);
  }
}

void JUV_Zugferd_Class::WriteHeader(const std::string& cName, const std::string& cTypeCode) {
  Put("rsm:ExchangedDocument|ram:ID", AllTrim(cZF_RechnungNr));
  Put("rsm:ExchangedDocument|ram:Name", cName);
  Put("rsm:ExchangedDocument|ram:TypeCode", cTypeCode);
  PutDate("rsm:ExchangedDocument|ram:IssueDateTime|udt:DateTimeString", dZF_RechnungDatum);
}

void JUV_Zugferd_Class::WriteNotes() {
  std::vector<ZfKommentar> notes;
  if (!Blank(zf::Text("ZFDATA", "RECHT_TXT"))) notes.push_back({"REG", zf::Trimmed("ZFDATA", "RECHT_TXT")});
  if (!Blank(zf::Text("ZFDATA", "SONST_TXT"))) notes.push_back({"", zf::Trimmed("ZFDATA", "SONST_TXT")});
  for (const ZfKommentar& c : aZF_Kommentare) {
    if (Blank(Get_ZF_CleanText(c.cText))) continue;
    notes.push_back({Get_ZF_CleanText(c.cSubjectCode), Get_ZF_CleanText(c.cText)});
  }
  for (size_t k = 0; k < notes.size(); ++k) {
    const std::string note = "rsm:ExchangedDocument|ram:IncludedNote[ " + Index(k) + " ]|";
    Put(note + "ram:Content", notes[k].cText);
    Put(note + "ram:SubjectCode", notes[k].cSubjectCode);
  }
}

void JUV_Zugferd_Class::WriteLines() {
  const int nk = nZF_Nachkommastellen_Pos;
  const double scale = std::pow(10.0, nk);
  // Prices in units of the last written decimal, so that gross − discount = net exactly.
  auto units = [scale](double v) { return std::llround(v * scale); };
  auto price = [nk, scale](long long u) {
    return AllTrim(Str(static_cast<double>(u) / scale, 8 + nk, nk));
  };
  line_total_cents_ = 0;
  for (size_t n = 0; n < aZF_Positionen.size(); ++n) {
    ZfPosition& p = aZF_Positionen[n];
    const std::string line =
        std::string(kTransaction) + "ram:IncludedSupplyChainTradeLineItem[" + Index(n) + "]|";
    Put(line + "ram:AssociatedDocumentLineDocument|ram:LineID", Index(n));
    size_t m = 0;
    for (const std::string& note : p.aNotizen) {
      if (Blank(Get_ZF_CleanText(note))) continue;
      Put(line + "ram:AssociatedDocumentLineDocument|ram:IncludedNote[" + Index(m++) +
              "]|ram:Content",
          Get_ZF_CleanText(note));
    }
    Put(line + "ram:SpecifiedTradeProduct|ram:SellerAssignedID", AllTrim(p.cArtikelNr));
    if (Blank(p.cName)) p.cName = "Position ohne Bezeichnung!";
    Put(line + "ram:SpecifiedTradeProduct|ram:Name", Get_ZF_CleanText(p.cName));
    Put(line + "ram:SpecifiedTradeProduct|ram:Description", Get_ZF_CleanText(p.cBeschreibung));

    // Prices are never negative: a negative line turns its quantity.
    p.nNettoPreis = p.nMenge == 0 ? 0 : p.nNetto / p.nMenge;
    if (p.nNettoPreis < 0) {
      p.nNettoPreis = -p.nNettoPreis;
      p.nMenge = -p.nMenge;
    }
    p.nBruttoPreis = std::fabs(p.nBruttoPreis);
    // Discount figures; a quotient over 0 is 0.
    const double gross = p.nMenge * p.nBruttoPreis;
    p.nRabattBetrag = gross - p.nNetto;
    p.nRabattProzent = Round(100 - (gross == 0 ? 0 : p.nNetto / gross * 100), 4);

    const long long gross_units = units(p.nBruttoPreis);
    const long long net_units = units(p.nNettoPreis);
    // A gross price below the net price would need a surcharge, which a price
    // cannot carry: then only the net price is given.
    const bool has_gross = gross_units >= net_units && gross_units > 0;
    const bool on_line = lZF_Rabatte_Auf_Positionsebene_Ausgeben || !has_gross;
    long long line_cents = Cents(p.nNetto);
    const std::string unit = Get_ZF_UnitCode(p.cEinheit);
    if (has_gross) {
      const std::string gross_price =
          line + "ram:SpecifiedLineTradeAgreement|ram:GrossPriceProductTradePrice|";
      Put(gross_price + "ram:ChargeAmount", price(gross_units));
      Put(gross_price + "ram:BasisQuantity", "1");
      PutAttr(gross_price + "ram:BasisQuantity", "unitCode", unit);
      if (on_line && gross_units > net_units) {
        Put(gross_price + "ram:AppliedTradeAllowanceCharge|ram:ChargeIndicator[0]|udt:Indicator",
            "false");
        Put(gross_price + "ram:AppliedTradeAllowanceCharge|ram:ActualAmount",
            price(gross_units - net_units));
      }
    }
    if (!on_line) {
      // The line at its gross price, the discount as an allowance of the document.
      line_cents = Cents(p.nMenge * static_cast<double>(gross_units) / scale);
      const long long discount = line_cents - Cents(p.nNetto);
      if (discount != 0) {
        Add_ZF_ZuAbschlag("false", p.nUStSatz, "VAT", p.cKategorie,
                          static_cast<double>(discount) / 100);
      }
    }
    Put(line + "ram:SpecifiedLineTradeAgreement|ram:NetPriceProductTradePrice|ram:ChargeAmount",
        price(on_line ? net_units : gross_units));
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

    const std::string trade_tax = line + "ram:SpecifiedLineTradeSettlement[0]|ram:ApplicableTradeTax[0]|";
    if (p.cKategorie != "S") {
      Put(trade_tax + "ram:CalculatedAmount", LineTax(Round(p.nNetto * p.nUStSatz / 100, nk)));
    }
    Put(trade_tax + "ram:TypeCode", "VAT");
    Put(trade_tax + "ram:ExemptionReason", Get_ZF_CleanText(p.cBefreiungsgrund));
    Put(trade_tax + "ram:CategoryCode", AllTrim(p.cKategorie));
    Put(trade_tax + "ram:RateApplicablePercent", Percent(p.nUStSatz));
    // The tax of a rate comes from its whole basis, once (Set_ZF_Summenkorrektur).
    Add_ZF_Zu_VAT_KAT_Summen(static_cast<double>(line_cents) / 100, p.nUStSatz, 0,
                             AllTrim(p.cKategorie), Get_ZF_CleanText(p.cBefreiungsgrund));
    line_total_cents_ += line_cents;
    Put(line + "ram:SpecifiedLineTradeSettlement[0]|ram:SpecifiedTradeSettlementLineMonetarySummation|"
               "ram:LineTotalAmount",
        Money(line_cents));
  }
}

void JUV_Zugferd_Class::WriteAgreement(const ZfPartei& seller, const ZfPartei& buyer) {
  const std::string agreement = std::string(kTransaction) + "ram:ApplicableHeaderTradeAgreement|";
  Put(agreement + "ram:BuyerReference", AllTrim(cZF_BestellKz_Kunde));
  WriteParty(agreement + "ram:SellerTradeParty|", seller);
  WriteParty(agreement + "ram:BuyerTradeParty|", buyer);
}

void JUV_Zugferd_Class::WriteDelivery(const ZfPartei* ship_to) {
  const std::string delivery = std::string(kTransaction) + "ram:ApplicableHeaderTradeDelivery|";
  if (ship_to != nullptr) WriteParty(delivery + "ram:ShipToTradeParty|", *ship_to);
  PutDate(delivery + "ram:ActualDeliverySupplyChainEvent|ram:OccurrenceDateTime|udt:DateTimeString",
          dZF_LieferDatum.empty() ? dZF_RechnungDatum : dZF_LieferDatum);
}

bool JUV_Zugferd_Class::Set_ZF_Summenkorrektur(std::string& cMeldung) {
  cMeldung.clear();
  // The document's allowances and charges as written: positive, in cents.
  doc_entries_.clear();
  for (const ZfZuAbschlag& a : aZF_TotalZuAbschlaege) {
    const long long cents = Cents(a.nBetrag);
    if (cents == 0) continue;
    const bool charge = (a.cChargeIndicator == "true") != (cents < 0);
    doc_entries_.push_back({charge, std::llabs(cents), a.nUStSatz, AllTrim(a.cTypCode),
                            AllTrim(a.cKategorie), a.cGrund, a.nProzent, a.nBasis});
  }
  auto row_of = [this](const std::string& category, double rate) -> ZfVatKategorie& {
    for (ZfVatKategorie& row : aZF_Total_VAT_KAT_Summen) {
      if (row.cKategorie == category && row.nUStSatz == rate) return row;
    }
    aZF_Total_VAT_KAT_Summen.push_back({0, rate, 0, category, ""});
    return aZF_Total_VAT_KAT_Summen.back();
  };
  // Basis of a category and rate: its lines, less allowances, plus charges.
  for (const DocEntry& e : doc_entries_) {
    ZfVatKategorie& row = row_of(e.category, e.rate);
    row.nBasis = static_cast<double>(Cents(row.nBasis) + (e.charge ? e.cents : -e.cents)) / 100;
  }
  for (ZfVatKategorie& row : aZF_Total_VAT_KAT_Summen) row.nBasis = Round(row.nBasis, 2);

  auto refuse = [&cMeldung](const char* what, double rate, long long theirs, long long mine) {
    cMeldung = ":Set_ZF_Summenkorrektur: " + std::string(what) + " zum Steuersatz " +
               AllTrim(Str(rate, 12, 2)) + " %: Rechnung " + Figure(theirs) + ", Positionen " +
               Figure(mine);
    return false;
  };
  std::vector<double> rates;
  for (const ZfSumme& total : aZF_TotalSummen) {
    bool seen = false;
    for (double r : rates) seen = seen || r == total.nUStSatz;
    if (!seen) rates.push_back(total.nUStSatz);
  }
  // The invoice's own net of a rate may differ from its lines by what
  // rounding explains, a cent a line: that cent becomes an allowance or a
  // charge of the rate, never a change of the basis alone.
  for (double rate : rates) {
    long long net = 0;
    for (const ZfSumme& total : aZF_TotalSummen) {
      if (total.nUStSatz == rate) net += Cents(total.nNetto);
    }
    ZfVatKategorie* largest = nullptr;
    long long basis = 0;
    for (ZfVatKategorie& row : aZF_Total_VAT_KAT_Summen) {
      if (row.nUStSatz != rate) continue;
      basis += Cents(row.nBasis);
      if (largest == nullptr || std::fabs(row.nBasis) > std::fabs(largest->nBasis)) largest = &row;
    }
    long long lines = 0;
    for (const ZfPosition& p : aZF_Positionen) lines += p.nUStSatz == rate ? 1 : 0;
    const long long diff = net - basis;
    if (largest == nullptr || std::llabs(diff) > std::max<long long>(lines, 1)) {
      return refuse("Nettobetrag", rate, net, basis);
    }
    if (diff != 0) {
      doc_entries_.push_back({diff > 0, std::llabs(diff), rate, "VAT", largest->cKategorie,
                              kRounding, 0, 0});
      largest->nBasis = static_cast<double>(Cents(largest->nBasis) + diff) / 100;
    }
  }
  // The tax of each category and rate: its basis times the rate, rounded once.
  for (ZfVatKategorie& row : aZF_Total_VAT_KAT_Summen) {
    row.nUSt = Round(row.nBasis * row.nUStSatz / 100, 2);
  }
  for (double rate : rates) {
    long long theirs = 0, mine = 0, lines = 0;
    for (const ZfSumme& total : aZF_TotalSummen) {
      if (total.nUStSatz == rate) theirs += Cents(total.nUSt);
    }
    for (const ZfVatKategorie& row : aZF_Total_VAT_KAT_Summen) {
      if (row.nUStSatz == rate) mine += Cents(row.nUSt);
    }
    for (const ZfPosition& p : aZF_Positionen) lines += p.nUStSatz == rate ? 1 : 0;
    if (std::llabs(theirs - mine) > std::max<long long>(lines, 1)) {
      return refuse("Steuerbetrag", rate, theirs, mine);
    }
  }
  return true;
}

bool JUV_Zugferd_Class::WriteSettlement(const ZfZahlart& zahlart, const ZfPartei& payee,
                                        std::string& cMeldung) {
  const std::string s = kSettlement;
  const std::string& art = zahlart.cArt;
  if (art == "EINZUG") Put(s + "ram:CreditorReferenceID", zf::Trimmed("ZFDATA", "SEPA_ID"));
  if (art == "STD") {
    Put(s + "ram:PaymentReference",
        "Rechnung: " + AllTrim(cZF_RechnungNr) + " Kunde: " + AllTrim(cZF_Konto_Empfaenger));
  }
  Put(s + "ram:InvoiceCurrencyCode", "EUR");

  auto means = [&s](size_t k) {
    return s + "ram:SpecifiedTradeSettlementPaymentMeans[" + Index(k) + "]|";
  };
  // A transfer to a known IBAN is a SEPA credit transfer.
  const bool transfer = PartOf(art, "STD") && !payee.aKonten.empty();
  const std::string code = transfer ? "58" : zahlart.cMeansCode;
  Put(means(0) + "ram:TypeCode", code);
  Put(means(0) + "ram:Information", zahlart.cText);
  if (transfer) {
    for (size_t k = 0; k < payee.aKonten.size(); ++k) {
      const ZfBankKonto& konto = payee.aKonten[k];
      if (k > 0) {
        Put(means(k) + "ram:TypeCode", code);
        Put(means(k) + "ram:Information", zahlart.cText);
      }
      Put(means(k) + "ram:PayeePartyCreditorFinancialAccount|ram:IBANID", konto.cIBAN);
      Put(means(k) + "ram:PayeePartyCreditorFinancialAccount|ram:AccountName", konto.cName);
      Put(means(k) + "ram:PayeeSpecifiedCreditorFinancialInstitution|ram:BICID", konto.cBIC);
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

  if (!Set_ZF_Summenkorrektur(cMeldung)) return false;

  long long basis_sum = 0, tax_sum = 0;
  for (size_t k = 0; k < aZF_Total_VAT_KAT_Summen.size(); ++k) {
    const ZfVatKategorie& v = aZF_Total_VAT_KAT_Summen[k];
    if (NeedsReason(v.cKategorie) && Blank(v.cBefreiungsgrund)) {
      cMeldung = ":Set_XML_Individuals: Befreiungsgrund zur Steuerkategorie " + v.cKategorie +
                 " fehlt";
      return false;
    }
    const std::string tax = s + "ram:ApplicableTradeTax[" + Index(k) + "]|";
    Put(tax + "ram:CalculatedAmount", Money(Cents(v.nUSt)));
    Put(tax + "ram:TypeCode", "VAT");
    Put(tax + "ram:ExemptionReason", v.cBefreiungsgrund);
    Put(tax + "ram:BasisAmount", Money(Cents(v.nBasis)));
    Put(tax + "ram:CategoryCode", v.cKategorie);
    Put(tax + "ram:RateApplicablePercent", Percent(v.nUStSatz));
    basis_sum += Cents(v.nBasis);
    tax_sum += Cents(v.nUSt);
  }

  if (!aZF_Rechnungsperiode[0].empty() && !aZF_Rechnungsperiode[1].empty()) {
    const std::string period = s + "ram:BillingSpecifiedPeriod[0]|";
    PutDate(period + "ram:StartDateTime|udt:DateTimeString", aZF_Rechnungsperiode[0]);
    PutDate(period + "ram:EndDateTime|udt:DateTimeString", aZF_Rechnungsperiode[1]);
  }

  long long allowances = 0, charges = 0;
  for (size_t k = 0; k < doc_entries_.size(); ++k) {
    const DocEntry& e = doc_entries_[k];
    const std::string entry = s + "ram:SpecifiedTradeAllowanceCharge[" + Index(k) + "]|";
    Put(entry + "ram:ChargeIndicator|udt:Indicator", e.charge ? "true" : "false");
    if (e.percent != 0 && e.basis != 0) {
      Put(entry + "ram:CalculationPercent", Percent(e.percent));
      Put(entry + "ram:BasisAmount", Amount(e.basis));
    }
    Put(entry + "ram:ActualAmount", Money(e.cents));
    std::string reason = Get_ZF_CleanText(e.reason);
    if (Blank(reason) && !e.charge) reason = Get_ZF_CleanText(cZF_RabattGrund);
    if (Blank(reason)) {
      reason = "Individuelle Vereinbarung / Special agreement";
      if (e.cents <= 5) reason += " (evt. Rundungsdifferenz / possible rounding difference)";
    }
    Put(entry + "ram:Reason", reason);
    Put(entry + "ram:CategoryTradeTax|ram:TypeCode", e.type_code.empty() ? "VAT" : e.type_code);
    Put(entry + "ram:CategoryTradeTax|ram:CategoryCode", e.category);
    Put(entry + "ram:CategoryTradeTax|ram:RateApplicablePercent", Percent(e.rate));
    (e.charge ? charges : allowances) += e.cents;
  }

  const long long grand = basis_sum + tax_sum;
  if (grand > 0 && dZF_Zahlung_Ziel.empty() && Blank(zahlart.cText)) {
    cMeldung = ":Set_XML_Individuals: weder Zahlungsziel noch Zahlungsbedingungen angegeben!";
    return false;
  }
  const std::string terms = s + "ram:SpecifiedTradePaymentTerms[0]|";
  Put(terms + "ram:Description", zahlart.cText);
  PutDate(terms + "ram:DueDateDateTime|udt:DateTimeString", dZF_Zahlung_Ziel);

  const std::string sum = s + "ram:SpecifiedTradeSettlementHeaderMonetarySummation|";
  Put(sum + "ram:LineTotalAmount", Money(line_total_cents_));
  Put(sum + "ram:ChargeTotalAmount", Money(charges));
  Put(sum + "ram:AllowanceTotalAmount", Money(allowances));
  Put(sum + "ram:TaxBasisTotalAmount", Money(basis_sum));
  Put(sum + "ram:TaxTotalAmount", Money(tax_sum));
  PutAttr(sum + "ram:TaxTotalAmount", "currencyID", "EUR");
  Put(sum + "ram:GrandTotalAmount", Money(grand));
  Put(sum + "ram:TotalPrepaidAmount", "0.00");
  Put(sum + "ram:DuePayableAmount", Money(grand));

  if (!Blank(cZF_Bezug_RechnungNr)) {
    const std::string reference = s + "ram:InvoiceReferencedDocument|";
    Put(reference + "ram:IssuerAssignedID", AllTrim(cZF_Bezug_RechnungNr));
    if (!dZF_Bezug_RechnungDatum.empty()) {
      Put(reference + "ram:FormattedIssueDateTime|a:DateTimeString", dZF_Bezug_RechnungDatum.Dtos());
      PutAttr(reference + "ram:FormattedIssueDateTime|a:DateTimeString", "format", "102");
    }
  }
  return true;
}

}  // namespace juv
