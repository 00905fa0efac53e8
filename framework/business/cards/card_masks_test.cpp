#include "framework/business/cards/card_masks.h"

#include <gtest/gtest.h>

#include <string>

namespace juv {
namespace {

TEST(CardMaskTest, PrintedMaskKeepsLastFourAndTheBlanks) {
  const struct {
    std::string number;
    std::string masked;
  } cases[] = {
      {"4111111111111111", "************1111"},
      {"4111 1111 1111 1111", "**** **** **** 1111"},
      {"4111 1111 1111 1111    ", "**** **** **** 1111    "},  // field padding stays
      {"4111 1111 1111 11 11", "**** **** **** 11 11"},
      {"12345", "*2345"},
      {"1234", "1234"},
      {" 1 2 3 4 ", " 1 2 3 4 "},
      {"12", "12"},
      {"", ""},
      {std::string(20, ' '), std::string(20, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(MaskCardNumber(c.number), c.masked);
  }
}

TEST(CardMaskTest, InvoiceMaskHidesSeventhToTwelfth) {
  const struct {
    std::string number;
    std::string masked;
  } cases[] = {
      {"4111 1111 1111 1111", "4111 11xx xxxx 1111"},
      {"4111111111111111", "411111xxxxxx1111"},
      {"378282246310005", "378282xxxxxx005"},  // 15 digits: six and three stay
      {"3782 822463 10005", "3782 82xxxx xx005"},
      {"123456", "123456"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(ZQ_Kreditkartenausgabe_RG(c.number), c.masked);
  }
}

TEST(CardMaskTest, CompanyByPrefix) {
  const struct {
    const char* number;
    const char* company;
  } cases[] = {
      {"4111111111111111", "VISA"},
      {"34", "AMEX"},
      {"371449635398431", "AMEX"},
      {"30569309025904", "Diner's"},
      {"36", "Diner's"},
      {"38", "Diner's"},
      {"5105105105105100", "MasterCard"},
      {"55", "MasterCard"},
      {"56", ""},
      {"35", ""},
      {" 4111111111111111", ""},
      {"3", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(Get_KreditkartenFirma(c.number), c.company);
  }
}

}  // namespace
}  // namespace juv
