#include "util/accounts/contact_memo_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/business/accounts/contact_memo.h"

namespace juv {
namespace {

constexpr std::array<const char*, 4> kTags = {"NAME", "FUNKTION", "TELEFON", "EMAIL"};
constexpr std::array<int, 4> kMinimumWidths = {40, 40, 40, 100};

std::string Number(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::array<int, 4> ContactFieldWidths(std::string_view memo) {
  std::array<int, 4> widths = kMinimumWidths;
  for (const ContactRow& row : Get_Ansprechpartner_Array_aus_MEMO(memo)) {
    const std::array<const std::string*, 4> values = {&row.name, &row.funktion, &row.telefon,
                                                      &row.email};
    for (size_t i = 0; i < values.size(); ++i) {
      widths[i] = std::max(widths[i], static_cast<int>(values[i]->size()));
    }
  }
  return widths;
}

bool ContactMemoHoldsMore(std::string_view memo) {
  // Mark what the reader takes (the first opening tag to the first closing
  // tag behind it, for each of the 40 tags); anything else that is not blank
  // would not survive a save.
  std::vector<bool> read(memo.size(), false);
  for (int n = 1; n <= kMemoContacts; ++n) {
    for (const char* tag : kTags) {
      const std::string open = std::string("<") + tag + Number(n) + ">";
      const std::string close = std::string("</") + tag + Number(n) + ">";
      const size_t from = memo.find(open);
      const size_t to = memo.find(close);
      if (from == std::string_view::npos || to == std::string_view::npos || to <= from) continue;
      std::fill(read.begin() + static_cast<long>(from),
                read.begin() + static_cast<long>(to + close.size()), true);
    }
  }
  for (size_t i = 0; i < memo.size(); ++i) {
    const char c = memo[i];
    if (!read[i] && c != ' ' && c != '\r' && c != '\n' && c != '\t') return true;
  }
  return false;
}

}  // namespace juv
