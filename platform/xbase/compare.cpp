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

}  // namespace plat::xbase
