#include "framework/business/accounts/contact_memo.h"

#include <array>
#include <string>

#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

constexpr std::array<std::string_view, kMemoContactFields> kTags = {"NAME", "FUNKTION", "TELEFON",
                                                                    "EMAIL"};

std::string Number(int n) {
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string OpeningTag(std::string_view tag, const std::string& number) {
  return "<" + std::string(tag) + number + ">";
}
std::string ClosingTag(std::string_view tag, const std::string& number) {
  return "</" + std::string(tag) + number + ">";
}

// The raw text between the first opening and the first closing tag, or ""
// when either is missing or the closing one starts first.
std::string TaggedValue(std::string_view memo, std::string_view tag, const std::string& number) {
  const std::string open = OpeningTag(tag, number);
  const size_t start = memo.find(open);
  const size_t end = memo.find(ClosingTag(tag, number));
  if (start == std::string_view::npos || end == std::string_view::npos || end <= start) return "";
  const size_t value_start = start + open.size();
  // "</" cannot start inside "<TAG..>"; the check only keeps the length from wrapping.
  if (end < value_start) return "";
  return std::string(memo.substr(value_start, end - value_start));
}

}  // namespace

std::string Make_AP_MEMO_aus_Cargo(std::span<const std::string> fields) {
  const auto field = [&fields](size_t i) -> std::string_view {
    return i < fields.size() ? std::string_view(fields[i]) : std::string_view();
  };
  std::string memo;
  int counter = 0;
  for (size_t slot = 0; slot < kMemoContacts; ++slot) {
    std::array<std::string, kMemoContactFields> values;
    bool any = false;
    for (size_t f = 0; f < kMemoContactFields; ++f) {
      values[f] = AllTrim(field(slot * kMemoContactFields + f));
      any = any || !values[f].empty();
    }
    if (!any) continue;  // no number for an empty slot: the numbers have no gaps
    const std::string number = Number(++counter);
    for (size_t f = 0; f < kMemoContactFields; ++f) {
      if (values[f].empty()) continue;
      memo += OpeningTag(kTags[f], number) + " " + values[f] + " " + ClosingTag(kTags[f], number);
    }
  }
  return memo;
}

std::vector<ContactRow> Get_Ansprechpartner_Array_aus_MEMO(std::string_view memo) {
  std::vector<ContactRow> rows;
  for (int n = 1; n <= kMemoContacts; ++n) {
    const std::string number = Number(n);
    std::array<std::string, kMemoContactFields> values;
    std::string joined;
    for (size_t f = 0; f < kMemoContactFields; ++f) {
      values[f] = TaggedValue(memo, kTags[f], number);
      joined += values[f];
    }
    // Untrimmed: a value of blanks alone still gives a (blank) row.
    if (joined.empty()) continue;
    rows.push_back(
        {AllTrim(values[0]), AllTrim(values[1]), AllTrim(values[2]), AllTrim(values[3])});
  }
  return rows;
}

}  // namespace juv
