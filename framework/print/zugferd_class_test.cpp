// The e-invoice on fixture tables: the document read back with xmllint and
// validated against the official Factur-X EXTENDED schema.

#include "framework/print/zugferd_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/print/zugferd_test_fixture.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
using plat::Value;
using zf_test::ZugferdTest;
using zf_test::Slurp;

TEST_F(ZugferdTest, TwoRatesGiveTheTotalsInSchemaOrder) {
  JUV_Zugferd_Class zf;
  Start(zf);
  Line(zf, 100, 1, 100, 19);
  Line(zf, 25, 2, 50, 7);
  Total(zf, 100, 19, 19);
  Total(zf, 50, 7, 3.5);
  const fs::path file = Build(zf);

  EXPECT_EQ(X(file, "//ExchangedDocument/TypeCode"), "380");
  EXPECT_EQ(X(file, "//ExchangedDocument/IssueDateTime/DateTimeString"), "20261217");
  EXPECT_EQ(X(file, "//ExchangedDocument/IssueDateTime/DateTimeString/@format"), "102");
  const std::string sum = "//SpecifiedTradeSettlementHeaderMonetarySummation/";
  EXPECT_EQ(X(file, sum + "LineTotalAmount"), "150.00");
  EXPECT_EQ(X(file, sum + "ChargeTotalAmount"), "0.00");
  EXPECT_EQ(X(file, sum + "TaxBasisTotalAmount"), "150.00");
  EXPECT_EQ(X(file, sum + "TaxTotalAmount"), "22.50");
  EXPECT_EQ(X(file, sum + "TaxTotalAmount/@currencyID"), "EUR");
  EXPECT_EQ(X(file, sum + "GrandTotalAmount"), "172.50");
  EXPECT_EQ(X(file, sum + "DuePayableAmount"), "172.50");
  EXPECT_EQ(Count(file, "//ApplicableHeaderTradeSettlement/ApplicableTradeTax"), 2);
  EXPECT_EQ(X(file, "//ApplicableHeaderTradeSettlement/ApplicableTradeTax[2]/RateApplicablePercent"),
            "7.00");
  EXPECT_EQ(X(file, "//SpecifiedTradePaymentTerms/DueDateDateTime/DateTimeString"), "20270116");

  const std::string bytes = Slurp(file);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);  // no BOM
  size_t at = bytes.find("<rsm:CrossIndustryInvoice");
  for (const char* ns : {"xmlns:a=", "xmlns:rsm=", "xmlns:qdt=", "xmlns:ram=", "xmlns:xs=",
                         "xmlns:udt="}) {
    const size_t next = bytes.find(ns, at);
    ASSERT_NE(next, std::string::npos) << ns;
    at = next;
  }
  EXPECT_NE(bytes.find("xmlns:qdt=\"urn:un:unece:uncefact:data:standard:QualifiedDataType:10\""),
            std::string::npos);
  EXPECT_EQ(ChildNames(file, "ApplicableHeaderTradeSettlement"),
            (std::vector<std::string>{
                "ram:PaymentReference", "ram:InvoiceCurrencyCode",
                "ram:SpecifiedTradeSettlementPaymentMeans",
                "ram:SpecifiedTradeSettlementPaymentMeans", "ram:ApplicableTradeTax",
                "ram:ApplicableTradeTax", "ram:SpecifiedTradePaymentTerms",
                "ram:SpecifiedTradeSettlementHeaderMonetarySummation"}));
  // Seller from ZFDATA: notes, register, country from SLAND, both registrations.
  EXPECT_EQ(X(file, "//ExchangedDocument/IncludedNote[1]/SubjectCode"), "REG");
  EXPECT_EQ(X(file, "//ExchangedDocument/IncludedNote[1]/Content"), "Geschäftsführer: A. Beispiel");
  EXPECT_EQ(X(file, "//SellerTradeParty/SpecifiedLegalOrganization/ID"), "HRB 4711 München");
  EXPECT_EQ(X(file, "//SellerTradeParty/PostalTradeAddress/CountryID"), "DE");
  EXPECT_EQ(X(file, "//SellerTradeParty/SpecifiedTaxRegistration[2]/ID/@schemeID"), "FC");
  EXPECT_TRUE(zf.lZF_Empf_Inland);
}

TEST_F(ZugferdTest, LineDiscountsAndSigns) {
  struct Case {
    const char* name;
    bool on_line;
    double gross, qty, net;
    const char* allowance;  // per unit on the line; nullptr: none
    const char* net_price;
    const char* line_total;
    const char* billed;
    double doc_allowance;  // moved to the document
  };
  const Case cases[] = {
      {"discount on the line", true, 10, 2, 18, "1.0000", "9.0000", "18.00", "2", 0},
      {"discount to the document", false, 10, 2, 18, nullptr, "10.0000", "20.00", "2", 2},
      {"negative net turns the quantity", true, 10, 1, -8, "2.0000", "8.0000", "-8.00", "-1", 0},
      {"no discount", true, 10, 2, 20, nullptr, "10.0000", "20.00", "2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JUV_Zugferd_Class zf;
    Start(zf);
    zf.lZF_Rabatte_Auf_Positionsebene_Ausgeben = c.on_line;
    Line(zf, c.gross, c.qty, c.net, 19, "");
    Total(zf, c.net, 19, plat::xbase::Round(c.net * 0.19, 2));
    const fs::path file = Build(zf);
    const std::string line = "//IncludedSupplyChainTradeLineItem/";
    EXPECT_EQ(X(file, line + "SpecifiedTradeProduct/Name"), "Position ohne Bezeichnung!");
    EXPECT_EQ(zf.aZF_Positionen[0].cName, "Position ohne Bezeichnung!");
    EXPECT_EQ(X(file, line + "SpecifiedLineTradeAgreement/GrossPriceProductTradePrice/ChargeAmount"),
              "10.0000");
    const std::string applied =
        line + "SpecifiedLineTradeAgreement/GrossPriceProductTradePrice/AppliedTradeAllowanceCharge";
    if (c.allowance) {
      EXPECT_EQ(X(file, applied + "/ActualAmount"), c.allowance);
      EXPECT_EQ(X(file, applied + "/ChargeIndicator/Indicator"), "false");
    } else {
      EXPECT_EQ(Count(file, applied), 0);
    }
    EXPECT_EQ(X(file, line + "SpecifiedLineTradeAgreement/NetPriceProductTradePrice/ChargeAmount"),
              c.net_price);
    EXPECT_EQ(X(file, line + "SpecifiedLineTradeSettlement/"
                             "SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount"),
              c.line_total);
    EXPECT_EQ(X(file, line + "SpecifiedLineTradeDelivery/BilledQuantity"), c.billed);
    EXPECT_EQ(X(file, line + "SpecifiedLineTradeDelivery/BilledQuantity/@unitCode"), "H87");
    EXPECT_EQ(Count(file, line + "SpecifiedLineTradeSettlement/ApplicableTradeTax/CalculatedAmount"),
              0);  // standard rate
    if (c.doc_allowance != 0) {
      ASSERT_EQ(zf.aZF_TotalZuAbschlaege.size(), 1u);
      EXPECT_EQ(zf.aZF_TotalZuAbschlaege[0].nBetrag, c.doc_allowance);
      EXPECT_EQ(X(file, "//SpecifiedTradeSettlementHeaderMonetarySummation/AllowanceTotalAmount"),
                "2.00");
    } else {
      EXPECT_TRUE(zf.aZF_TotalZuAbschlaege.empty());
    }
  }
}

TEST(ZugferdSumsTest, TaxFromTheBasisAndRoundingAsAnAllowance) {
  struct Case {
    const char* name;
    int lines;            // of 0.15 at 19 %
    double net, tax;      // the invoice's own total of the rate
    bool ok;
    double basis_after, tax_after;
  };
  const Case cases[] = {
      {"as the lines", 10, 1.50, 0.29, true, 1.50, 0.29},
      // Tax summed per line (10 × 0.03): the breakdown keeps 19 % of 1.50.
      {"tax summed per line", 10, 1.50, 0.30, true, 1.50, 0.29},
      {"a cent less net", 10, 1.49, 0.28, true, 1.49, 0.28},
      {"more than rounding", 1, 1.50, 0.29, false, 0.15, 0},  // no tax then
      {"tax far off", 10, 1.50, 0.50, false, 1.50, 0.29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JUV_Zugferd_Class zf;
    for (int n = 0; n < c.lines; ++n) {
      zf.Add_ZF_Position();
      zf.aZF_Positionen.back().nUStSatz = 19;
      zf.Add_ZF_Zu_VAT_KAT_Summen(0.15, 19, 0, "S", "");
    }
    zf.Add_ZF_Summe();
    zf.aZF_TotalSummen.back() = {c.net, 19, c.tax, 0, 0};
    std::string message;
    EXPECT_EQ(zf.Set_ZF_Summenkorrektur(message), c.ok) << message;
    EXPECT_NEAR(zf.aZF_Total_VAT_KAT_Summen[0].nBasis, c.basis_after, 1e-9);
    EXPECT_NEAR(zf.aZF_Total_VAT_KAT_Summen[0].nUSt, c.tax_after, 1e-9);
    if (!c.ok) {
      EXPECT_EQ(message.rfind(":Set_ZF_Summenkorrektur:", 0), 0u) << message;
      EXPECT_NE(message.find("19.00 %"), std::string::npos) << message;
    }
  }
}

TEST(ZugferdSumsTest, AccumulatorsKeepFirstAppearanceAndKeys) {
  JUV_Zugferd_Class zf;
  zf.Add_ZF_Zu_VAT_KAT_Summen(10, 19, 1.9, "S", "erster");
  zf.Add_ZF_Zu_VAT_KAT_Summen(5, 7, 0.35, "S", "");
  zf.Add_ZF_Zu_VAT_KAT_Summen(10, 19, 1.9, "S", "zweiter");
  ASSERT_EQ(zf.aZF_Total_VAT_KAT_Summen.size(), 2u);
  EXPECT_EQ(zf.aZF_Total_VAT_KAT_Summen[0].nBasis, 20);
  EXPECT_EQ(zf.aZF_Total_VAT_KAT_Summen[0].cBefreiungsgrund, "erster");
  zf.Add_ZF_ZuAbschlag("false", 19, "VAT", "S", 1);
  zf.Add_ZF_ZuAbschlag("false", 19, "XYZ", "S", 1);
  zf.Add_ZF_ZuAbschlag("false", 19, "VAT", "S", 2);
  ASSERT_EQ(zf.aZF_TotalZuAbschlaege.size(), 2u);
  EXPECT_EQ(zf.aZF_TotalZuAbschlaege[0].nBetrag, 3);
}

TEST_F(ZugferdTest, AllowancesChargesAndTheDocumentDiscount) {
  JUV_Zugferd_Class zf;
  Start(zf);
  Line(zf, 100, 1, 90, 19);
  Line(zf, 50, 1, 50, 7);
  // The invoice's own totals are the taxed amounts: lines less allowances plus charges.
  Total(zf, 80, 19, 15.20);
  Total(zf, 54.97, 7, 3.85);
  zf.nZF_Rabattsatz = 10;
  zf.nZF_RabattBasisBetrag = 100;
  zf.Add_ZF_ZuAbschlag("false", 19, "VAT", "S", 0.004);  // skipped, leaves no gap
  zf.Add_ZF_ZuAbschlag("false", 19, "VAT", "S", 10);     // the document discount
  zf.Add_ZF_ZuAbschlag("false", 7, "VAT", "S", 0.03);    // a rounding entry
  zf.Add_ZF_ZuAbschlag("true", 7, "VAT", "S", 5);        // a charge
  const fs::path file = Build(zf);
  const std::string ac = "//ApplicableHeaderTradeSettlement/SpecifiedTradeAllowanceCharge";
  EXPECT_EQ(Count(file, ac), 3);
  EXPECT_EQ(X(file, ac + "[1]/ActualAmount"), "10.00");
  EXPECT_EQ(X(file, ac + "[1]/CalculationPercent"), "10.00");
  EXPECT_EQ(X(file, ac + "[1]/BasisAmount"), "100.00");
  EXPECT_EQ(X(file, ac + "[2]/ActualAmount"), "0.03");
  EXPECT_EQ(Count(file, ac + "[2]/CalculationPercent"), 0);
  EXPECT_EQ(Count(file, ac + "[2]/BasisAmount"), 0);
  EXPECT_EQ(X(file, ac + "[2]/Reason"),
            "Individuelle Vereinbarung / Special agreement (evt. Rundungsdifferenz / possible "
            "rounding difference)");
  EXPECT_EQ(X(file, ac + "[3]/ChargeIndicator/Indicator"), "true");
  const std::string sum = "//SpecifiedTradeSettlementHeaderMonetarySummation/";
  EXPECT_EQ(X(file, sum + "LineTotalAmount"), "140.00");  // the lines, nothing else
  EXPECT_EQ(X(file, sum + "ChargeTotalAmount"), "5.00");
  EXPECT_EQ(X(file, sum + "AllowanceTotalAmount"), "10.03");
  EXPECT_EQ(X(file, sum + "TaxBasisTotalAmount"), "134.97");
  EXPECT_EQ(X(file, sum + "TaxTotalAmount"), "19.05");
  const std::string vat = "//ApplicableHeaderTradeSettlement/ApplicableTradeTax";
  EXPECT_EQ(X(file, vat + "[1]/BasisAmount"), "80.00");
  EXPECT_EQ(X(file, vat + "[2]/BasisAmount"), "54.97");
  EXPECT_EQ(X(file, vat + "[2]/CalculatedAmount"), "3.85");
}

TEST_F(ZugferdTest, RefusesWhatCannotBeAnInvoice) {
  struct Case {
    const char* name;
    const char* kind;
    bool date;
    bool line;
    const char* message;
  };
  const Case cases[] = {
      {"unknown kind", "ANGEBOT", true, true, "Dokumentart"},
      {"no issue date", "RECHNUNG", false, true, "Rechnungsdatum"},
      {"no lines", "RECHNUNG", true, false, "Rechnungspositionen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JUV_Zugferd_Class zf;
    Start(zf);
    zf.cZF_TypDokument = c.kind;
    if (!c.date) zf.dZF_RechnungDatum = {};
    if (c.line) Line(zf, 10, 1, 10, 19);
    std::string message;
    EXPECT_FALSE(zf.Set_XML_Individuals(message));
    EXPECT_EQ(message.rfind(":Set_XML_Individuals:", 0), 0u) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // A line total the lines cannot explain.
  JUV_Zugferd_Class zf;
  Start(zf);
  Line(zf, 100, 1, 100, 19);
  Total(zf, 105, 19, 19);
  std::string message;
  EXPECT_FALSE(zf.Set_XML_Individuals(message));
  EXPECT_NE(message.find("Set_ZF_Summenkorrektur"), std::string::npos) << message;
}

TEST_F(ZugferdTest, PartiesFromTheAccountTables) {
  struct Case {
    const char* konto;
    ZfAdresse row;
  };
  const Case cases[] = {
      // A blank country code is domestic; a code SLAND lacks gives no country.
      {"1000001", {"1000001", "Musik GmbH", "Hauptstr. 1", "", "", "10115", "Berlin", "DE", "", ""}},
      {"1000002", {"4711", "Zweiter Name", "Weg 2", "", "", "10115", "Berlin", "FR", "", ""}},
      {"1000003",
       {"1000003", "Eins", "Zwei", "Drei Vier", "Straße 3", "10115", "Berlin", "CH", "", ""}},
      {"1000004", {"1000004", "Eins", "Zwei", "Drei", "Straße 4", "10115", "Berlin", "", "", ""}},
      {"1000005", {"1000005", "Eins", "Zwei", "Drei", "Vier", "10115", "Berlin", "DE", "", ""}},
      {"1234567", {}},
      {"100000", {}},  // a shorter key finds no longer one
  };
  JUV_Zugferd_Class zf;
  zf.cZF_KontoAlias = "SKUND";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.konto);
    const ZfAdresse& want = c.row;
    const ZfAdresse got = zf.Get_ZF_Adresse(c.konto);
    EXPECT_EQ(got.cID, want.cID);
    EXPECT_EQ(got.cName, want.cName);
    EXPECT_EQ(got.cZeile1, want.cZeile1);
    EXPECT_EQ(got.cZeile2, want.cZeile2);
    EXPECT_EQ(got.cZeile3, want.cZeile3);
    EXPECT_EQ(got.cLand, want.cLand);
  }
}

TEST_F(ZugferdTest, BookingAccountsOfTheCustomerRule) {
  oMainWindow().cJUV_Kunde = "ZELMORAK";
  auto area = Tables().Find("SKUND");
  ASSERT_TRUE(LESEN("SKUND", 1, Value("1000001")));
  ASSERT_TRUE(SATZSPERRE("SKUND"));
  ASSERT_TRUE(area->Put("BUCHKTO_L", Value("0000123")).ok());
  ASSERT_TRUE(area->Put("BUCHKTO_V", Value("  456")).ok());
  ASSERT_TRUE(CommitAndUnlock("SKUND"));
  struct Case {
    const char* rgnr;
    const char* id;
  };
  const Case cases[] = {
      {"RE-X1", "123"},  // not from a sales order
      {"RE-V1", "456"},  // a sales order of another publisher
      {"RE-K1", "123"},  // publisher KRN keeps BUCHKTO_L
  };
  JUV_Zugferd_Class zf;
  zf.cZF_KontoAlias = "SKUND";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgnr);
    zf.cZF_RechnungNr = c.rgnr;
    EXPECT_EQ(zf.Get_ZF_Adresse("1000001").cID, c.id);
  }
}

TEST_F(ZugferdTest, BuyerAndShipToInTheDocument) {
  JUV_Zugferd_Class zf;
  Start(zf, "1000003");
  zf.cZF_Konto_LieferEmpf = "5000000";  // read from its own table
  Line(zf, 10, 1, 10, 19);
  Total(zf, 10, 19, 1.9);
  const fs::path file = Build(zf);
  EXPECT_EQ(X(file, "//BuyerTradeParty/Name"), "Eins");
  EXPECT_EQ(X(file, "//BuyerTradeParty/PostalTradeAddress/LineTwo"), "Drei Vier");
  EXPECT_EQ(X(file, "//BuyerTradeParty/PostalTradeAddress/CountryID"), "CH");
  EXPECT_FALSE(zf.lZF_Empf_Inland);
  EXPECT_TRUE(zf.lZF_Empf_Drittland);
  EXPECT_EQ(X(file, "//ShipToTradeParty/ID"), "5000000");
  EXPECT_EQ(X(file, "//ShipToTradeParty/Name"), "Rita Autorin");
  EXPECT_EQ(X(file, "//ShipToTradeParty/PostalTradeAddress/CountryID"), "DE");
  EXPECT_EQ(X(file, "//ActualDeliverySupplyChainEvent/OccurrenceDateTime/DateTimeString"),
            "20261217");
}

TEST_F(ZugferdTest, NotesPeriodAndDeliveryDate) {
  struct Case {
    const char* name;
    plat::Date start, end, delivery;
    int periods;
    const char* occurrence;
  };
  const plat::Date d1 = plat::Date::FromYmd(2026, 11, 1), d2 = plat::Date::FromYmd(2026, 11, 30);
  const Case cases[] = {
      {"whole period and delivery date", d1, d2, d2, 1, "20261130"},
      {"only a start date, no delivery date", d1, {}, {}, 0, "20261217"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JUV_Zugferd_Class zf;
    Start(zf);
    zf.aZF_Rechnungsperiode = {c.start, c.end};
    zf.dZF_LieferDatum = c.delivery;
    zf.cZF_Konto_LieferEmpf = "1000001";  // the buyer himself: no ship-to party
    zf.aZF_Kommentare = {{"AAI", "Erster\x0BHinweis"}, {"", "Zweiter"}};
    Line(zf, 10, 1, 10, 19);
    Total(zf, 10, 19, 1.9);
    const fs::path file = Build(zf);
    EXPECT_EQ(Count(file, "//ExchangedDocument/IncludedNote"), 4);
    EXPECT_EQ(Count(file, "//ExchangedDocument/IncludedNote[2]/SubjectCode"), 0);
    EXPECT_EQ(X(file, "//ExchangedDocument/IncludedNote[3]/Content"), "ErsterHinweis");
    EXPECT_EQ(X(file, "//ExchangedDocument/IncludedNote[3]/SubjectCode"), "AAI");
    EXPECT_EQ(Count(file, "//BillingSpecifiedPeriod"), c.periods);
    if (c.periods == 1) {
      EXPECT_EQ(X(file, "//BillingSpecifiedPeriod/EndDateTime/DateTimeString"), "20261130");
    }
    EXPECT_EQ(Count(file, "//ShipToTradeParty"), 0);
    EXPECT_EQ(X(file, "//ActualDeliverySupplyChainEvent/OccurrenceDateTime/DateTimeString"),
              c.occurrence);
  }
}

TEST_F(ZugferdTest, PaymentMeans) {
  oMainWindow().lCryptCreditCard = true;
  struct Case {
    const char* name;
    const char* konto;
    const char* code;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::pair<std::string, int>> counts;
  };
  const std::string pm = "//SpecifiedTradeSettlementPaymentMeans";
  const Case cases[] = {
      {"transfer to two accounts",
       "1000001",
       "STD",
       {{pm + "[1]/TypeCode", "58"},
        {pm + "[1]/Information", "Überweisung / Transfer"},
        {pm + "[1]/PayeePartyCreditorFinancialAccount/IBANID", "DE02120300000000202051"},
        {pm + "[2]/PayeePartyCreditorFinancialAccount/IBANID", "DE02500105170137075030"},
        {pm + "[2]/PayeeSpecifiedCreditorFinancialInstitution/BICID", "INGDDEFFXXX"},
        {"//PaymentReference", "Rechnung: RE-2026-1 Kunde: 1000001"}},
       {{pm, 2}, {"//CreditorReferenceID", 0}}},
      {"direct debit",
       "1000009",
       "EIN",
       {{pm + "/TypeCode", "59"},
        {"//CreditorReferenceID", "DE98ZZZ09999999999"},
        {pm + "/PayerPartyDebtorFinancialAccount/IBANID", "DE89370400440532013000"}},
       {{pm, 1}, {"//PaymentReference", 0}}},
      {"enciphered card",
       "1000009",
       "KRT",
       {{pm + "/TypeCode", "54"},
        {pm + "/ApplicableTradeSettlementFinancialCard/ID", "1234"},
        {pm + "/ApplicableTradeSettlementFinancialCard/CardholderName", "Karla Karte"}},
       {{pm, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JUV_Zugferd_Class zf;
    Start(zf, c.konto, c.code);
    Line(zf, 10, 1, 10, 19);
    Total(zf, 10, 19, 1.9);
    const fs::path file = Build(zf);
    for (const auto& [path, value] : c.values) EXPECT_EQ(X(file, path), value) << path;
    for (const auto& [path, n] : c.counts) EXPECT_EQ(Count(file, path), n) << path;
  }
}

TEST_F(ZugferdTest, PaymentTypeTexts) {
  JUV_Zugferd_Class zf;
  zf.nZF_Zahlung_Tage = 30;
  ZfZahlart blank = zf.Get_ZF_Zahlart("   ");
  EXPECT_EQ(blank.cArt, "STD");
  EXPECT_EQ(blank.cText, "30 Tage netto / 30 days net");
  zf.nZF_Zahlung_SkontoTage = 10;
  zf.nZF_Zahlung_SkontoProzent = 2;
  EXPECT_EQ(zf.Get_ZF_Zahlart("   ").cTextDE, "30 Tage netto, 10 Tage 2.00 % Skonto");
  EXPECT_EQ(zf.Get_ZF_Zahlart("GUTSCHRIFT").cText, "Gutschrift / credit");
  const ZfZahlart unknown = zf.Get_ZF_Zahlart("ZZZ");
  EXPECT_EQ(unknown.cArt, "UNGÜLTIG");
  EXPECT_EQ(unknown.cText,
            "Zahlungsart ungültig STEXTE/ZAZ: >ZZZ< / Payment type undefined STEXTE/ZAY: >ZZZ<");
  const ZfZahlart no_art = zf.Get_ZF_Zahlart("OHN");
  EXPECT_EQ(no_art.cHinweis, "Zahlungsart: OHN ART-Eintrag fehlt in STEXTE...");
  EXPECT_TRUE(no_art.cText.empty());
  EXPECT_TRUE(responder_.MessageLines().empty());  // no box inside the invoice
}

TEST_F(ZugferdTest, MissingArtIsReportedButTheInvoiceIsBuilt) {
  JUV_Zugferd_Class zf;
  Start(zf, "1000001", "OHN");
  Line(zf, 10, 1, 10, 19);
  Total(zf, 10, 19, 1.9);
  std::string message;
  EXPECT_TRUE(zf.Set_XML_Individuals(message));
  EXPECT_NE(message.find("ART-Eintrag fehlt"), std::string::npos) << message;
}

TEST_F(ZugferdTest, VatCategories) {
  JUV_Zugferd_Class zf;
  zf.cZF_Konto_Empfaenger = "1000002";  // in France, without VAT number
  struct Case {
    const char* kfz;
    double rate;
    std::optional<bool> income;
    const char* code;
  };
  const Case cases[] = {
      {"F  ", 19, std::nullopt, "S"}, {"   ", 0, true, "E"},  {"   ", 0, std::nullopt, "E"},
      {"F  ", 0, std::nullopt, "E"},  {"CH ", 0, false, "G"}, {"XX ", 0, std::nullopt, "G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kfz) + std::to_string(c.rate));
    EXPECT_EQ(zf.Get_ZF_USt_Category_Code(c.kfz, c.rate, c.income).cCode, c.code);
  }
  auto area = Tables().Find("SKUND");
  ASSERT_TRUE(LESEN("SKUND", 1, Value("1000002")));
  ASSERT_TRUE(SATZSPERRE("SKUND"));
  ASSERT_TRUE(area->Put("USTID", Value("FR12345678901")).ok());
  ASSERT_TRUE(CommitAndUnlock("SKUND"));
  EXPECT_EQ(zf.Get_ZF_USt_Category_Code("F  ", 0, std::nullopt).cCode, "AE");
}

TEST_F(ZugferdTest, LifecycleMessages) {
  JUV_Zugferd_Class zf;
  std::string message;
  EXPECT_FALSE(zf.Destroy_XML_Objekt(std::nullopt, message));
  EXPECT_EQ(message, ":Destroy_XML_Objekt: kein XML-Objekt vorhanden!");
  EXPECT_FALSE(zf.Write_XML_File(message));
  ASSERT_TRUE(zf.Create_XML_Objekt(message));
  EXPECT_EQ(zf.nZF_Nachkommastellen_Pos, 4);
  EXPECT_TRUE(zf.lZF_Rabatte_Auf_Positionsebene_Ausgeben);
  EXPECT_EQ(zf.cXML_Pfad, R"(C:\TEMP\)");
  zf.cZF_RechnungNr = "bleibt";
  EXPECT_FALSE(zf.Create_XML_Objekt(message));
  EXPECT_EQ(message, ":Create_XML_Objekt: Das XML-Objekt ist bereits erzeugt worden!");
  EXPECT_EQ(zf.cZF_RechnungNr, "bleibt");
  zf.cZF_TypDokument = "GUTSCHRIFT";
  zf.cZF_Verlag_Aussteller = "JUV";
  zf.cZF_Konto_Empfaenger = "1000001";
  zf.dZF_RechnungDatum = plat::Date::FromYmd(2026, 12, 1);
  zf.cZF_Zahlung_ArtKz = "GUTSCHRIFT";
  Line(zf, -10, 1, -10, 7);
  ASSERT_TRUE(zf.Set_XML_Individuals(message)) << message;
  EXPECT_TRUE(zf.Destroy_XML_Objekt(std::nullopt, message)) << message;  // writes first
  EXPECT_FALSE(zf.oXML);
  ExpectValid(root_ / "C/TEMP/factur-x.xml");
  EXPECT_EQ(X(root_ / "C/TEMP/factur-x.xml", "//ExchangedDocument/TypeCode"), "381");
  ASSERT_TRUE(zf.Create_XML_Objekt(message));
  fs::remove(root_ / "C/TEMP/factur-x.xml");
  EXPECT_TRUE(zf.Destroy_XML_Objekt(false, message));
  EXPECT_FALSE(fs::exists(root_ / "C/TEMP/factur-x.xml"));
}

}  // namespace
}  // namespace juv
