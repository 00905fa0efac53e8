#include "platform/sql/dialect.h"

#include <array>
#include <optional>

#include "platform/text/cp1252.h"

namespace plat::sql {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; }
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

Status Refuse(std::string_view what, size_t offset) {
  return Status::InvalidArgument("SQL statement not understood: " + std::string(what) +
                                 " (position " + std::to_string(offset + 1) + ")");
}

bool IsWord(const Token& t, std::string_view upper) {
  return t.kind == TokenKind::kWord && UpperAscii(t.text) == upper;
}
bool IsSymbol(const Token& t, std::string_view s) {
  return t.kind == TokenKind::kSymbol && t.text == s;
}

// Words that end an operand of "+": everything binds tighter than they do.
bool IsKeyword(std::string_view upper) {
  static constexpr std::array<std::string_view, 42> kKeywords = {
      "SELECT", "FROM",    "WHERE",    "AND",     "OR",    "NOT",    "IS",        "IN",    "LIKE",
      "GLOB",   "BETWEEN", "ESCAPE",   "AS",      "ON",    "JOIN",   "LEFT",      "RIGHT", "INNER",
      "OUTER",  "CROSS",   "FULL",     "NATURAL", "USING", "ORDER",  "GROUP",     "BY",    "HAVING",
      "ASC",    "DESC",    "DISTINCT", "ALL",     "UNION", "EXCEPT", "INTERSECT", "LIMIT", "OFFSET",
      "WHEN",   "THEN",    "ELSE",     "EXISTS",  "TOP",   "END"};
  for (std::string_view k : kKeywords) {
    if (k == upper) return true;
  }
  return false;
}

bool IsTextFunction(std::string_view upper) {
  static constexpr std::array<std::string_view, 14> kTextFunctions = {
      "UPPER",     "LOWER",  "UCASE", "LCASE", "TRIM",  "LTRIM",   "RTRIM",
      "SUBSTRING", "SUBSTR", "LEFT",  "RIGHT", "SPACE", "REPLACE", "CONCAT"};
  for (std::string_view k : kTextFunctions) {
    if (k == upper) return true;
  }
  return false;
}

std::string Quote(std::string_view cp1252, char quote) {
  std::string out(1, quote);
  for (char c : text::Cp1252ToUtf8(cp1252)) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

// A token, or a bracketed run of them: "(" ... ")" or CASE ... END.
struct Node {
  Token token;
  bool group = false;
  bool case_group = false;
  std::vector<Node> children;
  bool text_group = false;  // a bracket known to hold text
};

// CONTAINS ignores case: UPPER( x ) in its first argument is x, and a scan
// saves one function call per field and row.
void DropUpperInContains(std::vector<Node>& seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    Node& n = seq[i];
    if (n.group) DropUpperInContains(n.children);
    if (n.group || n.token.kind != TokenKind::kWord || UpperAscii(n.token.text) != "CONTAINS" ||
        i + 1 >= seq.size() || !seq[i + 1].group || seq[i + 1].case_group) {
      continue;
    }
    std::vector<Node>& args = seq[i + 1].children;
    for (size_t j = 0; j + 1 < args.size(); ++j) {
      if (!args[j].group && IsSymbol(args[j].token, ",")) break;
      if (!args[j].group && args[j].token.kind == TokenKind::kWord &&
          UpperAscii(args[j].token.text) == "UPPER" && args[j + 1].group &&
          !args[j + 1].case_group) {
        args[j + 1].text_group = true;
        args.erase(args.begin() + j);
      }
    }
  }
}

Status Group(const std::vector<Token>& tokens, size_t& i, std::vector<Node>& out,
             const Token* opener) {
  while (i < tokens.size()) {
    const Token& t = tokens[i];
    if (IsSymbol(t, ")")) {
      if (opener == nullptr || opener->kind != TokenKind::kSymbol) {
        return Refuse("\")\" without \"(\"", t.offset);
      }
      ++i;
      return Status::Ok();
    }
    if (IsWord(t, "END")) {
      if (opener == nullptr || opener->kind != TokenKind::kWord) {
        return Refuse("END without CASE", t.offset);
      }
      ++i;
      return Status::Ok();
    }
    if (IsSymbol(t, "(") || IsWord(t, "CASE")) {
      Node node{t, true, t.kind == TokenKind::kWord, {}};
      ++i;
      Status s = Group(tokens, i, node.children, &node.token);
      if (!s.ok()) return s;
      out.push_back(std::move(node));
      continue;
    }
    out.push_back(Node{t, false, false, {}});
    ++i;
  }
  if (opener != nullptr) {
    return Refuse(opener->kind == TokenKind::kSymbol ? "\"(\" without \")\"" : "CASE without END",
                  opener->offset);
  }
  return Status::Ok();
}

bool IsKeywordNode(const std::vector<Node>& seq, size_t i) {
  const Node& n = seq[i];
  if (n.group || n.token.kind != TokenKind::kWord) return false;
  const std::string upper = UpperAscii(n.token.text);
  if ((upper == "LEFT" || upper == "RIGHT") && i + 1 < seq.size() && seq[i + 1].group &&
      !seq[i + 1].case_group) {
    return false;  // the text functions LEFT( and RIGHT(
  }
  return IsKeyword(upper);
}

bool IsBoundary(const std::vector<Node>& seq, size_t i) {
  const Node& n = seq[i];
  if (n.group) return false;
  if (n.token.kind == TokenKind::kSymbol) {
    static constexpr std::array<std::string_view, 9> kBoundaries = {
        ",", "=", "<", ">", "<=", ">=", "<>", "!=", "=="};
    for (std::string_view b : kBoundaries) {
      if (n.token.text == b) return true;
    }
    return false;
  }
  return IsKeywordNode(seq, i);
}

// True when the node can be the last one of an operand.
bool EndsOperand(const Node& n) {
  if (n.group) return true;
  switch (n.token.kind) {
    case TokenKind::kWord:
      return !IsKeyword(UpperAscii(n.token.text));
    case TokenKind::kQuotedName:
    case TokenKind::kString:
    case TokenKind::kNumber:
      return true;
    case TokenKind::kSymbol:
      return false;
  }
  return false;
}

struct Rendered {
  std::string text;
  bool is_text = false;
};

Rendered RenderSequence(const std::vector<Node>& seq, size_t begin, size_t end);

std::string RenderNode(const Node& n) {
  if (n.group) {
    const std::string inner = RenderSequence(n.children, 0, n.children.size()).text;
    return n.case_group ? "CASE " + inner + " END" : "(" + inner + ")";
  }
  switch (n.token.kind) {
    case TokenKind::kString:
      // Texts compare as the tables do, without trailing blanks, also where
      // the other side is a function's result and not a field.
      return Quote(n.token.text, '\'') + " COLLATE XBASE";
    case TokenKind::kQuotedName:
      return Quote(n.token.text, '"');
    default:
      return n.token.text;
  }
}

std::string RenderPlain(const std::vector<Node>& seq, size_t begin, size_t end) {
  std::string out;
  for (size_t i = begin; i < end; ++i) {
    if (!out.empty()) out += ' ';
    out += RenderNode(seq[i]);
  }
  return out;
}

// Whether the operand seq[begin, end) is known to be text.
bool OperandIsText(const std::vector<Node>& seq, size_t begin, size_t end) {
  if (end - begin == 1) {
    const Node& n = seq[begin];
    if (!n.group) return n.token.kind == TokenKind::kString;
    if (n.case_group) return false;
    return n.text_group || RenderSequence(n.children, 0, n.children.size()).is_text;
  }
  if (end - begin == 2 && !seq[begin].group && seq[begin].token.kind == TokenKind::kWord &&
      seq[begin + 1].group && !seq[begin + 1].case_group) {
    return IsTextFunction(UpperAscii(seq[begin].token.text));
  }
  return false;
}

// One run without boundaries: an operand or a chain of "+" and "-".
Rendered RenderSegment(const std::vector<Node>& seq, size_t begin, size_t end) {
  std::vector<size_t> ops;  // positions of binary + and -
  bool has_plus = false;
  for (size_t i = begin + 1; i < end; ++i) {
    const Node& n = seq[i];
    if (!n.group && n.token.kind == TokenKind::kSymbol &&
        (n.token.text == "+" || n.token.text == "-") && EndsOperand(seq[i - 1])) {
      ops.push_back(i);
      if (n.token.text == "+") has_plus = true;
    }
  }
  if (!has_plus) {
    return {RenderPlain(seq, begin, end), ops.empty() && OperandIsText(seq, begin, end)};
  }
  size_t operand_begin = begin;
  size_t operand_end = ops.empty() ? end : ops[0];
  Rendered acc{RenderPlain(seq, operand_begin, operand_end),
               OperandIsText(seq, operand_begin, operand_end)};
  // A run of text "+" becomes one xb_concat call: one pass over the pieces
  // instead of a new string per operator.
  std::vector<std::string> pieces;
  auto close_run = [&] {
    if (pieces.empty()) return;
    std::string call = "xb_concat(";
    for (size_t i = 0; i < pieces.size(); ++i) call += (i ? ", " : "") + pieces[i];
    acc = {call + ")", true};
    pieces.clear();
  };
  for (size_t k = 0; k < ops.size(); ++k) {
    operand_begin = ops[k] + 1;
    operand_end = k + 1 < ops.size() ? ops[k + 1] : end;
    std::string right = RenderPlain(seq, operand_begin, operand_end);
    const bool right_text = OperandIsText(seq, operand_begin, operand_end);
    if (seq[ops[k]].token.text == "+" && (acc.is_text || right_text || !pieces.empty())) {
      if (pieces.empty()) pieces.push_back(acc.text);
      pieces.push_back(std::move(right));
      continue;
    }
    close_run();
    if (seq[ops[k]].token.text == "-") {
      acc = {"(" + acc.text + ") - (" + right + ")", false};
    } else {
      acc = {"xb_plus(" + acc.text + ", " + right + ")", false};
    }
  }
  close_run();
  return acc;
}

Rendered RenderSequence(const std::vector<Node>& seq, size_t begin, size_t end) {
  Rendered out;
  size_t segment_begin = begin;
  int segments = 0;
  bool last_text = false;
  auto flush = [&](size_t segment_end) {
    if (segment_end > segment_begin) {
      Rendered r = RenderSegment(seq, segment_begin, segment_end);
      if (!out.text.empty()) out.text += ' ';
      out.text += r.text;
      last_text = r.is_text;
      ++segments;
    }
  };
  bool boundary_seen = false;
  for (size_t i = begin; i < end; ++i) {
    if (IsBoundary(seq, i)) {
      flush(i);
      boundary_seen = true;
      if (!out.text.empty()) out.text += ' ';
      out.text += RenderNode(seq[i]);
      segment_begin = i + 1;
    }
  }
  flush(end);
  out.is_text = !boundary_seen && segments == 1 && last_text;
  return out;
}

// A select-list item that the server would name itself: a column, "*", or
// an item with its own name.
bool ItemHasName(const std::vector<Node>& seq, size_t begin, size_t end) {
  const size_t n = end - begin;
  auto is_name = [&](size_t i) {
    return !seq[i].group && (seq[i].token.kind == TokenKind::kQuotedName ||
                             (seq[i].token.kind == TokenKind::kWord && !IsKeywordNode(seq, i)));
  };
  auto is_sym = [&](size_t i, std::string_view s) {
    return !seq[i].group && IsSymbol(seq[i].token, s);
  };
  if (n == 1 && (is_name(begin) || is_sym(begin, "*"))) return true;
  if (n == 3 && is_name(begin) && is_sym(begin + 1, ".") &&
      (is_name(begin + 2) || is_sym(begin + 2, "*"))) {
    return true;
  }
  for (size_t i = begin; i < end; ++i) {
    if (!seq[i].group && IsWord(seq[i].token, "AS")) return true;
  }
  // An alias without AS: two operands side by side at the end.
  return n >= 2 && is_name(end - 1) && EndsOperand(seq[end - 2]) && !is_sym(end - 2, ".");
}

Result<Translation> TranslateProcedure(const std::vector<Token>& t) {
  struct Known {
    std::string_view name;
    Procedure procedure;
    size_t arguments;
  };
  static constexpr std::array<Known, 4> kKnown = {{
      {"SP_MGGETCONNECTEDUSERS", Procedure::kGetConnectedUsers, 0},
      {"SP_MGGETUSERTABLES", Procedure::kGetUserTables, 1},
      {"SP_MGGETUSERLOCKS", Procedure::kGetUserLocks, 2},
      {"SP_MGKILLUSER", Procedure::kKillUser, 1},
  }};
  if (t.size() < 2 || !IsWord(t[1], "PROCEDURE")) {
    return Refuse("EXECUTE without PROCEDURE", t.size() > 1 ? t[1].offset : t[0].offset);
  }
  if (t.size() < 3 || t[2].kind != TokenKind::kWord) {
    return Refuse("procedure name missing", t.back().offset);
  }
  const Known* known = nullptr;
  for (const Known& k : kKnown) {
    if (UpperAscii(t[2].text) == k.name) known = &k;
  }
  if (known == nullptr) return Refuse("unknown procedure " + t[2].text, t[2].offset);
  Translation out;
  out.is_procedure = true;
  out.procedure = known->procedure;
  size_t i = 3;
  if (i >= t.size() || !IsSymbol(t[i], "(")) return Refuse("\"(\" expected", t.back().offset);
  ++i;
  while (i < t.size() && !IsSymbol(t[i], ")")) {
    if (!out.arguments.empty()) {
      if (!IsSymbol(t[i], ",")) return Refuse("\",\" expected", t[i].offset);
      ++i;
    }
    if (i >= t.size() || (t[i].kind != TokenKind::kString && t[i].kind != TokenKind::kNumber)) {
      return Refuse("procedure arguments must be literals",
                    i < t.size() ? t[i].offset : t.back().offset);
    }
    out.arguments.push_back(t[i].text);
    ++i;
  }
  if (i >= t.size()) return Refuse("\")\" expected", t.back().offset);
  if (i + 1 != t.size()) return Refuse("text after the procedure call", t[i + 1].offset);
  if (out.arguments.size() != known->arguments) {
    return Refuse(t[2].text + " takes " + std::to_string(known->arguments) + " argument(s)",
                  t[2].offset);
  }
  return out;
}

Result<Translation> TranslateSelect(std::vector<Token> t) {
  // TOP n directly after SELECT, before or after DISTINCT/ALL.
  std::optional<std::string> limit;
  for (size_t i = 1; i < t.size() && i <= 2; ++i) {
    if (IsWord(t[i], "TOP")) {
      if (i + 1 >= t.size() || t[i + 1].kind != TokenKind::kNumber ||
          t[i + 1].text.find_first_not_of("0123456789") != std::string::npos) {
        return Refuse("TOP needs a whole number", t[i].offset);
      }
      limit = t[i + 1].text;
      t.erase(t.begin() + i, t.begin() + i + 2);
      break;
    }
    if (!IsWord(t[i], "DISTINCT") && !IsWord(t[i], "ALL")) break;
  }
  for (const Token& token : t) {
    if (IsWord(token, "TOP"))
      return Refuse("TOP only directly after the first SELECT", token.offset);
    if (limit && IsWord(token, "LIMIT")) return Refuse("TOP and LIMIT together", token.offset);
  }
  std::vector<Node> seq;
  size_t i = 0;
  Status s = Group(t, i, seq, nullptr);
  if (!s.ok()) return s;
  DropUpperInContains(seq);

  std::string sql = "SELECT";
  size_t pos = 1;
  while (pos < seq.size() && !seq[pos].group &&
         (IsWord(seq[pos].token, "DISTINCT") || IsWord(seq[pos].token, "ALL"))) {
    sql += " " + UpperAscii(seq[pos].token.text);
    ++pos;
  }
  size_t from = pos;
  while (from < seq.size() && !(!seq[from].group && IsWord(seq[from].token, "FROM"))) ++from;
  if (from == pos) return Refuse("empty select list", t.size() > pos ? t[pos].offset : 0);
  int unnamed = 0;
  size_t item_begin = pos;
  for (size_t k = pos; k <= from; ++k) {
    if (k < from && !(!seq[k].group && IsSymbol(seq[k].token, ","))) continue;
    if (k == item_begin) {
      // Past the last node ("SELECT A,") the item is missing after the comma.
      const Node& at = k < seq.size() ? seq[k] : seq[k - 1];
      return Refuse("empty select item", at.token.offset);
    }
    sql += item_begin == pos ? " " : ", ";
    sql += RenderSequence(seq, item_begin, k).text;
    if (!ItemHasName(seq, item_begin, k)) {
      sql += unnamed == 0 ? " AS EXPR" : " AS EXPR_" + std::to_string(unnamed);
      ++unnamed;
    }
    item_begin = k + 1;
  }
  if (from < seq.size()) sql += " " + RenderSequence(seq, from, seq.size()).text;
  if (limit) sql += " LIMIT " + *limit;
  Translation out;
  out.sql = std::move(sql);
  return out;
}

}  // namespace

Result<std::vector<Token>> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const size_t start = i;
    if (IsBlank(c)) {
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t close = s.find("*/", i + 2);
      if (close == std::string_view::npos) return Refuse("comment without end", start);
      i = close + 2;
    } else if (c == '\'' || c == '"') {
      std::string value;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == c) {
          if (i + 1 < s.size() && s[i + 1] == c) {
            value += c;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += s[i++];
      }
      if (!closed)
        return Refuse(c == '\'' ? "text without closing quote" : "name without closing quote",
                      start);
      if (c == '"' && value.empty()) return Refuse("empty name", start);
      out.push_back(
          {c == '\'' ? TokenKind::kString : TokenKind::kQuotedName, std::move(value), start});
    } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      while (i < s.size() && IsDigit(s[i])) ++i;
      if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
      }
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
          i = j;
          while (i < s.size() && IsDigit(s[i])) ++i;
        }
      }
      if (i < s.size() && IsWordChar(s[i])) return Refuse("malformed number", start);
      out.push_back({TokenKind::kNumber, std::string(s.substr(start, i - start)), start});
    } else if (IsAsciiLetter(c) || c == '_') {
      while (i < s.size() && IsWordChar(s[i])) ++i;
      out.push_back({TokenKind::kWord, std::string(s.substr(start, i - start)), start});
    } else {
      static constexpr std::array<std::string_view, 6> kPairs = {"<=", ">=", "<>",
                                                                 "!=", "==", "||"};
      std::string_view symbol;
      for (std::string_view p : kPairs) {
        if (s.substr(i, 2) == p) symbol = p;
      }
      if (symbol.empty() && std::string_view("(),.+-*/%=<>;").find(c) != std::string_view::npos) {
        symbol = s.substr(i, 1);
      }
      if (symbol.empty()) {
        return Refuse("character \"" + std::string(1, c) + "\" is not part of the dialect", start);
      }
      i += symbol.size();
      out.push_back({TokenKind::kSymbol, std::string(symbol), start});
    }
  }
  return out;
}

Result<Translation> Translate(std::string_view statement) {
  Result<std::vector<Token>> tokens = Tokenize(statement);
  if (!tokens.ok()) return tokens.status();
  std::vector<Token>& t = *tokens;
  if (!t.empty() && IsSymbol(t.back(), ";")) t.pop_back();
  if (t.empty()) return Refuse("empty statement", 0);
  for (const Token& token : t) {
    if (IsSymbol(token, ";")) return Refuse("more than one statement", token.offset);
  }
  if (IsWord(t[0], "EXECUTE")) return TranslateProcedure(t);
  if (IsWord(t[0], "SELECT")) return TranslateSelect(std::move(t));
  return Refuse("only SELECT and EXECUTE PROCEDURE are served", t[0].offset);
}

}  // namespace plat::sql
