#include "platform/text/cp1252.h"

namespace plat::text {

char CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i) {
    if (internal::kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp1252ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 4);
  for (char c : in) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// Decodes one well-formed UTF-8 sequence at the start of `in`; returns its
// length, or 0 when the first byte does not start one. Overlong forms and
// encoded surrogates are refused, so no second spelling of "'" or "\" gets by.
size_t DecodeUtf8(std::string_view in, char32_t& cp) {
  const unsigned char b = static_cast<unsigned char>(in[0]);
  size_t len = 0;
  char32_t min = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (in.size() < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char cb = static_cast<unsigned char>(in[k]);
    if ((cb & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cb & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string Utf8ToCp1252(std::string_view in, BadUtf8 bad) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(in.substr(i), cp);
    if (len == 0) {
      out.push_back(bad == BadUtf8::kKeepByte ? in[i] : '?');
      ++i;
      continue;
    }
    out.push_back(CodePointToCp1252(cp));
    i += len;
  }
  return out;
}

bool HasUtf16LeBom(std::string_view bytes) { return bytes.substr(0, 2) == kUtf16LeBom; }

std::string Utf16LeToCp1252(std::string_view bytes) {
  if (HasUtf16LeBom(bytes)) bytes.remove_prefix(2);
  std::string out;
  out.reserve(bytes.size() / 2 + 1);
  size_t i = 0;
  while (i + 1 < bytes.size()) {
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
    i += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
      const unsigned next = static_cast<unsigned char>(bytes[i + 1]);
      if (next >= 0xDC && next <= 0xDF) i += 2;  // the pair's second half: one "?" for both
      out.push_back('?');
      continue;
    }
    out.push_back(CodePointToCp1252(unit));  // a lone surrogate gives "?" here too
  }
  if (i < bytes.size()) out.push_back('?');
  return out;
}

std::string Cp1252ToUtf16Le(std::string_view in, bool with_bom) {
  std::string out;
  out.reserve(in.size() * 2 + 2);
  if (with_bom) out.append(kUtf16LeBom);
  for (char c : in) {
    const char32_t cp = Cp1252ToCodePoint(static_cast<unsigned char>(c));
    out.push_back(static_cast<char>(cp & 0xFF));
    out.push_back(static_cast<char>(cp >> 8));
  }
  return out;
}

}  // namespace plat::text
