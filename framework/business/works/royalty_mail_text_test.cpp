#include "framework/business/works/royalty_mail_text.h"

#include "framework/business/works/works_test_fixture.h"

namespace juv {
namespace {

class RoyaltyMailTextTest : public WorksTest {
 protected:
  void SetUp() override {
    WorksTest::SetUp();
    Table("SMEMO", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZMEMO", 'M', 10}},
          {{"MTT", "B_D", "Abrechnung <NR>"},
           {"MTT", "T_D", "Sehr geehrte Damen und Herren,\r\nanbei <PERIODE>.\r\n"},
           {"MTT", "B_E", "Statement <NR>"},
           {"XYZ", "B_D", "anders"}},
          {"ART+KZ"});
  }

  static std::string Block(const char* code, const char* label, const std::string& memo) {
    return ">>>> Kennzeichen '" + std::string(code) + "' (" + label + ") <<<<\r\n" + memo + "\r\n" +
           std::string(80, '-') + "\r\n\r\n";
  }
};

TEST_F(RoyaltyMailTextTest, ShowsTheFourTextsAndThePlaceholders) {
  MemoShowArgs shown;
  Tantieme_STD_Info_Mailtext(std::nullopt, nullptr, [&](const MemoShowArgs& args) {
    shown = args;
    return args.cMemo;
  });
  EXPECT_EQ(shown.title, "Informationen zum E-Mail-Versand");
  EXPECT_EQ(shown.rows, 15);
  EXPECT_EQ(shown.width, 400);
  EXPECT_EQ(shown.edit, false);
  EXPECT_TRUE(shown.info_lines.empty());
  const std::string expected =
      "Die E-Mail wird nur beim endgültigen Druck erzeugt und automatisch an den installierten "
      "E-Mail Client übergeben. Die E-Mail wird - je nach Einstellung - automatisch versendet, "
      "Sie können den Text der Mail und Anhänge vor dem Versenden ggf. noch bearbeiten.\r\n"
      "\r\n"
      "Die Texte für die E-Mail (Anschreiben und Betreff) sind in den Standard-MEMOs "
      "hinterlegt.\r\n"
      "Kennzeichen-Art: MTT\r\n"
      "\r\n" +
      Block("B_D", "Betreffzeile Deutsch", "Abrechnung <NR>") +
      // A memo ending in a line break gives an empty line before the separator.
      Block("T_D", "Anschreiben Deutsch",
            "Sehr geehrte Damen und Herren,\r\nanbei <PERIODE>.\r\n") +
      Block("B_E", "Betreffzeile Englisch", "Statement <NR>") +
      Block("T_E", "Anschreiben Englisch", "<Kein Text hinterlegt>") +
      "Diese Platzhalter werden automatisch ersetzt:\r\n"
      "<FORMULARNAME>... eingetragener Formularname im Beteiligtenstamm\r\n"
      "<NR>... Abrechnungsnummer\r\n"
      "<PERIODE>... Abrechnungsperiode\r\n"
      "Optional - falls eingerichtet:\r\n"
      "<FIRMA>... Verlagsbezeichnung (Kurz)\r\n"
      "<FIRMA_LANG>... Verlagsbezeichnung (Lang)";
  EXPECT_EQ(shown.cMemo, expected);
  EXPECT_EQ(Selected(), "SMEMO");
}

TEST_F(RoyaltyMailTextTest, KindWithoutTextsShowsTheNoTextLineFourTimes) {
  const std::string text = TantiemeMailInfoText("ABC");
  EXPECT_NE(text.find("Kennzeichen-Art: ABC\r\n"), std::string::npos);
  size_t count = 0;
  for (size_t at = text.find("<Kein Text hinterlegt>"); at != std::string::npos;
       at = text.find("<Kein Text hinterlegt>", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 4u);
}

}  // namespace
}  // namespace juv
