#include "util/globalchange/form_checks.h"

#include <algorithm>
#include <string>

#include "framework/access/record_primitives.h"
#include "platform/xbase/text_functions.h"
#include "util/globalchange/work_records.h"

namespace juv {
namespace {

// xBase VAL() of an account field: the leading digits after blanks.
std::string LeadingDigits(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  std::string digits;
  for (; i != std::string_view::npos && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits += text[i];
  }
  return digits;
}

}  // namespace

KontoCheck CheckKonto(std::string_view typed) {
  const std::string digits = LeadingDigits(typed);
  const size_t first = digits.find_first_not_of('0');
  const std::string significant = first == std::string::npos ? "" : digits.substr(first);
  const bool blank = plat::xbase::AllTrim(typed).empty();
  if (significant.empty() && !blank) return {.search = true, .value = {}};
  if (significant.size() > 7) {
    return {.search = false, .value = "       ", .unknown = plat::xbase::AllTrim(typed)};
  }
  std::string value = std::string(7 - significant.size(), '0') + significant;
  // Participant accounts start at 5000000; a short number means one of them.
  // Seven digits are taken as typed.
  if (!significant.empty() && significant.size() < 7) value[0] = '5';
  if (!blank && !LESEN("RKUND", 1, plat::Value(value))) {
    return {.search = false, .value = "       ", .unknown = value};
  }
  if (blank) value = "       ";
  return {.search = false, .value = value};
}

std::string CheckBetArt(std::string_view typed) {
  return typed == " " || IsBetArt(typed) ? std::string(typed) : std::string(" ");
}

std::string CheckVerlag(std::string_view typed) {
  if (typed == "   ") return std::string(typed);
  return LESEN("STEXTE", 1, plat::Value("VL " + std::string(typed))) ? std::string(typed)
                                                                     : std::string("   ");
}

const SwitchLayout& Rbet1Switches() {
  static const SwitchLayout layout{.pair_switches = {5}, .value_switches = {8, 10, 12, 14, 16, 18}};
  return layout;
}

const SwitchLayout& Rbet2Switches() {
  static const SwitchLayout layout{.pair_switches = {5},
                                   .value_switches = {8, 10, 12, 14, 16, 18, 20, 22}};
  return layout;
}

const SwitchLayout& Smat01Switches() {
  static const SwitchLayout layout{.pair_switches = {5, 8}, .value_switches = {}};
  return layout;
}

void CheckSwitchRow(const SwitchLayout& layout, int row, const std::vector<bool>& ticked,
                    std::vector<bool>& value, std::vector<bool>& enabled) {
  const auto has = [](const std::vector<int>& rows, int n) {
    return std::find(rows.begin(), rows.end(), n) != rows.end();
  };
  const auto at = [](std::vector<bool>& v, int n) -> std::vector<bool>::reference {
    if (static_cast<size_t>(n) >= v.size()) v.resize(n + 1);
    return v[n];
  };
  const bool on = static_cast<size_t>(row) < ticked.size() && ticked[row];
  if (has(layout.pair_switches, row)) {
    at(value, row) = on;
    at(enabled, row + 1) = on;
    at(enabled, row + 2) = on;
  } else if (has(layout.value_switches, row)) {
    at(value, row) = on;
    at(enabled, row + 1) = on;
  } else if (has(layout.pair_switches, row - 1)) {
    at(value, row) = on;
    at(value, row + 1) = !on;
  } else if (has(layout.pair_switches, row - 2)) {
    at(value, row) = on;
    at(value, row - 1) = !on;
  }
}

}  // namespace juv
