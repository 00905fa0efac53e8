#include "framework/print/zf_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace juv {
namespace {

TEST(ZfValuesTest, NumberTexts) {
  const struct {
    double number;
    const char* text;
  } cases[] = {
      {2.50, "2.5"}, {3, "3"},       {0.987654, "0.9877"}, {100, "100"},       {-1.5, "-1.5"},
      {0, "0"},      {0.00004, "0"}, {0.00005, "0.0001"},  {1000.1, "1000.1"}, {-0.25, "-0.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Get_ZF_Numstring_Min_NK(c.number), c.text);
  }
}

TEST(ZfValuesTest, NetAndGross) {
  EXPECT_DOUBLE_EQ(Get_ZF_NettoPreis(119, 19), 100);
  EXPECT_DOUBLE_EQ(Get_ZF_NettoPreis(10, 19), 8.4034);  // four decimals
  EXPECT_DOUBLE_EQ(Get_ZF_BruttoPreis(100, 7), 107);
  EXPECT_DOUBLE_EQ(Get_ZF_BruttoPreis(8.4034, 19), 10);   // two decimals
  EXPECT_DOUBLE_EQ(Get_ZF_BruttoPreis(0.125, 0), 0.125);  // rate 0: unchanged, unrounded
  EXPECT_DOUBLE_EQ(Get_ZF_NettoPreis(1.23456789, 0), 1.23456789);
}

TEST(ZfValuesTest, UnitCodes) {
  const struct {
    const char* unit;
    const char* code;
  } cases[] = {
      {"STÜCK", "H87"},   {"STUNDEN", "HUR"}, {"STUNDE", "HUR"},  {"MINUTEN", "MIN"},
      {"Minuten", "H87"}, {"SEKUNDE", "SEC"}, {"PAUSCHAL", "LS"}, {"METER", "MTR"},
      {"MMT", "MMT"},     {"MM", "MMT"},      {" STUNDE", "H87"}, {"", "H87"},
      {"KG", "H87"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(Get_ZF_UnitCode(c.unit), c.code);
  }
}

TEST(ZfValuesTest, CardNumberShowsLastFour) {
  EXPECT_EQ(Get_ZF_Kreditkartenausgabe("4111 1111 1111 1234   "), "1234");
  EXPECT_EQ(Get_ZF_Kreditkartenausgabe("4111111111111234"), "1234");
  EXPECT_EQ(Get_ZF_Kreditkartenausgabe(" 1 2 "), "12");
  EXPECT_EQ(Get_ZF_Kreditkartenausgabe(""), "");
}

TEST(ZfValuesTest, CleanTextKeepsLineBreaksAndDropsWhatXmlForbids) {
  const std::string text = std::string(
                               "A\x01"
                               "B\x0B"
                               "C\r\nD\tE\x0C"
                               "F\x1F"
                               "G\0H",
                               16) +
                           "Ä€";
  EXPECT_EQ(Get_ZF_CleanText(text), "ABC\r\nD\tEFGHÄ€");
  const std::vector<std::string> cleaned =
      Get_ZF_CleanText(std::vector<std::string>{"x\x0By", "z"});
  EXPECT_EQ(cleaned, (std::vector<std::string>{"xy", "z"}));
}

TEST(ZfValuesTest, ExemptionByRecipient) {
  EXPECT_EQ(Get_ZF_USt_Befreiungsgrund({}), "");
  EXPECT_EQ(Get_ZF_USt_Befreiungsgrund({.lZF_Empf_Inland = true, .lZF_Empf_EU = true}),
            "Der Leistungsempfänger ist Steuerschuldner nach §13b Absatz 5 UStG");
  EXPECT_EQ(Get_ZF_USt_Befreiungsgrund({.lZF_Empf_EU = true, .lZF_Empf_Drittland = true}),
            "Dieser Umsatz ist nach § 4 Nr.1b UStG umsatzsteuerfrei; Übergang der Steuerschuld "
            "auf den Leistungsempfänger (Reverse-Charge)");
  EXPECT_EQ(Get_ZF_USt_Befreiungsgrund({.lZF_Empf_Drittland = true}),
            "Dieser Umsatz ist nach § 4 Nr.1a i.V.m. § 6 umsatzsteuerfrei");
}

}  // namespace
}  // namespace juv
