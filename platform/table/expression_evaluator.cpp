// Evaluation of an Expression's tree: fields, operators and comparisons.
// The functions it calls are in expression_functions.cpp.
#include "platform/table/expression_evaluator.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/thread_settings.h"
#include "platform/base/whole_number.h"

namespace plat::table {
namespace {

// Whether `needle` occurs in `haystack`. A plain search costs haystack
// times needle for a needle that almost matches everywhere, and PADR() makes
// needles of 65 535 bytes: a FOR clause of another program must not make a
// reindex run for days. So a long needle goes to glibc's memmem (Two-Way,
// linear in the haystack whatever the texts); a short one to find, which is
// quickest on everyday texts and at worst a few dozen times the haystack.
constexpr size_t kShortNeedle = 64;

bool Contains(std::string_view haystack, std::string_view needle) {
  if (needle.size() <= kShortNeedle) return haystack.find(needle) != std::string_view::npos;
  return memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

// A date moved by a number of days; beyond any day number (or not a number
// at all) there is no date: the empty one, as Date::Plus gives.
Date MoveDate(Date d, double days) {
  if (!(std::fabs(days) <= 2147483647.0)) return Date();
  return d + static_cast<int>(days);
}

// Ordinary comparison of texts: with SET EXACT off the right side only needs
// to be a prefix of the left (and an empty right side matches everything);
// with it on, trailing blanks do not count.
int CompareText(const std::string& a, const std::string& b, bool exact) {
  std::string_view x = a, y = b;
  if (exact) {
    while (!x.empty() && x.back() == ' ') x.remove_suffix(1);
    while (!y.empty() && y.back() == ' ') y.remove_suffix(1);
  } else if (y.size() <= x.size()) {
    x = x.substr(0, y.size());
  }
  const int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

Value Evaluator::Run(const ExprNode& n) {
  switch (n.op) {
    case Op::kConst:
      return n.constant;
    case Op::kField: {
      Value v = record_.Field(n.field.slot);
      if (n.field.type == 'M') Hold(n.field.slot, v);
      return ComputedValue(std::move(v));
    }
    case Op::kNeg: {
      Value a = Run(*n.args[0]);
      if (!a.IsNumeric()) return Fail("- braucht eine Zahl");
      return NegateNumber(a);
    }
    case Op::kNot: {
      Value a = Run(*n.args[0]);
      if (!a.IsLogical()) return Fail(".NOT. braucht einen logischen Wert");
      return Value(!a.AsLogical());
    }
    case Op::kAnd: {
      Value a = Run(*n.args[0]);
      if (!a.IsLogical()) return Fail(".AND. braucht logische Werte");
      if (!a.AsLogical()) return Value(false);
      Value b = Run(*n.args[1]);
      if (!b.IsLogical()) return Fail(".AND. braucht logische Werte");
      return b;
    }
    case Op::kOr: {
      Value a = Run(*n.args[0]);
      if (!a.IsLogical()) return Fail(".OR. braucht logische Werte");
      if (a.AsLogical()) return Value(true);
      Value b = Run(*n.args[1]);
      if (!b.IsLogical()) return Fail(".OR. braucht logische Werte");
      return b;
    }
    case Op::kCall:
      return Call(n);
    default:
      break;
  }
  Value a = Run(*n.args[0]);
  Value b = Run(*n.args[1]);
  if (!error_.empty()) return Value();
  switch (n.op) {
    case Op::kAdd:
      if (a.IsChar() && b.IsChar()) {
        if (!Joins(a.AsString().size(), b.AsString().size())) return Fail(BeyondLongest("+"));
        return Value(a.AsString() + b.AsString());
      }
      if (a.IsNumeric() && b.IsNumeric()) return AddNumbers(a, b);
      if (a.IsDate() && b.IsNumeric()) return Value(MoveDate(a.AsDate(), b.AsNumber()));
      if (a.IsNumeric() && b.IsDate()) return Value(MoveDate(b.AsDate(), a.AsNumber()));
      return Fail("+ mit unverträglichen Typen");
    case Op::kSub:
      if (a.IsChar() && b.IsChar()) {
        // Trailing blanks of the left side move to the end.
        if (!Joins(a.AsString().size(), b.AsString().size())) return Fail(BeyondLongest("-"));
        std::string left = a.AsString();
        size_t kept = left.size();
        while (kept > 0 && left[kept - 1] == ' ') --kept;
        return Value(left.substr(0, kept) + b.AsString() + std::string(left.size() - kept, ' '));
      }
      if (a.IsNumeric() && b.IsNumeric()) return SubtractNumbers(a, b);
      if (a.IsDate() && b.IsNumeric()) return Value(MoveDate(a.AsDate(), -b.AsNumber()));
      if (a.IsDate() && b.IsDate()) return Value(a.AsDate() - b.AsDate());
      return Fail("- mit unverträglichen Typen");
    case Op::kMul:
    case Op::kDiv:
    case Op::kMod: {
      if (!a.IsNumeric() || !b.IsNumeric()) return Fail("Rechnung braucht Zahlen");
      if (n.op == Op::kMul) return MultiplyNumbers(a, b);
      if (n.op == Op::kMod) return RemainderOfNumbers(a, b);
      const double y = b.AsNumber();
      if (y == 0) return Value(0.0);
      return Value(a.AsNumber() / y);
    }
    case Op::kContains:
      if (!a.IsChar() || !b.IsChar()) return Fail("$ braucht Texte");
      return Value(Contains(b.AsString(), a.AsString()));
    default:
      return Compare(n.op, a, b);
  }
}

Value Evaluator::Compare(Op op, const Value& a, const Value& b) {
  int c = 0;
  if (a.IsChar() && b.IsChar()) {
    if (op == Op::kExactEq) return Value(a.AsString() == b.AsString());
    c = CompareText(a.AsString(), b.AsString(), CurrentSettings().exact);
  } else if (a.IsNumeric() && b.IsNumeric()) {
    c = CompareNumbers(a, b);
  } else if (a.IsDate() && b.IsDate()) {
    c = a.AsDate() < b.AsDate() ? -1 : (a.AsDate() > b.AsDate() ? 1 : 0);
  } else if (a.IsLogical() && b.IsLogical()) {
    c = static_cast<int>(a.AsLogical()) - static_cast<int>(b.AsLogical());
  } else if (a.IsNil() || b.IsNil()) {
    c = a.IsNil() == b.IsNil() ? 0 : 1;
  } else {
    return Fail("Vergleich unverträglicher Typen");
  }
  switch (op) {
    case Op::kEq:
    case Op::kExactEq:
      return Value(c == 0);
    case Op::kNe:
      return Value(c != 0);
    case Op::kLt:
      return Value(c < 0);
    case Op::kLe:
      return Value(c <= 0);
    case Op::kGt:
      return Value(c > 0);
    default:
      return Value(c >= 0);
  }
}

}  // namespace plat::table
