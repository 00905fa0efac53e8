#include "framework/business/cards/card_masks.h"

#include <string>

namespace juv {

std::string MaskCardNumber(std::string_view number) {
  constexpr int kVisible = 4;
  std::string masked(number);
  // Walk back past the visible characters; everything non-blank before them
  // is masked.
  int seen = 0;
  size_t limit = masked.size();
  while (limit > 0 && seen < kVisible) {
    if (masked[--limit] != ' ') ++seen;
  }
  if (seen < kVisible) return masked;
  for (size_t i = 0; i < limit; ++i) {
    if (masked[i] != ' ') masked[i] = '*';
  }
  return masked;
}

std::string Get_KreditkartenFirma(std::string_view number) {
  struct Rule {
    std::string_view prefix;
    std::string_view company;
  };
  static constexpr Rule kRules[] = {
      {"4", "VISA"},        {"34", "AMEX"},       {"37", "AMEX"},       {"30", "Diner's"},
      {"36", "Diner's"},    {"38", "Diner's"},    {"51", "MasterCard"}, {"52", "MasterCard"},
      {"53", "MasterCard"}, {"54", "MasterCard"}, {"55", "MasterCard"},
  };
  for (const Rule& rule : kRules) {
    if (number.substr(0, rule.prefix.size()) == rule.prefix) return std::string(rule.company);
  }
  return "";
}

std::string ZQ_Kreditkartenausgabe_RG(std::string_view number) {
  std::string masked(number);
  int counted = 0;
  for (char& c : masked) {
    if (c == ' ') continue;
    ++counted;
    if (counted >= 7 && counted <= 12) c = 'x';
  }
  return masked;
}

}  // namespace juv
