#include "framework/business/accounts/contact_persons.h"

#include <gtest/gtest.h>

#include "framework/business/accounts/contact_memo.h"
#include "framework/business/business_test_fixture.h"
#include "framework/business/cards/choice_list.h"

namespace juv {
namespace {

using Rows = std::vector<AnsprechpartnerRow>;

class ContactPersonsTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    const std::vector<plat::table::FieldDescriptor> fields = {
        {"KONTO", 'C', 7},    {"ANREDE", 'C', 10}, {"AKADTITEL", 'C', 10},
        {"VORNAME", 'C', 15}, {"NAME", 'C', 20},   {"FUNKTION", 'C', 20},
        {"TELEFON", 'C', 20}, {"EMAIL1", 'C', 30}, {"EMAIL2", 'C', 30}};
    Make("SKUNAP", fields,
         {{"4999998", "Frau", "Dr.", "Eva", "Roth", "Leitung", " +49 (0)721 5 ", "eva@a.de",
           "roth@a.de"},
          {"4999999", "", "", "", "Nur", "", " + (0) ", "", ""},
          {"4999999", "Herr", "", "", "Kurz", "", "", "", ""},
          {"4999999", "", "", "", "", "", "", "", "zweite@a.de"}});
    Make("RKUNAP", fields, {{"5000000", "", "", "Rita", "Rkunap", "Autorin", "", "r@b.de", ""}});
  }
};

TEST_F(ContactPersonsTest, RowsByAccountTableAndForm) {
  EXPECT_EQ(Get_Ansprechpartner_Array_Fuer_Konto("4999998"),
            (Rows{{"Frau Dr. Eva Roth", "Leitung", "+49 (0)721 5", "eva@a.de"}}));
  EXPECT_EQ(Get_Ansprechpartner_Array_Fuer_Konto("4999998", "EMAIL"),
            (Rows{{"Frau Dr. Eva Roth", "Leitung", "", "eva@a.de"},
                  {"Frau Dr. Eva Roth", "Leitung", "", "roth@a.de"}}));
  // A placeholder telephone is no number; a row with only EMAIL2 has no default row.
  EXPECT_EQ(Get_Ansprechpartner_Array_Fuer_Konto("4999999"),
            (Rows{{"Nur", "", "", ""}, {"Herr Kurz", "", "", ""}}));
  EXPECT_EQ(Get_Ansprechpartner_Array_Fuer_Konto("4999999", "EMAIL"),
            (Rows{{"", "", "", "zweite@a.de"}}));
  EXPECT_EQ(Get_Ansprechpartner_Array_Fuer_Konto("5000000"),
            (Rows{{"Rita Rkunap", "Autorin", "", "r@b.de"}}));
  EXPECT_EQ(Selected(), "RKUNAP");
  EXPECT_TRUE(Get_Ansprechpartner_Array_Fuer_Konto("1234567").empty());
}

TEST(TelefonNrTest, PlaceholdersOnlyCountAsNoNumber) {
  EXPECT_EQ(Get_TelefonNr("  +49 (0)721 123  "), "+49 (0)721 123");
  EXPECT_EQ(Get_TelefonNr(" + "), "");
  EXPECT_EQ(Get_TelefonNr("+ (0)"), "");
  EXPECT_EQ(Get_TelefonNr(""), "");
}

class MailChoiceTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    std::vector<std::string> memo(40);
    memo[0] = "Anna";
    memo[1] = "Chefin";
    memo[3] = "anna@meier.de";
    memo[4] = "Bernd";  // no address: not offered
    memo[8] = "Carla";
    memo[11] = "carla@meier.de";
    Make("SKUND", {{"KONTO", 'C', 7}, {"KURZ", 'C', 12}, {"EMAIL", 'C', 30}, {"APARTNER", 'M', 10}},
         {{"1000001", "Meier", " info@meier.de ", Make_AP_MEMO_aus_Cargo(memo)},
          {"1000002", "Schulz", "", ""},
          {"1000003", "Ohne", "",
           Make_AP_MEMO_aus_Cargo(std::vector<std::string>{"X", "", "", "x@o.de"})}});
  }

  // Answers the list with `answer`, keeping what it was shown.
  BusinessChoiceListScope Answer(int answer) {
    return BusinessChoiceListScope([this, answer](FensterChoiceArgs& args) {
      shown_ = args;
      ++lists_;
      return answer;
    });
  }

  FensterChoiceArgs shown_;
  int lists_ = 0;
};

TEST_F(MailChoiceTest, OffersStandardAndContactAddressesOnceEach) {
  ASSERT_TRUE(Area("SKUND").Goto(2).ok());
  auto scope = Answer(3);
  std::string adresse = "alt";
  int done = 0;
  plat::ValueArray konten = {"1000001", "1000003", "1000001", "5000000"};
  Auswahl_MailAdresse_aus_Konto(plat::Value(konten), adresse, [&] { ++done; });
  EXPECT_EQ(adresse, "carla@meier.de");
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Recno("SKUND"), 2);
  ASSERT_EQ(shown_.aChoiceAr.size(), 4u);
  const std::vector<std::string> first = {"1000001", "Meier       ", "info@meier.de",
                                          "(Standard Mail-Adresse)", ""};
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(shown_.aChoiceAr[0][i].AsString(), first[i]);
  EXPECT_EQ(shown_.aChoiceAr[1][3].AsString(), "Anna");
  EXPECT_EQ(shown_.aChoiceAr[1][4].AsString(), "Chefin");
  EXPECT_EQ(shown_.aChoiceAr[3][2].AsString(), "x@o.de");
  EXPECT_EQ(shown_.cTitle, "Bitte wählen Sie eine Adresse:");
  EXPECT_EQ(shown_.nZeilen, 4);
  EXPECT_EQ(shown_.aUeberschrift,
            (std::vector<std::string>{"Konto", "Suchbegriff", "E-Mail", "Name", "Funktion"}));
}

TEST_F(MailChoiceTest, ClosedWithoutChoiceNothingFoundAndWrongArguments) {
  auto scope = Answer(0);
  std::string adresse = "alt";
  int done = 0;
  Auswahl_MailAdresse_aus_Konto(plat::Value("1000001"), adresse, [&] { ++done; });
  EXPECT_EQ(adresse, "alt");
  EXPECT_EQ(done, 1);

  responder_.AnswerKey(13);
  Auswahl_MailAdresse_aus_Konto(plat::Value("5000000"), adresse, [&] { ++done; });
  EXPECT_EQ(responder_.MessageLines().back(), "Keine Mail-Adressen gefunden!");
  EXPECT_EQ(done, 2);

  responder_.AnswerKey(13);
  Auswahl_MailAdresse_aus_Konto(plat::Value(42), adresse, [&] { ++done; });
  EXPECT_EQ(responder_.MessageLines().back(), "Ungültiger Aufruf mit Parameter-Typ xKonto: N");
  EXPECT_EQ(done, 2);
  EXPECT_EQ(lists_, 1);
}

TEST_F(MailChoiceTest, RefusedWithoutContactMemo) {
  ASSERT_TRUE(Tables().Close("SKUND").ok());
  Make("SKUND", {{"KONTO", 'C', 7}, {"EMAIL", 'C', 30}}, {{"1000001", "a@b.de"}});
  responder_.AnswerKey(13);
  std::string adresse = "alt";
  int done = 0;
  Auswahl_MailAdresse_aus_Konto(plat::Value("1000001"), adresse, [&] { ++done; });
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Funktion kann nicht ausgeführt werden:",
                                      "Modul Anprechpartner im Kundenstamm nicht integriert!"}));
  EXPECT_EQ(done, 0);
  EXPECT_EQ(adresse, "alt");
}

}  // namespace
}  // namespace juv
