#include <gtest/gtest.h>

#include "framework/print/print_fields_test_fixture.h"

namespace juv {
namespace {

class CustomerFieldsTest : public PrintFieldsTest {
 protected:
  void SetUp() override {
    PrintFieldsTest::SetUp();
    MakeStexte({{"KDA", "K1 ", "Händler "}, {"KDB", "K9 ", "andere Art"}});
    Make("SLAND", {{"KFZ", 'C', 3}, {"LAND", 'C', 20}, {"LPLZ", 'C', 2}, {"POSPLZ", 'C', 1}},
         {{"   ", "Deutschland", "5", "1"}}, {"KFZ"});
    Make("PKUND",
         {{"KONTO", 'C', 7},
          {"KURZ", 'C', 20},
          {"NAME1", 'C', 30},
          {"NAME2", 'C', 30},
          {"NAME3", 'C', 30},
          {"NAME4", 'C', 30},
          {"STR", 'C', 30},
          {"PLZ", 'C', 5},
          {"ORT", 'C', 20},
          {"KFZ", 'C', 3},
          {"INFO", 'C', 40},
          {"KART", 'C', 3},
          {"SPERRKZ", 'C', 1},
          {"TELEFON", 'C', 20},
          {"FAX", 'C', 20},
          {"EMAIL", 'C', 30},
          {"HOMEPAGE", 'C', 30},
          {"ANREDE", 'C', 20}},
         {{"1000001", " Meier ", "Musikhaus Meier", "", "", "", "Gasse 1", "76530", "Baden-Baden",
           "   ", " Stammkunde ", "K1", "1", " 0721 1 ", " 0721 2 ", " info@meier.de ",
           " www.meier.de ", " Herr "},
          {"1000002", "Zweiter", "", "", "", "", "", "", "", "   ", "", "K9", " "}});
  }
};

TEST_F(CustomerFieldsTest, TwelveFieldsOfTheCustomer) {
  ASSERT_TRUE(Area("PKUND").Goto(2).ok());
  job_.Define_Felder_Allgemein_Kundenstamm(1, 4, false);
  EXPECT_EQ(Defined(true),
            (std::vector<std::pair<std::string, std::string>>{
                {"KUNDE_Konto", "1000001"},
                {"KUNDE_Suchbegriff", "Meier"},
                {"KUNDE_Anschrift", "Musikhaus Meier\r\nGasse 1\r\n76530 Baden-Baden"},
                {"KUNDE_Info", "Stammkunde"},
                {"KUNDE_KundenArt_Kz", "K1"},
                {"KUNDE_KundenArt_Bez", "Händler"},  // sought with the trailing blank
                {"KUNDE_Sperre_JN", "J"},
                {"KUNDE_Telefon", "0721 1"},
                {"KUNDE_Telefax", "0721 2"},
                {"KUNDE_eMail", "info@meier.de"},
                {"KUNDE_Homepage", "www.meier.de"},
                {"KUNDE_Anrede", "Herr"}}));
  EXPECT_TRUE(engine_.variables().empty());
  EXPECT_EQ(Recno("PKUND"), 2);
  EXPECT_EQ(Selected(), "PKUND");
}

TEST_F(CustomerFieldsTest, VariablesUnknownKindAndRecordOutsideTheTable) {
  job_.Define_Felder_Allgemein_Kundenstamm(2, 4, false, false);
  EXPECT_EQ(engine_.variables().size(), 12u);
  EXPECT_EQ(Value("KUNDE_KundenArt_Bez"), "");
  EXPECT_EQ(Value("KUNDE_Sperre_JN"), "N");
  job_.Define_Felder_Allgemein_Kundenstamm(99, 4, false, false);
  EXPECT_EQ(Value("KUNDE_Konto"), "       ");
  EXPECT_EQ(Value("KUNDE_Sperre_JN"), "N");
  EXPECT_EQ(Value("KUNDE_Anschrift").substr(0, 20), "Unbekanntes Konto: >");
}

}  // namespace
}  // namespace juv
