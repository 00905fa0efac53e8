#include "framework/business/identifiers/ustid.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/business/identifiers/identifier_test_fixture.h"

namespace juv {
namespace {

using UstidTest = IdentifierTest;

TEST_F(UstidTest, OneValidAndOneInvalidNumberPerPrefix) {
  const struct {
    const char* valid;
    const char* invalid;
  } cases[] = {
      {"BE0123456789", "BE01234567"},  // 9 or 10 digits
      {"BE123456789", "BE12345678X"},
      {"BG123456789", "BG12345678"},
      {"DK12345678", "DK1234567"},
      {"DE123456789", "DE12345678"},
      {"DE123456789   ", "DE1234567890"},  // trailing blanks go
      {"EE123456789", "EE12345678A"},
      {"EL1234567890", "EL12345678"},
      {"FI12345678", "FI123456789"},
      {"FRAB123456789", "FRAB12345678X"},  // two free characters, then digits
      {"HR12345678901", "HR1234567890"},
      {"IE1X23456A", "IE1X23456"},  // digit, free, five digits, letter
      {"IE1+23456z", "IE1X234567"},
      {"IT12345678901", "IT1234567890A"},
      {"LV12345678901", "LV123456789"},
      {"LT123456789012", "LT1234567890"},
      {"LU12345678", "LU1234567"},
      {"MT12345678", "MT1234567X"},
      {"NLabcdefghiB12", "NL123456789012"},  // only the "B" in position 10
      {"ATU1234ABCD", "ATX12345678"},        // only the leading "U"
      {"PL1234567890", "PL123456789"},
      {"PT123456789", "PT12345678"},
      {"RO", "RO12345678901"},  // 0 to 10 digits
      {"RO1", "RO1A"},
      {"SE123456789001", "SE123456789002"},  // ends in "01"
      {"SK1234567890", "SK123456789"},
      {"SI12345678", "SI1234567"},
      {"ESX1234567Y", "ESX12345A7Y"},   // characters 2-8 digits
      {"CZ12345678", "CZ12345678901"},  // 8 to 10
      {"HU12345678", "HU123456789"},
      {"GB123456789012", "GB1234567890"},  // 9 or 12
      {"CYxxxxxxxxZ", "CY12345678z"},      // a capital letter at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.valid);
    EXPECT_TRUE(USTID_Check(c.valid, false));
    SCOPED_TRACE(c.invalid);
    EXPECT_FALSE(USTID_Check(c.invalid, false));
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(UstidTest, PrefixIsUsedAsWritten) {
  const char* invalid[] = {
      "de123456789", " DE123456789", "DE 123456789", "XX123456789", "D", "",
      "IE1X23456[",  // the signs between "Z" and "a" are no letters
      "IE1X23456_",
  };
  for (const char* ustid : invalid) {
    SCOPED_TRACE(ustid);
    EXPECT_FALSE(USTID_Check(ustid, false));
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(UstidTest, InvalidNumberShowsTheMessageByDefault) {
  EXPECT_TRUE(USTID_Check("DE123456789"));
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(USTID_Check("DE12345678"));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].lines,
            std::vector<std::string>{"Der Aufbau der Umsatzsteuer-ID ist ungültig!"});
  EXPECT_EQ(Shown()[0].title, "USt-ID Prüfung");
  EXPECT_EQ(Shown()[0].picture, kPictureWarning);
}

}  // namespace
}  // namespace juv
