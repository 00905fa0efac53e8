#pragma once
// Test fixture of the e-invoice: the tables an invoice reads (ZFDATA, SKUND,
// RKUND, SLAND, STEXTE, FBJOUR, VAUFT0) on the table fixture's drives, and
// the reads of a written document with xmllint and the official Factur-X
// EXTENDED schema.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/business/hex_cipher.h"
#include "framework/print/zugferd_class.h"
#include "framework/print/zugferd_rule_table.h"
#include "framework/util/conversions.h"
#include "platform/report/testing/pdf_check.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/number_format.h"

namespace juv::zf_test {

namespace fs = std::filesystem;
using plat::Value;

using plat::report::testing::RunCommand;

inline std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// "//A/B[2]/@c" with local names: //*[local-name()="A"]/*[local-name()="B"][2]/@c
inline std::string LocalPath(const std::string& path) {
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
    auto c = [](const char* name, int len) {
      return plat::table::FieldDescriptor{name, 'C', len, 0};
    };

    std::vector<plat::table::FieldDescriptor> zfdata = {
        c("VERLAG", 3),    c("F_NAME", 40),    c("HR_NR", 20),     c("HR_ORT", 20),
        c("ANS_NAME", 30), c("ANS_TEL", 20),   c("ANS_FAX", 20),   c("ANS_MAIL", 40),
        c("PLZ", 10),      c("NAME2", 40),     c("NAME3", 40),     c("NAME4", 40),
        c("ORT", 30),      c("KFZ", 3),        c("BUNDLAND", 20),  c("USTID", 20),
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
             {"VERLAG", "JUV"},
             {"F_NAME", "Juventus Musikverlag GmbH"},
             {"HR_NR", "HRB 4711"},
             {"HR_ORT", "München"},
             {"ANS_NAME", "Zora Idodo"},
             {"ANS_MAIL", "re@juv.example"},
             {"PLZ", "80331"},
             {"NAME2", "Notenweg 3"},
             {"ORT", "München"},
             {"KFZ", "D"},
             {"USTID", "DE123456789"},
             {"STEUERNR", "143/123/45678"},
             {"RECHT_TXT", "Geschäftsführer: A. Beispiel"},
             {"SONST_TXT", "Danke!"},
             {"SEPA_ID", "DE98ZZZ09999999999"},
             {"IBAN_1", "DE02120300000000202051"},
             {"KTONAME_1", "Juventus"},
             {"BIC_1", "BYLADEM1001"},
             {"IBAN_3", "DE02500105170137075030"},
             {"KTONAME_3", "Juventus 2"},
             {"BIC_3", "INGDDEFFXXX"}}) {
      set(seller, f, v);
    }
    MakeTable(d + "ZFDATA.DBF", zfdata, {seller});
    MakeNtx(d + "ZFDATA.DBF", d + "ZFDATAK1.NTX", "VERLAG");

    const std::vector<plat::table::FieldDescriptor> skund = {
        c("KONTO", 7),     c("BUCHKONTO", 10), c("BUCHKTO_L", 10), c("BUCHKTO_V", 10),
        c("NAME1", 30),    c("NAME2", 30),     c("NAME3", 30),     c("NAME4", 30),
        c("STR", 30),      c("PLZ", 10),       c("ORT", 30),       c("USTID", 20),
        c("KFZ", 3),       c("KK_NR", 20),     c("KK_INH", 30),    c("KK_CRYPTNR", 40),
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
      // The authors' accounts, with their own bank and tax number.
      std::vector<plat::table::FieldDescriptor> rkund(skund.begin(), skund.begin() + 13);
      for (auto [name, len] : std::vector<std::pair<const char*, int>>{
               {"BANK_IBAN", 34}, {"BANK_SWIFT", 11}, {"KTO_INH", 30}, {"STEUERNR", 20}}) {
        rkund.push_back(c(name, len));
      }
      std::vector<Value> row = account("5000000", {"Rita Autorin", "", "", "", "Platz 5"}, "");
      row.resize(13);
      for (const char* v :
           {"DE75512108001245126199", "SOGEDEFFXXX", "Rita Autorin", "143/999/12345"}) {
        row.emplace_back(v);
      }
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
    // Every invoice of the tests keeps the business rules.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str()));
    EXPECT_EQ(BrokenRules(doc), std::vector<std::string>{});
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
    pugi::xml_node node = doc.find_node(
        [local](pugi::xml_node n) { return std::string(n.name()) == std::string("ram:") + local; });
    for (pugi::xml_node child : node.children()) names.push_back(child.name());
    return names;
  }

  static constexpr const char* kSchema = JUV_FACTURX_XSD;
  CharsetSettings saved_charset_;
};

}  // namespace juv::zf_test
