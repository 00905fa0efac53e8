#include <gtest/gtest.h>

#include "framework/base/main_window_config.h"
#include "framework/business/hex_cipher.h"
#include "framework/print/print_fields_test_fixture.h"
#include "platform/report/report_codes.h"

namespace juv {
namespace {

class PaymentVariablesTest : public PrintFieldsTest {
 protected:
  void SetUp() override {
    PrintFieldsTest::SetUp();
    MakeStexte({{"ZAZ", "GBA", "Gutschrift BAG", "ART=GUTSCHRIFT/BAG"},
                {"ZAZ", "KAV", "Karte <TAGENETTO>", "art=karte; [variabel]"},
                {"ZAZ", "VAR", "Ziel variabel", "[VARIABEL]"},
                {"ZAY", "KAV", "Card"},
                {"ZAX", "GBA", "Avoir BAG"}});
    Make("SLAND", {{"KFZ", 'C', 3}, {"EUMITGL", 'C', 1}},
         {{"   ", "J"}, {"A  ", "J"}, {"CH ", "N"}}, {"KFZ"});
    Make("SKUND",
         {{"KONTO", 'C', 7},
          {"KFZ", 'C', 3},
          {"USTID", 'C', 15},
          {"BAGNR", 'C', 10},
          {"BANKKTO", 'C', 12},
          {"BANKBLZ", 'C', 8},
          {"BANKNAME", 'C', 30},
          {"BANK_IBAN", 'C', 34},
          {"BANK_SWIFT", 'C', 11},
          {"BE_MANDAT", 'C', 20},
          {"KK_FIRMA", 'C', 10},
          {"KK_NR", 'C', 20},
          {"KK_CRYPTNR", 'C', 40},
          {"KK_INH", 'C', 20},
          {"KK_JJMM", 'C', 4}},
         {{"1000001", "A  ", " ATU1 ", "B7", " 123 ", "66050101", " Sparkasse ", " AT61 1904 ",
           " SPBAATWW ", " M-1 ", " VISA ", "4111 1111 1111 1234", "", " Anna ", "2703"},
          {"1000002", "   "},
          {"1000003", "CH "}});
  }

  void Run(const char* konto, const char* zahlart, double skonto = 2) {
    job_.Define_Var_Feld_Zahlungsart(3, false, false, konto, zahlart, 30, 10, skonto,
                                     plat::Date::FromYmd(2026, 3, 5), plat::Date());
  }
};

TEST_F(PaymentVariablesTest, PayerOfAnEuCountryWithMaskedCard) {
  ASSERT_TRUE(Area("SKUND").Goto(3).ok());
  Run("1000001", "XXX");
  const std::pair<const char*, const char*> expected[] = {
      {"Zahler_EGMitglied_JN", "J"},
      {"Zahler_Inland_JN", "N"},
      {"Zahler_UST_ID", "ATU1"},
      {"Zahler_Bank_BLZ", "660 501 01"},
      {"Zahler_Bank_Name", "Sparkasse"},
      {"Zahler_Bank_Mandatsreferenz", "M-1"},
      {"Zahler_KredKart_Firma", "VISA"},
      {"Zahler_KredKart_Nummer", "**** **** **** 1234 "},
      {"Zahler_KredKart_NR_Stern", "**** **** **** 1234 "},
      {"Zahler_KredKart_Inhaber", "Anna"},
      {"Zahler_KredKart_Ablauf", "03/27"},
      {"ZA_ZielDatum", "05.03.2026"},
      {"ZA_ZielDatum_Englisch", "05 Mar 2026"},
      {"ZA_SkontoZiel", ""},
      {"ZA_SkontoZiel_Englisch", ""},
  };
  for (const auto& [name, content] : expected) EXPECT_EQ(Value(name), content) << name;
  EXPECT_EQ(engine_.Variable("ZA_SkontoProzent")->type, plat::report::kLlNumeric);
  EXPECT_EQ(Recno("SKUND"), 3);
  EXPECT_EQ(Selected(), "SKUND");
  for (const auto& v : engine_.variables()) {
    EXPECT_EQ(v.content.find("4111"), std::string::npos) << v.name;
  }
}

TEST_F(PaymentVariablesTest, EncipheredCardShowsOnlyTheMask) {
  oMainWindow().cCryptKey = plat::Secret("Schlüssel");
  oMainWindow().lCryptCreditCard = true;
  ASSERT_TRUE(Area("SKUND").Goto(1).ok());
  ASSERT_TRUE(Area("SKUND").LockRecord().value_or(false));
  ASSERT_TRUE(
      Area("SKUND").Put("KK_CRYPTNR", JUV_Hex_EnCrypt("5500000000000004    ").value()).ok());
  ASSERT_TRUE(Area("SKUND").Put("KK_NR", plat::Value("[Verschlüsselt]")).ok());
  ASSERT_TRUE(Area("SKUND").Commit().ok());
  ASSERT_TRUE(Area("SKUND").Unlock().ok());
  Run("1000001", "XXX");
  EXPECT_EQ(Value("Zahler_KredKart_NR_Stern"), "************0004    ");
  EXPECT_EQ(Value("Zahler_KredKart_Nummer"), "************0004    ");
}

TEST_F(PaymentVariablesTest, PaymentTypesAndTemplates) {
  struct Case {
    const char* zahlart;
    double skonto;
    std::vector<std::string> flags_j;  // every other flag is "N"
    const char* text;
    const char* text_e;
    const char* text_f;
    const char* prozent;
  };
  const Case cases[] = {
      {"XXX",
       2,
       {"ZA_Standard_JN"},
       "30 Tage, 10 Tage 2,00% Skonto",
       "30 days, 10 days 2,00% discount",
       "30 jours, 10 jours 2,00% excompte",
       "2.00"},
      {"XXX", 0, {"ZA_Standard_JN"}, "30 Tage", "30 days", "30 jours", ""},
      {"GBA",
       2,
       {"ZA_BAG_JN", "ZA_Gutschrft_JN"},
       "Gutschrift BAG",
       "Gutschrift BAG",
       "Avoir BAG",
       "2.00"},
      {"KAV",
       2,
       {"ZA_Kreditkarte_JN", "ZA_ZielVariabel_JN"},
       "Karte <TAGENETTO>",
       "Card",
       "Karte <TAGENETTO>",
       "2.00"},
      {"VAR",
       2,
       {"ZA_Standard_JN", "ZA_ZielVariabel_JN"},
       "Ziel variabel",
       "Ziel variabel",
       "Ziel variabel",
       "2.00"},
  };
  const char* flags[] = {"ZA_Standard_JN",    "ZA_Bankeinzug_JN",    "ZA_Kreditkarte_JN",
                         "ZA_PayPal_JN",      "ZA_Online_Einzug_JN", "ZA_Nachnahme_JN",
                         "ZA_Bezahlt_JN",     "ZA_BAG_JN",           "ZA_Gutschrft_JN",
                         "ZA_ZielVariabel_JN"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zahlart) + " " + std::to_string(c.skonto));
    Run("1000002", c.zahlart, c.skonto);
    for (const char* flag : flags) {
      const bool j = std::find(c.flags_j.begin(), c.flags_j.end(), flag) != c.flags_j.end();
      EXPECT_EQ(Value(flag), j ? "J" : "N") << flag;
    }
    EXPECT_EQ(Value("ZA_Text"), c.text);
    EXPECT_EQ(Value("ZA_Text_E"), c.text_e);
    EXPECT_EQ(Value("ZA_Text_F"), c.text_f);
    EXPECT_EQ(Value("ZA_SkontoProzent"), c.prozent);
  }
}

TEST_F(PaymentVariablesTest, DomesticForeignAndUnknownPayers) {
  struct Case {
    const char* konto;
    const char* eg;
    const char* inland;
  };
  const Case cases[] = {{"1000002", "N", "J"}, {"1000003", "N", "N"}, {"1999999", "N", "J"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.konto);
    Run(c.konto, "XXX");
    EXPECT_EQ(Value("Zahler_EGMitglied_JN"), c.eg);
    EXPECT_EQ(Value("Zahler_Inland_JN"), c.inland);
    EXPECT_EQ(Value("Zahler_Bank_BLZ"), "");
    EXPECT_EQ(Value("Zahler_KredKart_Ablauf"), "  /  ");
    EXPECT_EQ(Value("Zahler_KredKart_NR_Stern"), std::string(20, ' '));
  }
}

}  // namespace
}  // namespace juv
