#include "framework/business/invoicing/currency.h"

#include <gtest/gtest.h>

#include "framework/base/program_end.h"
#include "framework/business/invoicing/invoicing_test_fixture.h"

namespace juv {
namespace {

class CurrencyTest : public InvoicingTest {
 protected:
  void SetUp() override {
    InvoicingTest::SetUp();
    MakeStexte({{"$$$", "CHF", "1 = EUR 0,90"},
                {"$$$", "DM ", "1,95583 = EUR 1"},
                {"$$$", "EUR", "1 = EUR 1,00"},
                {"$$$", "GBP", "1 = DM  2,5"},
                {"$$$", "JPY", "100 = EUR 0"},
                {"$$$", "NOK", "Krone"},
                {"$$$", "USD", "1 = EUR 0,80"},
                {"$$$", "XAU", "1 = CHF 2000"}});
  }

  // The lines of the message that ended the program.
  std::vector<std::string> Ends(const char* von, const char* nach) {
    Fresh();
    EXPECT_THROW(WAEHR_RECH(von, nach, 100), ProgramEnd);
    return answers().MessageLines();
  }
};

TEST_F(CurrencyTest, DirectReverseAndOverTheEuro) {
  struct Case {
    const char* von;
    const char* nach;
    double betrag;
    WaehrRechResult expected;
  };
  const Case cases[] = {
      {"USD", "CHF", 100, {88.89, 0, 0}},  // over the euro
      {"USD", "EUR", 100, {80, 1, 0.8}},   // direct
      {"EUR", "USD", 80, {100, 0.8, 1}},   // reverse
      {"QQQ", "QQQ", 10.126, {10.126, 1, 1}},   {"USD", "EUR", -12.6575, {-10.13, 1, 0.8}},
      {"USD", "EUR", 12.6575, {10.13, 1, 0.8}}, {"USD", "EUR", 0, {0, 1, 0.8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.von) + "->" + c.nach);
    EXPECT_EQ(WAEHR_RECH(c.von, c.nach, c.betrag), c.expected);
  }
  EXPECT_EQ(Selected(), "STEXTE");
}

TEST_F(CurrencyTest, FatalRateErrorsEndTheProgram) {
  EXPECT_EQ(Ends("QQQ", "EUR"),
            (std::vector<std::string>{"Waehr_Rech, Quelle unbekannt: QQQ", " Abbruch!"}));
  EXPECT_EQ(Ends("USD", "QQQ"),
            (std::vector<std::string>{"Waehr_Rech, Ziel unbekannt: QQQ", "Abbruch!"}));
  // A target named by its own DM rate, reached over the euro.
  EXPECT_EQ(Ends("USD", "GBP"),
            (std::vector<std::string>{"Kein Euro-Kurs eingetragen!", "Währung: GBP", "Abbruch!"}));
  // Rates of 0, texts without a number and references other than EUR or DM.
  EXPECT_EQ(Ends("JPY", "EUR"),
            (std::vector<std::string>{"Ungültige Kursangabe JPY", "(Kurs EUR/DM) Abbruch!"}));
  EXPECT_EQ(Ends("XAU", "CHF"),
            (std::vector<std::string>{"Ungültige Kursangabe XAU", "(Kurs EUR/DM) Abbruch!"}));
  EXPECT_EQ(Ends("NOK", "CHF"), (std::vector<std::string>{"Ungültige Kursangabe NOK", "Abbruch!"}));
  EXPECT_EQ(answers().shown().front().picture, kPictureError);
}

}  // namespace
}  // namespace juv
