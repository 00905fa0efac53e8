#include "platform/sql/text_bridge.h"

#include <array>

#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"

namespace plat::sql {

namespace {

// Writes the UTF-8 form of a code point at p; answers the end.
char* PutUtf8(char* p, char32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}

// Upper case of every 1252 byte, as case_1252.h has it (a test holds the two
// together): a-z, the Latin-1 letters but ß, ÷ and ÿ, and š œ ž ÿ.
constexpr std::array<char, 256> MakeUpperTable() {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int u = i;
    if ((i >= 'a' && i <= 'z') || (i >= 0xE0 && i <= 0xFE && i != 0xF7)) u = i - 0x20;
    if (i == 0x9A || i == 0x9C || i == 0x9E) u = i - 0x10;
    if (i == 0xFF) u = 0x9F;
    t[i] = static_cast<char>(u);
  }
  return t;
}
constexpr std::array<char, 256> kUpper = MakeUpperTable();

inline char Upper(char c) { return kUpper[static_cast<unsigned char>(c)]; }

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The 1252 byte of the UTF-8 sequence at s[i], advancing i; a malformed
// lead byte stands for itself.
char NextCp1252(std::string_view s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return static_cast<char>(c);
  }
  const size_t n = s.size();
  if (c >= 0xC2 && c <= 0xDF && i + 1 < n && Continuation(s[i + 1])) {
    const char32_t cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    i += 2;
    return cp >= 0xA0 && cp <= 0xFF ? static_cast<char>(cp) : text::CodePointToCp1252(cp);
  }
  if (c >= 0xE0 && c <= 0xEF && i + 2 < n && Continuation(s[i + 1]) && Continuation(s[i + 2])) {
    const char32_t cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
      i += 3;
      return text::CodePointToCp1252(cp);
    }
  }
  if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && Continuation(s[i + 1]) && Continuation(s[i + 2]) &&
      Continuation(s[i + 3])) {
    i += 4;
    return '?';
  }
  ++i;
  return static_cast<char>(c);
}

}  // namespace

char UpperCp1252Byte(char c) { return Upper(c); }

void AppendCp1252AsUtf8(std::string& out, std::string_view s) {
  size_t ascii = 0;
  while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80) ++ascii;
  if (ascii == s.size()) {  // the usual field: nothing to convert
    out.append(s);
    return;
  }
  const size_t start = out.size();
  out.resize(start + 3 * s.size());
  char* p = out.data() + start;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      *p++ = ch;
    } else {
      p = PutUtf8(p, text::Cp1252ToCodePoint(c));
    }
  }
  out.resize(p - out.data());
}

void AppendUtf8AsCp1252(std::string& out, std::string_view s) {
  const size_t start = out.size();
  out.resize(start + s.size());
  char* p = out.data() + start;
  for (size_t i = 0; i < s.size();) *p++ = NextCp1252(s, i);
  out.resize(p - out.data());
}

void AppendUtf8Upper(std::string& out, std::string_view s) {
  const size_t start = out.size();
  out.resize(start + 3 * s.size());
  char* p = out.data() + start;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      *p++ = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      ++i;
      continue;
    }
    const size_t before = i;
    const char b = NextCp1252(s, i);
    if (b == '?') {  // not in 1252: keep the sequence as it was
      for (size_t k = before; k < i; ++k) *p++ = s[k];
    } else {
      p = PutUtf8(p, text::Cp1252ToCodePoint(static_cast<unsigned char>(Upper(b))));
    }
  }
  out.resize(p - out.data());
}

void AppendUtf8AsUpperCp1252(std::string& out, std::string_view s) {
  const size_t start = out.size();
  out.resize(start + s.size());
  char* p = out.data() + start;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      *p++ = Upper(c);
      ++i;
    } else {
      *p++ = Upper(NextCp1252(s, i));
    }
  }
  out.resize(p - out.data());
}

}  // namespace plat::sql
