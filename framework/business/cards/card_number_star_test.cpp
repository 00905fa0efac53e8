#include "framework/business/cards/card_number_star.h"

#include <gtest/gtest.h>

#include "framework/business/cards/card_test_fixture.h"
#include "framework/business/hex_cipher.h"

namespace juv {
namespace {

class CardNumberStarTest : public CardTest {};

TEST_F(CardNumberStarTest, PlainNumbersMaskedRecordKept) {
  MakeSkund(
      {{"1000001", "4111 1111 1111 1234"}, {"1000002", "5500000000000004"}, {"1000003", "1234"}});
  ASSERT_TRUE(Area("SKUND").Goto(2).ok());
  EXPECT_EQ(JUV_GET_KREDITKARTE_NR_STERN("SKUND", "1000001"), "**** **** **** 1234 ");
  EXPECT_EQ(JUV_GET_KREDITKARTE_NR_STERN("SKUND", "1000002"), "************0004    ");
  EXPECT_EQ(JUV_GET_KREDITKARTE_NR_STERN("SKUND", "1000003"), "1234                ");
  EXPECT_EQ(JUV_GET_KREDITKARTE_NR_STERN("SKUND", "1999999"), std::string(20, ' '));
  EXPECT_EQ(Recno("SKUND"), 2);
  EXPECT_EQ(Selected(), "SKUND");
}

TEST_F(CardNumberStarTest, EncipheredNumbersAreDecipheredFirst) {
  const std::string number = "4111 1111 1111 1234 ";
  const std::string hex = JUV_Hex_EnCrypt(number).value();
  MakeSkund({{"1000001", "[Verschlüsselt]", hex},
             {"1000002", "[Verschlüsselt]", ""},
             {"1000003", "[Verschlüsselt]", "ZZ" + hex.substr(2)}});
  oMainWindow().lCryptCreditCard = true;
  EXPECT_EQ(JUV_GET_KREDITKARTE_NR_STERN("SKUND", "1000001"), "**** **** **** 1234 ");
  // Blank and undecipherable fields: blanks, never the stored text.
  EXPECT_EQ(JUV_GET_KREDITKARTE_NR_STERN("SKUND", "1000002"), std::string(20, ' '));
  EXPECT_EQ(JUV_GET_KREDITKARTE_NR_STERN("SKUND", "1000003"), std::string(20, ' '));
  EXPECT_EQ(JUV_GET_KREDITKARTE_NR_STERN("SKUND", "1999999"), std::string(20, ' '));
  EXPECT_TRUE(responder_.MessageLines().empty());
}

}  // namespace
}  // namespace juv
