#include "platform/xbase/transform.h"

#include <gtest/gtest.h>

#include "platform/base/thread_settings.h"

namespace plat::xbase {
namespace {

TEST(TransformTest, Numbers) {
  struct Case {
    double n;
    const char* picture;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {1234567.891, "@E 999,999,999.99", "  1.234.567,89"},
      {1234.5, "@E 999,999.99", "  1.234,50"},
      {1234.5, "999,999.99", "  1,234.50"},
      {34.5, "@E 999,999.99", "     34,50"},  // no separator before the first digit
      {-34.5, "@E 999,999.99", "    -34,50"},
      {-1234.5, "999,999.99", " -1,234.50"},
      {2.675, "99.99", " 2.68"},
      {0.5, "99.99", " 0.50"},
      {0, "999", "  0"},
      {0, "@Z 999.99", "      "},
      {12.5, "@E 999.99%", " 12,50%"},
      {1536, "@E 999,999,999 Byte", "      1.536 Byte"},
      {1000, "999", "***"},  // does not fit
      {1234.5, "@E 999.99", "***,**"},
      {-5, "9", "*"},  // no place for the sign
      {-5, "99", "-5"},
      {12, "@B 9999", "12  "},
      {7, "@E 99", " 7"},
      {42, "", "        42"},  // no template: as STR writes it
      {2.5, "@E", "         2,50"},
      {123456, "@E 999,999", "123.456"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.picture);
    EXPECT_EQ(Transform(Value(c.n), c.picture), c.expected);
  }
}

TEST(TransformTest, Characters) {
  struct Case {
    const char* text;
    const char* picture;
    const char* expected;
  };
  constexpr Case kCases[] = {
      {"müller", "@!", "MÜLLER"},
      {"abc", "!XX", "Abc"},
      {"abcdef", "XXX", "abc"},  // cut to the template
      {"ab", "XXXX", "ab  "},
      {"0301234567", "@R 9999/999999", "0301/234567"},  // R inserts literals
      {"0301234567", "9999/999999", "0301/34567 "},     // without R they cover a character
      {"abc", "", "abc"},
      {"abc", "@K!", "ABC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.picture);
    EXPECT_EQ(Transform(Value(c.text), c.picture), c.expected);
  }
}

TEST(TransformTest, DatesAndLogicals) {
  ThreadSettings saved = CurrentSettings();
  CurrentSettings().date_format = "dd.mm.yyyy";
  CurrentSettings().century = true;
  EXPECT_EQ(Transform(Value(Date::FromYmd(2025, 3, 5)), "@D"), "05.03.2025");
  EXPECT_EQ(Transform(Value(Date()), "@D"), "  .  .    ");
  CurrentSettings() = saved;
  EXPECT_EQ(Transform(Value(true), ""), "T");
  EXPECT_EQ(Transform(Value(false), "Y"), "N");
  EXPECT_EQ(Transform(Value(), "999"), "");
}

}  // namespace
}  // namespace plat::xbase
