#include "framework/access/parameter_line.h"

#include <cassert>

#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

// Position (0-based) of the first "=" of a line that may hold one: at least
// four characters must stand before it.
constexpr size_t kMinEqualsIndex = 4;

// Wide enough for any finite double with four decimals.
constexpr int kFullNumberWidth = 330;

double ReadNumber(std::string_view text) { return xb::Val(xb::StrTran(text, ",", ".")); }

}  // namespace

std::string FullNumberText(double n) { return xb::AllTrim(xb::Str(n, kFullNumberWidth, 4)); }

std::optional<ParameterLineParts> SplitParameterLine(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq < kMinEqualsIndex) return std::nullopt;
  return ParameterLineParts{std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))};
}

TypedHead SplitTypedHead(std::string_view head) {
  TypedHead out;
  const size_t cut = head.size() >= 3 ? head.size() - 3 : 0;
  out.name = std::string(head.substr(0, cut));
  const std::string_view mark = head.substr(cut);
  if (mark.size() == 3 && mark[0] == '(' && mark[2] == ')') {
    switch (mark[1]) {
      case 'D':
      case 'N':
      case 'C':
      case 'L':
        out.type = mark[1];
        break;
      default:
        break;
    }
  }
  return out;
}

char ParameterType(const plat::Value& value) {
  switch (value.type()) {
    case 'C':
    case 'M':
      return 'C';
    case 'N':
    case 'D':
    case 'L':
      return value.type();
    default:
      return 0;
  }
}

std::string ParameterValueText(const plat::Value& value) {
  switch (ParameterType(value)) {
    case 'D':
      return xb::AllTrim(xb::Dtoc(value.AsDate()));
    case 'N':
      return FullNumberText(value.AsNumber());
    case 'C':
      return xb::AllTrim(value.AsString());
    case 'L':
      return value.AsLogical() ? "TRUE" : "FALSE";
    default:
      assert(false && "value of no parameter type");
      return std::string();
  }
}

std::string TypedParameterLine(std::string_view name, const plat::Value& value) {
  return std::string(name) + "(" + ParameterType(value) + ")=" + ParameterValueText(value);
}

std::string UntypedParameterLine(std::string_view name, const plat::Value& value) {
  return std::string(name) + "=" + ParameterValueText(value);
}

plat::Value ReadTypedValue(char type, std::string_view text) {
  switch (type) {
    case 'D':
      return xb::Ctod(text);
    case 'N':
      return ReadNumber(text);
    case 'L': {
      const std::string upper = xb::Upper(text);
      return upper == "JA" || upper == "TRUE" || upper == "YES" || upper == "T";
    }
    case 'C':
    default:
      return std::string(text);
  }
}

plat::Value ReadUntypedValue(char type, std::string_view text) {
  if (type == 'L') return text.find('T') != std::string_view::npos;
  return ReadTypedValue(type, text);
}

}  // namespace juv
