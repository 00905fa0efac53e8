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

std::string Blank(std::string text, std::string_view value, bool anywhere) {
  if (value.empty()) return text;
  for (size_t pos = text.find(value); pos != std::string::npos;) {
    const size_t end = pos + value.size();
    if (anywhere || (StartsValue(text, pos) && EndsValue(text, pos, end))) {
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
  return Blank(std::move(text), secret, secret.size() >= kMinSubstringSecret);
}

std::string BlankName(std::string text, std::string_view name) {
  return Blank(std::move(text), name, false);
}

}  // namespace plat
