#include "framework/business/identifiers/iban.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/business/identifiers/identifier_test_fixture.h"

namespace juv {
namespace {

using IbanTest = IdentifierTest;

const std::string kBlanks(40, ' ');

struct CheckCase {
  const char* iban;
  const char* result;                // nullptr: 40 blanks
  std::vector<std::string> lines{};  // the one message, empty: none
};

TEST_F(IbanTest, ChecksAndMessages) {
  const CheckCase cases[] = {
      {"DE??370400440532013000", "DE89370400440532013000"},
      {"DE?? 3704 0044 0532 0130 00", "DE89370400440532013000"},  // blanks go
      {"DE89 3704 0044 0532 0130 00", nullptr},
      {"DE89370400440532013000", nullptr},  // valid: never the IBAN itself
      {"", nullptr},
      {"    ", nullptr},
      {"NO93860111179", "FEHLER", {"Minimale Länge (15 Zeichen) der IBAN unterschritten!"}},
      {"NO93 8601 1117 9", "FEHLER", {"Minimale Länge (15 Zeichen) der IBAN unterschritten!"}},
      {"XX321111111111111111111111111111111",
       "FEHLER",
       {"Maximale Länge (34 Zeichen) der IBAN überschritten!"}},
      {"XX32111111111111111111111111111111", nullptr},  // exactly 34
      {"NO9386011117947", nullptr},                     // exactly 15
      {"DE89370400440532013a00",
       "FEHLER",
       {"IBAN enthält ein ungültiges Zeichen: >a<", "Gültige Zeichen sind 0-9 und A-Z.",
        "Leerzeichen und Umlaute sind unzulässig!"}},
      {"de89370400440532013000",
       "FEHLER",
       {"IBAN enthält ein ungültiges Zeichen: >d<", "Gültige Zeichen sind 0-9 und A-Z.",
        "Leerzeichen und Umlaute sind unzulässig!"}},
      // The account is scanned before the country code.
      {"de89370400Ä40532013000",
       "FEHLER",
       {"IBAN enthält ein ungültiges Zeichen: >Ä<", "Gültige Zeichen sind 0-9 und A-Z.",
        "Leerzeichen und Umlaute sind unzulässig!"}},
      {"DE??37040044053201300-",
       "FEHLER",
       {"IBAN enthält ein ungültiges Zeichen: >-<", "Gültige Zeichen sind 0-9 und A-Z.",
        "Leerzeichen und Umlaute sind unzulässig!"}},
      {"DE00370400440532013000",
       "FEHLER",
       {"Mindestens die IBAN-Prüfziffer (Stelle 3-4) ist falsch!", "Korrekte Prüfziffer wäre: 89"}},
      {"DE99370400440532013000",
       "FEHLER",
       {"Mindestens die IBAN-Prüfziffer (Stelle 3-4) ist falsch!", "Korrekte Prüfziffer wäre: 89"}},
      // Letters in the check digits are wrong digits, not wrong characters.
      {"DEab370400440532013000",
       "FEHLER",
       {"Mindestens die IBAN-Prüfziffer (Stelle 3-4) ist falsch!", "Korrekte Prüfziffer wäre: 89"}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.iban);
    const size_t before = Shown().size();
    EXPECT_EQ(IBAN_Check(c.iban, true), c.result ? std::string(c.result) : kBlanks);
    const std::vector<TestResponder::Shown> shown = Shown();
    if (c.lines.empty()) {
      EXPECT_EQ(shown.size(), before);
      continue;
    }
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().lines, c.lines);
    EXPECT_EQ(shown.back().title, "IBAN ungültig!");
    EXPECT_EQ(shown.back().picture, kPictureError);
  }
}

TEST_F(IbanTest, MessagesOnlyWhenAsked) {
  EXPECT_EQ(IBAN_Check("DE00370400440532013000", false), "FEHLER");
  EXPECT_EQ(IBAN_Check("DE8937", false), "FEHLER");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(IBAN_Check("DE8937"), "FEHLER");  // shown by default
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(IbanTest, PublishedExamplesPassAndAnyChangedDigitFails) {
  const char* examples[] = {
      "GB29NWBK60161331926819",
      "DE89370400440532013000",
      "FR1420041010050500013M02606",
      "NL91ABNA0417164300",
      "BE68539007547034",
      "CH9300762011623852957",
      "AT611904300234573201",
      "GR1601101250000000012300695",
      "IT60X0542811101000000123456",
      "NO9386011117947",
      "MT84MALT011000012345MTLCAST001S",
      "ES9121000418450200051332",
      "SA0380000000608010167519",
      "LC55HEMM000100010012001200023015",
  };
  for (const std::string example : examples) {
    SCOPED_TRACE(example);
    EXPECT_EQ(IBAN_Check(example, false), kBlanks);
    // The computed digits are the published ones.
    EXPECT_EQ(IBAN_Check(example.substr(0, 2) + "??" + example.substr(4), false), example);
    for (size_t i = 0; i < example.size(); ++i) {
      if (i == 2 || i == 3 || example[i] < '0' || example[i] > '9') continue;
      std::string changed = example;
      changed[i] = changed[i] == '9' ? '0' : changed[i] + 1;
      SCOPED_TRACE(changed);
      EXPECT_EQ(IBAN_Check(changed, false), "FEHLER");
    }
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(IbanTest, BerechnenBuildsGermanIbans) {
  IbanBerechnung built = IBAN_Berechnen("370 400 44", "532013000");
  EXPECT_EQ(built.iban, "DE89370400440532013000");
  EXPECT_TRUE(built.errors.empty());
  // Hyphens and slashes between the digits do no harm.
  EXPECT_EQ(IBAN_Berechnen("370-400/44", " 0532013000 ").iban, "DE89370400440532013000");

  built = IBAN_Berechnen("370400441", "53201300012");
  EXPECT_EQ(built.iban, "FEHLER");
  EXPECT_EQ(built.errors, (std::vector<std::string>{"BLZ muss 8stellig sein!",
                                                    "Kontonummer hat mehr als 10 Stellen!"}));
  built = IBAN_Berechnen("37040044", "--");
  EXPECT_EQ(built.iban, "FEHLER");
  EXPECT_EQ(built.errors, std::vector<std::string>{"Kontonummer ungültig!"});

  built = IBAN_Berechnen("  ", " ");
  EXPECT_EQ(built.iban, "");
  EXPECT_TRUE(built.errors.empty());
  EXPECT_TRUE(Shown().empty());  // never a message
}

}  // namespace
}  // namespace juv
