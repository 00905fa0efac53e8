#include "framework/input/invisible_get.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/thread_settings.h"

namespace juv {
namespace {

// Steps: a character is typed (overwriting, or inserting after {INS});
// "." and "," in a number go to the decimals, as the field does it.
// {L} {R} {H} {E} {BS} {DEL} {DWL} {DWR} {DE} {INS} name the other keys.
struct Row {
  const char* name;
  plat::Value value;
  const char* picture;  // nullptr: none
  const char* steps;
  const char* buffer;   // the text after the steps
  int pos;
  plat::Value assigned;
  bool bad_date = false;
};

class EditBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = plat::CurrentSettings();
    plat::CurrentSettings().date_format = "dd.mm.yyyy";
    plat::CurrentSettings().century = true;
    plat::CurrentSettings().epoch = 1950;
  }
  void TearDown() override { plat::CurrentSettings() = saved_; }

  static void Run(InvisibleGet& get, const std::string& steps) {
    bool insert = false;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steps[i] == '{') {
        const size_t close = steps.find('}', i);
        const std::string key = steps.substr(i + 1, close - i - 1);
        i = close;
        if (key == "L") get.Left();
        else if (key == "R") get.Right();
        else if (key == "H") get.Home();
        else if (key == "E") get.End();
        else if (key == "BS") get.BackSpace();
        else if (key == "DEL") get.Delete();
        else if (key == "DWL") get.DelWordLeft();
        else if (key == "DWR") get.DelWordRight();
        else if (key == "DE") get.DelEnd();
        else if (key == "INS") insert = !insert;
        else ADD_FAILURE() << "unknown step " << key;
        continue;
      }
      const char c = steps[i];
      if (get.type() == 'N' && (c == '.' || c == ',')) {
        get.ToDecPos();
      } else if (insert) {
        (void)get.Insert(c);
      } else {
        (void)get.Overstrike(c);
      }
    }
  }

  plat::ThreadSettings saved_;
};

TEST_F(EditBufferTest, AppliesKeysThroughThePicture) {
  const plat::Date feb1 = plat::Date::FromYmd(2024, 2, 1);
  const std::vector<Row> rows = {
      {"european number shown", 1234.5, "@E 999,999.99", "", "  1.234,50", 1, 1234.5},
      {"comma goes to the decimals", 1234.5, "@E 999,999.99", ",7", "  1.234,70", 10, 1234.7},
      {"first digit clears a number", 1234.5, "@E 999,999.99", "12,5", "     12,50", 10, 12.5},
      {"separator shows behind a digit", 0.0, "999,999", "1234", "123,4  ", 6, 1234.0},
      {"number without picture", 42.0, nullptr, "", "        42", 1, 42.0},
      {"three decimals kept without picture", 1.125, nullptr, "", "         1.125", 1, 1.125},
      {"decimals typed without picture", 3.5, nullptr, "7.5", "         7.50", 13, 7.5},
      {"european whole number", 1234567.0, "@E 999,999,999", "", "  1.234.567", 1, 1234567.0},
      {"left-aligned number", 42.0, "@B 9999", "", "42  ", 1, 42.0},
      {"a lone minus is no number", 5.0, "9999", "-", "-   ", 2, 0.0},
      {"decimal point template", 3.5, "999.99", ".25", "  3.25", 6, 3.25},
      {"sign in a number", 5.0, "9999", "-7", "-7  ", 3, -7.0},
      {"letters refused in a number", 5.0, "9999", "a", "   5", 1, 5.0},
      {"K clears and ! upper-cases", plat::Value("abc  "), "@K!", "xy", "XY   ", 3,
       plat::Value("XY   ")},
      {"without K overwrites", plat::Value("abcde"), nullptr, "xy", "xycde", 3,
       plat::Value("xycde")},
      {"insert shifts and drops the last", plat::Value("abcde"), nullptr, "{INS}x", "xabcd", 2,
       plat::Value("xabcd")},
      {"literals are skipped and not stored", plat::Value("123456"), "99-99-99", "{E}{L}7",
       "12-34-76", 8, plat::Value("123476")},
      {"A takes letters only", plat::Value("   "), "AAA", "a1b", "ab ", 3, plat::Value("ab ")},
      {"! template upper-cases", plat::Value("   "), "!!X", "abc", "ABc", 3, plat::Value("ABc")},
      {"the last character keeps the cursor", plat::Value("ab"), nullptr, "xy", "xy", 2,
       plat::Value("xy")},
      {"backspace deletes left", plat::Value("abcde"), nullptr, "{R}{R}{BS}", "acde ", 2,
       plat::Value("acde ")},
      {"delete pulls the rest", plat::Value("abcde"), nullptr, "{R}{DEL}", "acde ", 2,
       plat::Value("acde ")},
      {"delete word right", plat::Value("one two three"), nullptr, "{DWR}", "two three    ", 1,
       plat::Value("two three    ")},
      {"delete word left", plat::Value("one two three"), nullptr, "{E}{L}{L}{L}{L}{DWL}",
       "one three    ", 5, plat::Value("one three    ")},
      {"delete to the end", plat::Value("abcdef"), nullptr, "{R}{R}{DE}", "ab    ", 3,
       plat::Value("ab    ")},
      {"end goes to the last character", plat::Value("ab   "), nullptr, "{E}", "ab   ", 2,
       plat::Value("ab   ")},
      {"date typed", plat::Date(), "@D", "15032024", "15.03.2024", 10,
       plat::Date::FromYmd(2024, 3, 15)},
      {"date without picture", feb1, nullptr, "", "01.02.2024", 1, feb1},
      {"bad date", feb1, "@D", "31", "31.02.2024", 4, plat::Date(), true},
      {"blank date is not bad", feb1, "@D", "{DE}", "  .  .    ", 1, plat::Date()},
      {"logical", false, nullptr, "t", "T", 1, true},
      {"logical refuses other letters", true, nullptr, "x", "T", 1, true},
      {"character outside the code page", plat::Value("ab"), nullptr, "\x81", "ab", 1,
       plat::Value("ab")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat::Value value = row.value;
    InvisibleGet get({[&] { return value; }, [&](const plat::Value& v) { value = v; }}, "",
                     row.picture ? std::optional<std::string>(row.picture) : std::nullopt);
    get.SetFocus();
    Run(get, row.steps);
    EXPECT_EQ(get.buffer(), row.buffer);
    EXPECT_EQ(get.pos(), row.pos);
    EXPECT_EQ(get.BadDate(), row.bad_date);
    get.Assign();
    EXPECT_TRUE(value.ExactlyEquals(row.assigned))
        << "assigned type " << value.type() << " " << value.AsString() << value.AsNumber();
  }
}

TEST_F(EditBufferTest, TwoDigitYearsFollowTheEpoch) {
  plat::CurrentSettings().century = false;
  plat::CurrentSettings().epoch = 1980;
  plat::Value value = plat::Date();
  InvisibleGet get({[&] { return value; }, [&](const plat::Value& v) { value = v; }}, "", "@D");
  get.SetFocus();
  EXPECT_EQ(get.buffer(), "  .  .  ");
  Run(get, "010279");
  get.Assign();
  EXPECT_EQ(value.AsDate(), plat::Date::FromYmd(2079, 2, 1));
}

TEST_F(EditBufferTest, ReportsTypeOutAndCodePageRefusal) {
  plat::Value value = "ab";
  InvisibleGet get({[&] { return value; }, [&](const plat::Value& v) { value = v; }});
  get.SetFocus();
  EXPECT_EQ(get.Overstrike('\x9D'), InvisibleGet::Typed::kOutsideCodePage);
  EXPECT_EQ(get.Overstrike('x'), InvisibleGet::Typed::kTaken);
  EXPECT_FALSE(get.type_out());
  EXPECT_EQ(get.Overstrike('y'), InvisibleGet::Typed::kTaken);
  EXPECT_TRUE(get.type_out());
  get.KillFocus();
  EXPECT_FALSE(get.has_buffer());
  EXPECT_EQ(get.Format(plat::Value("zz")), "zz");
}

TEST_F(EditBufferTest, NewPictureRebuildsOnReset) {
  plat::Value value = 7.0;
  InvisibleGet get({[&] { return value; }, [&](const plat::Value& v) { value = v; }}, "", "999");
  get.SetFocus();
  EXPECT_EQ(get.buffer(), "  7");
  get.SetPicture("@E 9,999.99");
  get.Reset();
  EXPECT_EQ(get.buffer(), "    7,00");
}

}  // namespace
}  // namespace juv
