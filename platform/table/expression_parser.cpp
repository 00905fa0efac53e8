// Expression text to its tree: the lexer and the recursive-descent parser,
// the functions known and their arguments, and what the tree's shape fixes
// at compile time (the shortest text, the number form, a fixed length).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/table/expression_node.h"

namespace plat::table {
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
    {"TRANSFORM", Fn::kTransform, 2, 2},
};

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

// A width PADR()/PADL() can pad to: NaN and anything beyond the longest text
// are refused, whatever is negative gives the empty text.
bool PadWidthFits(double width) { return width <= static_cast<double>(kMaxExprText); }

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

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
      // A literal without a point is a whole number, exact while it fits.
      int64_t whole = 0;
      if (point == std::string_view::npos &&
          std::from_chars(literal.data(), literal.data() + literal.size(), whole).ec ==
              std::errc()) {
        node->constant = Value(static_cast<long long>(whole));
      }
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

}  // namespace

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
        case Fn::kTransform: {
          // A template gives every value its length; without one a text
          // may be trimmed (@B) and a number takes STR()'s width.
          const ExprNode& picture = *n.args[1];
          if (picture.op != Op::kConst || !picture.constant.IsChar()) return false;
          const std::string& p = picture.constant.AsString();
          const size_t blank = p.find(' ');
          const bool functions = !p.empty() && p[0] == '@';
          return functions ? blank != std::string::npos && blank + 1 < p.size() : !p.empty();
        }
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

Result<std::unique_ptr<ExprNode>> ParseExpression(std::string_view text,
                                                  const ExprResolver& resolver) {
  Parser parser(text, resolver);
  return parser.Parse();
}

}  // namespace plat::table
