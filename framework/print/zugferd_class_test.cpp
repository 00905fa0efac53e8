// The e-invoice on fixture tables: the document read back with xmllint and
// validated against the official Factur-X EXTENDED schema.

#include "framework/print/zugferd_class.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/business/hex_cipher.h"
#include "framework/util/conversions.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/number_format.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
using plat::Value;

// The standard output of a command line made of test paths only.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// "//A/B[2]/@c" with local names: //*[local-name()="A"]/*[local-name()="B"][2]/@c
std::string LocalPath(const std::string& path) {
  std::string out;
  std::string step;
  auto flush = [&] {
    if (step.empty()) return;
    if (step[0] == '@') {
      out += step;
    } else {
      const size_t bracket = step.find('[');
      out += "*[local-name()=\"" + step.substr(0, bracket) + "\"]";
      if (bracket != std::string::npos) out += step.substr(bracket);
    }
    step.clear();
  };
  for (char c : path) {
    if (c == '/') {
      flush();
      out += '/';
    } else {
      step += c;
    }
  }
  flush();
  return out;
}

class ZugferdTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    saved_charset_ = GetCharsetSettings();
    SetCharsetSettings({true, '\x80'});
    oMainWindow().cCryptKey = plat::Secret("Karten-Schluessel");
    const std::string d = R"(F:\ALLGEM\DATEN\)";
    auto c = [](const char* name, int len) { return plat::table::FieldDescriptor{name, 'C', len, 0}; };

    std::vector<plat::table::FieldDescriptor> zfdata = {
        c("VERLAG", 3),   c("F_NAME", 40),   c("HR_NR", 20),    c("HR_ORT", 20),
        c("ANS_NAME", 30), c("ANS_TEL", 20), c("ANS_FAX", 20),  c("ANS_MAIL", 40),
        c("PLZ", 10),     c("NAME2", 40),    c("NAME3", 40),    c("NAME4", 40),
        c("ORT", 30),     c("KFZ", 3),       c("BUNDLAND", 20), c("USTID", 20),
        c("STEUERNR", 20), c("RECHT_TXT", 60), c("SONST_TXT", 60), c("SEPA_ID", 35)};
    for (int n = 1; n <= 4; ++n) {
      for (const char* f : {"IBAN_", "KTONAME_", "BIC_"}) {
        zfdata.push_back({f + std::to_string(n), 'C', 34, 0});
      }
    }
    std::vector<Value> seller(zfdata.size(), Value(""));
    auto set = [&](std::vector<Value>& row, const std::string& field, const char* value) {
      for (size_t i = 0; i < zfdata.size(); ++i) {
        if (zfdata[i].name == field) row[i] = Value(value);
      }
    };
    for (auto [f, v] : std::vector<std::pair<const char*, const char*>>{
             {"VERLAG", "JUV"}, {"F_NAME", "Juventus Musikverlag GmbH"}, {"HR_NR", "HRB 4711"},
             {"HR_ORT", "München"}, {"ANS_NAME", "Zora Idodo"}, {"ANS_MAIL", "re@juv.example"},
             {"PLZ", "80331"}, {"NAME2", "Notenweg 3"}, {"ORT", "München"}, {"KFZ", "D"},
             {"USTID", "DE123456789"}, {"STEUERNR", "143/123/45678"},
             {"RECHT_TXT", "Geschäftsführer: A. Beispiel"}, {"SONST_TXT", "Danke!"},
             {"SEPA_ID", "DE98ZZZ09999999999"}, {"IBAN_1", "DE02120300000000202051"},
             {"KTONAME_1", "Juventus"}, {"BIC_1", "BYLADEM1001"},
             {"IBAN_3", "DE02500105170137075030"}, {"KTONAME_3", "Juventus 2"},
             {"BIC_3", "INGDDEFFXXX"}}) {
      set(seller, f, v);
    }
    MakeTable(d + "ZFDATA.DBF", zfdata, {seller});
    MakeNtx(d + "ZFDATA.DBF", d + "ZFDATAK1.NTX", "VERLAG");

    const std::vector<plat::table::FieldDescriptor> skund = {
        c("KONTO", 7),   c("BUCHKONTO", 10), c("BUCHKTO_L", 10), c("BUCHKTO_V", 10),
        c("NAME1", 30),  c("NAME2", 30),     c("NAME3", 30),     c("NAME4", 30),
        c("STR", 30),    c("PLZ", 10),       c("ORT", 30),       c("USTID", 20),
        c("KFZ", 3),     c("KK_NR", 20),     c("KK_INH", 30),    c("KK_CRYPTNR", 40),
        c("BANKNAME", 30), c("BANK_IBAN", 34), c("KTO_INH", 30)};
    auto account = [](const char* konto, std::vector<const char*> names, const char* kfz,
                      const char* buchkonto = "") {
      std::vector<Value> row = {Value(konto), Value(buchkonto), Value(""), Value("")};
      for (const char* n : names) row.emplace_back(n);
      row.insert(row.end(), {Value("10115"), Value("Berlin"), Value(""), Value(kfz)});
      row.resize(19, Value(""));
      return row;
    };
    const std::string card = "4111 1111 1111 1234  ";  // as wide as KK_NR
    plat::Result<std::string> crypt = JUV_Hex_EnCrypt(card);
    ASSERT_TRUE(crypt.ok());
    std::vector<Value> card_holder = account("1000009", {"Karten Kunde", "", "", "", "Weg 9"}, "");
    card_holder[13] = Value("[Verschlüsselt]");
    card_holder[14] = Value("Karla Karte");
    card_holder[15] = Value(*crypt);
    card_holder[16] = Value("Sparkasse");
    card_holder[17] = Value("DE89370400440532013000");
    card_holder[18] = Value("Karla Karte");
    MakeTable(d + "SKUND.DBF", skund,
              {account("1000001", {"Musik GmbH", "", "", "", "Hauptstr. 1"}, ""),
               account("1000002", {"", "Zweiter Name", "", "", "Weg 2"}, "F", " 4711"),
               account("1000003", {"Eins", "Zwei", "Drei", "Vier", "Straße 3"}, "CH"),
               account("1000004", {"Eins", "Zwei", "Drei", "", "Straße 4"}, "XX"),
               account("1000005", {"Eins", "Zwei", "Drei", "Vier", ""}, ""), card_holder});
    MakeNtx(d + "SKUND.DBF", d + "SKUNDK1.NTX", "KONTO");
    {
      std::vector<plat::table::FieldDescriptor> rkund(skund.begin(), skund.begin() + 13);
      std::vector<Value> row = account("5000000", {"Rita Autorin", "", "", "", "Platz 5"}, "");
      row.resize(13);
      MakeTable(d + "RKUND.DBF", rkund, {row});
      MakeNtx(d + "RKUND.DBF", d + "RKUNDK1.NTX", "KONTO");
    }
    MakeTable(d + "SLAND.DBF", {c("KFZ", 3), c("EUMITGL", 1), c("ISO_CODE", 2)},
              {{Value("D"), Value("J"), Value("DE")},
               {Value("F"), Value("J"), Value("FR")},
               {Value("CH"), Value("N"), Value("CH")}});
    MakeNtx(d + "SLAND.DBF", d + "SLANDK1.NTX", "KFZ");
    MakeTable(d + "STEXTE.DBF", {c("ART", 3), c("KZ", 3), c("BEZ", 40), c("BEZ2", 40)},
              {{Value("ZAZ"), Value("STD"), Value("Überweisung"), Value("ART=STD ")},
               {Value("ZAY"), Value("STD"), Value("Transfer"), Value("")},
               {Value("ZAZ"), Value("EIN"), Value("Lastschrift"), Value("x art=einzug;")},
               {Value("ZAZ"), Value("KRT"), Value("Kreditkarte"), Value("ART=KARTE")},
               {Value("ZAZ"), Value("OHN"), Value("Ohne Art"), Value("nichts")}});
    MakeNtx(d + "STEXTE.DBF", d + "STEXTEK1.NTX", "ART+KZ");
    MakeTable(d + "FBJOUR.DBF", {c("RGNR", 10), c("QAUFTRAG", 11)},
              {{Value("RE-V1"), Value("V0000001")},
               {Value("RE-K1"), Value("V0000002")},
               {Value("RE-X1"), Value("X0000001")}});
    MakeNtx(d + "FBJOUR.DBF", d + "FBJOURK1.NTX", "RGNR");
    MakeTable(d + "VAUFT0.DBF", {c("AUFTRAG", 10), c("VERLAG", 3)},
              {{Value("0000001"), Value("ABC")}, {Value("0000002"), Value("KRN")}});
    MakeNtx(d + "VAUFT0.DBF", d + "VAUFT0K1.NTX", "AUFTRAG");
    for (const char* t : {"ZFDATA", "SKUND", "RKUND", "SLAND", "STEXTE", "FBJOUR", "VAUFT0"}) {
      ASSERT_TRUE(JUV_USE(t, t, {std::string(t) + "K1"}, "SHARED", d)) << t;
    }
  }

  void TearDown() override {
    SetCharsetSettings(saved_charset_);
    TableAccessTest::TearDown();
  }

  // A fresh invoice of two lines is not set up here: each test fills its own.
  void Start(JUV_Zugferd_Class& zf, const char* konto = "1000001", const char* zahlart = "STD") {
    std::string message;
    ASSERT_TRUE(zf.Create_XML_Objekt(message)) << message;
    zf.cZF_RechnungNr = "RE-2026-1";
    zf.cZF_TypDokument = "RECHNUNG";
    zf.cZF_Verlag_Aussteller = "JUV";
    zf.cZF_Konto_Empfaenger = konto;
    zf.cZF_Zahlung_ArtKz = zahlart;
    zf.dZF_RechnungDatum = plat::Date::FromYmd(2026, 12, 17);
    zf.dZF_Zahlung_Ziel = plat::Date::FromYmd(2027, 1, 16);
  }

  static void Line(JUV_Zugferd_Class& zf, double gross, double qty, double net, double rate,
                   const char* name = "Partitur") {
    zf.Add_ZF_Position();
    ZfPosition& p = zf.aZF_Positionen.back();
    p.cName = name;
    p.cEinheit = "STÜCK";
    p.nBruttoPreis = gross;
    p.nMenge = qty;
    p.nNetto = net;
    p.nUStSatz = rate;
    p.cKategorie = "S";
  }

  static void Total(JUV_Zugferd_Class& zf, double net, double rate, double tax) {
    zf.Add_ZF_Summe();
    zf.aZF_TotalSummen.back() = {net, rate, tax, 0, 0};
  }

  // Builds and writes the document; the file must pass the official schema.
  fs::path Build(JUV_Zugferd_Class& zf) {
    std::string message;
    EXPECT_TRUE(zf.Set_XML_Individuals(message)) << message;
    EXPECT_TRUE(zf.Write_XML_File(message)) << message;
    const fs::path file = root_ / "C/TEMP/factur-x.xml";
    ExpectValid(file);
    return file;
  }

  static void ExpectValid(const fs::path& file) {
    const std::string check = RunCommand("xmllint --noout --schema '" + std::string(kSchema) +
                                         "' '" + file.string() + "' 2>&1; echo rc=$?");
    EXPECT_NE(check.find("validates"), std::string::npos) << check;
    EXPECT_NE(check.find("rc=0"), std::string::npos) << check;
  }

  // The text at the path, back in 1252 (xmllint ends it with a line break).
  static std::string X(const fs::path& file, const std::string& path) {
    std::string text = RunCommand("xmllint --xpath 'string(" + LocalPath(path) + ")' '" +
                                  file.string() + "' 2>/dev/null");
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return plat::text::Utf8ToCp1252(text);
  }
  static int Count(const fs::path& file, const std::string& path) {
    return std::atoi(RunCommand("xmllint --xpath 'count(" + LocalPath(path) + ")' '" +
                                file.string() + "' 2>/dev/null")
                         .c_str());
  }
  static std::vector<std::string> ChildNames(const fs::path& file, const char* local) {
    pugi::xml_document doc;
    doc.load_file(file.c_str());
    std::vector<std::string> names;
    pugi::xml_node node = doc.find_node([local](pugi::xml_node n) {
      return std::string(n.name()) == std::string("ram:") + local;
    });
    for (pugi::xml_node child : node.children()) names.push_back(child.name());
    return names;
  }

  static constexpr const char* kSchema = JUV_FACTURX_XSD;
  CharsetSettings saved_charset_;
};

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

TEST(ZugferdSumsTest, RoundingIsCorrectedAndLargerDifferencesRefused) {
  struct Case {
    const char* name;
    double basis, tax;  // of the VAT row
    bool ok;
    double basis_after, tax_after;
  };
  const Case cases[] = {
      {"rounding moved", 99.9999, 18.9996, true, 100.00, 19.00},
      {"below the threshold", 100.00005, 19, true, 100.00005, 19},
      {"a real difference", 95, 19, false, 95, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JUV_Zugferd_Class zf;
    zf.Add_ZF_Position();
    zf.aZF_Positionen.back().nUStSatz = 19;
    zf.Add_ZF_Summe();
    zf.aZF_TotalSummen.back() = {100, 19, 19, 0, 0};
    zf.Add_ZF_Zu_VAT_KAT_Summen(c.basis, 19, c.tax, "S", "");
    std::string message;
    EXPECT_EQ(zf.Set_ZF_Summenkorrektur(message), c.ok);
    EXPECT_NEAR(zf.aZF_Total_VAT_KAT_Summen[0].nBasis, c.basis_after, 1e-9);
    EXPECT_NEAR(zf.aZF_Total_VAT_KAT_Summen[0].nUSt, c.tax_after, 1e-9);
    if (!c.ok) {
      EXPECT_NE(message.find("19.00"), std::string::npos) << message;
      EXPECT_NE(message.find("100.0000"), std::string::npos) << message;
      EXPECT_NE(message.find("95.0000"), std::string::npos) << message;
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
  Total(zf, 90, 19, 17.10);
  Total(zf, 50, 7, 3.50);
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
  EXPECT_EQ(X(file, sum + "ChargeTotalAmount"), "5.00");
  EXPECT_EQ(X(file, sum + "AllowanceTotalAmount"), "10.03");
  EXPECT_EQ(X(file, sum + "TaxBasisTotalAmount"), "140.00");
  EXPECT_EQ(X(file, sum + "LineTotalAmount"), "145.03");  // basis + allowances - charges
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
      // A blank country code has no SLAND record.
      {"1000001", {"1000001", "Musik GmbH", "Hauptstr. 1", "", "", "10115", "Berlin", "??", "", ""}},
      {"1000002", {"4711", "Zweiter Name", "Weg 2", "", "", "10115", "Berlin", "FR", "", ""}},
      {"1000003",
       {"1000003", "Eins", "Zwei", "Drei Vier", "Straße 3", "10115", "Berlin", "CH", "", ""}},
      {"1000004", {"1000004", "Eins", "Zwei", "Drei", "Straße 4", "10115", "Berlin", "??", "", ""}},
      {"1000005", {"1000005", "Eins", "Zwei", "Drei", "Vier", "10115", "Berlin", "??", "", ""}},
      {"1234567", {}},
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
  zf.cZF_Konto_LieferEmpf = "5000000";  // read from the buyer's table, as the body does
  Line(zf, 10, 1, 10, 19);
  Total(zf, 10, 19, 1.9);
  const fs::path file = Build(zf);
  EXPECT_EQ(X(file, "//BuyerTradeParty/Name"), "Eins");
  EXPECT_EQ(X(file, "//BuyerTradeParty/PostalTradeAddress/LineTwo"), "Drei Vier");
  EXPECT_EQ(X(file, "//BuyerTradeParty/PostalTradeAddress/CountryID"), "CH");
  EXPECT_FALSE(zf.lZF_Empf_Inland);
  EXPECT_TRUE(zf.lZF_Empf_Drittland);
  EXPECT_EQ(X(file, "//ShipToTradeParty/ID"), "");  // 5000000 is not in SKUND
  EXPECT_EQ(X(file, "//ShipToTradeParty/PostalTradeAddress/CountryID"), "");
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
       {{pm + "[1]/TypeCode", "1"},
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
  zf.dZF_RechnungDatum = plat::Date::FromYmd(2026, 12, 1);
  zf.cZF_Zahlung_ArtKz = "GUTSCHRIFT";
  Line(zf, -10, 1, -10, 7);
  ASSERT_TRUE(zf.Set_XML_Individuals(message)) << message;
  EXPECT_TRUE(zf.Destroy_XML_Objekt(std::nullopt, message)) << message;  // writes first
  EXPECT_FALSE(zf.oXML);
  ExpectValid(root_ / "C/TEMP/factur-x.xml");
  EXPECT_EQ(X(root_ / "C/TEMP/factur-x.xml", "//ExchangedDocument/TypeCode"), "384");
  ASSERT_TRUE(zf.Create_XML_Objekt(message));
  fs::remove(root_ / "C/TEMP/factur-x.xml");
  EXPECT_TRUE(zf.Destroy_XML_Objekt(false, message));
  EXPECT_FALSE(fs::exists(root_ / "C/TEMP/factur-x.xml"));
}

}  // namespace
}  // namespace juv
