#include "platform/base/date.h"

#include <cstring>

#include "platform/base/digit_pairs.h"

namespace plat {
namespace {

// Proleptic Gregorian calendar to Julian day number and back (Fliegel and Van Flandern).
int32_t ToJulian(int y, int m, int d) {
  const int a = (14 - m) / 12;
  const int yy = y + 4800 - a;
  const int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// The steps on `a` = day number + 32044, in a type no step overflows.
template <typename Int>
void FromShiftedJulian(Int a, int& y, int& m, int& d) {
  const Int b = (4 * a + 3) / 146097;
  const Int c = a - 146097 * b / 4;
  const Int dd = (4 * c + 3) / 1461;
  const Int e = c - 1461 * dd / 4;
  const Int mm = (5 * e + 2) / 153;
  d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
  m = static_cast<int>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int>(static_cast<int64_t>(100 * b + dd + mm / 10) - 4800);
}

void FromJulian(int32_t jd, int& y, int& m, int& d) {
  // Every date a field holds unsigned in 32 bits, which no step overflows
  // below 2^30, in fewer instructions (every date written); the rest in 64
  // bits, as int32 would overflow near its end.
  if (jd >= 0 && jd < (1 << 29)) {
    FromShiftedJulian<uint32_t>(static_cast<uint32_t>(jd) + 32044, y, m, d);
  } else {
    FromShiftedJulian<int64_t>(static_cast<int64_t>(jd) + 32044, y, m, d);
  }
}

}  // namespace

Date Date::FromYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return Date();
  const int32_t jd = ToJulian(year, month, day);
  int y, m, d;
  plat::FromJulian(jd, y, m, d);
  if (y != year || m != month || d != day) return Date();
  return Date(jd);
}

std::optional<Date> Date::FromDtos(std::string_view s) {
  if (s.size() != 8) return std::nullopt;
  bool blank = true;
  for (char c : s) {
    if (c != ' ' && c != '0') blank = false;
  }
  if (blank) return Date();
  int v[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++pos) {
      const char c = s[pos];
      if (c < '0' || c > '9') return std::nullopt;
      v[i] = v[i] * 10 + (c - '0');
    }
  }
  Date d = FromYmd(v[0], v[1], v[2]);
  if (d.empty()) return std::nullopt;
  return d;
}

int Date::year() const {
  if (empty()) return 0;
  int y, m, d;
  plat::FromJulian(julian_, y, m, d);
  return y;
}

int Date::month() const {
  if (empty()) return 0;
  int y, m, d;
  plat::FromJulian(julian_, y, m, d);
  return m;
}

int Date::day() const {
  if (empty()) return 0;
  int y, m, d;
  plat::FromJulian(julian_, y, m, d);
  return d;
}

int Date::dow() const {
  if (empty()) return 0;
  // Julian day 0 was a Monday; DOW() counts Sunday as 1.
  const int64_t shifted = static_cast<int64_t>(julian_) + 1;
  return static_cast<int>((shifted % 7 + 7) % 7) + 1;
}

Date Date::Plus(int64_t days) const {
  if (empty()) return *this;
  const int64_t jd = static_cast<int64_t>(julian_) + days;
  // Beyond the range of a day number there is no date: the empty one, as for
  // any other impossible date.
  if (jd <= 0 || jd > INT32_MAX) return Date();
  return Date(static_cast<int32_t>(jd));
}

std::string Date::Dtos() const {
  char buf[8];
  DtosTo(buf);
  return std::string(buf, 8);
}

void Date::DtosTo(char* buf) const {
  if (empty()) {
    std::memset(buf, ' ', 8);
    return;
  }
  int y, m, d;
  plat::FromJulian(julian_, y, m, d);
  if (y >= 0 && y <= 9999) {
    PutDigitPair(buf, static_cast<unsigned>(y / 100));
    PutDigitPair(buf + 2, static_cast<unsigned>(y % 100));
    PutDigitPair(buf + 4, static_cast<unsigned>(m));
    PutDigitPair(buf + 6, static_cast<unsigned>(d));
    return;
  }
  buf[0] = static_cast<char>('0' + y / 1000 % 10);
  buf[1] = static_cast<char>('0' + y / 100 % 10);
  buf[2] = static_cast<char>('0' + y / 10 % 10);
  buf[3] = static_cast<char>('0' + y % 10);
  buf[4] = static_cast<char>('0' + m / 10);
  buf[5] = static_cast<char>('0' + m % 10);
  buf[6] = static_cast<char>('0' + d / 10);
  buf[7] = static_cast<char>('0' + d % 10);
}

}  // namespace plat
