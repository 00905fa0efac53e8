#include "platform/xbase/date_format.h"

#include <vector>

namespace plat::xbase {
namespace {

// One piece of a date format: a field ('d', 'm', 'y') or a literal character.
struct FormatPiece {
  char field;  // 0 for a literal
  char literal;
};

char FieldLetter(char c) {
  if (c == 'd' || c == 'D') return 'd';
  if (c == 'm' || c == 'M') return 'm';
  if (c == 'y' || c == 'Y') return 'y';
  return 0;
}

std::vector<FormatPiece> ParseFormat(std::string_view format) {
  std::vector<FormatPiece> pieces;
  for (size_t i = 0; i < format.size();) {
    const char field = FieldLetter(format[i]);
    if (field == 0) {
      pieces.push_back({0, format[i]});
      ++i;
      continue;
    }
    pieces.push_back({field, 0});
    while (i < format.size() && FieldLetter(format[i]) == field) ++i;
  }
  return pieces;
}

void AppendDigits(std::string& out, int value, int width) {
  std::string digits(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out += digits;
}

}  // namespace

std::string Dtos(Date d) { return d.Dtos(); }

Date Stod(std::string_view yyyymmdd) { return Date::FromDtos(yyyymmdd).value_or(Date()); }

std::string Dtoc(Date d) { return Dtoc(d, CurrentSettings()); }

std::string Dtoc(Date d, const ThreadSettings& settings) {
  const int year_width = settings.century ? 4 : 2;
  std::string out;
  for (const FormatPiece& piece : ParseFormat(settings.date_format)) {
    if (piece.field == 0) {
      out.push_back(piece.literal);
      continue;
    }
    const int width = piece.field == 'y' ? year_width : 2;
    if (d.empty()) {
      out.append(static_cast<size_t>(width), ' ');
    } else if (piece.field == 'd') {
      AppendDigits(out, d.day(), width);
    } else if (piece.field == 'm') {
      AppendDigits(out, d.month(), width);
    } else {
      AppendDigits(out, d.year() % (year_width == 4 ? 10000 : 100), width);
    }
  }
  return out;
}

Date Ctod(std::string_view text) { return Ctod(text, CurrentSettings()); }

Date Ctod(std::string_view text, const ThreadSettings& settings) {
  struct Number {
    int value;
    int digits;
  };
  std::vector<Number> numbers;
  for (size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    Number n{0, 0};
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (n.digits < 9) n.value = n.value * 10 + (text[i] - '0');
      ++n.digits;
    }
    numbers.push_back(n);
  }
  int day = 0, month = 0, year = 0;
  size_t next = 0;
  for (const FormatPiece& piece : ParseFormat(settings.date_format)) {
    if (piece.field == 0) continue;
    if (next >= numbers.size()) return Date();
    const Number& n = numbers[next++];
    if (piece.field == 'd') {
      day = n.value;
    } else if (piece.field == 'm') {
      month = n.value;
    } else {
      year = n.digits <= 2 ? YearInEpoch(n.value, settings.epoch) : n.value;
    }
  }
  return Date::FromYmd(year, month, day);
}

int YearInEpoch(int two_digit_year, int epoch) {
  int year = epoch / 100 * 100 + two_digit_year;
  if (year < epoch) year += 100;
  return year;
}

}  // namespace plat::xbase
