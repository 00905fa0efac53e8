#include "platform/table/expression.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/field_codec.h"
#include "platform/text/case_1252.h"
#include "platform/text/case_858.h"

namespace plat::table {

enum class Op {
  kConst,
  kField,
  kNeg,
  kNot,
  kAnd,
  kOr,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kMod,
  kEq,
  kExactEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kContains,
  kCall,
};

enum class Fn {
  kUpper,
  kLower,
  kStr,
  kStrZero,
  kDtos,
  kDtoc,
  kSubstr,
  kLeft,
  kRight,
  kRtrim,
  kLtrim,
  kAlltrim,
  kPadr,
  kPadl,
  kVal,
  kIif,
  kDescend,
  kDeleted,
  kRecno,
  kEmpty,
  kLen,
  kStrtran,
  kReplicate,
  kStuff,
};

struct ExprNode {
  Op op = Op::kConst;
  Value constant;
  ExprField field;
  Fn fn = Fn::kUpper;
  std::vector<std::unique_ptr<ExprNode>> args;
  // What STR() without a width makes of this node's number, fixed at
  // compile time (NumberFormOf): a field's own width; a computed number's
  // decimals, its width then set by its value (Evaluator::FormOf); VAL()'s
  // by the text it reads.
  Expression::NumberForm number;
  enum class Width : uint8_t { kFixed, kComputed, kRead };
  Width width = Width::kComputed;
  bool reads_text = false;   // a VAL() below sets the decimals
  int literal_decimals = 0;  // of a number literal: the digits written after the point
};

namespace {

struct FnInfo {
  const char* name;
  Fn fn;
  int min_args;
  int max_args;
};

constexpr FnInfo kFunctions[] = {
    {"UPPER", Fn::kUpper, 1, 1},     {"LOWER", Fn::kLower, 1, 1},     {"STR", Fn::kStr, 1, 3},
    {"STRZERO", Fn::kStrZero, 1, 3}, {"DTOS", Fn::kDtos, 1, 1},       {"DTOC", Fn::kDtoc, 1, 1},
    {"SUBSTR", Fn::kSubstr, 2, 3},   {"LEFT", Fn::kLeft, 2, 2},       {"RIGHT", Fn::kRight, 2, 2},
    {"TRIM", Fn::kRtrim, 1, 1},      {"RTRIM", Fn::kRtrim, 1, 1},     {"LTRIM", Fn::kLtrim, 1, 1},
    {"ALLTRIM", Fn::kAlltrim, 1, 1}, {"PADR", Fn::kPadr, 2, 3},       {"PADL", Fn::kPadl, 2, 3},
    {"VAL", Fn::kVal, 1, 1},         {"IIF", Fn::kIif, 3, 3},         {"IF", Fn::kIif, 3, 3},
    {"DESCEND", Fn::kDescend, 1, 1}, {"DELETED", Fn::kDeleted, 0, 0}, {"RECNO", Fn::kRecno, 0, 0},
    {"EMPTY", Fn::kEmpty, 1, 1},     {"LEN", Fn::kLen, 1, 1},         {"STUFF", Fn::kStuff, 4, 4},
    {"STRTRAN", Fn::kStrtran, 2, 5}, {"REPLICATE", Fn::kReplicate, 2, 2},
};

// Places before the point STR() gives a computed number (a value too wide
// for them takes twenty, ComputedDigits).
constexpr int kComputedDigits = 10;

// The value of a subtree made of number literals and arithmetic alone, so
// that a width written as a sum is judged like one written as a literal.
std::optional<double> ConstantNumber(const ExprNode& n) {
  if (n.op == Op::kConst) {
    if (!n.constant.IsNumeric()) return std::nullopt;
    return n.constant.AsNumber();
  }
  if (n.op == Op::kNeg) {
    std::optional<double> a = ConstantNumber(*n.args[0]);
    if (!a) return std::nullopt;
    return -*a;
  }
  if (n.op != Op::kAdd && n.op != Op::kSub && n.op != Op::kMul && n.op != Op::kDiv &&
      n.op != Op::kMod) {
    return std::nullopt;
  }
  std::optional<double> a = ConstantNumber(*n.args[0]);
  std::optional<double> b = a ? ConstantNumber(*n.args[1]) : std::nullopt;
  if (!b) return std::nullopt;
  switch (n.op) {
    case Op::kAdd:
      return *a + *b;
    case Op::kSub:
      return *a - *b;
    case Op::kMul:
      return *a * *b;
    default:
      if (*b == 0) return 0.0;
      return n.op == Op::kDiv ? *a / *b : std::fmod(*a, *b);
  }
}

// Whether the text of `n` has one length for every record (Expression::
// FixedLength). Numbers count as fixed: STR() of a computed one may widen
// to twenty places, but a key cuts it to the length of the blank record's,
// as the other programs cut it.
bool FixedLengthOf(const ExprNode& n) {
  const auto all_fixed = [&] {
    for (const auto& a : n.args) {
      if (!FixedLengthOf(*a)) return false;
    }
    return true;
  };
  const auto constant_from = [&](size_t i) {
    for (; i < n.args.size(); ++i) {
      if (!ConstantNumber(*n.args[i])) return false;
    }
    return true;
  };
  switch (n.op) {
    case Op::kConst:
      return true;
    case Op::kField:
      return n.field.type != 'M';
    case Op::kCall:
      switch (n.fn) {
        case Fn::kStr:
        case Fn::kStrZero:  // without a width, VAL() of a text of any length sets it
          return constant_from(1) && (n.args.size() > 1 || FixedLengthOf(*n.args[0]));
        case Fn::kSubstr:
        case Fn::kLeft:
        case Fn::kRight:
        case Fn::kReplicate:
          return FixedLengthOf(*n.args[0]) && constant_from(1);
        case Fn::kPadr:
        case Fn::kPadl:
          return ConstantNumber(*n.args[1]).has_value();  // whatever it pads
        case Fn::kStuff:
          return FixedLengthOf(*n.args[0]) && FixedLengthOf(*n.args[3]) &&
                 ConstantNumber(*n.args[1]) && ConstantNumber(*n.args[2]);
        case Fn::kRtrim:
        case Fn::kLtrim:
        case Fn::kAlltrim:
        case Fn::kStrtran:
        case Fn::kIif:
          return false;
        default:
          return all_fixed();
      }
    default:
      return all_fixed();
  }
}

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

// A width PADR()/PADL() can pad to: NaN and anything beyond the longest text
// are refused, whatever is negative gives the empty text.
bool PadWidthFits(double width) { return width <= static_cast<double>(kMaxExprText); }

// Texts an expression makes are bounded where they grow beyond their
// inputs: a + or - of two texts, a PADR()/PADL() that pads. A text the table
// holds (a memo may have megabytes) and whatever cuts, maps or searches it
// is never refused, or one long memo would make the table's index unusable.
bool JoinFits(size_t a, size_t b) { return a == 0 || b == 0 || a + b <= kMaxExprText; }
std::string TooLong(const std::string& what) {
  return what + " ergibt einen Text länger als " + std::to_string(kMaxExprText);
}

// A count or position from a number, clamped before the conversion so that
// it is defined for any value (NaN counts as 0). No text comes near the limit.
long ToCount(double value) {
  constexpr double kLimit = 2147483647.0;
  if (!(value == value)) return 0;
  if (value > kLimit) return static_cast<long>(kLimit);
  if (value < -kLimit) return -static_cast<long>(kLimit);
  return static_cast<long>(value);
}

// A date moved by a number of days; beyond any day number (or not a number
// at all) there is no date: the empty one, as Date::Plus gives.
Date MoveDate(Date d, double days) {
  if (!(std::fabs(days) <= 2147483647.0)) return Date();
  return d + static_cast<int>(days);
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

class Parser {
 public:
  Parser(std::string_view text, const ExprResolver& resolver) : s_(text), resolver_(resolver) {}

  Result<std::unique_ptr<ExprNode>> Parse() {
    std::unique_ptr<ExprNode> n = ParseOr();
    if (error_.empty()) (void)ShortestText(*n);
    if (error_.empty()) NumberFormOf(*n);
    if (!error_.empty()) return Status::InvalidArgument(Message(error_));
    SkipSpace();
    if (pos_ < s_.size()) {
      return Status::InvalidArgument(Message("unerwartet: '" + std::string(s_.substr(pos_)) + "'"));
    }
    return n;
  }

 private:
  std::string Message(const std::string& what) const {
    return "Ausdruck " + std::string(s_) + ": " + what;
  }
  void Fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
  }
  void SkipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  // Consumes `word` (case-insensitive) when it comes next.
  bool Accept(std::string_view word) {
    SkipSpace();
    if (s_.size() - pos_ < word.size()) return false;
    if (AsciiUpper(s_.substr(pos_, word.size())) != word) return false;
    pos_ += word.size();
    return true;
  }
  std::unique_ptr<ExprNode> Make(Op op, std::unique_ptr<ExprNode> a,
                                 std::unique_ptr<ExprNode> b = nullptr) {
    // Each operator deepens the tree that evaluation walks recursively.
    if (++operators_ > kMaxOperators) Fail("zu viele Operatoren");
    auto n = std::make_unique<ExprNode>();
    n->op = op;
    n->args.push_back(std::move(a));
    if (b) n->args.push_back(std::move(b));
    return n;
  }
  std::unique_ptr<ExprNode> Invalid() {
    Fail("unvollständig");
    return std::make_unique<ExprNode>();
  }

  // Counts one level of the parser's recursion while it lives.
  class Level {
   public:
    explicit Level(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) p_.Fail("zu tief geschachtelt");
    }
    ~Level() { --p_.depth_; }
    bool too_deep() const { return p_.depth_ > kMaxDepth; }

   private:
    Parser& p_;
  };

  std::unique_ptr<ExprNode> ParseOr() {
    const Level level(*this);
    if (level.too_deep()) return std::make_unique<ExprNode>();
    auto left = ParseAnd();
    while (error_.empty() && Accept(".OR.")) left = Make(Op::kOr, std::move(left), ParseAnd());
    return left;
  }
  std::unique_ptr<ExprNode> ParseAnd() {
    auto left = ParseNot();
    while (error_.empty() && Accept(".AND.")) left = Make(Op::kAnd, std::move(left), ParseNot());
    return left;
  }
  std::unique_ptr<ExprNode> ParseNot() {
    const Level level(*this);
    if (level.too_deep()) return std::make_unique<ExprNode>();
    if (Accept(".NOT.")) return Make(Op::kNot, ParseNot());
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == '!' && !(pos_ + 1 < s_.size() && s_[pos_ + 1] == '=')) {
      ++pos_;
      return Make(Op::kNot, ParseNot());
    }
    return ParseComparison();
  }
  std::unique_ptr<ExprNode> ParseComparison() {
    auto left = ParseSum();
    struct {
      const char* text;
      Op op;
    } const kOps[] = {
        {"==", Op::kExactEq}, {"!=", Op::kNe},      {"<>", Op::kNe}, {"<=", Op::kLe},
        {">=", Op::kGe},      {"=", Op::kEq},       {"#", Op::kNe},  {"<", Op::kLt},
        {">", Op::kGt},       {"$", Op::kContains},
    };
    while (error_.empty()) {
      bool matched = false;
      for (const auto& o : kOps) {
        if (Accept(o.text)) {
          left = Make(o.op, std::move(left), ParseSum());
          matched = true;
          break;
        }
      }
      if (!matched) break;
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseSum() {
    auto left = ParseProduct();
    while (error_.empty()) {
      if (Accept("+")) {
        left = Make(Op::kAdd, std::move(left), ParseProduct());
      } else if (Accept("-")) {
        left = Make(Op::kSub, std::move(left), ParseProduct());
      } else {
        break;
      }
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseProduct() {
    auto left = ParseUnary();
    while (error_.empty()) {
      if (Accept("*")) {
        left = Make(Op::kMul, std::move(left), ParseUnary());
      } else if (Accept("/")) {
        left = Make(Op::kDiv, std::move(left), ParseUnary());
      } else if (Accept("%")) {
        left = Make(Op::kMod, std::move(left), ParseUnary());
      } else {
        break;
      }
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseUnary() {
    const Level level(*this);
    if (level.too_deep()) return std::make_unique<ExprNode>();
    if (Accept("-")) return Make(Op::kNeg, ParseUnary());
    if (Accept("+")) return ParseUnary();
    return ParsePrimary();
  }
  std::unique_ptr<ExprNode> ParsePrimary() {
    SkipSpace();
    if (pos_ >= s_.size()) return Invalid();
    const char c = s_[pos_];
    auto node = std::make_unique<ExprNode>();
    if (c == '(') {
      ++pos_;
      auto inner = ParseOr();
      if (!Accept(")")) Fail("es fehlt )");
      return inner;
    }
    if (c == '"' || c == '\'') {
      const size_t end = s_.find(c, pos_ + 1);
      if (end == std::string_view::npos) {
        Fail("Text ohne Ende");
        return node;
      }
      node->constant = Value(std::string(s_.substr(pos_ + 1, end - pos_ - 1)));
      pos_ = end + 1;
      return node;
    }
    if (IsDigit(c) || (c == '.' && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1]))) {
      size_t end = pos_;
      while (end < s_.size() && (IsDigit(s_[end]) || s_[end] == '.')) ++end;
      const std::string_view literal = s_.substr(pos_, end - pos_);
      node->constant = Value(std::strtod(std::string(literal).c_str(), nullptr));
      const size_t point = literal.find('.');
      if (point != std::string_view::npos) {
        const size_t after = literal.find('.', point + 1);
        node->literal_decimals = static_cast<int>(
            (after == std::string_view::npos ? literal.size() : after) - point - 1);
      }
      pos_ = end;
      return node;
    }
    for (const char* t : {".T.", ".Y."}) {
      if (Accept(t)) {
        node->constant = Value(true);
        return node;
      }
    }
    for (const char* f : {".F.", ".N."}) {
      if (Accept(f)) {
        node->constant = Value(false);
        return node;
      }
    }
    if (!IsIdentStart(c)) {
      Fail("unerwartet: '" + std::string(1, c) + "'");
      return node;
    }
    size_t end = pos_;
    while (end < s_.size() && (IsIdentStart(s_[end]) || IsDigit(s_[end]))) ++end;
    std::string name = AsciiUpper(s_.substr(pos_, end - pos_));
    pos_ = end;
    if (Accept("(")) return ParseCall(name);
    std::string alias;
    if (Accept("->")) {
      SkipSpace();
      size_t fend = pos_;
      while (fend < s_.size() && (IsIdentStart(s_[fend]) || IsDigit(s_[fend]))) ++fend;
      if (fend == pos_) {
        Fail("Feldname fehlt nach " + name + "->");
        return node;
      }
      alias = name;
      name = AsciiUpper(s_.substr(pos_, fend - pos_));
      pos_ = fend;
    }
    std::optional<ExprField> field = resolver_(alias, name);
    if (!field) {
      Fail("unbekanntes Feld " + (alias.empty() ? name : alias + "->" + name));
      return node;
    }
    node->op = Op::kField;
    node->field = *field;
    return node;
  }
  std::unique_ptr<ExprNode> ParseCall(const std::string& name) {
    auto node = std::make_unique<ExprNode>();
    node->op = Op::kCall;
    const FnInfo* info = nullptr;
    for (const FnInfo& f : kFunctions) {
      if (name == f.name) info = &f;
    }
    if (!info) {
      Fail("unbekannte Funktion " + name + "()");
      return node;
    }
    node->fn = info->fn;
    if (!Accept(")")) {
      do {
        node->args.push_back(ParseOr());
      } while (error_.empty() && Accept(","));
      if (error_.empty() && !Accept(")")) Fail("es fehlt ) nach den Argumenten von " + name);
    }
    const int n = static_cast<int>(node->args.size());
    if (error_.empty() && (n < info->min_args || n > info->max_args)) {
      Fail(name + "() mit " + std::to_string(n) + " Argumenten");
    }
    if (error_.empty() && (info->fn == Fn::kPadr || info->fn == Fn::kPadl)) {
      const std::optional<double> width = ConstantNumber(*node->args[1]);
      if (width && !PadWidthFits(*width)) {
        Fail(name + "() breiter als " + std::to_string(kMaxExprText));
      }
    }
    return node;
  }

  // The fewest bytes the text of `n` can have, from the widths fixed at
  // compile time (literals, text fields, PADR()/PADL() to a constant); fails
  // a + or - that is longer than the longest text whatever the record.
  size_t ShortestText(const ExprNode& n) {
    switch (n.op) {
      case Op::kConst:
        return n.constant.IsChar() ? n.constant.AsString().size() : 0;
      case Op::kField:
        return n.field.type == 'C' ? static_cast<size_t>(std::max(n.field.length, 0)) : 0;
      case Op::kAdd:
      case Op::kSub: {
        const size_t a = ShortestText(*n.args[0]);
        const size_t b = ShortestText(*n.args[1]);
        if (!JoinFits(a, b)) Fail(TooLong(n.op == Op::kAdd ? "+" : "-"));
        return std::min(a + b, kMaxExprText + 1);
      }
      case Op::kCall: {
        size_t shortest[3] = {0, 0, 0};
        for (size_t i = 0; i < n.args.size() && i < 3; ++i) shortest[i] = ShortestText(*n.args[i]);
        if (n.fn == Fn::kIif) return std::min(shortest[1], shortest[2]);
        if (n.fn == Fn::kPadr || n.fn == Fn::kPadl) {
          const std::optional<double> width = ConstantNumber(*n.args[1]);
          if (width && *width >= 1 && PadWidthFits(*width)) return static_cast<size_t>(*width);
        }
        return 0;
      }
      default:
        for (const auto& a : n.args) (void)ShortestText(*a);
        return 0;
    }
  }

  // The width and decimals a number carries into STR() and into a numeric
  // NTX key, as the other programs carry them: a field its own; a literal
  // the decimals written; + and - the more decimals of the two, * their
  // sum, / and % two (SET DECIMALS as it stands by default: STR(MENGE%7)
  // is "         5.00"); a unary minus and DESCEND() those of their
  // number. Other numbers (RECNO(), LEN(), a date difference) carry none.
  // A computed number's width is ten digits before the point (twenty for a
  // value too wide for ten, Evaluator::FormOf); VAL()'s comes from the
  // text it reads, so it and what is computed from it are settled per
  // record. Here: ten digits, VAL() without decimals.
  static void NumberFormOf(ExprNode& n) {
    using Width = ExprNode::Width;
    bool reads = false;
    for (auto& a : n.args) {
      NumberFormOf(*a);
      reads |= a->reads_text;
    }
    auto computed = [&](int decimals) {
      decimals = std::clamp(decimals, 0, static_cast<int>(kMaxNumberText));
      n.number =
          Expression::NumberForm{kComputedDigits + (decimals > 0 ? decimals + 1 : 0), decimals};
      n.width = Width::kComputed;
      n.reads_text = reads;
    };
    auto decimals_of = [&](size_t i) { return n.args[i]->number.decimals; };
    switch (n.op) {
      case Op::kConst:
        computed(n.literal_decimals);
        return;
      case Op::kField:
        if (n.field.type == 'N' || n.field.type == 'F') {
          n.number = Expression::NumberForm{n.field.length, n.field.decimals};
          n.width = Width::kFixed;
        } else {
          computed(0);
        }
        return;
      case Op::kNeg:
        computed(decimals_of(0));
        return;
      case Op::kAdd:
      case Op::kSub:
        computed(std::max(decimals_of(0), decimals_of(1)));
        return;
      case Op::kMul:
        computed(decimals_of(0) + decimals_of(1));
        return;
      case Op::kDiv:
      case Op::kMod:
        reads = false;  // two decimals whatever the operands carry
        computed(kDivisionDecimals);
        return;
      case Op::kCall:
        if (n.fn == Fn::kDescend) {
          computed(decimals_of(0));
        } else if (n.fn == Fn::kVal) {
          reads = false;
          computed(0);
          n.width = Width::kRead;
          n.reads_text = true;
        } else if (n.fn == Fn::kIif) {
          const ExprNode& a = *n.args[1];
          const ExprNode& b = *n.args[2];
          if (a.width == b.width && a.number.width == b.number.width &&
              a.number.decimals == b.number.decimals && !a.reads_text && !b.reads_text) {
            n.number = a.number;
            n.width = a.width;
          } else {
            computed(std::max(a.number.decimals, b.number.decimals));
            // The branch taken gives its form (Evaluator::FormOf).
            n.reads_text = a.reads_text || b.reads_text;
          }
        } else {
          reads = false;
          computed(0);
        }
        return;
      default:
        reads = false;
        computed(0);
        return;
    }
  }
  static constexpr int kDivisionDecimals = 2;

  // Far beyond any real key or filter, well within the stack.
  static constexpr int kMaxDepth = 600;  // three levels per bracket
  static constexpr int kMaxOperators = 2000;
  std::string_view s_;
  int depth_ = 0;
  int operators_ = 0;
  const ExprResolver& resolver_;
  size_t pos_ = 0;
  std::string error_;
};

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

// STR() of a whole number a field gave (or an integer): its own digits, as
// the other programs give them beyond a double's sixteen; any other number
// as StrOf.
std::string StrOfWhole(const Value& n, int width, int decimals) {
  const std::optional<StoredNumber> stored = n.Stored();
  if (!stored || stored->places != 0) return StrOf(n.AsNumber(), width, decimals);
  width = std::clamp(width, 1, static_cast<int>(kMaxNumberText));
  decimals = std::clamp(decimals, 0, width);
  std::string s = FormatStoredNumber(StoredNumber{.units = stored->units}, width, decimals);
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
  // strtod reads the same digits to the correctly rounded double.
  const double v =
      i > from ? std::strtod(std::string(s.substr(from, i - from)).c_str(), nullptr) : 0;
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

class Evaluator {
 public:
  Evaluator(const ExprRecord& record, const std::string& text, bool ansi)
      : record_(record), text_(text), ansi_(ansi) {}

  Result<Value> Eval(const ExprNode& n) {
    Value v = Run(n);
    if (!error_.empty()) return Status::InvalidArgument("Ausdruck " + text_ + ": " + error_);
    return v;
  }

 private:
  Value Fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return Value();
  }

  // A text may grow to kMaxExprText beyond what the record holds: its
  // fields (a record is never longer than that) and the memos read so far,
  // each counted once. So a key over a memo another program wrote at any
  // length is made whenever its result fits, and a text that only repeats
  // itself still ends near the record's own size.
  size_t Longest() const { return kMaxExprText + held_; }
  bool Joins(size_t a, size_t b) const { return a == 0 || b == 0 || a + b <= Longest(); }
  std::string BeyondLongest(const std::string& what) const {
    return what + " ergibt einen Text länger als " + std::to_string(Longest());
  }
  void Hold(int slot, const Value& memo) {
    if (!memo.IsChar() || memo.AsString().empty()) return;
    if (std::find(memo_slots_.begin(), memo_slots_.end(), slot) != memo_slots_.end()) return;
    memo_slots_.push_back(slot);
    held_ += memo.AsString().size();
  }

  Value Run(const ExprNode& n) {
    switch (n.op) {
      case Op::kConst:
        return n.constant;
      case Op::kField: {
        Value v = record_.Field(n.field.slot);
        if (n.field.type == 'M') Hold(n.field.slot, v);
        return v;
      }
      case Op::kNeg: {
        Value a = Run(*n.args[0]);
        if (!a.IsNumeric()) return Fail("- braucht eine Zahl");
        return Value(-a.AsNumber());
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
        if (a.IsNumeric() && b.IsNumeric()) return Value(a.AsNumber() + b.AsNumber());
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
        if (a.IsNumeric() && b.IsNumeric()) return Value(a.AsNumber() - b.AsNumber());
        if (a.IsDate() && b.IsNumeric()) return Value(MoveDate(a.AsDate(), -b.AsNumber()));
        if (a.IsDate() && b.IsDate()) return Value(a.AsDate() - b.AsDate());
        return Fail("- mit unverträglichen Typen");
      case Op::kMul:
      case Op::kDiv:
      case Op::kMod: {
        if (!a.IsNumeric() || !b.IsNumeric()) return Fail("Rechnung braucht Zahlen");
        const double x = a.AsNumber(), y = b.AsNumber();
        if (n.op == Op::kMul) return Value(x * y);
        if (y == 0) return Value(0.0);
        return Value(n.op == Op::kDiv ? x / y : std::fmod(x, y));
      }
      case Op::kContains:
        if (!a.IsChar() || !b.IsChar()) return Fail("$ braucht Texte");
        return Value(Contains(b.AsString(), a.AsString()));
      default:
        return Compare(n.op, a, b);
    }
  }

  Value Compare(Op op, const Value& a, const Value& b) {
    int c = 0;
    if (a.IsChar() && b.IsChar()) {
      if (op == Op::kExactEq) return Value(a.AsString() == b.AsString());
      c = CompareText(a.AsString(), b.AsString(), CurrentSettings().exact);
    } else if (a.IsNumeric() && b.IsNumeric()) {
      c = a.AsNumber() < b.AsNumber() ? -1 : (a.AsNumber() > b.AsNumber() ? 1 : 0);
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

  // The width and decimals STR() gives `value`, the number of node `n`
  // (NumberFormOf).
  Expression::NumberForm FormOf(const ExprNode& n, double value) {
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

  // The decimals node `n`'s number carries for this record.
  int DecimalsOf(const ExprNode& n) {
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

  Value NeedText(const Value& v, const char* fn) {
    if (!v.IsChar()) return Fail(std::string(fn) + "() braucht einen Text");
    return v;
  }

  Value Call(const ExprNode& n) {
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
        return Value(ansi_ ? text::Upper1252(args[0].AsString())
                           : text::Upper858(args[0].AsString()));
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
        std::string s =
            Arithmetic(*n.args[0])
                ? StrOf(RoundedNearAHalf(args[0].AsNumber(), decimals), width, decimals)
                : StrOfWhole(args[0], width, decimals);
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
          s = LTrim(StrOf(args[0].AsNumber(), 20,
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
        if (a.IsNumeric()) return Value(-a.AsNumber());
        if (a.IsDate()) return Value(kDescendDateBase - static_cast<double>(a.AsDate().julian()));
        if (a.IsLogical()) return Value(!a.AsLogical());
        return Fail("DESCEND() eines nicht unterstützten Typs");
      }
      case Fn::kEmpty:
        return Value(args[0].Empty());
      case Fn::kLen:
        if (!args[0].IsChar()) return Fail("LEN() braucht einen Text");
        return Value(static_cast<double>(args[0].AsString().size()));
      default:
        return Fail("nicht unterstützte Funktion");
    }
  }

  // STRTRAN, REPLICATE and STUFF, which take up to five arguments. Where
  // they make a text longer than their inputs, it is bounded as a + is.
  Value Edit(const ExprNode& n) {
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

  const ExprRecord& record_;
  const std::string& text_;
  bool ansi_;  // case mapping of code page 1252, else of OEM 858
  std::string error_;
  size_t held_ = 0;              // bytes of the memos read, each once
  std::vector<int> memo_slots_;  // the memos counted in held_
};

}  // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Result<Expression> Expression::Compile(std::string_view text, const ExprResolver& resolver) {
  Expression e;
  e.text_ = std::string(text);
  e.ansi_ = CurrentSettings().charset_ansi;
  Parser parser(text, resolver);
  Result<std::unique_ptr<ExprNode>> root = parser.Parse();
  if (!root.ok()) return root.status();
  e.fixed_length_ = FixedLengthOf(**root);
  e.root_ = std::shared_ptr<const ExprNode>(std::move(*root));
  return e;
}

std::optional<Expression::FieldText> Expression::AsFieldText() const {
  if (!root_) return std::nullopt;
  const ExprNode* n = root_.get();
  bool upper = false;
  if (n->op == Op::kCall && n->fn == Fn::kUpper && n->args.size() == 1) {
    upper = true;
    n = n->args[0].get();
  }
  if (n->op != Op::kField || n->field.type != 'C') return std::nullopt;
  return FieldText{n->field.slot, upper, ansi_};
}

Expression::NumberForm Expression::Number() const { return root_ ? root_->number : NumberForm{}; }

std::optional<ExprField> Expression::AsField() const {
  if (!root_ || root_->op != Op::kField) return std::nullopt;
  return root_->field;
}

Result<Value> Expression::Evaluate(const ExprRecord& record) const {
  if (!root_) return Status::InvalidArgument("leerer Ausdruck");
  Evaluator ev(record, text_, ansi_);
  return ev.Eval(*root_);
}

}  // namespace plat::table
