#include "framework/util/date_helpers.h"

#include <cmath>
#include <ctime>

#include "platform/xbase/compare.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr const char* kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kSecondsPerDay = 86400;
constexpr double kMaxDayOffset = 1e9;  // far beyond any date, well inside an int
constexpr int kLastYear = 9999;        // a date field holds four digits of year

plat::Date LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return plat::Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string TwoDigits(int n) { return plat::xbase::StrZero(n, 2); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "DD.MM.YYYY" exactly, digits where digits belong.
bool LooksLikeGermanDate(std::string_view s) {
  if (s.size() != 10 || s[2] != '.' || s[5] != '.') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!IsDigit(s[i])) return false;
  }
  return true;
}

}  // namespace

std::string GermanDateText(plat::Date date) {
  plat::ThreadSettings german;
  german.date_format = "dd.mm.yyyy";
  german.century = true;
  return plat::xbase::Dtoc(date, german);
}

plat::Date GET_LASTQUARTAL_DATUM(const plat::Value& which, const MeldungHook& meldung) {
  return GET_LASTQUARTAL_DATUM(which, LocalToday(), meldung);
}

plat::Date GET_LASTQUARTAL_DATUM(const plat::Value& which, plat::Date today,
                                 const MeldungHook& meldung) {
  const bool first = which.IsChar() && plat::xbase::TextEquals(which.AsString(), "ANFANG");
  const bool last = which.IsChar() && plat::xbase::TextEquals(which.AsString(), "ENDE");
  if (!first && !last) {
    meldung({.lines = {"Programmfehler: Get_LastQuartal_Datum/ungültiger Parameter!"}});
    return plat::Date();
  }
  int year = today.year();
  const int month = today.month();
  int first_month;
  if (month <= 3) {
    year -= 1;
    first_month = 10;
  } else {
    first_month = (month - 1) / 3 * 3 - 2;
  }
  const int last_month = first_month + 2;
  if (first) return plat::Date::FromYmd(year, first_month, 1);
  return plat::Date::FromYmd(year, last_month, last_month == 3 || last_month == 12 ? 31 : 30);
}

std::string GETENGLDATE(plat::Date date) {
  if (date.empty()) return std::string();
  const int year = date.year();
  if (year < 1 || year > 2100) return std::string();
  return TwoDigits(date.day()) + " " + kMonthAbbreviations[date.month() - 1] + " " +
         plat::xbase::StrZero(year, 4);
}

std::string GETSLASHDATUM(plat::Date date) {
  if (date.empty()) return std::string();
  return plat::xbase::StrZero(date.year(), 4) + "/" + TwoDigits(date.month()) + "/" +
         TwoDigits(date.day());
}

std::vector<plat::Date> DATEXTRACT(std::string_view text) {
  std::vector<plat::Date> dates;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t point = rest.find('.');  // 0-based; the text counts it from 1
    if (point == std::string_view::npos) break;
    if (point < 2) {
      rest.remove_prefix(point + 1);
    } else if (rest.size() >= point + 8 && rest[point + 3] == '.') {
      const std::string_view candidate = rest.substr(point - 2, 10);
      if (LooksLikeGermanDate(candidate)) {
        const plat::Date d = plat::xbase::Stod(std::string(candidate.substr(6, 4)) +
                                               std::string(candidate.substr(3, 2)) +
                                               std::string(candidate.substr(0, 2)));
        if (!d.empty()) dates.push_back(d);
      }
      rest.remove_prefix(point + 4);  // on at the candidate's year
    } else if (rest.size() > point + 8) {
      rest.remove_prefix(point + 1);
    } else {
      break;
    }
  }
  return dates;
}

plat::Date JUV_UNIXTIME_TO_DATE(std::string_view milliseconds) {
  const double seconds = plat::xbase::Int(plat::xbase::Val(milliseconds) / 1000.0);
  const double days = plat::xbase::Int(seconds / kSecondsPerDay);
  // The text comes from an import file: a time no date field can hold (a
  // year past 9999, or days beyond an int) gives no date, not a wrong one.
  if (!(std::fabs(days) <= kMaxDayOffset)) return plat::Date();
  const plat::Date date = plat::Date::FromYmd(1970, 1, 1) + static_cast<int>(days);
  return !date.empty() && date.year() > kLastYear ? plat::Date() : date;
}

std::string JUV_SEKUNDEN_ZU_ZEITSTRING(double seconds, bool hide_zero_hours) {
  // Whole seconds first, so 59.6 seconds show as 01:00 and never as 00:60.
  double rest = plat::xbase::Round(seconds, 0);
  const double hours = plat::xbase::Int(rest / 3600);
  rest -= hours * 3600;
  const double minutes = plat::xbase::Int(rest / 60);
  rest -= minutes * 60;
  std::string text;
  if (!hide_zero_hours || hours > 0) {
    text = hours <= 99 ? plat::xbase::Str(hours, 2) : plat::xbase::AllTrim(plat::xbase::Str(hours));
    text += ":";
  }
  text += plat::xbase::Str(minutes, 2) + ":" + plat::xbase::Str(rest, 2);
  return plat::xbase::StrTran(text, " ", "0");
}

}  // namespace juv
