#include "framework/util/string_helpers.h"

#include <gtest/gtest.h>

namespace juv {
namespace {

using Strings = std::vector<std::string>;

TEST(StringToArrayTest, SplitsAndFills) {
  struct Case {
    const char* text;
    const char* sep;
    int minimum;
    Strings fields;
  };
  const Case kCases[] = {
      {"a;;b", ";", 0, {"a", "", "b"}},
      {"a;b;", ";", 0, {"a", "b"}},  // nothing after the last separator
      {"a;b;", ";", 4, {"a", "b", "", ""}},
      {"a ; b ", ";", 0, {"a ", "b"}},  // only the last field is trimmed
      {"x\ty", "\t", 0, {"x", "y"}},
      {"", ";", 2, {"", ""}},
      {"a::b::c", "::", 0, {"a", "b", "c"}},  // a longer separator splits whole
      {"abc", "", 0, {"abc"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(STRING_TO_ARRAY(c.text, c.sep, c.minimum), c.fields);
  }
  EXPECT_EQ(STRING_TO_ARRAY("1\t2"), (Strings{"1", "2"}));  // tab by default
}

TEST(VarExtraktTest, ReadsTaggedValues) {
  const std::string tagged = "NR[42] NAME[Meier] BETRAG[12,50] DATUM[05.03.2025] KDNR[7]";
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "NAME", "C", 10).AsString(), "Meier     ");
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "NAME", "C", 3).AsString(), "Mei");
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "NAME", "C").AsString(), "Meier");
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "ORT", "C", 3).AsString(), "   ");
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "ORT", "C").AsString(), "");
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "ORT", "N").AsNumber(), 0);
  EXPECT_TRUE(JUV_VAREXTRAKT(tagged, "ORT", "N").IsNumeric());
  EXPECT_DOUBLE_EQ(JUV_VAREXTRAKT(tagged, "BETRAG", "N").AsNumber(), 12.5);
  EXPECT_DOUBLE_EQ(JUV_VAREXTRAKT(tagged, "NR", "N").AsNumber(), 42);
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "DATUM", "D").AsDate(), plat::Date::FromYmd(2025, 3, 5));
  EXPECT_TRUE(JUV_VAREXTRAKT(tagged, "NAME", "D").AsDate().empty());  // no date text
  EXPECT_TRUE(JUV_VAREXTRAKT(tagged, "ORT", "D").IsDate());
  EXPECT_TRUE(JUV_VAREXTRAKT(tagged, "NAME", "X").IsNil());
  EXPECT_TRUE(JUV_VAREXTRAKT(tagged, "NAME", "").IsNil());
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "NAME", "Char").AsString(), "Meier");  // begins with C
  EXPECT_EQ(JUV_VAREXTRAKT(tagged, "name", "C").AsString(), "");          // case counts
  EXPECT_EQ(JUV_VAREXTRAKT("KDNR[7] NR[42]", "NR", "N").AsNumber(), 7);   // first occurrence
  EXPECT_EQ(JUV_VAREXTRAKT("NR[42", "NR", "C").AsString(), "");           // no closing bracket
  EXPECT_EQ(JUV_VAREXTRAKT("NR[]", "NR", "C", 2).AsString(), "  ");
}

TEST(MailAddressTest, ChecksEveryAddress) {
  struct Case {
    const char* list;
    bool valid;
  };
  constexpr Case kCases[] = {
      {"", true},
      {"   ", true},
      {"a@b.de", true},
      {"a@b.de, c@d.com", true},
      {"a@b.de;", true},
      {"a@b.de;;c@d.de", false},  // an empty address
      {"@b.de", false},
      {"ab.de", false},
      {"a@bde", false},
      {"a@b.d", false},  // one character after the point
      {"a@b@c.de", false},
      {"a@b c.de", false},        // blank in the domain
      {"Max Muster@b.de", true},  // the local part is not examined
      {"a@.de", true},
      {"a@b.de, x", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(JUV_MAIL_ADRESSE_GUELTIG(c.list), c.valid);
  }
}

}  // namespace
}  // namespace juv
