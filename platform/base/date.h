#pragma once
// A calendar date as a Julian day number, as the xBase runtime keeps it.
// Day number 0 is the empty date: it sorts first, prints as blanks in DTOS
// and as an empty picture in DTOC, and is what a blank DBF date field holds.
// Dates may be added to and subtracted from like numbers.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class Date {
 public:
  Date() = default;  // the empty date
  static Date FromJulian(int32_t julian) { return Date(julian); }
  // Returns the empty date when the day does not exist (31.02., month 13).
  static Date FromYmd(int year, int month, int day);
  // "YYYYMMDD" as DBF files and DTOS keep it; blanks or zeros give the empty
  // date; anything else that is no valid date gives nullopt.
  static std::optional<Date> FromDtos(std::string_view yyyymmdd);

  bool empty() const { return julian_ == 0; }
  int32_t julian() const { return julian_; }
  int year() const;
  int month() const;
  int day() const;
  // 1 = Sunday ... 7 = Saturday, as DOW() counts; 0 for the empty date.
  int dow() const;

  // "YYYYMMDD", or eight blanks for the empty date.
  std::string Dtos() const;
  // The same into `out`'s 8 bytes, for a record written in place.
  void DtosTo(char* out) const;

  // A result outside the day numbers (before day 1 or past INT32_MAX) is the
  // empty date.
  Date operator+(int days) const { return Plus(days); }
  Date operator-(int days) const { return Plus(-static_cast<int64_t>(days)); }
  int operator-(Date other) const {
    return static_cast<int>(static_cast<int64_t>(julian_) - other.julian_);
  }
  auto operator<=>(const Date&) const = default;

 private:
  explicit Date(int32_t julian) : julian_(julian) {}
  Date Plus(int64_t days) const;
  int32_t julian_ = 0;
};

}  // namespace plat
