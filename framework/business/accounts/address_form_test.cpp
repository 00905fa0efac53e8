#include "framework/business/accounts/address_form.h"

#include <gtest/gtest.h>

#include "framework/base/main_window_config.h"
#include "framework/business/accounts/accounts_test_fixture.h"

namespace juv {
namespace {

using Lines = std::vector<std::string>;

class AddressFormTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    MakeSland({{"   ", "Deutschland", "J", "N", "5", "1"},
               {"A  ", "Österreich", "J", "J", "4", "1"},
               {"CH ", "Schweiz", "N", "J", "4", "2"},
               {"GB ", "Großbritannien", "N", "J", "8", "3"},
               {"NL ", "Niederlande", "J", "J", "4", "4"},
               {"I  ", "Italien", "J", "N", "5", "3"}});
    //                KONTO      KURZ  NAME1          NAME2   NAME3  NAME4  STR
    Make("RKUND", AccountFields(),
         {{"5000001", "Meier", "Firma Meier", "", "", "", "Hauptstr. 1", "76530", "Baden-Baden",
           "   ", "Meier Musik"},
          {"5000002", "Huber", "Huber", "", "", "", "Ring 2", "1010", "Wien", "A  "},
          {"5000003", "Weber", "Weber", "", "", "", "", "8001", "Zürich", "CH "},
          {"5000004", "Smith", "Smith", "", "", "", "", "SW1A", "London", "GB "},
          {"5000005", "Jansen", "Jansen", "", "", "", "", "1012", "Amsterdam", "NL "},
          {"5000006", "Rossi", "Rossi", "", "", "", "", "00100", "Roma", "I  "},
          {"5000007", "Blanc", "Blanc", "", "", "", "", "75001", "Paris", "F  "},
          {"5000008", "Name", "", "", "Drei", "", "", "12345", "Ort", "   "},
          {"5000009", "Voll", "Eins", "Zwei", "Drei", "", "", "12345", "Ort", "   "},
          {"5000010", "", "", "", "", "", "", "", "", "   ", ""}});
  }
};

Lines Padded(Lines lines, size_t size = 9) {
  lines.resize(std::max(size, lines.size()));
  return lines;
}

TEST_F(AddressFormTest, DomesticAccountListAndText) {
  EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", "5000001"),
            Padded({"Firma Meier", "Hauptstr. 1", "76530 Baden-Baden"}));
  EXPECT_EQ(ADRESSFORM_Text("RKUND", "SLAND", "5000001"),
            "Firma Meier\r\nHauptstr. 1\r\n76530 Baden-Baden");
}

TEST_F(AddressFormTest, ForeignLayoutsByPostcodePosition) {
  struct Case {
    const char* konto;
    Lines list;
  };
  const Case cases[] = {
      {"5000002", {"Huber", "Ring 2", "1010 WIEN", "Österreich"}},  // 1: before the town
      {"5000003", {"Weber", "ZÜRICH 8001    ", "Schweiz"}},         // 2: whole field after
      {"5000004", {"Smith", "LONDON", "SW1A     Großbritannien"}},  // 3: before the country
      {"5000005", {"Jansen", "AMSTERDAM", "Niederlande 1012"}},     // 4: after the country
      {"5000006", {"Rossi", "ROMA"}},                               // 3, no country line
      {"5000007", {"Blanc", "75001   PARIS"}},                      // no SLAND row: 7 chars
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.konto);
    EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", c.konto), Padded(c.list));
  }
  EXPECT_EQ(ADRESSFORM_Text("RKUND", "SLAND", "5000003"), "Weber\r\nZÜRICH 8001\r\nSchweiz");
}

TEST_F(AddressFormTest, TownKeepsCaseForTheCustomerVariant) {
  oMainWindow().cJUV_Kunde = "QUISTAR/ZIVO Frankfurt";
  EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", "5000002")[2], "1010 Wien");
}

TEST_F(AddressFormTest, ExtraLineTakesTheFirstBlankNameOrFollowsTheNames) {
  const AdressformArgs extra{.zusatzzeile = "  z.Hd. Frau Roth "};
  EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", "5000001", extra),
            Padded({"Firma Meier", "z.Hd. Frau Roth", "Hauptstr. 1", "76530 Baden-Baden"}));
  // A blank NAME1 is never replaced.
  EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", "5000008", extra),
            Padded({"z.Hd. Frau Roth", "Drei", "12345 Ort"}));
  EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", "5000009", extra),
            Padded({"Eins", "Zwei", "Drei", "z.Hd. Frau Roth", "12345 Ort"}));
}

TEST_F(AddressFormTest, FillingAndTextEnd) {
  EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", "5000001", {.zeilen = 2}),
            Lines({"Firma Meier", "Hauptstr. 1", "76530 Baden-Baden"}));
  EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", "5000001", {.zeilen = 3}),
            Lines({"Firma Meier", "Hauptstr. 1", "76530 Baden-Baden", ""}));
  // A blank account: the postcode line is blank, the text is empty.
  EXPECT_EQ(ADRESSFORM_Text("RKUND", "SLAND", "5000010"), "");
}

TEST_F(AddressFormTest, UnknownAccount) {
  EXPECT_EQ(ADRESSFORM("RKUND", "SLAND", "5999999 "), Lines({"Unbekanntes Konto:", ">5999999<"}));
  EXPECT_EQ(ADRESSFORM_Text("RKUND", "SLAND", "5999999"), "Unbekanntes Konto: >5999999<");
  EXPECT_EQ(Selected(), "RKUND");
}

TEST_F(AddressFormTest, SenderLine) {
  EXPECT_EQ(GET_ABSENDERZEILE("5000001"), "Meier Musik · Hauptstr. 1 · 76530 Baden-Baden");
  EXPECT_EQ(GET_ABSENDERZEILE("5000002"), " · Ring 2 · 1010 Wien · Österreich");
  EXPECT_EQ(GET_ABSENDERZEILE("5000005"), " · Amsterdam · Niederlande 1012");
  EXPECT_EQ(GET_ABSENDERZEILE("5000010"), "");
  EXPECT_EQ(GET_ABSENDERZEILE("5999999"), "Unbekanntes Konto: 5999999");
}

}  // namespace
}  // namespace juv
