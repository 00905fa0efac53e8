#include "framework/print/zf_values.h"

#include <string>

#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {

std::string Get_ZF_UnitCode(std::string_view unit) {
  struct Entry {
    std::string_view unit;
    std::string_view code;
  };
  // Prefixes, so plural forms map like their singular.
  static constexpr Entry kEntries[] = {
      {"STÜCK", "H87"},   {"STUNDE", "HUR"}, {"MINUTE", "MIN"}, {"SEKUNDE", "SEC"},
      {"PAUSCHAL", "LS"}, {"METER", "MTR"},  {"MM", "MMT"},
  };
  for (const Entry& entry : kEntries) {
    if (unit.substr(0, entry.unit.size()) == entry.unit) return std::string(entry.code);
  }
  return "H87";
}

std::string Get_ZF_Numstring_Min_NK(double number) {
  std::string text = plat::xbase::AllTrim(plat::xbase::Str(number, 19, 4));
  // Only decimals go: the point is always there, so zeros before it stay.
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string Get_ZF_Kreditkartenausgabe(std::string_view card_number) {
  return plat::xbase::Right(plat::xbase::StrTran(card_number, " "), 4);
}

double Get_ZF_NettoPreis(double gross, double rate) {
  if (rate == 0) return gross;
  return plat::xbase::Round(gross / (100 + rate) * 100, 4);
}

double Get_ZF_BruttoPreis(double net, double rate) {
  if (rate == 0) return net;
  return plat::xbase::Round(net * (100 + rate) / 100, 2);
}

std::string Get_ZF_CleanText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 32 && c != '\t' && c != '\r' && c != '\n') continue;
    clean.push_back(c);
  }
  return clean;
}

std::vector<std::string> Get_ZF_CleanText(std::vector<std::string> texts) {
  for (std::string& text : texts) text = Get_ZF_CleanText(text);
  return texts;
}

std::string Get_ZF_USt_Befreiungsgrund(const ZfEmpfaenger& empfaenger) {
  if (empfaenger.lZF_Empf_Inland) {
    return "Der Leistungsempfänger ist Steuerschuldner nach §13b Absatz 5 UStG";
  }
  if (empfaenger.lZF_Empf_EU) {
    return "Dieser Umsatz ist nach § 4 Nr.1b UStG umsatzsteuerfrei; Übergang der Steuerschuld "
           "auf den Leistungsempfänger (Reverse-Charge)";
  }
  if (empfaenger.lZF_Empf_Drittland) {
    return "Dieser Umsatz ist nach § 4 Nr.1a i.V.m. § 6 umsatzsteuerfrei";
  }
  return "";
}

}  // namespace juv
