// The functions an Expression calls: STR() and its number forms, the texts
// (SUBSTR, the trims, PADR, STRTRAN, ...), dates, VAL(), DESCEND() and IIF().
#include "platform/table/collation.h"
#include "platform/table/expression_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/thread_settings.h"
#include "platform/base/whole_number.h"
#include "platform/table/field_codec.h"
#include "platform/text/case_1252.h"
#include "platform/text/case_858.h"
#include "platform/xbase/transform.h"

namespace plat::table {
namespace {

// A count or position from a number, clamped before the conversion so that
// it is defined for any value (NaN counts as 0). No text comes near the limit.
long ToCount(double value) {
  constexpr double kLimit = 2147483647.0;
  if (!(value == value)) return 0;
  if (value > kLimit) return static_cast<long>(kLimit);
  if (value < -kLimit) return -static_cast<long>(kLimit);
  return static_cast<long>(value);
}

// DESCEND() of a date, the empty one (day 0) included: this less its day.
constexpr double kDescendDateBase = 5231808;

// A computed number rounded at `decimals` as the other programs round it
// where it lies next to a half: where the number scaled by the power of
// ten (a double product) is a half at 16 significant digits, away from
// zero. So 130.1 * 1.5, held as 195.14999999999998, is 195.2 at one place,
// and 5.1 * 1.5 (7.6499999999999995, 76.5 scaled) 7.7; 6.1 * 1.5
// (9.149999999999999, 91.49999999999999 scaled) stays 9.1. Elsewhere the
// number as it is, for STR() to round as it rounds a field's value.
double RoundedNearAHalf(double n, int decimals) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals < 0 || decimals > 15 || !std::isfinite(n)) return n;
  const double scaled = std::fabs(n) * kPow10[decimals];
  if (scaled >= 1e15) return n;  // the place to round lies beyond the 16th digit
  // Only a value this near a half can be one at 16 digits.
  if (std::fabs(scaled - std::floor(scaled) - 0.5) > 1e-15 * std::max(scaled, 1.0)) return n;
  char text[32];
  std::snprintf(text, sizeof text, "%.15e", scaled);
  const double at16 = std::strtod(text, nullptr);
  if (at16 - std::floor(at16) != 0.5) return n;
  return std::copysign((std::floor(at16) + 1) / kPow10[decimals], n);
}

// Runtime STR(): right-aligned, at most 16 significant digits, asterisks
// when too wide or no number (infinite, NaN).
std::string StrOf(double n, int width, int decimals) {
  if (width < 1) width = 1;
  if (width > static_cast<int>(kMaxNumberText)) width = static_cast<int>(kMaxNumberText);
  if (decimals < 0) decimals = 0;
  if (decimals > width) decimals = width;  // could not show anyway
  std::string s = FormatNumber(n, width, decimals);
  if (s.empty()) return std::string(static_cast<size_t>(width), '*');
  return s;
}

// STR() of an exact whole number (whole_number.h): its own digits, as the
// other programs give them beyond a double's sixteen.
std::string StrOfWhole(int64_t n, int width, int decimals) {
  width = std::clamp(width, 1, static_cast<int>(kMaxNumberText));
  decimals = std::clamp(decimals, 0, width);
  std::string s = WholeNumberText(n, width, decimals);
  if (s.empty()) return std::string(static_cast<size_t>(width), '*');
  return s;
}

// Digits before the point of a computed number: ten, or twenty for a value
// whose integer part and sign do not fit ten places.
int ComputedDigits(double n) { return n >= 1e10 || n <= -1e9 ? 20 : kComputedDigits; }

// Whether node `n`'s number is the result of arithmetic (of a sign change
// of one, too), not a value read as it stands.
bool Arithmetic(const ExprNode& n) {
  switch (n.op) {
    case Op::kAdd:
    case Op::kSub:
    case Op::kMul:
    case Op::kDiv:
    case Op::kMod:
      return true;
    case Op::kNeg:
      return Arithmetic(*n.args[0]);
    case Op::kCall:
      return n.fn == Fn::kDescend && Arithmetic(*n.args[0]);
    default:
      return false;
  }
}

// The width and decimals VAL() gives the number it reads from `s`: the
// text's length; with a point in the number, the places before it and
// every place after it to the end of the text. Before the point there is
// room for a digit at least, and for a minus sign before it: "-.5" reads
// as 11 places ("-0.50000000"), "+.75" as 10 ("0.75000000").
Expression::NumberForm ReadForm(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const bool minus = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i >= s.size() || s[i] != '.') {
    return {static_cast<int>(std::min(s.size(), kMaxNumberText)), 0};
  }
  const int decimals = static_cast<int>(std::min(s.size() - i - 1, kMaxNumberText));
  const int before = static_cast<int>(std::max<size_t>(std::min(i, kMaxNumberText), minus ? 2 : 1));
  return {before + 1 + decimals, decimals};
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// LTRIM() and ALLTRIM() take off leading TAB, LF and CR as well; RTRIM()
// and TRIM() blanks only.
std::string LTrim(std::string s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return s.substr(i);
}

// VAL(): leading blanks, an optional sign, digits and one point; the first
// other byte ends the number ("1e3" is 1, "0x1A" 0, "inf" 0, " 1,5" 1).
double Val(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const size_t from = i;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] == '.' && !point) {
      point = true;
    } else if (!IsDigit(s[i])) {
      break;
    }
  }
  // Whole digits as the other programs read them (whole_number.h); with a
  // point strtod reads them to the correctly rounded double.
  const double v = i == from ? 0
                   : point   ? std::strtod(std::string(s.substr(from, i - from)).c_str(), nullptr)
                             : ReadWholeDigits(s.substr(from, i - from));
  return negative && v != 0 ? -v : v;
}

std::string Dtoc(Date d) {
  const ThreadSettings& settings = CurrentSettings();
  std::string format = settings.date_format;
  for (char& c : format) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  std::string out;
  for (size_t i = 0; i < format.size();) {
    auto put = [&](int value, int digits) {
      if (d.empty()) {
        out.append(static_cast<size_t>(digits), ' ');
        return;
      }
      char b[8];
      std::snprintf(b, sizeof b, "%0*d", digits, value % (digits == 2 ? 100 : 10000));
      out += b;
    };
    if (format.compare(i, 4, "yyyy") == 0) {
      put(d.year(), settings.century ? 4 : 2);
      i += 4;
    } else if (format.compare(i, 2, "yy") == 0) {
      put(d.year(), settings.century ? 4 : 2);
      i += 2;
    } else if (format.compare(i, 2, "mm") == 0) {
      put(d.month(), 2);
      i += 2;
    } else if (format.compare(i, 2, "dd") == 0) {
      put(d.day(), 2);
      i += 2;
    } else {
      out.push_back(settings.date_format[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace

Expression::NumberForm Evaluator::FormOf(const ExprNode& n, double value) {
  using Width = ExprNode::Width;
  if (n.op == Op::kCall && n.fn == Fn::kIif && n.reads_text) {
    const Value c = Run(*n.args[0]);
    return FormOf(*n.args[c.IsLogical() && c.AsLogical() ? 1 : 2], value);
  }
  if (n.width == Width::kFixed) return n.number;
  if (n.width == Width::kRead) {
    const Value text = Run(*n.args[0]);
    return text.IsChar() ? ReadForm(text.AsString()) : n.number;
  }
  const int decimals = DecimalsOf(n);
  return {ComputedDigits(value) + (decimals > 0 ? decimals + 1 : 0), decimals};
}

int Evaluator::DecimalsOf(const ExprNode& n) {
  if (!n.reads_text) return n.number.decimals;
  auto of = [&](size_t i) { return DecimalsOf(*n.args[i]); };
  int decimals = n.number.decimals;
  switch (n.op) {
    case Op::kNeg:
      decimals = of(0);
      break;
    case Op::kAdd:
    case Op::kSub:
      decimals = std::max(of(0), of(1));
      break;
    case Op::kMul:
      decimals = of(0) + of(1);
      break;
    case Op::kCall:
      if (n.fn == Fn::kDescend) {
        decimals = of(0);
      } else if (n.fn == Fn::kVal) {
        const Value text = Run(*n.args[0]);
        if (text.IsChar()) decimals = ReadForm(text.AsString()).decimals;
      } else if (n.fn == Fn::kIif) {
        const Value c = Run(*n.args[0]);
        decimals = of(c.IsLogical() && c.AsLogical() ? 1 : 2);
      }
      break;
    default:
      break;
  }
  return std::clamp(decimals, 0, static_cast<int>(kMaxNumberText));
}

Value Evaluator::Call(const ExprNode& n) {
  if (n.fn == Fn::kIif) {
    Value c = Run(*n.args[0]);
    if (!c.IsLogical()) return Fail("IIF() braucht eine logische Bedingung");
    return Run(*n.args[c.AsLogical() ? 1 : 2]);
  }
  if (n.fn == Fn::kDeleted) return Value(record_.Deleted());
  if (n.fn == Fn::kRecno) return Value(static_cast<double>(record_.RecNo()));
  if (n.fn == Fn::kStrtran || n.fn == Fn::kReplicate || n.fn == Fn::kStuff) return Edit(n);
  // Every function takes at most three arguments: no allocation per call.
  struct Args {
    Value values[3];
    size_t count = 0;
    size_t size() const { return count; }
    Value& operator[](size_t i) { return values[i]; }
  } args;
  for (const auto& a : n.args) args.values[args.count++] = Run(*a);
  if (!error_.empty()) return Value();
  auto num = [&](size_t i, double fallback) {
    return i < args.size() && args[i].IsNumeric() ? args[i].AsNumber() : fallback;
  };
  switch (n.fn) {
    case Fn::kUpper:
      if (!args[0].IsChar()) return Fail("UPPER() braucht einen Text");
      // As the other programs on the tables make it: a-z and the umlauts.
      return Value(GermanUpper(ansi_ ? CodePage::k1252 : CodePage::k850, args[0].AsString()));
    case Fn::kLower:
      if (!args[0].IsChar()) return Fail("LOWER() braucht einen Text");
      return Value(ansi_ ? text::Lower1252(args[0].AsString())
                         : text::Lower858(args[0].AsString()));
    case Fn::kStr:
    case Fn::kStrZero: {
      if (!args[0].IsNumeric()) return Fail("STR() braucht eine Zahl");
      int width = 0, decimals = 0;
      if (args.size() == 1) {
        const Expression::NumberForm form = FormOf(*n.args[0], args[0].AsNumber());
        width = form.width;
        decimals = form.decimals;
      } else {
        width = static_cast<int>(std::clamp(ToCount(num(1, 10)), -1L, 1000L));
      }
      if (args.size() >= 3)
        decimals = static_cast<int>(std::clamp(ToCount(num(2, 0)), -1L, 1000L));
      // A width of 0 is ten places, never widened: STR(K20D,0) of
      // 66685822398.7117 is ten asterisks.
      if (width == 0) width = kComputedDigits + (decimals > 0 ? decimals + 1 : 0);
      int64_t whole = 0;
      std::string s =
          args[0].ExactWhole(&whole) ? StrOfWhole(whole, width, decimals)
          : Arithmetic(*n.args[0])
              ? StrOf(RoundedNearAHalf(args[0].AsNumber(), decimals), width, decimals)
              : StrOf(args[0].AsNumber(), width, decimals);
      if (n.fn == Fn::kStrZero && s[0] != '*') {
        const bool negative = s.find('-') != std::string::npos;
        for (char& c : s) {
          if (c == ' ' || c == '-') c = '0';
        }
        if (negative) s[0] = '-';
      }
      return Value(s);
    }
    case Fn::kDtos:
      if (!args[0].IsDate()) return Fail("DTOS() braucht ein Datum");
      return Value(args[0].AsDate().Dtos());
    case Fn::kDtoc:
      if (!args[0].IsDate()) return Fail("DTOC() braucht ein Datum");
      return Value(Dtoc(args[0].AsDate()));
    case Fn::kSubstr: {
      if (!args[0].IsChar()) return Fail("SUBSTR() braucht einen Text");
      const std::string& s = args[0].AsString();
      long start = ToCount(num(1, 1));
      const long size = static_cast<long>(s.size());
      if (start < 0) start = size + start + 1;
      if (start < 1) start = 1;
      if (start > size) return Value(std::string());
      long count = args.size() > 2 ? ToCount(num(2, 0)) : size;
      if (count < 0) count = 0;
      return Value(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
    }
    case Fn::kLeft: {
      if (!args[0].IsChar()) return Fail("LEFT() braucht einen Text");
      const long count = std::max(0L, ToCount(num(1, 0)));
      return Value(args[0].AsString().substr(0, static_cast<size_t>(count)));
    }
    case Fn::kRight: {
      if (!args[0].IsChar()) return Fail("RIGHT() braucht einen Text");
      const std::string& s = args[0].AsString();
      const size_t count = static_cast<size_t>(std::max(0L, ToCount(num(1, 0))));
      return Value(count >= s.size() ? s : s.substr(s.size() - count));
    }
    case Fn::kRtrim:
      if (!args[0].IsChar()) return Fail("TRIM() braucht einen Text");
      return Value(RTrim(args[0].AsString()));
    case Fn::kLtrim:
      if (!args[0].IsChar()) return Fail("LTRIM() braucht einen Text");
      return Value(LTrim(args[0].AsString()));
    case Fn::kAlltrim:
      if (!args[0].IsChar()) return Fail("ALLTRIM() braucht einen Text");
      return Value(LTrim(RTrim(args[0].AsString())));
    case Fn::kPadr:
    case Fn::kPadl: {
      std::string s;
      if (args[0].IsChar()) {
        s = args[0].AsString();
      } else if (args[0].IsNumeric()) {
        int64_t whole = 0;
        s = LTrim(args[0].ExactWhole(&whole)
                      ? StrOfWhole(whole, 20, 0)
                      : StrOf(args[0].AsNumber(), 20,
                              args[0].AsNumber() == std::floor(args[0].AsNumber()) ? 0 : 2));
      } else if (args[0].IsDate()) {
        s = Dtoc(args[0].AsDate());
      }
      // Cutting a long text is no growth; padding past the longest text is.
      const double wanted = num(1, 0);
      if (!(wanted <= static_cast<double>(Longest())) &&
          !(wanted <= static_cast<double>(s.size()))) {
        return Fail(std::string(n.fn == Fn::kPadr ? "PADR" : "PADL") + "() breiter als " +
                    std::to_string(Longest()));
      }
      const size_t width = static_cast<size_t>(std::max(0L, ToCount(wanted)));
      char fill = ' ';
      if (args.size() > 2 && args[2].IsChar() && !args[2].AsString().empty()) {
        fill = args[2].AsString()[0];
      }
      if (s.size() >= width) {
        return Value(n.fn == Fn::kPadr ? s.substr(0, width) : s.substr(0, width));
      }
      std::string pad(width - s.size(), fill);
      return Value(n.fn == Fn::kPadr ? s + pad : pad + s);
    }
    case Fn::kVal: {
      if (!args[0].IsChar()) return Fail("VAL() braucht einen Text");
      return Value(Val(args[0].AsString()));
    }
    case Fn::kDescend: {
      const Value& a = args[0];
      if (a.IsChar()) {
        std::string s = a.AsString();
        for (char& c : s) c = static_cast<char>(256 - static_cast<unsigned char>(c));
        return Value(s);
      }
      if (a.IsNumeric()) return NegateNumber(a);
      if (a.IsDate()) return Value(kDescendDateBase - static_cast<double>(a.AsDate().julian()));
      if (a.IsLogical()) return Value(!a.AsLogical());
      return Fail("DESCEND() eines nicht unterstützten Typs");
    }
    case Fn::kTransform:
      if (!args[1].IsChar()) return Fail("TRANSFORM() braucht ein Bild");
      return Value(xbase::Transform(args[0], args[1].AsString()));
    case Fn::kEmpty:
      return Value(args[0].Empty());
    case Fn::kLen:
      if (!args[0].IsChar()) return Fail("LEN() braucht einen Text");
      return Value(static_cast<double>(args[0].AsString().size()));
    default:
      return Fail("nicht unterstützte Funktion");
  }
}

Value Evaluator::Edit(const ExprNode& n) {
  Value args[5];
  for (size_t i = 0; i < n.args.size() && i < 5; ++i) args[i] = Run(*n.args[i]);
  if (!error_.empty()) return Value();
  switch (n.fn) {
    case Fn::kStrtran: {
      if (!args[0].IsChar() || !args[1].IsChar()) return Fail("STRTRAN() braucht einen Text");
      if (n.args.size() > 2 && !args[2].IsChar() && !args[2].IsNil()) {
        return Fail("STRTRAN() braucht einen Ersatztext");
      }
      for (size_t i = 3; i < n.args.size(); ++i) {
        if (!args[i].IsNumeric()) return Fail("STRTRAN() braucht Zahlen für Beginn und Anzahl");
      }
      const std::string_view s = args[0].AsString(), search = args[1].AsString();
      const std::string empty;
      const std::string_view put =
          args[2].IsChar() ? std::string_view(args[2].AsString()) : empty;
      // Occurrences from the start-th on (below 1 counts as 1), at most
      // `count` of them (all when not given; 0 or less replaces none).
      const long start = std::max(1L, n.args.size() > 3 ? ToCount(args[3].AsNumber()) : 1L);
      const long count = n.args.size() > 4 ? ToCount(args[4].AsNumber()) : -1L;
      if (search.empty() || count == 0) return Value(std::string(s));
      const size_t bound = std::max(s.size(), kMaxExprText);
      std::string out;
      size_t pos = 0;
      long seen = 0, replaced = 0;
      for (;;) {
        const size_t hit = s.find(search, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        if (++seen >= start && (count < 0 || replaced < count)) {
          out.append(put);
          ++replaced;
        } else {
          out.append(search);
        }
        pos = hit + search.size();
        if (out.size() > bound) return Fail(TooLong("STRTRAN()"));
        if (count >= 0 && replaced >= count) break;
      }
      out.append(s.substr(pos));
      if (out.size() > bound) return Fail(TooLong("STRTRAN()"));
      return Value(std::move(out));
    }
    case Fn::kReplicate: {
      if (!args[0].IsChar()) return Fail("REPLICATE() braucht einen Text");
      if (!args[1].IsNumeric()) return Fail("REPLICATE() braucht eine Zahl");
      const std::string& s = args[0].AsString();
      const long times = ToCount(args[1].AsNumber());
      if (times <= 0 || s.empty()) return Value(std::string());
      if (times > 1 && static_cast<size_t>(times) > kMaxExprText / s.size()) {
        return Fail(TooLong("REPLICATE()"));
      }
      std::string out;
      out.reserve(s.size() * static_cast<size_t>(times));
      for (long i = 0; i < times; ++i) out += s;
      return Value(std::move(out));
    }
    default: {  // STUFF
      if (!args[0].IsChar() || !args[3].IsChar()) return Fail("STUFF() braucht einen Text");
      if (!args[1].IsNumeric() || !args[2].IsNumeric()) {
        return Fail("STUFF() braucht Zahlen für Beginn und Länge");
      }
      const std::string& s = args[0].AsString();
      const std::string& put = args[3].AsString();
      const long start = ToCount(args[1].AsNumber());
      const long removed = ToCount(args[2].AsNumber());
      // Only the forms whose result every xBase agrees on: a start within
      // the text, or past it (appending), and no negative length.
      if (start < 1 || removed < 0) return Fail("STUFF() mit Beginn unter 1 oder Länge unter 0");
      const size_t at = std::min(static_cast<size_t>(start - 1), s.size());
      const size_t cut = std::min(static_cast<size_t>(removed), s.size() - at);
      if (!JoinFits(s.size() - cut, put.size())) return Fail(TooLong("STUFF()"));
      std::string out;
      out.reserve(s.size() - cut + put.size());
      out.append(s, 0, at);
      out.append(put);
      out.append(s, at + cut, std::string::npos);
      return Value(std::move(out));
    }
  }
}

}  // namespace plat::table
