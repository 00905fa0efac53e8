#include "framework/business/cards/code_lists.h"

#include <gtest/gtest.h>

#include "framework/business/business_test_fixture.h"

namespace juv {
namespace {

TEST(CodeListsTest, RoleNames) {
  const std::pair<const char*, std::string> cases[] = {
      {"K", "Komponist"},          {"K  ", "Komponist"},     {"a", "Hauptbearbeiter"},
      {"b", "Bearbeiter"},         {"s", "Subtextdichter"},  {"t", "Textdichter"},
      {"v", "Originalverlag"},     {"w", "Subverlag"},       {"k", "BetArt ungültig: k"},
      {"A", "BetArt ungültig: A"}, {"", "BetArt ungültig: "}};
  for (const auto& [art, name] : cases) {
    SCOPED_TRACE(art);
    EXPECT_EQ(GETBETART(art), name);
  }
}

class StexteCodeListsTest : public BusinessTest {};

TEST_F(StexteCodeListsTest, CodeBySecondText) {
  MakeStexte({{"AAA", "001", "", "Zahlung bar"},
              {"ZAH", "000", "Zahlungsarten", "Kopf"},
              {"ZAH", "001", "", "Lastschrift SEPA"},
              {"ZAH", "002", "", "Karte Visa"},
              {"ZAH", "003", "", "lastschrift firma sepa"},
              {"ZAI", "001", "", "Karte"},
              {"ZZZ", "001", "", "ende"}});
  EXPECT_EQ(FIND_STEXTE_KZ("ZAH", "SEPA"), "003");  // the highest matching code
  EXPECT_EQ(FIND_STEXTE_KZ("ZAH", std::vector<std::string>{"lastschrift", "SEPA"}), "003");
  EXPECT_EQ(FIND_STEXTE_KZ("ZAH", std::vector<std::string>{"Visa", "Karte"}), "002");
  EXPECT_EQ(FIND_STEXTE_KZ("ZAH", "Kopf"), "000");
  EXPECT_EQ(FIND_STEXTE_KZ("ZAH", std::vector<std::string>{}), "003");
  EXPECT_EQ(FIND_STEXTE_KZ("ZAH", "Scheck"), "");
  EXPECT_EQ(FIND_STEXTE_KZ("ZAB", "Karte"), "");    // a kind without records
  EXPECT_EQ(FIND_STEXTE_KZ("ZZZ", "ende"), "001");  // the last kind of the table
  EXPECT_EQ(FIND_STEXTE_KZ("AAA", "Bar"), "001");   // the first record of the table
  EXPECT_EQ(Selected(), "STEXTE");
}

TEST_F(StexteCodeListsTest, KindWithCodeZZZIsSearchedFromThere) {
  MakeStexte(
      {{"ZAH", "001", "", "Karte"}, {"ZAH", "ZZZ", "", "Karte Ende"}, {"ZAI", "001", "", "Karte"}});
  EXPECT_EQ(FIND_STEXTE_KZ("ZAH", "KARTE"), "ZZZ");
}

TEST_F(StexteCodeListsTest, IncomeTypes) {
  MakeStexte({{"EIM", "001", "davor"},
              {"EIN", "000", " Einnahmearten "},
              {"EIN", "AUF", "Aufführung"},
              {"EIN", "SEN", "Sendung "},
              {"EIO", "001", "danach"}});
  EXPECT_EQ(JUV_GETARRAY_EINNAHMENARTEN(),
            (std::vector<EinnahmenArt>{
                {"000", "Einnahmearten"}, {"AUF", "Aufführung"}, {"SEN", "Sendung"}}));
  ASSERT_TRUE(Tables().Close("STEXTE").ok());
  MakeStexte({{"EIM", "001", "davor"}, {"EIO", "001", "danach"}});
  EXPECT_TRUE(JUV_GETARRAY_EINNAHMENARTEN().empty());
}

}  // namespace
}  // namespace juv
