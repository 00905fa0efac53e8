#include "util/tabletools/dbmanu_keys.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/base/thread_settings.h"
#include "platform/table/expression.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv::dbmanu {
namespace xb = plat::xbase;

namespace {

constexpr int kMostDecimals = 9;
constexpr int kNumberInputLength = 20;
constexpr int kLogicalInputLength = 3;  // ".T."

// The record a work area stands on, as an order's key expression reads it:
// the order compiled its fields by their position in the table.
class AreaRecord : public plat::table::ExprRecord {
 public:
  explicit AreaRecord(plat::table::WorkArea& area) : area_(area) {}
  plat::Value Field(int slot) const override {
    const plat::Result<plat::Value> v = area_.Get(slot + 1);
    return v.ok() ? *v : plat::Value();
  }
  bool Deleted() const override { return area_.deleted(); }
  uint32_t RecNo() const override { return area_.recno(); }

 private:
  plat::table::WorkArea& area_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sign, digits and at most one decimal point or comma; nothing else.
std::optional<double> NumberOf(const std::string& text) {
  std::string plain;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) plain += text[i++];
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      digits = true;
      plain += c;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
      plain += '.';
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  if (plain[0] == '+') plain.erase(0, 1);
  // from_chars: the program's locale may use a decimal comma.
  double n = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), n);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return n;
}

// Digits and the date format's separators only: CTOD itself would take
// any letter for a separator.
bool DateCharacters(const std::string& text, const std::string& format) {
  for (const char c : text) {
    if (IsDigit(c) || c == ' ') continue;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || format.find(c) == std::string::npos) return false;
  }
  return true;
}

bool HasDigit(const std::string& text) {
  for (const char c : text) {
    if (IsDigit(c)) return true;
  }
  return false;
}

}  // namespace

plat::Value KeyExpressionValue(plat::table::WorkArea& area, int k) {
  if (k < 1 || k > area.order_count() || area.eof() || area.KeptOrderAt(k) != nullptr) return {};
  const plat::Result<plat::Value> v = area.OrderAt(k).key.Evaluate(AreaRecord(area));
  return v.ok() ? *v : plat::Value();
}

std::string KeyText(const plat::Value& key, const plat::table::KeySpec& key_spec) {
  if (key.IsChar()) return key.AsString();
  if (key.IsDate()) return xb::Dtoc(key.AsDate());
  if (key.IsLogical()) return key.AsLogical() ? "T" : "F";
  if (!key.IsNumeric()) return {};
  const double n = key.AsNumber();
  int decimals = std::max(0, key_spec.decimals);
  while (decimals < kMostDecimals &&
         std::fabs(xb::Round(n, decimals) - n) > 1e-9 * std::max(1.0, std::fabs(n))) {
    ++decimals;
  }
  return xb::AllTrim(xb::Str(n, 40, decimals));
}

int KeyInputLength(const plat::table::KeySpec& key_spec) {
  switch (key_spec.type) {
    case 'N':
      return kNumberInputLength;
    case 'D':
      return static_cast<int>(xb::Dtoc(plat::Date()).size());
    case 'L':
      return kLogicalInputLength;
    default:
      return key_spec.length;
  }
}

TypedKey KeyFromInput(std::string_view input, const plat::table::KeySpec& key_spec) {
  const std::string text = xb::AllTrim(input);
  switch (key_spec.type) {
    case 'N': {
      if (text.empty()) return {.value = plat::Value()};
      const std::optional<double> n = NumberOf(text);
      if (n) return {.value = plat::Value(*n)};
      return {.message = {"Keine gültige Zahl: " + text,
                          "Die Sortierung ist numerisch, z. B. 1250 oder -12,50."}};
    }
    case 'D': {
      const std::string& format = plat::CurrentSettings().date_format;
      if (!HasDigit(text) && DateCharacters(text, format)) return {.value = plat::Value()};
      const plat::Date date = xb::Ctod(text);
      if (!date.empty() && DateCharacters(text, format)) return {.value = plat::Value(date)};
      return {.message = {"Kein gültiges Datum: " + text,
                          "Die Sortierung ist nach Datum, z. B. " +
                              xb::Dtoc(plat::Date::FromYmd(2026, 12, 31)) + "."}};
    }
    case 'L': {
      if (text.empty()) return {.value = plat::Value()};
      const std::string word = xb::StrTran(xb::Upper(text), ".");
      if (word == "T" || word == "J" || word == "Y") return {.value = plat::Value(true)};
      if (word == "F" || word == "N") return {.value = plat::Value(false)};
      return {.message = {"Kein gültiger Wahrheitswert: " + text,
                          "Bitte T (wahr) oder F (falsch) eingeben."}};
    }
    default:
      return {.value = plat::Value(std::string(input))};
  }
}

}  // namespace juv::dbmanu
