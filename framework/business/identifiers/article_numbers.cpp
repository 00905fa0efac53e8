#include "framework/business/identifiers/article_numbers.h"

#include <string>
#include <vector>

#include "framework/base/meldung.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::PadR;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The GS1 check digit of the first 12 characters. REQUIRES: 12 digits.
char CheckDigit(std::string_view twelve) {
  int sum = 0;
  for (size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string IsmnFehler(bool show_messages, std::vector<std::string> lines) {
  if (show_messages) MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  return std::string(kFehler);
}

}  // namespace

std::string ISMN_2008_Check(std::string_view ismn, bool show_messages) {
  const std::string text(ismn);
  if (ismn.size() != 13) return IsmnFehler(show_messages, {"ISM-Nummer hat falsche Länge:" + text});
  if (ismn.substr(0, 4) != "9790") {
    return IsmnFehler(show_messages, {"ISM-Nummer fängt nicht mit '9790' an: " + text});
  }
  const char given = ismn[12];
  if (given != '?' && !IsDigit(given)) {
    return IsmnFehler(show_messages, {"ISM-Nummer hat falsche Prüfziffer:" + text});
  }
  if (!AllDigits(ismn.substr(0, 12))) {
    return IsmnFehler(show_messages, {"ISMN-Nummer ungültiges Format: " + text});
  }
  const char check = CheckDigit(ismn);
  if (given == '?') return std::string(ismn.substr(0, 12)) + check;
  if (given != check) {
    return IsmnFehler(show_messages,
                      {"ISMN ungültige Prüfziffer:" + text,
                       "Korrekte Prüfziffer (letzte Stelle): " + std::string(1, check)});
  }
  return "OK";
}

std::string Get_ISMN_BindeStrichFormat(std::string_view ismn) {
  if (ismn.substr(0, 4) != "9790" || ismn.size() < 5 || !IsDigit(ismn[4])) {
    return std::string(ismn);
  }
  // Publisher number length by its first digit; the item number fills the
  // rest up to position 12.
  static constexpr int kPublisherLength[10] = {3, 4, 4, 4, 5, 5, 5, 6, 6, 7};
  const int publisher = kPublisherLength[ismn[4] - '0'];
  const int item = 8 - publisher;
  using plat::xbase::SubStr;
  return "979-0-" + SubStr(ismn, 5, publisher) + "-" + SubStr(ismn, 5 + publisher, item) + "-" +
         SubStr(ismn, 13, 1);
}

std::string ISBN_Check13(std::string_view isbn) {
  const std::string trimmed = AllTrim(isbn);
  if (trimmed.empty()) return std::string(isbn);
  const int width = static_cast<int>(isbn.size());
  if (trimmed.rfind("978", 0) != 0 && trimmed.rfind("979", 0) != 0) return std::string(kFehler);
  std::string number;
  if (trimmed.size() == 17) {
    for (char c : trimmed) {
      if (c != '-') number.push_back(c);
    }
    if (number.size() != 13) return std::string(kFehler);
  } else if (trimmed.size() == 13) {
    number = trimmed;
  } else {
    return std::string(kFehler);
  }
  if (!AllDigits(std::string_view(number).substr(0, 12))) return std::string(kFehler);
  const char check = CheckDigit(number);
  const char given = number[12];
  if (given == '?') {
    std::string filled = trimmed;
    filled.back() = check;
    return PadR(filled, width);
  }
  if (given == check) return PadR(trimmed, width);
  return std::string(kFehler);
}

std::string EAN13_Check(std::string_view ean) {
  const std::string trimmed = AllTrim(ean);
  if (trimmed.empty()) return std::string(ean);
  // Characters 1 to 13 as passed: a leading blank shifts the number and so
  // fails, as does any other character that is not a digit.
  if (trimmed.size() != 13 || !AllDigits(ean.substr(0, 13))) return std::string(kFehler);
  if (CheckDigit(ean) != ean[12]) return std::string(kFehler);
  return std::string(ean);
}

std::string String_Teil_Aenderung(std::string_view text, std::string_view new_value, int start,
                                  int width, bool remove_all_controls) {
  std::string value;
  for (char c : new_value) {
    const unsigned char code = static_cast<unsigned char>(c);
    const bool drop = remove_all_controls ? (code >= 1 && code <= 31) : (c == '\r' || c == '\n');
    if (!drop) value.push_back(c);
  }
  using plat::xbase::Left;
  using plat::xbase::SubStr;
  return Left(text, start - 1) + PadR(value, width) + SubStr(text, start + width);
}

}  // namespace juv
