#include "platform/sql/sql_functions.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <optional>

#include "platform/sql/text_bridge.h"
#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"

namespace plat::sql {

namespace {

bool IsWordByte(char c) { return (c >= '0' && c <= '9') || text::IsAlpha1252(c); }

std::vector<std::string> SplitWords(std::string_view upper) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < upper.size()) {
    while (i < upper.size() && !IsWordByte(upper[i])) ++i;
    const size_t start = i;
    while (i < upper.size() && IsWordByte(upper[i])) ++i;
    if (i > start) words.emplace_back(upper.substr(start, i - start));
  }
  return words;
}

bool IsOperator(std::string_view token, std::string_view op) {
  if (token.size() != op.size()) return false;
  return text::Upper1252(token) == op;
}

std::string_view ValueText(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string_view(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v))
           : std::string_view();
}

}  // namespace

// Recursive descent over the tokens of a search condition.
class ContainsParser {
 public:
  struct Token {
    enum Kind { kWord, kQuoted, kOpen, kClose, kAnd, kOr, kNot } kind;
    std::string text;
  };

  ContainsParser(ContainsPattern& out, std::vector<Token> tokens)
      : out_(out), tokens_(std::move(tokens)) {}

  Result<int> Parse() {
    Result<int> root = ParseOr();
    if (!root.ok()) return root;
    if (pos_ != tokens_.size()) return Status::InvalidArgument("CONTAINS: unexpected \")\"");
    return root;
  }

 private:
  bool At(Token::Kind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }

  int Add(ContainsPattern::Node node) {
    out_.nodes_.push_back(std::move(node));
    return static_cast<int>(out_.nodes_.size()) - 1;
  }

  Result<int> ParseOr() {
    Result<int> first = ParseAnd();
    if (!first.ok() || !At(Token::kOr)) return first;
    ContainsPattern::Node node{ContainsPattern::Node::kOr, -1, {*first}};
    while (At(Token::kOr)) {
      ++pos_;
      Result<int> next = ParseAnd();
      if (!next.ok()) return next;
      node.children.push_back(*next);
    }
    return Add(std::move(node));
  }

  Result<int> ParseAnd() {
    Result<int> first = ParseNot();
    if (!first.ok()) return first;
    ContainsPattern::Node node{ContainsPattern::Node::kAnd, -1, {*first}};
    while (pos_ < tokens_.size() && !At(Token::kOr) && !At(Token::kClose)) {
      if (At(Token::kAnd)) ++pos_;
      Result<int> next = ParseNot();
      if (!next.ok()) return next;
      node.children.push_back(*next);
    }
    if (node.children.size() == 1) return first;
    return Add(std::move(node));
  }

  Result<int> ParseNot() {
    if (pos_ >= tokens_.size()) {
      return Status::InvalidArgument("CONTAINS: search condition ends too early");
    }
    const Token& t = tokens_[pos_++];
    if (t.kind == Token::kNot || t.kind == Token::kOpen) {
      // Each level costs stack here and in Eval: a condition typed by a user
      // never nests this deep, one made to crash the program does.
      if (depth_ >= kMaxDepth) {
        return Status::InvalidArgument("CONTAINS: search condition nested more than " +
                                       std::to_string(kMaxDepth) + " levels deep");
      }
    }
    DepthGuard level(depth_, t.kind == Token::kNot || t.kind == Token::kOpen);
    switch (t.kind) {
      case Token::kNot: {
        Result<int> child = ParseNot();
        if (!child.ok()) return child;
        return Add({ContainsPattern::Node::kNot, -1, {*child}});
      }
      case Token::kOpen: {
        Result<int> inner = ParseOr();
        if (!inner.ok()) return inner;
        if (!At(Token::kClose)) return Status::InvalidArgument("CONTAINS: \")\" missing");
        ++pos_;
        return inner;
      }
      case Token::kWord:
      case Token::kQuoted: {
        ContainsPattern::Term term;
        const std::string upper = text::Upper1252(t.text);
        term.open_start = !upper.empty() && upper.front() == '*';
        term.open_end = !upper.empty() && upper.back() == '*';
        term.words = SplitWords(upper);
        out_.terms_.push_back(std::move(term));
        return Add({ContainsPattern::Node::kTerm, static_cast<int>(out_.terms_.size()) - 1, {}});
      }
      default:
        return Status::InvalidArgument("CONTAINS: search word expected before \"" + t.text + "\"");
    }
  }

  static constexpr int kMaxDepth = 100;

  class DepthGuard {
   public:
    DepthGuard(int& depth, bool counts) : depth_(depth), counts_(counts) {
      if (counts_) ++depth_;
    }
    ~DepthGuard() {
      if (counts_) --depth_;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    int& depth_;
    bool counts_;
  };

  ContainsPattern& out_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;  // NOT and "(" levels open at pos_
};

Result<ContainsPattern> ContainsPattern::Parse(std::string_view search) {
  std::vector<ContainsParser::Token> tokens;
  size_t i = 0;
  while (i < search.size()) {
    const char c = search[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '(' || c == ')') {
      tokens.push_back({c == '(' ? ContainsParser::Token::kOpen : ContainsParser::Token::kClose,
                        std::string(1, c)});
      ++i;
    } else if (c == '"') {
      const size_t close = search.find('"', i + 1);
      if (close == std::string_view::npos) {
        return Status::InvalidArgument("CONTAINS: closing double quote missing");
      }
      tokens.push_back(
          {ContainsParser::Token::kQuoted, std::string(search.substr(i + 1, close - i - 1))});
      i = close + 1;
    } else {
      const size_t start = i;
      while (i < search.size() && std::strchr(" \t\r\n()\"", search[i]) == nullptr) ++i;
      const std::string_view word = search.substr(start, i - start);
      ContainsParser::Token::Kind kind = ContainsParser::Token::kWord;
      if (IsOperator(word, "AND")) kind = ContainsParser::Token::kAnd;
      if (IsOperator(word, "OR")) kind = ContainsParser::Token::kOr;
      if (IsOperator(word, "NOT")) kind = ContainsParser::Token::kNot;
      tokens.push_back({kind, std::string(word)});
    }
  }
  if (tokens.empty()) return Status::InvalidArgument("CONTAINS: empty search condition");
  ContainsPattern pattern;
  ContainsParser parser(pattern, std::move(tokens));
  Result<int> root = parser.Parse();
  if (!root.ok()) return root.status();
  pattern.root_ = *root;
  return pattern;
}

bool ContainsPattern::Matches(std::string_view text_1252) const {
  return MatchesUpper(text::Upper1252(text_1252));
}

bool ContainsPattern::MatchesUpper(std::string_view upper_1252) const {
  return Eval(root_, upper_1252);
}

bool ContainsPattern::Eval(int index, std::string_view upper_text) const {
  const Node& node = nodes_[index];
  switch (node.kind) {
    case Node::kTerm:
      return TermMatches(terms_[node.term], upper_text);
    case Node::kNot:
      return !Eval(node.children[0], upper_text);
    case Node::kAnd:
      for (int child : node.children) {
        if (!Eval(child, upper_text)) return false;
      }
      return true;
    case Node::kOr:
      for (int child : node.children) {
        if (Eval(child, upper_text)) return true;
      }
      return false;
  }
  return false;
}

bool ContainsPattern::TermMatches(const Term& term, std::string_view text) const {
  if (term.words.empty()) return true;  // "*" alone: anything
  if (term.words.size() == 1) {
    // One word: an occurrence holds no separator, so it lies inside one word
    // of the text; only its edges need a look.
    const std::string& w = term.words[0];
    for (size_t pos = text.find(w); pos != std::string_view::npos; pos = text.find(w, pos + 1)) {
      const bool start_ok = term.open_start || pos == 0 || !IsWordByte(text[pos - 1]);
      const size_t end = pos + w.size();
      const bool end_ok = term.open_end || end == text.size() || !IsWordByte(text[end]);
      if (start_ok && end_ok) return true;
    }
    return false;
  }
  const std::vector<std::string> words = SplitWords(text);
  const size_t n = term.words.size();
  for (size_t i = 0; i + n <= words.size(); ++i) {
    bool all = true;
    for (size_t k = 0; k < n && all; ++k) {
      const std::string& want = term.words[k];
      const std::string& have = words[i + k];
      if (k == 0 && term.open_start) {
        all = have.size() >= want.size() &&
              have.compare(have.size() - want.size(), want.size(), want) == 0;
      } else if (k == n - 1 && term.open_end) {
        all = have.compare(0, want.size(), want) == 0 && have.size() >= want.size();
      } else {
        all = have == want;
      }
    }
    if (all) return true;
  }
  return false;
}

namespace {

void UpperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  thread_local std::string out;
  out.clear();
  AppendUtf8Upper(out, ValueText(argv[0]));
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void DeletePattern(void* p) { delete static_cast<ContainsPattern*>(p); }

void ContainsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // The search is parsed once per statement and kept beside it.
  const ContainsPattern* pattern = static_cast<ContainsPattern*>(sqlite3_get_auxdata(ctx, 1));
  std::optional<ContainsPattern> parsed_here;
  if (pattern == nullptr) {
    Result<ContainsPattern> parsed =
        ContainsPattern::Parse(text::Utf8ToCp1252(ValueText(argv[1]), text::BadUtf8::kKeepByte));
    if (!parsed.ok()) {
      const std::string& message = parsed.status().message();
      sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
      return;
    }
    parsed_here = std::move(*parsed);
    pattern = &*parsed_here;
    sqlite3_set_auxdata(ctx, 1, new ContainsPattern(*parsed_here), DeletePattern);
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  thread_local std::string upper;
  upper.clear();
  AppendUtf8AsUpperCp1252(upper, ValueText(argv[0]));
  sqlite3_result_int(ctx, pattern->MatchesUpper(upper));
}

void PlusFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int a = sqlite3_value_type(argv[0]);
  const int b = sqlite3_value_type(argv[1]);
  if (a == SQLITE_NULL || b == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const bool a_num = a == SQLITE_INTEGER || a == SQLITE_FLOAT;
  const bool b_num = b == SQLITE_INTEGER || b == SQLITE_FLOAT;
  if (a_num && b_num) {
    long long sum = 0;
    if (a == SQLITE_INTEGER && b == SQLITE_INTEGER &&
        !__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum)) {
      sqlite3_result_int64(ctx, sum);
    } else {
      sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
    }
    return;
  }
  std::string out(ValueText(argv[0]));
  out += ValueText(argv[1]);
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void ConcatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  thread_local std::string out;
  out.clear();
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
    out += ValueText(argv[i]);
  }
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// The 1252 byte of the UTF-8 character at p[i]; advances i.
unsigned char NextByte(const unsigned char* p, int n, int& i) {
  const unsigned char c = p[i];
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (i + len > n) len = n - i;
  char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
  i += len;
  return static_cast<unsigned char>(text::CodePointToCp1252(cp));
}

int XbaseCompare(void*, int n1, const void* v1, int n2, const void* v2) {
  auto* p1 = static_cast<const unsigned char*>(v1);
  auto* p2 = static_cast<const unsigned char*>(v2);
  while (n1 > 0 && p1[n1 - 1] == ' ') --n1;
  while (n2 > 0 && p2[n2 - 1] == ' ') --n2;
  int i = 0;
  int j = 0;
  while (i < n1 && j < n2) {
    const unsigned char a = NextByte(p1, n1, i);
    const unsigned char b = NextByte(p2, n2, j);
    if (a != b) return a < b ? -1 : 1;
  }
  if (i < n1) return 1;
  if (j < n2) return -1;
  return 0;
}

}  // namespace

Status RegisterFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  int rc = sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, UpperFunction, nullptr,
                                      nullptr, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function_v2(db, "contains", 2, flags, nullptr, ContainsFunction, nullptr,
                                    nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function_v2(db, "xb_concat", -1, flags, nullptr, ConcatFunction, nullptr,
                                    nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function_v2(db, "xb_plus", 2, flags, nullptr, PlusFunction, nullptr,
                                    nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_collation_v2(db, "XBASE", SQLITE_UTF8, nullptr, XbaseCompare, nullptr);
  }
  if (rc != SQLITE_OK) return Status::IoError(std::string("SQLite: ") + sqlite3_errstr(rc));
  return Status::Ok();
}

}  // namespace plat::sql
