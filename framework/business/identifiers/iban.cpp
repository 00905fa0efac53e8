#include "framework/business/identifiers/iban.h"

#include <string>

#include "framework/base/meldung.h"

namespace juv {
namespace {

constexpr int kMinLength = 15;
constexpr int kMaxLength = 34;
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kPlaceholder = "??";

std::string Blanks40() { return std::string(40, ' '); }

void Show(bool show_messages, std::vector<std::string> lines) {
  if (!show_messages) return;
  MELDUNG({.lines = std::move(lines), .title = "IBAN ungültig!", .picture = kPictureError});
}

std::string DigitsOnly(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

}  // namespace

std::string IBAN_Check(std::string_view iban, bool show_messages) {
  std::string text;
  for (char c : iban) {
    if (c != ' ') text.push_back(c);
  }
  if (text.empty()) return Blanks40();
  if (text.size() > kMaxLength) {
    Show(show_messages, {"Maximale Länge (34 Zeichen) der IBAN überschritten!"});
    return std::string(kFehler);
  }
  if (text.size() < kMinLength) {
    Show(show_messages, {"Minimale Länge (15 Zeichen) der IBAN unterschritten!"});
    return std::string(kFehler);
  }

  // Account identifier first, then the country code and "00": so a wrong
  // character in the account is reported before one in the country code.
  const std::string rearranged = text.substr(4) + text.substr(0, 2) + "00";
  // The remainder is taken digit by digit; it stays below 97 * 10 + 9, the
  // same value the piecewise division of the whole digit string gives.
  int remainder = 0;
  for (char c : rearranged) {
    const size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) {
      Show(show_messages,
           {"IBAN enthält ein ungültiges Zeichen: >" + std::string(1, c) + "<",
            "Gültige Zeichen sind 0-9 und A-Z.", "Leerzeichen und Umlaute sind unzulässig!"});
      return std::string(kFehler);
    }
    for (char digit : std::to_string(value)) remainder = (remainder * 10 + (digit - '0')) % 97;
  }
  const int check = 98 - remainder;
  const std::string expected = {static_cast<char>('0' + check / 10),
                                static_cast<char>('0' + check % 10)};

  const std::string given = text.substr(2, 2);
  if (given == kPlaceholder) return text.substr(0, 2) + expected + text.substr(4);
  if (given != expected) {
    Show(show_messages, {"Mindestens die IBAN-Prüfziffer (Stelle 3-4) ist falsch!",
                         "Korrekte Prüfziffer wäre: " + expected});
    return std::string(kFehler);
  }
  return Blanks40();
}

IbanBerechnung IBAN_Berechnen(std::string_view bank_code, std::string_view account) {
  IbanBerechnung result;
  const auto blank = [](std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
  };
  if (blank(bank_code) && blank(account)) return result;

  // Both checks run, so one call reports a bad bank code and a bad account.
  std::string blz = DigitsOnly(bank_code);
  if (blz.size() != 8) {
    result.errors.push_back("BLZ muss 8stellig sein!");
    blz.clear();
  }
  std::string konto = DigitsOnly(account);
  if (konto.empty()) {
    result.errors.push_back("Kontonummer ungültig!");
  } else if (konto.size() > 10) {
    result.errors.push_back("Kontonummer hat mehr als 10 Stellen!");
    konto.clear();
  } else {
    konto.insert(0, 10 - konto.size(), '0');
  }
  if (blz.empty() || konto.empty()) {
    result.iban = std::string(kFehler);
    return result;
  }
  result.iban = IBAN_Check("DE??" + blz + konto, false);
  return result;
}

}  // namespace juv
