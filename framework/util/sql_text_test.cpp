#include "framework/util/sql_text.h"

#include <gtest/gtest.h>

namespace juv {
namespace {

TEST(CleanStringForSqlSearchTest, QuotesOperatorWords) {
  struct Case {
    std::string in;
    bool wildcards;
    std::string out;
  };
  const Case cases[] = {
      {"and", false, "\"AND\""},
      {"schmidt and meier", false, "SCHMIDT \"AND\" MEIER"},
      {"brandt", false, "BRANDT"},
      {"orlando nott sandor", false, "ORLANDO NOTT SANDOR"},
      {"and and", false, "\"AND\" \"AND\""},   // the second is no operator either
      {"and or", false, "\"AND\" \"OR\""},
      {"a or not b", false, "A \"OR\" \"NOT\" B"},
      {"a or or or b", false, "A \"OR\" \"OR\" \"OR\" B"},
      {"a  and  b", false, "A  \"AND\"  B"},
      {"\"and\"", false, "\"AND\""},
      {"  müller  ", false, "MÜLLER"},
      {"o'brien", false, "O'BRIEN"},             // quotes are the caller's business
      {"mei\r\ner", false, "MEIER"},
      {"a\rb\nc", false, "A\rB\nC"},
      {"   ", false, ""},
      {"   ", true, ""},
      {"", true, ""},
      {"meier", true, "*MEIER*"},
      {"*meier*", true, "*MEIER*"},
      {"meier*", true, "*MEIER*"},
      {"*", true, "*"},
      {"a and b", true, "*A \"AND\" B*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(JUV_CLEANSTRINGFORSQLSEARCH(c.in, c.wildcards), c.out);
  }
  EXPECT_EQ(JUV_CLEANSTRINGFORSQLSEARCH("meier"), "MEIER");
}

TEST(DateToSqlFormatTest, Dates) {
  EXPECT_EQ(JUV_DATE_TO_SQLFORMAT(plat::Date::FromYmd(2023, 12, 24)), "2023-12-24");
  EXPECT_EQ(JUV_DATE_TO_SQLFORMAT(plat::Date::FromYmd(2000, 2, 29)), "2000-02-29");
  EXPECT_EQ(JUV_DATE_TO_SQLFORMAT(plat::Date()), "0000-00-00");
}

}  // namespace
}  // namespace juv
