#include "framework/util/folding.h"

#include <gtest/gtest.h>

namespace juv {
namespace {

TEST(KillSonderzeichenTest, FoldsThenKeepsWhatIsAllowed) {
  struct Case {
    std::string text;
    std::string replacement;
    std::string allowed;
    bool keep_length;
    std::string out;
  };
  const Case cases[] = {
      {"Müller-Lüdenscheid", "", "", false, "MuellerLuedenscheid"},
      {"Müller-Lüdenscheid", "", "-", false, "Mueller-Luedenscheid"},
      {"Müller-Lüdenscheid", "_", "", false, "Mueller_Luedenscheid"},
      {"Hans Meier", "", "", false, "HansMeier"},
      {"Hans Meier", "", " ", false, "Hans Meier"},
      {"a b", "__", "", false, "a__b"},
      {"Çelik", "", "", false, "Celik"},
      {"ÄÖÜäöüß", "", "", false, "AEOEUEaeoeuess"},
      {"ÆæØøÅåÃãÑñÐ", "", "", false, "AEaeOoAaAaNnD"},
      {"ÈÉÊËèéêëÌÍÎÏìíîïÒÓÔòóôõÙÚÛùúûÝýÿ", "", "", false,
       "EEEEeeeeIIIIiiiiOOOooooUUUuuuYyy"},
      {"Caf\xB4", "", "", false, "Caf"},   // the accent becomes an apostrophe, then goes
      {"Caf\xB4", "", "'", false, "Caf'"},
      {"`x`", "", "'", false, "'x'"},
      {"\xD5 5", "", "", false, "EUR5"},    // the OEM euro sign
      {"Þþð×÷À", "", "", false, "A"},      // not folded, so dropped
      {"Þ×", "?", "", false, "??"},
      {"§1", "", "§", false, "§1"},
      {"ß", "", "ß", false, "ss"},          // folding comes first
      {"Müller", "", "", true, "Muelle"},
      {"a-b-c", "", "", true, "abc  "},
      {"", "", "", false, ""},
      {"", "", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.replacement + " / " + c.allowed);
    EXPECT_EQ(KILLSONDERZEICHEN(c.text, c.replacement, c.allowed, c.keep_length), c.out);
  }
  EXPECT_EQ(KILLSONDERZEICHEN("Müller-Lüdenscheid"), "MuellerLuedenscheid");
}

TEST(DelWasInKlammernStehtTest, RemovesBracketedParts) {
  struct Case {
    std::string text;
    bool collapse;
    std::string out;
  };
  const Case cases[] = {
      {"Meier (Hamburg)", true, "Meier "},       // not trimmed after the removal
      {"A (x) B (y) C", true, "A B C"},
      {"A (x) B (y) C", false, "A  B  C"},
      {"(x) A (x) B", true, " A B"},            // both places at once
      {"A (b (c) d) e", true, "A d) e"},         // pairs are not matched
      {"A (b c", true, "A (b c"},
      {"A (x) (y", true, "A (y"},
      {"A ) (x) B", true, "A ) B"},
      {"A   B", true, "A  B"},                   // one pass: three blanks become two
      {"A   B", false, "A   B"},
      {"  Meier  ", true, "Meier"},
      {"()", true, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DEL_WASINKLAMMERNSTEHT(c.text, c.collapse), c.out);
  }
  EXPECT_EQ(DEL_WASINKLAMMERNSTEHT("A (x) B"), "A B");
}

}  // namespace
}  // namespace juv
