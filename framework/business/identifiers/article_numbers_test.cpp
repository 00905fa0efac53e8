#include "framework/business/identifiers/article_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/business/identifiers/identifier_test_fixture.h"

namespace juv {
namespace {

using ArticleNumberTest = IdentifierTest;

struct IsmnCase {
  const char* ismn;
  const char* result;
  std::vector<std::string> lines{};  // the one message, empty: none
};

TEST_F(ArticleNumberTest, IsmnChecksAndMessages) {
  const IsmnCase cases[] = {
      {"979026000043?", "9790260000438"},  // the digit, never "OK"
      {"9790260000438", "OK"},
      {"9790601234560", "OK"},
      {"9790260000437",
       "FEHLER",
       {"ISMN ungültige Prüfziffer:9790260000437", "Korrekte Prüfziffer (letzte Stelle): 8"}},
      {"979026000043", "FEHLER", {"ISM-Nummer hat falsche Länge:979026000043"}},
      {" 9790260000438", "FEHLER", {"ISM-Nummer hat falsche Länge: 9790260000438"}},
      {"9791260000438", "FEHLER", {"ISM-Nummer fängt nicht mit '9790' an: 9791260000438"}},
      {"979026000043 ", "FEHLER", {"ISM-Nummer hat falsche Prüfziffer:979026000043 "}},
      {"979026000043X", "FEHLER", {"ISM-Nummer hat falsche Prüfziffer:979026000043X"}},
      {"97902600A043?", "FEHLER", {"ISMN-Nummer ungültiges Format: 97902600A043?"}},
  };
  for (const IsmnCase& c : cases) {
    SCOPED_TRACE(c.ismn);
    const size_t before = Shown().size();
    EXPECT_EQ(ISMN_2008_Check(c.ismn), c.result);
    const std::vector<TestResponder::Shown> shown = Shown();
    if (c.lines.empty()) {
      EXPECT_EQ(shown.size(), before);
      continue;
    }
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().lines, c.lines);
    EXPECT_EQ(shown.back().title, " JUV Meldung");
    EXPECT_EQ(shown.back().picture, kPictureError);
  }
  EXPECT_EQ(ISMN_2008_Check("9790260000437", false), "FEHLER");
  EXPECT_EQ(Shown().size(), 7u);  // nothing more with the flag false
}

TEST_F(ArticleNumberTest, IsmnHyphenatedGroupsByPublisherLength) {
  const struct {
    const char* ismn;
    const char* hyphenated;
  } cases[] = {
      {"9790001234566", "979-0-001-23456-6"},
      {"9790260000438", "979-0-2600-0043-8"},
      {"9790601234560", "979-0-60123-456-0"},
      {"9790701234569", "979-0-701234-56-9"},
      {"9790912345672", "979-0-9123456-7-2"},
      {"979-0-2600-0043-8", "979-0-2600-0043-8"},  // already hyphenated
      {"9783161484100", "9783161484100"},          // an ISBN
      {"9790X", "9790X"},
      {"97902600", "979-0-2600--"},  // cut by position, no check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ismn);
    EXPECT_EQ(Get_ISMN_BindeStrichFormat(c.ismn), c.hyphenated);
  }
}

TEST_F(ArticleNumberTest, Isbn13) {
  const struct {
    std::string isbn;
    std::string result;
  } cases[] = {
      {"978-3-16-148410-?", "978-3-16-148410-0"},
      {"978316148410?", "9783161484100"},
      {"9783161484100", "9783161484100"},
      {"978-3-16-148410-0", "978-3-16-148410-0"},
      {"9783-16-1484-10-0", "9783-16-1484-10-0"},        // hyphens may stand anywhere
      {"   9783161484100    ", "9783161484100       "},  // keeps the field's width
      {"9783161484101", "FEHLER"},
      {"3161484100", "FEHLER"},  // ISBN-10
      {"978-3-16-148410-00", "FEHLER"},
      {"978-316-148410-0", "FEHLER"},
      {"978-3-16-14841-0-", "FEHLER"},  // 17 characters, 12 digits
      {"9773161484100", "FEHLER"},
      {"97831614841X0", "FEHLER"},
      {"", ""},
      {"    ", "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.isbn);
    EXPECT_EQ(ISBN_Check13(c.isbn), c.result);
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ArticleNumberTest, Ean13) {
  const struct {
    std::string ean;
    std::string result;
  } cases[] = {
      {"4006381333931", "4006381333931"},
      {"4006381333931  ", "4006381333931  "},
      {"4006381333932", "FEHLER"},
      {" 4006381333931", "FEHLER"},
      {"ABCDEFGHIJKLM", "FEHLER"},
      {"400638133393?", "FEHLER"},
      {"40063813339 1", "FEHLER"},
      {"400638133393", "FEHLER"},
      {"", ""},
      {"   ", "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ean);
    EXPECT_EQ(EAN13_Check(c.ean), c.result);
  }
}

TEST_F(ArticleNumberTest, StringTeilAenderung) {
  const struct {
    std::string text;
    std::string value;
    int start;
    int width;
    bool all_controls;
    std::string result;
  } cases[] = {
      {"ABCDEFGH", "xy", 3, 4, false, "ABxy  GH"},
      {"ABCDEFGH", "xyz123", 3, 2, false, "ABxyEFGH"},  // cut to the width
      {"ABC", "xy", 10, 4, false, "ABCxy  "},           // past the end: no filling between
      {"ABCDEFGH", "x\r\ny\tz", 1, 5, false, "xy\tz FGH"},
      {"ABCDEFGH", std::string("x\r\ny\tz\0", 7), 1, 5, true, std::string("xyz\0 FGH", 8)},
      {"ABCDEFGH", "", 8, 1, false, "ABCDEFG "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + "|" + c.value);
    EXPECT_EQ(String_Teil_Aenderung(c.text, c.value, c.start, c.width, c.all_controls), c.result);
  }
}

}  // namespace
}  // namespace juv
