#include "framework/business/hex_cipher.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/base/main_window_config.h"

namespace juv {
namespace {

TEST(HexCipherTest, RoundTripsKeepsLengthAndDependsOnTheKey) {
  MainWindowConfigScope config;
  oMainWindow().cCryptKey = plat::Secret("erster Schlüssel");
  const std::string texts[] = {"", "4111111111111111", "Ä ö ü ß", std::string("\0\xFF\x01", 3),
                               std::string(50, 'X')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    plat::Result<std::string> hex = JUV_Hex_EnCrypt(text);
    ASSERT_TRUE(hex.ok());
    EXPECT_EQ(hex->size(), text.size() * 2);
    EXPECT_EQ(hex->find_first_not_of("0123456789ABCDEF"), std::string::npos);
    plat::Result<std::string> back = JUV_Hex_DeCrypt(*hex);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, text);
  }
}

TEST(HexCipherTest, SameTextSameDigitsOtherKeyOtherDigits) {
  MainWindowConfigScope config;
  oMainWindow().cCryptKey = plat::Secret("k1");
  const std::string a = JUV_Hex_EnCrypt("4111111111111111").value();
  EXPECT_EQ(JUV_Hex_EnCrypt("4111111111111111").value(), a);
  EXPECT_NE(a.substr(0, 2), "34");  // not the text's own digits
  oMainWindow().cCryptKey = plat::Secret("k2");
  EXPECT_NE(JUV_Hex_EnCrypt("4111111111111111").value(), a);
  // The cipher is its own inverse on bytes.
  const plat::Secret key("k2");
  EXPECT_EQ(KeyedCipher(key, KeyedCipher(key, "Geheim").value()).value(), "Geheim");
}

TEST(HexCipherTest, NoKeyNoCipherAndBadDigitsRefused) {
  MainWindowConfigScope config;
  EXPECT_FALSE(JUV_Hex_EnCrypt("4111").ok());
  oMainWindow().cCryptKey = plat::Secret("k");
  for (const char* bad : {"A", "0G", "1 "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(JUV_Hex_DeCrypt(bad).status().kind(), plat::Status::Kind::kInvalidArgument);
  }
}

}  // namespace
}  // namespace juv
