#include "framework/access/parameter_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/thread_settings.h"

namespace juv {
namespace {

plat::Date LineYmd(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

class ParameterLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = plat::CurrentSettings();
    plat::CurrentSettings().date_format = "dd.mm.yyyy";
    plat::CurrentSettings().century = true;
  }
  void TearDown() override { plat::CurrentSettings() = saved_; }

 private:
  plat::ThreadSettings saved_;
};

TEST_F(ParameterLineTest, WritesEveryTypeAndReadsItBack) {
  struct Case {
    const char* what;
    plat::Value value;
    const char* line;
    plat::Value back = {};  // nil: the value itself
  };
  const Case cases[] = {
      {"date", LineYmd(2024, 3, 5), "NAME(D)=05.03.2024"},
      {"empty date keeps its points", plat::Date(), "NAME(D)=.  ."},
      {"number with four decimals", 12.5, "NAME(N)=12.5000"},
      {"negative number", -3, "NAME(N)=-3.0000"},
      {"rounded half away from zero", 2.00005, "NAME(N)=2.0001", 2.0001},
      {"beyond fourteen places, in full", 98765432109.875, "NAME(N)=98765432109.8750"},
      {"text trimmed", "  A ", "NAME(C)=A"},
      {"memo text is text", plat::Value::MakeMemo("x=y"), "NAME(C)=x=y"},
      {"true", true, "NAME(L)=TRUE"},
      {"false", false, "NAME(L)=FALSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = TypedParameterLine("NAME", c.value);
    EXPECT_EQ(line, c.line);

    const auto parts = SplitParameterLine(line);
    ASSERT_TRUE(parts.has_value());
    const TypedHead head = SplitTypedHead(parts->head);
    EXPECT_EQ(head.name, "NAME");
    ASSERT_EQ(head.type, ParameterType(c.value));
    const plat::Value back = ReadTypedValue(head.type, parts->value);
    if (c.value.IsChar()) {
      EXPECT_EQ(back.AsString(), parts->value);  // trimmed on the way out
    } else {
      EXPECT_TRUE(back.ExactlyEquals(c.back.IsNil() ? c.value : c.back)) << parts->value;
    }
  }
  EXPECT_EQ(UntypedParameterLine("nAnzahl", 7), "nAnzahl=7.0000");
}

TEST_F(ParameterLineTest, ReadsValueTextsOfTypedAndUntypedLines) {
  struct Case {
    char type;
    const char* text;
    plat::Value typed;
    plat::Value untyped;
  };
  const Case cases[] = {
      {'N', "1,5", 1.5, 1.5},
      {'N', "1.234,5", 1.234, 1.234},
      {'N', "  12.5kg", 12.5, 12.5},
      {'N', "abc", 0, 0},
      {'D', "31.12.2024", LineYmd(2024, 12, 31), LineYmd(2024, 12, 31)},
      {'D', "31.02.2024", plat::Date(), plat::Date()},
      {'D', ".  .", plat::Date(), plat::Date()},
      {'C', " A ", " A ", " A "},
      {'C', "C:\\A.DBF;D:\\B.DBF;", "C:\\A.DBF;D:\\B.DBF;", "C:\\A.DBF;D:\\B.DBF;"},
      {'L', "ja", true, false},
      {'L', "True", true, true},
      {'L', "yes", true, false},
      {'L', "t", true, false},
      {'L', "T", true, true},
      {'L', "TRUE", true, true},
      {'L', " TRUE", false, true},
      {'L', "TRUE ", false, true},
      {'L', "1", false, false},
      {'L', "J", false, false},
      {'L', ".T.", false, true},
      {'L', "WERT", false, true},
      {'L', "true", true, false},
      {'L', "JA", true, false},
      {'L', "FALSE", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + " \"" + c.text + "\"");
    EXPECT_TRUE(ReadTypedValue(c.type, c.text).ExactlyEquals(c.typed));
    EXPECT_TRUE(ReadUntypedValue(c.type, c.text).ExactlyEquals(c.untyped));
  }
}

TEST_F(ParameterLineTest, FindsTheFirstEqualsSignAtPositionFiveOrLater) {
  struct Case {
    const char* line;
    bool entry;
    const char* head;
    const char* value;
  };
  const Case cases[] = {
      {"X(C)=1", true, "X(C)", "1"},
      {"abcd=1", true, "abcd", "1"},
      {"abc=1", false, "", ""},
      {"AB=1", false, "", ""},
      {"", false, "", ""},
      {"[Parameter]", false, "", ""},
      {"cFilter(C)=a=b", true, "cFilter(C)", "a=b"},
      {"NAME(C)=", true, "NAME(C)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto parts = SplitParameterLine(c.line);
    ASSERT_EQ(parts.has_value(), c.entry);
    if (!parts) continue;
    EXPECT_EQ(parts->head, c.head);
    EXPECT_EQ(parts->value, c.value);
  }
}

TEST_F(ParameterLineTest, TypeMarksAreUpperCaseDncl) {
  struct Case {
    const char* head;
    const char* name;
    char type;
  };
  const Case cases[] = {
      {"FENSTERPLUS(N)", "FENSTERPLUS", 'N'},
      {"X(D)", "X", 'D'},
      {"lFlag(L)", "lFlag", 'L'},
      {"cName(c)", "cName", 0},
      {"cName(X)", "cName", 0},
      {"cName[C]", "cName", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const TypedHead head = SplitTypedHead(c.head);
    EXPECT_EQ(head.name, c.name);
    EXPECT_EQ(head.type, c.type);
  }
}

}  // namespace
}  // namespace juv
