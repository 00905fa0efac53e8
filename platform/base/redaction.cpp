#include "platform/base/redaction.h"

namespace plat {
namespace {

constexpr std::string_view kBlank = "***";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EndsWithScheme(std::string_view text, size_t pos) {
  return pos >= 3 && text.substr(pos - 3, 3) == "://";
}

// The value begins at `pos`: after a blank, an opening quote or bracket, a
// separator of a list or of key=value, or right after "://".
bool StartsValue(std::string_view text, size_t pos) {
  if (pos == 0) return true;
  const char c = text[pos - 1];
  if (IsSpace(c)) return true;
  switch (c) {
    case '"':
    case '\'':
    case '(':
    case '[':
    case '{':
    case '<':
    case ',':
    case ';':
    case '=':
    case ':':
      return true;
    case '/':
      return EndsWithScheme(text, pos);
    default:
      return false;
  }
}

// The value ends before `end`: at a blank, a closing quote or bracket, a
// separator, the "@" of a URL's user info, or a sentence mark before a
// blank. A colon ends it before a blank, or after a URL's user name.
bool EndsValue(std::string_view text, size_t begin, size_t end) {
  if (end >= text.size()) return true;
  const char c = text[end];
  if (IsSpace(c)) return true;
  const bool last_or_blank = end + 1 >= text.size() || IsSpace(text[end + 1]);
  switch (c) {
    case '"':
    case '\'':
    case ')':
    case ']':
    case '}':
    case '>':
    case ',':
    case ';':
    case '&':
    case '@':
      return true;
    case ':':
      return last_or_blank || EndsWithScheme(text, begin);
    case '.':
    case '!':
    case '?':
      return last_or_blank;
    default:
      return false;
  }
}

// A letter or digit of code page 1252: what a word is made of. Everything
// else (the log's "|", back-quotes, "*", "-", "/", guillemets, "@") bounds one.
bool IsWordChar(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return c >= 0xC0 && c != 0xD7 && c != 0xF7;
  }
}

// A password stands as a value wherever no letter or digit touches it, and
// right after a client's "-p" option ("mysql -ppw").
bool StandsAlone(std::string_view text, size_t pos, size_t end) {
  const bool after_option = pos >= 2 && text[pos - 2] == '-' && text[pos - 1] == 'p' &&
                            (pos == 2 || !IsWordChar(text[pos - 3]));
  const bool starts = pos == 0 || !IsWordChar(text[pos - 1]) || after_option;
  return starts && (end >= text.size() || !IsWordChar(text[end]));
}

enum class Rule { kName, kSecret, kAnywhere };

std::string Blank(std::string text, std::string_view value, Rule rule) {
  if (value.empty()) return text;
  for (size_t pos = text.find(value); pos != std::string::npos;) {
    const size_t end = pos + value.size();
    const bool blank = rule == Rule::kAnywhere ||
                       (rule == Rule::kSecret ? StandsAlone(text, pos, end)
                                              : StartsValue(text, pos) && EndsValue(text, pos, end));
    if (blank) {
      text.replace(pos, value.size(), kBlank);
      pos = text.find(value, pos + kBlank.size());
    } else {
      pos = text.find(value, pos + 1);
    }
  }
  return text;
}

}  // namespace

std::string BlankSecret(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  // A secret that begins or ends with a character no word has is no piece
  // of a word: a letter beside it ("x#12y") must not keep it whole.
  const bool anywhere = secret.size() >= kMinSubstringSecret || !IsWordChar(secret.front()) ||
                        !IsWordChar(secret.back());
  return Blank(std::move(text), secret, anywhere ? Rule::kAnywhere : Rule::kSecret);
}

std::string BlankName(std::string text, std::string_view name) {
  return Blank(std::move(text), name, Rule::kName);
}

}  // namespace plat
