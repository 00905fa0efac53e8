// The width and decimals STR() gives a number, as another program's keys
// show them (testdata/SCHLUE2*): drawn fields of every width and decimals,
// values around 10^9 to 10^19 and their negatives, every operator and
// function that gives a number, against a small oracle of those rules
// written apart from the engine's own formatting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/expression.h"
#include "platform/table/index_key.h"

namespace plat::table {
namespace {

// ---- The oracle ----------------------------------------------------------

// The decimal digits of |v| at `decimals` places ("1234.50"), rounded half
// up as text: at most 16 significant digits of the double's exact value,
// the places after them zeros; where the decimals end before the 16th
// digit, the shortest decimal that reads back as v is rounded there
// (866.305 for 866.30499999999995). Empty for no number.
std::string OracleDigits(double v, int decimals) {
  if (!std::isfinite(v)) return std::string();
  constexpr int kPlaces = 400;  // each side of the point
  // The digits of `text` ("d.ddde±x") placed at their powers.
  const auto place = [&](const std::string& text) {
    const size_t e = text.find('e');
    const std::string digits = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : "");
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string plain(2 * kPlaces, '0');
    for (size_t i = 0; i < digits.size(); ++i) {
      const int at = kPlaces - 1 - exponent + static_cast<int>(i);
      if (at >= 0 && at < 2 * kPlaces) plain[static_cast<size_t>(at)] = digits[i];
    }
    return plain;
  };
  std::vector<char> text(1024);
  // glibc prints a double's exact binary expansion.
  std::snprintf(text.data(), text.size(), "%.700e", std::fabs(v));
  std::string plain = place(text.data());
  const size_t first = plain.find_first_not_of('0');
  int keep = kPlaces + decimals;
  if (first != std::string::npos && keep - static_cast<int>(first) >= 16) {
    keep = static_cast<int>(first) + 16;
  } else {
    for (int precision = 1; precision <= 17; ++precision) {
      std::snprintf(text.data(), text.size(), "%.*e", precision - 1, std::fabs(v));
      if (std::strtod(text.data(), nullptr) == std::fabs(v)) break;
    }
    plain = place(text.data());
  }
  // Rounds `plain` half up to its first `keep` places, zeros after.
  const bool up =
      keep >= 0 && keep < static_cast<int>(plain.size()) && plain[static_cast<size_t>(keep)] >= '5';
  for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < plain.size(); ++i) plain[i] = '0';
  if (up) {
    int i = keep - 1;
    for (; plain[static_cast<size_t>(i)] == '9'; --i) plain[static_cast<size_t>(i)] = '0';
    ++plain[static_cast<size_t>(i)];
  }
  std::string integer = plain.substr(0, kPlaces);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string out = integer;
  if (decimals > 0) out += "." + plain.substr(kPlaces, static_cast<size_t>(decimals));
  return out;
}

// STR(v) at `width` and `decimals`: right-aligned, a '-' for a number that
// is not zero at its decimals, asterisks when it does not fit.
std::string OracleStr(double v, int width, int decimals) {
  std::string digits = OracleDigits(v, decimals);
  if (digits.empty()) return std::string(static_cast<size_t>(width), '*');
  if (v < 0 && digits.find_first_of("123456789") != std::string::npos) digits = "-" + digits;
  if (static_cast<int>(digits.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

struct Form {
  int width;
  int decimals;
};

// A computed number: ten places before the point, twenty when its value
// and sign need more than ten (1e10, -1e9: seen for products and sums over
// fields of ten and more digits, SCHLUE2.cdx WIDE, SCHL2N3.ntx).
Form Computed(double v, int decimals) {
  const int digits = v >= 1e10 || v <= -1e9 ? 20 : 10;
  return {digits + (decimals > 0 ? decimals + 1 : 0), decimals};
}

// VAL()'s number keeps the layout of its text (SCHLUE2.cdx VALW): its
// length; with a point, the places before it and all after, and before it
// room for a digit at least, and for a '-' before that digit
// (foreign-keys-3 VALM: "-.5" as "-0.50000000").
Form ReadLayout(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const int least = i < text.size() && text[i] == '-' ? 2 : 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i >= text.size() || text[i] != '.') return {static_cast<int>(text.size()), 0};
  const int after = static_cast<int>(text.size() - i - 1);
  return {std::max(static_cast<int>(i), least) + 1 + after, after};
}

// STR() of a computed number v at `width` and `decimals`: where v scaled
// by the power of ten (a double product) shows a half at 16 significant
// digits, it rounds away from zero there (foreign-keys-3 HALB: 6.1 * 1.5
// gives 9.1, 5.1 * 1.5 gives 7.7); otherwise as any number.
std::string OracleComputedStr(double v, int width, int decimals) {
  if (!std::isfinite(v) || decimals > 15) return OracleStr(v, width, decimals);
  const double scaled = std::fabs(v) * std::pow(10.0, decimals);
  if (scaled >= 1e15) return OracleStr(v, width, decimals);
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", scaled);
  const std::string digits = std::string(1, text[0]) + std::string(text + 2, 15);
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  // The digits after the point of the scaled number: "5" and zeros only.
  if (exponent < -1 || exponent >= 15) return OracleStr(v, width, decimals);
  const std::string after =
      exponent == -1 ? digits : digits.substr(static_cast<size_t>(exponent) + 1);
  if (after.empty() || after[0] != '5' || after.find_first_not_of('0', 1) != std::string::npos) {
    return OracleStr(v, width, decimals);
  }
  const double units = std::floor(std::strtod(text, nullptr)) + 1;
  return OracleStr(std::copysign(units / std::pow(10.0, decimals), v), width, decimals);
}

// VAL(): blanks, a sign, digits and one point, then it stops.
double OracleVal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t from = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool point = false;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (text[i] == '.' && !point))) {
    point |= text[i] == '.';
    ++i;
  }
  return std::strtod(text.substr(from, i - from).c_str(), nullptr);
}

// ---- Drawn records -------------------------------------------------------

struct DrawnField {
  int width;
  int decimals;
  double value;
};

class DrawnRecord : public ExprRecord {
 public:
  DrawnRecord(DrawnField f, DrawnField g, std::string c) : f_(f), g_(g), c_(std::move(c)) {}
  ExprResolver Resolver() const {
    return [this](std::string_view, std::string_view name) -> std::optional<ExprField> {
      if (name == "F") return ExprField{0, 'N', f_.width, f_.decimals};
      if (name == "G") return ExprField{1, 'N', g_.width, g_.decimals};
      if (name == "C") return ExprField{2, 'C', static_cast<int>(c_.size()), 0};
      return std::nullopt;
    };
  }
  Value Field(int slot) const override {
    return slot == 0 ? Value(f_.value) : slot == 1 ? Value(g_.value) : Value(c_);
  }
  bool Deleted() const override { return false; }
  uint32_t RecNo() const override { return 1; }

 private:
  DrawnField f_, g_;
  std::string c_;
};

// A value a field of `width` and `decimals` holds, read from its text as
// a program reads it: often near 10^9 to 10^19 and their negatives.
double DrawValue(std::mt19937_64& rng, int width, int decimals) {
  const int before = width - (decimals > 0 ? decimals + 1 : 0);
  const bool negative = rng() % 2 == 1 && before >= 2;
  const int room = negative ? before - 1 : before;
  int digits = static_cast<int>(rng() % static_cast<unsigned>(room + 1));
  if (rng() % 2 == 0 && room >= 10)
    digits = 10 + static_cast<int>(rng() % static_cast<unsigned>(room - 9));
  std::string text = negative ? "-" : "";
  for (int i = 0; i < digits; ++i)
    text += static_cast<char>('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10));
  if (digits == 0) text += '0';
  if (rng() % 4 == 0 && digits >= 1) {
    // The bounds of ten places: 999999999, 1000000000, 9999999999 and so on.
    const char fill = rng() % 2 ? '9' : '0';
    for (size_t i = negative ? 2 : 1; i < text.size(); ++i) text[i] = fill;
  }
  if (decimals > 0) {
    text += '.';
    for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + rng() % 10);
  }
  return std::strtod(text.c_str(), nullptr);
}

DrawnField DrawField(std::mt19937_64& rng) {
  DrawnField f;
  f.width = 1 + static_cast<int>(rng() % 20);
  f.decimals = f.width >= 3
                   ? static_cast<int>(rng() % static_cast<unsigned>(std::min(15, f.width - 2) + 1))
                   : 0;
  f.value = DrawValue(rng, f.width, f.decimals);
  return f;
}

// A text VAL() reads: blanks, a sign, digits, a point and more digits,
// trailing blanks or other bytes, in any mix.
std::string DrawText(std::mt19937_64& rng) {
  std::string s(rng() % 3, ' ');
  if (rng() % 3 == 0) s += rng() % 2 ? '-' : '+';
  const int digits = static_cast<int>(rng() % 12);
  for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + rng() % 10);
  if (rng() % 2) {
    s += '.';
    const int more = static_cast<int>(rng() % 8);
    for (int i = 0; i < more; ++i) s += static_cast<char>('0' + rng() % 10);
  }
  const char tails[] = {' ', ' ', '.', 'e', ',', 'x', '3'};
  const int tail = static_cast<int>(rng() % 6);
  for (int i = 0; i < tail; ++i) s += tails[rng() % sizeof tails];
  if (s.empty()) s = " ";
  return s;
}

TEST(NumberWidthTest, StrOfEveryNumberFollowsTheOtherProgramsWidths) {
  const uint64_t seed = std::random_device{}();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  CurrentSettings() = ThreadSettings();
  for (int round = 0; round < 4000; ++round) {
    const DrawnField f = DrawField(rng), g = DrawField(rng);
    const std::string c = DrawText(rng);
    const DrawnRecord record(f, g, c);
    const Form field{f.width, f.decimals};
    const Form read = ReadLayout(c);
    const double val = OracleVal(c);
    struct Case {
      std::string expression;
      std::string expected;
    };
    const Case cases[] = {
        {"STR(F)", OracleStr(f.value, field.width, field.decimals)},
        {"STR(-F)",
         [&] {
           const Form w = Computed(-f.value, f.decimals);
           return OracleStr(-f.value, w.width, w.decimals);
         }()},
        {"STR(DESCEND(F))",
         [&] {
           const Form w = Computed(-f.value, f.decimals);
           return OracleStr(-f.value, w.width, w.decimals);
         }()},
        {"STR(F*G)",
         [&] {
           const double v = f.value * g.value;
           const Form w = Computed(v, f.decimals + g.decimals);
           return OracleComputedStr(v, w.width, w.decimals);
         }()},
        {"STR(F*2)",
         [&] {
           const Form w = Computed(f.value * 2, f.decimals);
           return OracleComputedStr(f.value * 2, w.width, w.decimals);
         }()},
        {"STR(F+G)",
         [&] {
           const double v = f.value + g.value;
           const Form w = Computed(v, std::max(f.decimals, g.decimals));
           return OracleComputedStr(v, w.width, w.decimals);
         }()},
        {"STR(F-G)",
         [&] {
           const double v = f.value - g.value;
           const Form w = Computed(v, std::max(f.decimals, g.decimals));
           return OracleComputedStr(v, w.width, w.decimals);
         }()},
        {"STR(F+1)",
         [&] {
           const Form w = Computed(f.value + 1, f.decimals);
           return OracleComputedStr(f.value + 1, w.width, w.decimals);
         }()},
        {"STR(F/G)",
         [&] {
           const double v = g.value == 0 ? 0.0 : f.value / g.value;
           const Form w = Computed(v, 2);
           return OracleComputedStr(v, w.width, w.decimals);
         }()},
        {"STR(F,0)", OracleStr(f.value, 10, 0)},  // ten places, never widened
        // One place more than the field, then back at the field's: halves.
        {"STR(F*1.5,25," + std::to_string(f.decimals) + ")",
         OracleComputedStr(f.value * 1.5, 25, f.decimals)},
        {"STR(F%7)",
         [&] {
           const double v = std::fmod(f.value, 7);
           return OracleComputedStr(v, Computed(v, 2).width, 2);
         }()},
        {"STR(F,25,5)", OracleStr(f.value, 25, 5)},
        {"STR(VAL(C))", OracleStr(val, read.width, read.decimals)},
        {"STR(-VAL(C))",
         [&] {
           const Form w = Computed(-val, read.decimals);
           return OracleStr(-val, w.width, w.decimals);
         }()},
        {"STR(LEN(C))", OracleStr(static_cast<double>(c.size()), 10, 0)},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.expression + " F N" + std::to_string(f.width) + "." +
                   std::to_string(f.decimals) + " = " + std::to_string(f.value) + ", G N" +
                   std::to_string(g.width) + "." + std::to_string(g.decimals) + " = " +
                   std::to_string(g.value) + ", C \"" + c + "\"");
      Result<Expression> e = Expression::Compile(k.expression, record.Resolver());
      ASSERT_TRUE(e.ok()) << e.status().ToString();
      Result<Value> v = e->Evaluate(record);
      ASSERT_TRUE(v.ok()) << v.status().ToString();
      ASSERT_EQ(v->AsString(), k.expected);
    }
    // A numeric NTX key over the field: its text, blanks as '0' (a
    // negative one's digits complemented, not looked at here).
    if (f.value >= 0) {
      Result<std::string> key =
          MakeIndexKey(Value(f.value), {IndexFormat::kNtx, 'N', f.width, f.decimals});
      ASSERT_TRUE(key.ok());
      std::string expected = OracleStr(f.value, f.width, f.decimals);
      for (char& ch : expected) {
        if (ch == ' ') ch = '0';
      }
      ASSERT_EQ(*key, expected) << f.value << " N" << f.width << "." << f.decimals;
    }
  }
}

// The other program's own keys (testdata/SCHLUE2.cdx, SCHL2N*.ntx,
// foreign-keys-3/ZAHLEN3.cdx, Z3N*.ntx), before their cut to the key's length.
TEST(NumberWidthTest, TheFixturesKeysAsTheOtherProgramMadeThem) {
  CurrentSettings() = ThreadSettings();
  const struct {
    DrawnField f;  // MENGE, BETRAG, K20 or K19 as the case needs
    const char* code;
    const char* expression;
    const char* expected;
  } cases[] = {
      {{5, 0, 16}, "", "STR(-F)", "       -16"},
      {{5, 0, -13}, "", "STR(-F)", "        13"},
      {{5, 0, 16}, "", "STR(F,0)", "        16"},
      {{5, 0, -13}, "", "STR(F,0)", "       -13"},
      {{10, 2, -925.08}, "", "STR(-F)", "       925.08"},
      {{10, 2, 9999999.99}, "", "STR(-F)", "  -9999999.99"},
      {{10, 2, -925.08}, "", "STR(DESCEND(F))", "       925.08"},
      {{20, 5, -38271604593.82695}, "", "STR(F*2)", "        -76543209187.65390"},
      {{20, 5, 229629.62756}, "", "STR(F*2)", "    459259.25512"},
      {{20, 5, -1234567890.12345}, "", "STR(F*2)", "         -2469135780.24690"},
      {{20, 5, 0}, "", "STR(F*2)", "         0.00000"},
      {{19, 0, -286419753118623.0}, "", "STR(F+1)", "    -286419753118622"},
      {{19, 0, -101432098765593100.0}, "", "STR(F+1)", " -101432098765593100"},
      {{19, 0, 0}, "", "STR(F+1)", "         1"},
      {{20, 5, -267901232156.78870}, "", "STR(F)", " -267901232156.78870"},
      {{20, 5, 1002469126780.24100}, "", "STR(F,25,5)", "      1002469126780.24100"},
      {{5, 0, 0}, "12.50     ", "STR(VAL(C))", "12.5000000"},
      {{5, 0, 0}, ".5        ", "STR(VAL(C))", "0.500000000"},
      {{5, 0, 0}, "99999999.9", "STR(VAL(C))", "99999999.9"},
      {{5, 0, 0}, "31.02.2023", "STR(VAL(C))", "31.0200000"},
      {{5, 0, 0}, "-3.5      ", "STR(VAL(C))", "-3.5000000"},
      {{5, 0, 0}, "1e3       ", "STR(VAL(C))", "         1"},
      {{5, 0, 0}, "-1e-2     ", "STR(VAL(C))", "        -1"},
      {{5, 0, 0}, " 1,5      ", "STR(VAL(C))", "         1"},
      {{5, 0, 0}, "-.5       ", "STR(VAL(C))", "-0.50000000"},
      {{5, 0, 0}, "+.75      ", "STR(VAL(C))", "0.75000000"},
      {{5, 0, 0}, "-0.0      ", "STR(VAL(C))", " 0.0000000"},
      {{5, 0, -529}, "", "STR(F%7)", "        -4.00"},
      {{5, 0, 15098}, "", "STR(F%7)", "         6.00"},
      {{10, 2, 1211.30}, "", "STR(F*1.5,12,1)", "      1817.0"},
      {{10, 2, 130.10}, "", "STR(F*1.5,12,1)", "       195.2"},
      {{10, 2, 5.10}, "", "STR(F*1.5,12,1)", "         7.7"},
      {{10, 2, -0.70}, "", "STR(F*1.5,12,1)", "        -1.1"},
      {{10, 2, 6.10}, "", "STR(F*1.5,12,1)", "         9.1"},
      {{10, 2, 6.10}, "", "STR(F,12,1)", "         6.1"},
      {{20, 4, 66685822398.7117}, "", "STR(F,0)", "**********"},
      {{20, 4, 5789872.7557}, "", "STR(F,0)", "   5789873"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " of " + std::to_string(c.f.value) + " \"" + c.code +
                 "\"");
    const DrawnRecord record(c.f, {5, 0, 0}, c.code);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_EQ(v->AsString(), c.expected);
  }
}

// What is no number gives the asterisks of the width: VAL() of 64 KiB of
// digits is infinite, its difference with itself NaN.
TEST(NumberWidthTest, InfiniteAndNaNGiveAsterisks) {
  CurrentSettings() = ThreadSettings();
  const std::string digits(65536, '9');
  const DrawnRecord record({10, 2, 0}, {5, 0, 0}, digits);
  const struct {
    const char* expression;
    std::string expected;
  } cases[] = {
      {"STR(VAL(C))", std::string(60, '*')},        {"STR(VAL(C),12,2)", std::string(12, '*')},
      {"STR(VAL(C)-VAL(C))", std::string(10, '*')}, {"STR(VAL(C)-VAL(C),8)", std::string(8, '*')},
      {"STR(-VAL(C))", std::string(20, '*')},       {"STRZERO(VAL(C),6)", std::string(6, '*')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_EQ(v->AsString(), c.expected);
  }
  for (const double n :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    Result<std::string> key = MakeIndexKey(Value(n), {IndexFormat::kNtx, 'N', 10, 2});
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(*key, std::string(10, '*')) << n;
  }
}

}  // namespace
}  // namespace plat::table
