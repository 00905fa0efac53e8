// The value formats of DruckStandard for side outputs (spreadsheet, CSV).

#include <algorithm>
#include <string>

#include "framework/print/druck_standard.h"
#include "framework/util/conversions.h"
#include "framework/util/excel_values.h"

namespace juv {
namespace {

constexpr int kDefaultDecimals = 2;

std::string Replacement(const plat::Value& replacement) {
  return replacement.IsChar() ? replacement.AsString() : std::string(" ");
}

}  // namespace

std::string DruckStandard::Kill_cLF_an_MemoEnde(std::string_view text) const {
  std::string s(text);
  while (s.size() > 2 && (s.ends_with("\r\n") || s.back() == ' ')) {
    if (s.ends_with("\r\n")) s.resize(s.size() - 2);
    if (!s.empty() && s.back() == ' ') s.pop_back();
  }
  return s;
}

std::string DruckStandard::String_TO_ExcelFormat(std::string_view text,
                                                 const plat::Value& replacement) const {
  std::string s = ONE_LINE_TEXT(text, Replacement(replacement));
  std::replace(s.begin(), s.end(), '"', '\'');
  return CONV_BEDINGT_TOANSICP(s);
}

std::string DruckStandard::String_TO_CSV_Format(std::string_view text,
                                                const plat::Value& replacement) const {
  std::string s = ONE_LINE_TEXT(text, Replacement(replacement));
  std::erase(s, '"');
  std::replace(s.begin(), s.end(), ';', ',');
  return CONV_BEDINGT_TOANSICP(s);
}

std::string DruckStandard::Num_TO_ExcelFormat(double number, const plat::Value& comma,
                                              const plat::Value& decimals) const {
  const bool decimal_comma = comma.IsLogical() && comma.AsLogical();
  const int places = decimals.IsNumeric() ? static_cast<int>(decimals.AsNumber()) : kDefaultDecimals;
  return NUM_TO_EXCELFORMAT(number, decimal_comma, places);
}

}  // namespace juv
