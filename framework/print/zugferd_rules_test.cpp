// The e-invoice against the EN 16931 business rules: a table of invoice
// cases, each document checked against the Factur-X EXTENDED schema and
// against rules written as XPath checks from the public rule texts; the
// cases that cannot be an invoice are refused with their message.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "framework/print/zugferd_class.h"
#include "framework/print/zugferd_rule_table.h"
#include "framework/print/zugferd_test_fixture.h"

namespace juv::zugferd_rules_test {
namespace {

namespace fs = std::filesystem;
using plat::Value;
using namespace zf_test;  // NOLINT: the rule table's paths

class ZugferdRulesTest : public zf_test::ZugferdTest {
 protected:
  // Changes one field of one record of a fixture table.
  void SetField(const char* alias, const char* key, const char* field, const char* value) {
    ASSERT_TRUE(LESEN(alias, 1, Value(key)));
    ASSERT_TRUE(SATZSPERRE(alias));
    ASSERT_TRUE(Tables().Find(alias)->Put(field, Value(value)).ok());
    ASSERT_TRUE(CommitAndUnlock(alias));
  }
};

TEST_F(ZugferdRulesTest, InvoiceCasesKeepTheBusinessRules) {
  using Setup = std::function<void(JUV_Zugferd_Class&)>;
  struct Case {
    const char* name;
    Setup setup;
    const char* refused;  // part of the message; nullptr: an invoice
    std::vector<std::pair<std::string, std::string>> values;  // XPath, text
  };
  const std::string sum = kSum + "/ram:";
  const std::string seller = kAgreement + "/ram:SellerTradeParty/";
  const std::string buyer = kAgreement + "/ram:BuyerTradeParty/";
  const std::string means = kSettle + "/ram:SpecifiedTradeSettlementPaymentMeans/";
  const std::string doc_ac = kSettle + "/ram:SpecifiedTradeAllowanceCharge";
  const std::string line1 = kLines + "[1]/";
  const Case cases[] = {
      {"normal",
       [](JUV_Zugferd_Class& zf) {
         Line(zf, 100, 1, 100, 19);
         Total(zf, 100, 19, 19);
       },
       nullptr,
       {{seller + "ram:Name", "Juventus Musikverlag GmbH"},
        {buyer + "ram:Name", "Musik GmbH"},
        {buyer + "ram:PostalTradeAddress/ram:CountryID", "DE"},  // blank KFZ: domestic
        {sum + "GrandTotalAmount", "119.00"},
        {means + "ram:TypeCode", "58"},
        {means + "ram:PayeePartyCreditorFinancialAccount/ram:IBANID", "DE02120300000000202051"},
        {"count(" + line1 + kGross + "/ram:AppliedTradeAllowanceCharge)", "0"}}},
      {"several rates",
       [](JUV_Zugferd_Class& zf) {
         Line(zf, 100, 1, 100, 19);
         Line(zf, 25, 2, 50, 7);
         Line(zf, 20, 1, 20, 0, "Leihgebühr");
         zf.aZF_Positionen.back().cKategorie = "E";
         zf.aZF_Positionen.back().cBefreiungsgrund = "Steuerfrei nach § 4 Nr. 20 UStG";
         Total(zf, 100, 19, 19);
         Total(zf, 50, 7, 3.5);
         Total(zf, 20, 0, 0);
       },
       nullptr,
       {{"count(" + kSettle + "/ram:ApplicableTradeTax)", "3"},
        {sum + "TaxBasisTotalAmount", "170.00"},
        {sum + "TaxTotalAmount", "22.50"},
        {sum + "GrandTotalAmount", "192.50"}}},
      {"document discount of 3 %",
       [](JUV_Zugferd_Class& zf) {
         Line(zf, 100, 1, 100, 19);
         Line(zf, 50, 1, 50, 7);
         zf.nZF_Rabattsatz = 3;
         zf.nZF_RabattBasisBetrag = 150;
         Total(zf, 97, 19, 18.43);
         Total(zf, 48.5, 7, 3.40);
       },
       nullptr,
       {{sum + "LineTotalAmount", "150.00"},
        {sum + "AllowanceTotalAmount", "4.50"},
        {sum + "TaxBasisTotalAmount", "145.50"},
        {sum + "TaxTotalAmount", "21.83"},
        {doc_ac + "[1]/ram:CalculationPercent", "3.00"},
        {doc_ac + "[1]/ram:BasisAmount", "100.00"},
        {doc_ac + "[2]/ram:ActualAmount", "1.50"},
        {doc_ac + "[2]/ram:CategoryTradeTax/ram:RateApplicablePercent", "7.00"}}},
      {"discount folded into the lines",
       [](JUV_Zugferd_Class& zf) {
         Line(zf, 100, 1, 97, 19);
         Line(zf, 50, 1, 48.5, 7);
         Total(zf, 97, 19, 18.43);
         Total(zf, 48.5, 7, 3.40);
       },
       nullptr,
       {{sum + "LineTotalAmount", "145.50"},
        {sum + "AllowanceTotalAmount", "0.00"},
        {line1 + kGross + "/ram:AppliedTradeAllowanceCharge/ram:ActualAmount", "3.0000"}}},
      {"discount in the lines and again on the document",
       [](JUV_Zugferd_Class& zf) {
         Line(zf, 100, 1, 97, 19);
         Line(zf, 50, 1, 48.5, 7);
         zf.Add_ZF_ZuAbschlag("false", 19, "VAT", "S", 3);
         zf.Add_ZF_ZuAbschlag("false", 7, "VAT", "S", 1.5);
         Total(zf, 97, 19, 18.43);
         Total(zf, 48.5, 7, 3.40);
       },
       "Nettobetrag zum Steuersatz 19.00 %: Rechnung 97.0000, Positionen 94.0000",
       {}},
      {"freight charge",
       [](JUV_Zugferd_Class& zf) {
         Line(zf, 100, 1, 100, 19);
         zf.Add_ZF_ZuAbschlag("true", 19, "VAT", "S", 5);
         zf.aZF_TotalZuAbschlaege.back().cGrund = "Fracht / Freight";
         Total(zf, 105, 19, 19.95);
       },
       nullptr,
       {{sum + "ChargeTotalAmount", "5.00"},
        {sum + "TaxBasisTotalAmount", "105.00"},
        {kSettle + "/ram:ApplicableTradeTax/ram:BasisAmount", "105.00"},
        {sum + "GrandTotalAmount", "124.95"},
        {doc_ac + "/ram:Reason", "Fracht / Freight"}}},
      {"credit note",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_TypDokument = "GUTSCHRIFT";
         zf.cZF_Bezug_RechnungNr = "RE-2026-0";
         zf.dZF_Bezug_RechnungDatum = plat::Date::FromYmd(2026, 11, 30);
         Line(zf, -24.90, 1, -24.90, 7);
         Total(zf, -24.90, 7, -1.74);
       },
       nullptr,
       {{kRoot + "/rsm:ExchangedDocument/ram:TypeCode", "381"},
        {line1 + kGross + "/ram:ChargeAmount", "24.9000"},
        {line1 + kNet, "24.9000"},
        {line1 + "ram:SpecifiedLineTradeDelivery/ram:BilledQuantity", "1"},
        {sum + "DuePayableAmount", "26.64"},
        {kSettle + "/ram:InvoiceReferencedDocument/ram:IssuerAssignedID", "RE-2026-0"}}},
      {"reversal names the invoice",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_TypDokument = "STORNO";
         zf.cZF_Bezug_RechnungNr = "RE-2026-0";
         Line(zf, 24.90, 1, -24.90, 7);
       },
       nullptr,
       {{kRoot + "/rsm:ExchangedDocument/ram:TypeCode", "384"},
        {line1 + "ram:SpecifiedLineTradeDelivery/ram:BilledQuantity", "-1"},
        {line1 + kNet, "24.9000"},
        {kSettle + "/ram:InvoiceReferencedDocument/ram:IssuerAssignedID", "RE-2026-0"}}},
      {"reversal without the invoice",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_TypDokument = "STORNO";
         Line(zf, 24.90, 1, -24.90, 7);
       },
       "stornierten Rechnung",
       {}},
      {"royalty statement",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_TypDokument = "TANTIEME";
         zf.cZF_Konto_Empfaenger = "5000000";
         Line(zf, 1000, 1, 1000, 7, "Tantiemen 2026");
         Total(zf, 1000, 7, 70);
       },
       nullptr,
       {{kRoot + "/rsm:ExchangedDocument/ram:TypeCode", "389"},
        {seller + "ram:Name", "Rita Autorin"},  // the party paid sells
        {seller + "ram:ID", "5000000"},
        {buyer + "ram:Name", "Juventus Musikverlag GmbH"},
        {means + "ram:TypeCode", "58"},
        {means + "ram:PayeePartyCreditorFinancialAccount/ram:IBANID", "DE75512108001245126199"},
        {sum + "DuePayableAmount", "1070.00"}}},
      {"unknown publisher",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_Verlag_Aussteller = "XYZ";
         Line(zf, 100, 1, 100, 19);
       },
       "Verlag >XYZ< fehlt in ZFDATA",
       {}},
      {"no publisher code",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_Verlag_Aussteller = "";
         Line(zf, 100, 1, 100, 19);
       },
       "fehlt in ZFDATA",
       {}},
      {"buyer not in its table",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_Konto_Empfaenger = "1000077";
         Line(zf, 100, 1, 100, 19);
       },
       "Konto des Rechnungsempfängers >1000077< fehlt in SKUND",
       {}},
      {"buyer country SLAND lacks",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_Konto_Empfaenger = "1000004";
         Line(zf, 100, 1, 100, 19);
       },
       "Länderkennzeichen >XX< fehlt in SLAND",
       {}},
      {"delivery party",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_Konto_LieferEmpf = "1000003";
         Line(zf, 100, 1, 100, 19);
       },
       nullptr,
       {{"//ram:ShipToTradeParty/ram:ID", "1000003"},
        {"//ram:ShipToTradeParty/ram:Name", "Eins"},
        {"//ram:ShipToTradeParty/ram:PostalTradeAddress/ram:CountryID", "CH"}}},
      {"delivery party not in its table",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_Konto_LieferEmpf = "1000077";
         Line(zf, 100, 1, 100, 19);
       },
       "Lieferkonto >1000077< fehlt in SKUND",
       {}},
      {"reverse charge without the buyer's VAT number",
       [](JUV_Zugferd_Class& zf) {
         zf.cZF_Konto_Empfaenger = "1000002";
         Line(zf, 100, 1, 100, 0);
         zf.aZF_Positionen.back().cKategorie = "AE";
         zf.aZF_Positionen.back().cBefreiungsgrund = "Reverse-Charge";
       },
       "USt-IdNr. des Käufers fehlt",
       {}},
      {"many small lines",
       [](JUV_Zugferd_Class& zf) {
         for (int n = 0; n < 10; ++n) Line(zf, 0.15, 1, 0.15, 19);
         Total(zf, 1.50, 19, 0.30);  // the tax summed line by line
       },
       nullptr,
       {{sum + "TaxBasisTotalAmount", "1.50"},
        {sum + "TaxTotalAmount", "0.29"},  // 19 % of 1.50, rounded once
        {sum + "GrandTotalAmount", "1.79"}}},
      {"line discount on the line",
       [](JUV_Zugferd_Class& zf) {
         Line(zf, 10, 3, 20, 19);
         Total(zf, 20, 19, 3.80);
       },
       nullptr,
       {{line1 + kGross + "/ram:AppliedTradeAllowanceCharge/ram:ActualAmount", "3.3333"},
        {line1 + kNet, "6.6667"},
        {line1 + kLineNet, "20.00"}}},
      {"line discounts to the document",
       [](JUV_Zugferd_Class& zf) {
         zf.lZF_Rabatte_Auf_Positionsebene_Ausgeben = false;
         Line(zf, 10, 3, 20, 19);
         Line(zf, 10, 1, 12, 19);  // dearer than its price: the net price alone
         Total(zf, 32, 19, 6.08);
       },
       nullptr,
       {{sum + "LineTotalAmount", "42.00"},
        {sum + "AllowanceTotalAmount", "10.00"},
        {line1 + kLineNet, "30.00"},
        {kLines + "[2]/" + kLineNet, "12.00"},  // no gross price: the net stands
        {sum + "TaxBasisTotalAmount", "32.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JUV_Zugferd_Class zf;
    Start(zf);
    c.setup(zf);
    std::string message;
    const bool built = zf.Set_XML_Individuals(message);
    if (c.refused != nullptr) {
      EXPECT_FALSE(built);
      EXPECT_EQ(message.rfind(":Set_", 0), 0u) << message;
      EXPECT_NE(message.find(c.refused), std::string::npos) << message;
      continue;
    }
    ASSERT_TRUE(built) << message;
    ASSERT_TRUE(zf.Write_XML_File(message)) << message;
    const fs::path file = root_ / "C/TEMP/factur-x.xml";
    ExpectValid(file);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    EXPECT_EQ(BrokenRules(doc), std::vector<std::string>{});
    for (const auto& [path, value] : c.values) {
      EXPECT_EQ(plat::text::Utf8ToCp1252(pugi::xpath_query(path.c_str()).evaluate_string(doc)),
                value)
          << path;
    }
  }
}

// The checks themselves: a document made wrong by hand breaks its rules.
TEST_F(ZugferdRulesTest, TheRulesCatchWhatTheyCheck) {
  JUV_Zugferd_Class zf;
  Start(zf);
  Line(zf, 100, 1, 100, 19);
  Line(zf, 50, 1, 50, 7);
  const fs::path file = Build(zf);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  ASSERT_EQ(BrokenRules(doc), std::vector<std::string>{});
  auto node = [&doc](const std::string& path) { return doc.select_node(path.c_str()).node(); };
  node(kSum + "/ram:LineTotalAmount").text().set("150.03");
  node(kSettle + "/ram:ApplicableTradeTax[2]/ram:CalculatedAmount").text().set("3.51");
  node(kSettle + "/ram:ApplicableTradeTax[1]/ram:BasisAmount").text().set("101.00");
  node(kAgreement + "/ram:BuyerTradeParty/ram:PostalTradeAddress/ram:CountryID").text().set("??");
  node(kAgreement + "/ram:SellerTradeParty/ram:Name").text().set("");
  std::vector<std::string> ids;
  for (const std::string& broken : BrokenRules(doc))
    ids.push_back(broken.substr(0, broken.find(':')));
  for (const char* id : {"BR-06", "BR-CO-10", "BR-CO-13", "BR-x-08", "BR-CO-14", "BR-CO-17",
                         "BR-CL-14", "leer", "Platzhalter"}) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  }
}

TEST_F(ZugferdRulesTest, ASellerAccountWithoutBicLeavesTheElementOut) {
  SetField("ZFDATA", "JUV", "BIC_1", "");
  SetField("ZFDATA", "JUV", "KTONAME_3", "");
  JUV_Zugferd_Class zf;
  Start(zf);
  Line(zf, 100, 1, 100, 19);
  const fs::path file = Build(zf);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  EXPECT_EQ(BrokenRules(doc), std::vector<std::string>{});
  const std::string means = "//ram:SpecifiedTradeSettlementPaymentMeans";
  EXPECT_EQ(doc.select_nodes((means + "[1]/ram:PayeeSpecifiedCreditorFinancialInstitution").c_str())
                .size(),
            0u);
  EXPECT_EQ(doc.select_nodes(
                   (means + "[2]/ram:PayeePartyCreditorFinancialAccount/ram:AccountName").c_str())
                .size(),
            0u);
  EXPECT_EQ(X(file,
              "//SpecifiedTradeSettlementPaymentMeans[2]/"
              "PayeeSpecifiedCreditorFinancialInstitution/BICID"),
            "INGDDEFFXXX");
}

TEST_F(ZugferdRulesTest, SellerWithoutAnyTaxNumberIsRefused) {
  SetField("ZFDATA", "JUV", "USTID", "");
  SetField("ZFDATA", "JUV", "STEUERNR", "");
  JUV_Zugferd_Class zf;
  Start(zf);
  Line(zf, 100, 1, 100, 19);
  std::string message;
  EXPECT_FALSE(zf.Set_XML_Individuals(message));
  EXPECT_NE(
      message.find("Verlag >JUV< in ZFDATA: USt-IdNr. oder Steuernummer des Verkäufers fehlt"),
      std::string::npos)
      << message;
}

TEST_F(ZugferdRulesTest, ControlCharactersLeaveTheFileWellFormedAndAreLogged) {
  SetField("ZFDATA", "JUV", "NAME2", "Notenweg\x01 3");
  JUV_Zugferd_Class zf;
  Start(zf);
  Line(zf, 100, 1, 100, 19);
  zf.aZF_Positionen.back().cArtikelNr =
      "A-\x02"
      "17";
  const fs::path file = Build(zf);
  const std::string bytes = zf_test::Slurp(file);
  EXPECT_EQ(bytes.find("&#"), std::string::npos);
  EXPECT_EQ(X(file, "//SellerTradeParty/PostalTradeAddress/LineOne"), "Notenweg 3");
  EXPECT_EQ(X(file, "//SpecifiedTradeProduct/SellerAssignedID"), "A-17");
  std::string log;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (entry.path().filename() == "JUV_QPSYSLOG.TXT") log += zf_test::Slurp(entry.path());
  }
  EXPECT_NE(log.find("E-Rechnung RE-2026-1: Steuerzeichen"), std::string::npos) << log;
  EXPECT_NE(log.find("ram:SellerTradeParty|ram:PostalTradeAddress|ram:LineOne"), std::string::npos)
      << log;
  EXPECT_NE(log.find("ram:SpecifiedTradeProduct|ram:SellerAssignedID"), std::string::npos) << log;
}

}  // namespace
}  // namespace juv::zugferd_rules_test
