#include "platform/xbase/compare.h"

#include "platform/base/thread_settings.h"

namespace plat::xbase {
namespace {

std::string_view WithoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool TextEquals(std::string_view left, std::string_view right) {
  return TextEquals(left, right, CurrentSettings().exact);
}

bool TextEquals(std::string_view left, std::string_view right, bool exact_setting) {
  if (exact_setting) return WithoutTrailingBlanks(left) == WithoutTrailingBlanks(right);
  return left.substr(0, right.size()) == right;
}

bool Equals(const Value& left, const Value& right) {
  if (left.IsChar() && right.IsChar()) return TextEquals(left.AsString(), right.AsString());
  return left.ExactlyEquals(right);
}

int CompareText(std::string_view left, std::string_view right, bool exact_setting) {
  if (exact_setting) {
    left = WithoutTrailingBlanks(left);
    right = WithoutTrailingBlanks(right);
  } else if (left.size() > right.size()) {
    left = left.substr(0, right.size());
  }
  // string_view compares as unsigned bytes (char_traits<char>::compare is memcmp).
  const int c = left.compare(right);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<int> Compare(const Value& left, const Value& right) {
  return Compare(left, right, CurrentSettings().exact);
}

std::optional<int> Compare(const Value& left, const Value& right, bool exact_setting) {
  auto three_way = [](const auto& a, const auto& b) { return a < b ? -1 : (b < a ? 1 : 0); };
  if (left.IsChar() && right.IsChar()) {
    return CompareText(left.AsString(), right.AsString(), exact_setting);
  }
  if (left.IsNumeric() && right.IsNumeric()) return three_way(left.AsNumber(), right.AsNumber());
  if (left.IsDate() && right.IsDate()) return three_way(left.AsDate(), right.AsDate());
  if (left.IsLogical() && right.IsLogical()) {
    return three_way(left.AsLogical(), right.AsLogical());
  }
  return std::nullopt;
}

}  // namespace plat::xbase
