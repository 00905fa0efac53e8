#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/print/druck_standard.h"

namespace juv {
namespace {

class BankDataTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    const char* rkund = R"(F:\ALLGEM\DATEN\RKUND.DBF)";
    std::vector<plat::table::FieldDescriptor> fields = {{"KONTO", 'C', 7, 0}};
    for (const char* name :
         {"AB_IBAN", "SWIFT_ADR", "AB_NAME_1", "AB_NAME_2", "AB_NAME_3", "AB_NAME_4", "AB_KTO",
          "AB_KTO_INH", "BANKBLZ", "BANKNAME", "BANKKTO", "BANK_SWIFT", "BANK_IBAN", "KTO_INH"}) {
      fields.push_back({name, 'C', std::string_view(name) == "BANKBLZ" ? 9 : 30, 0});
    }
    fields.push_back({"AB_KFZ", 'C', 3, 0});
    auto row = [](const char* konto, const char* blz, const char* kto, const char* bankname,
                  const char* ab_kfz, const char* ab_iban) {
      return std::vector<plat::Value>{
          plat::Value(konto),     plat::Value(ab_iban), plat::Value("SWIFTXX"),
          plat::Value("Banque"),  plat::Value(""),      plat::Value(""),
          plat::Value(""),        plat::Value("FR-KTO"), plat::Value("Inhaber FR"),
          plat::Value(blz),       plat::Value(bankname), plat::Value(kto),
          plat::Value("BICDEFF"), plat::Value(" DE02 1234 "), plat::Value("Zora Idodo"),
          plat::Value(ab_kfz)};
    };
    MakeTable(rkund, fields,
              {row("1000001", " 12345678", " 4711 ", " Sparkasse ", "", ""),
               row("1000002", "12345678", "4711", "Sparkasse", "F", "FR76 3000"),
               row("1000003", "", "", "", "", ""),
               row("1000004", "1", "2", "B", "ZZ", "X")});
    MakeNtx(rkund, R"(F:\ALLGEM\DATEN\RKUNDK1.NTX)", "KONTO");
    const char* sland = R"(F:\ALLGEM\DATEN\SLAND.DBF)";
    MakeTable(sland, {{"KFZ", 'C', 3, 0}, {"LAND", 'C', 30, 0}},
              {{plat::Value("F"), plat::Value(" Frankreich ")}});
    MakeNtx(sland, R"(F:\ALLGEM\DATEN\SLANDK1.NTX)", "KFZ");
    ASSERT_TRUE(JUV_USE("RKUND", "RKUND", {"RKUNDK1"}, "SHARED", R"(F:\ALLGEM\DATEN\)"));
    ASSERT_TRUE(JUV_USE("SLAND", "SLAND", {"SLANDK1"}, "SHARED", R"(F:\ALLGEM\DATEN\)"));
    ASSERT_TRUE(Tables().Find("RKUND")->Goto(3).ok());
  }

  DruckStandard job_;
};

TEST_F(BankDataTest, FillsTheTemplate) {
  struct Case {
    const char* name;
    const char* konto;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"no blocks; soft breaks become CR", "1000001", "BLZ <BLZ>\x8D\nKonto <KONTO/TRIM>",
       "BLZ  12345678\r\nKonto 4711"},
      {"a full block loses only its markers", "1000001", "[[Bank: <BANKNAME>]]!",
       "Bank: Sparkasse!"},
      {"an empty value drops the block and its line break", "1000001",
       "A\r\n[[Name2: <AUSLBANK_NAME2>]]  \r\nB", "A\r\nB"},
      {"a foreign bank hides the BLZ block, outside it stays", "1000002",
       "[[BLZ <BLZ>\r\n]]IBAN <AUSLBANK_IBAN> <BLZ> <AUSLBANK_LAND>",
       "IBAN FR76 3000 12345678  Frankreich"},  // outside a block <BLZ> keeps its blanks
      {"no foreign bank: empty country, a block with it vanishes", "1000001",
       "[[Land <AUSLBANK_LAND>]]<KONTO-IBAN>", "DE02 1234"},
      {"an open [[ is dropped, its placeholders filled", "1000001", "x [[<BANKNAME> y",
       "x Sparkasse y"},
      {"an unknown account leaves the template", "9999999", "<BLZ>\x8D\n", "<BLZ>\x8D\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(job_.Bankdaten_RKUND_Ersetzen(plat::Value(c.konto), c.text), c.expected);
    EXPECT_EQ(Tables().Current(), Tables().Find("RKUND"));
    EXPECT_EQ(Tables().Find("RKUND")->recno(), 3u);
  }
}

TEST_F(BankDataTest, UnknownCountryCodeIsNamed) {
  EXPECT_EQ(job_.Bankdaten_RKUND_Ersetzen(plat::Value("1000004"), "<AUSLBANK_LAND>"),
            "ZZ  ungültiges KFZ-Kennzeichen!");
}

TEST_F(BankDataTest, LastFour) {
  const std::pair<const char*, const char*> cases[] = {
      {" 1234567890 ", "xxxxxx7890"}, {" 1234 ", "1234"}, {"12", "12"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(job_.GetOnlyLastFourXOther(in), out) << in;
}

}  // namespace
}  // namespace juv
