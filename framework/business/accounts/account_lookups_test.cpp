#include "framework/business/accounts/account_lookups.h"

#include <gtest/gtest.h>

#include "framework/business/accounts/accounts_test_fixture.h"

namespace juv {
namespace {

class AccountLookupsTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    Make("SKUND", AccountFields(),
         {{"1000001", "Meier", "", "", "", "", "", "76530", "Baden-Baden", "   "},
          {"4999999", "Dupont", "", "", "", "", "", "75001", "Paris", "F  "},
          {"1000002", "Huber", "", "", "", "", "", "1010", "Wien", "A  "},
          {"1000003", "Smith", "", "", "", "", "", "SW1", "London", "GB "}});
    Make("RKUND", AccountFields(),
         {{"5000000", "Verlag Kurz", "", "", "", "", "", "80331", "München", "   ", "",
           "00012345678"},
          {"5000001", "Weber", "", "", "", "", "", "8001", "Zürich", "CH ", "Edition Weber",
           "  987  "}});
    MakeStexte({{"VLN", "ABC", "1000001xyz", "5000001"},
                {"VLN", "KUR", "1000002", "5000000"},
                {"VLN", "NIX", "", "5999999"},
                {"SEN", "SWR", "1000003 Sender", ""}});
  }
};

TEST_F(AccountLookupsTest, TableRuleSplitsAtFiveMillion) {
  EXPECT_EQ(KontoTabelle("4999999"), "SKUND");
  EXPECT_EQ(KontoTabelle("5000000"), "RKUND");
  EXPECT_EQ(JUV_GETSPRACHE("4999999"), "F");  // found in SKUND
  EXPECT_EQ(Selected(), "SKUND");
  EXPECT_EQ(JUV_GETSPRACHE("5000000"), "D");  // found in RKUND, domestic
  EXPECT_EQ(Selected(), "RKUND");
}

TEST_F(AccountLookupsTest, KontoKurzLinesAndWidths) {
  struct Case {
    const char* alias;
    const char* konto;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {"SKUND", "1000001", 0, "Meier, 76530 Baden-Baden"},
      {"SKUND", "1000002", 0, "Huber, A - 1010 Wien"},
      {"SKUND", "1000002", -3, "Huber, A - 1010 Wien"},
      {"RKUND", "5000001", 35, "Weber, CH - 8001 Zürich" + std::string(12, ' ')},
      {"SKUND", "1234567", 35, "1234567 Konto unbekannt!" + std::string(11, ' ')},
      {"SKUND", "1000001", 10, "Meier, 765"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.konto) + " " + std::to_string(c.width));
    const std::string text = JUV_KONTOKURZ(c.alias, c.konto, c.width);
    EXPECT_EQ(text, c.expected);
    if (c.width == 35) {
      EXPECT_EQ(text.size(), 35u);
    }
  }
}

TEST_F(AccountLookupsTest, LanguageByCountryAndRecordKept) {
  ASSERT_TRUE(Area("SKUND").Goto(3).ok());
  EXPECT_EQ(JUV_GETSPRACHE("1000001"), "D");
  EXPECT_EQ(JUV_GETSPRACHE("1000002"), "D");
  EXPECT_EQ(JUV_GETSPRACHE("1000003"), "E");
  EXPECT_EQ(JUV_GETSPRACHE("1999999"), "D");  // unknown
  EXPECT_EQ(JUV_GETSPRACHE("5000001"), "D");  // CH
  EXPECT_EQ(Recno("SKUND"), 3);
}

TEST_F(AccountLookupsTest, PublisherAndBroadcasterAccounts) {
  EXPECT_EQ(GETVERLAGSKONTO("ABC"), "5000001");
  EXPECT_EQ(GETVERLAGSKONTO("ABC", "KREDITOR_X"), "5000001");
  EXPECT_EQ(GETVERLAGSKONTO("ABC", "kreditor"), "1000001");
  EXPECT_EQ(GETVERLAGSKONTO("ABC", "DEBITOR"), "1000001");
  EXPECT_EQ(GETVERLAGSKONTO("ZZZ"), "0000000");
  EXPECT_EQ(GETSENDERKONTO("SWR"), "1000003");
  EXPECT_EQ(GETSENDERKONTO("NDR"), "0000000");
  EXPECT_EQ(Selected(), "STEXTE");
}

TEST_F(AccountLookupsTest, PublisherNameAndCae) {
  EXPECT_EQ(GETVERLAGSNAME_CAE("ABC"), (VerlagNameCae{"Edition Weber", "987"}));
  EXPECT_EQ(GETVERLAGSNAME_CAE("KUR"), (VerlagNameCae{"Verlag Kurz", "00012345678"}));
  EXPECT_EQ(GETVERLAGSNAME_CAE("NIX"),
            (VerlagNameCae{"NAME UNBEKANNT: NIX", "NAME UNBEKANNT: NIX"}));
  EXPECT_EQ(GETVERLAGSNAME_CAE("QQ"), (VerlagNameCae{"NAME UNBEKANNT: QQ", "NAME UNBEKANNT: QQ"}));
}

}  // namespace
}  // namespace juv
