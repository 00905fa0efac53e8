#include "platform/xbase/text_functions.h"

#include "platform/text/case_1252.h"

namespace plat::xbase {

std::string PadR(std::string_view s, int len, char fill) {
  if (len <= 0) return std::string();
  const size_t n = static_cast<size_t>(len);
  if (s.size() >= n) return std::string(s.substr(0, n));
  return std::string(s) + std::string(n - s.size(), fill);
}

std::string PadL(std::string_view s, int len, char fill) {
  if (len <= 0) return std::string();
  const size_t n = static_cast<size_t>(len);
  if (s.size() >= n) return std::string(s.substr(0, n));
  return std::string(n - s.size(), fill) + std::string(s);
}

std::string PadC(std::string_view s, int len, char fill) {
  if (len <= 0) return std::string();
  const size_t n = static_cast<size_t>(len);
  if (s.size() >= n) return std::string(s.substr(0, n));
  const size_t left = (n - s.size()) / 2;
  return std::string(left, fill) + std::string(s) + std::string(n - s.size() - left, fill);
}

std::string AllTrim(std::string_view s) { return LTrim(Trim(s)); }

std::string Trim(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return std::string(s.substr(0, end));
}

std::string LTrim(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size() && s[begin] == ' ') ++begin;
  return std::string(s.substr(begin));
}

std::string Upper(std::string_view s) { return plat::text::Upper1252(s); }

std::string Lower(std::string_view s) { return plat::text::Lower1252(s); }

bool Empty(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string Replicate(std::string_view s, int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(s.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += s;
  return out;
}

std::string Space(int count) { return count <= 0 ? std::string() : std::string(count, ' '); }

int At(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  const size_t pos = haystack.find(needle);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

int Rat(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  const size_t pos = haystack.rfind(needle);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string SubStr(std::string_view s, int start) {
  return SubStr(s, start, static_cast<int>(s.size()));
}

std::string SubStr(std::string_view s, int start, int count) {
  const int len = static_cast<int>(s.size());
  if (count <= 0) return std::string();
  if (start < 0) {
    start = len + start + 1;
    if (start < 1) start = 1;
  } else if (start == 0) {
    start = 1;
  }
  if (start > len) return std::string();
  const int available = len - start + 1;
  if (count > available) count = available;
  return std::string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

std::string Left(std::string_view s, int count) {
  if (count <= 0) return std::string();
  return std::string(s.substr(0, static_cast<size_t>(count)));
}

std::string Right(std::string_view s, int count) {
  if (count <= 0) return std::string();
  const size_t n = static_cast<size_t>(count);
  if (n >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - n));
}

std::string StrTran(std::string_view s, std::string_view search, std::string_view replace,
                    int start, int count) {
  if (search.empty() || count == 0) return std::string(s);
  if (start < 1) start = 1;
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  int seen = 0;
  int replaced = 0;
  while (pos <= s.size()) {
    const size_t hit = s.find(search, pos);
    if (hit == std::string_view::npos) break;
    ++seen;
    out.append(s.substr(pos, hit - pos));
    if (seen >= start && (count < 0 || replaced < count)) {
      out.append(replace);
      ++replaced;
    } else {
      out.append(search);
    }
    pos = hit + search.size();
    if (count >= 0 && replaced >= count) break;
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace plat::xbase
