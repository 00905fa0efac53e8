#pragma once
// plat::Value: a value whose type is known only at run time, as the xBase
// runtime keeps field values, parameter values and INI values.
// Types by their letters: U nil, C character, N numeric, D date, L logical,
// M memo (character text from a memo field), A array.
// Character and memo text is code page 1252, one byte a character.
// Arrays are shared by reference when a Value is copied, as xBase arrays are.

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/date.h"

namespace plat {

class Value;
using ValueArray = std::vector<Value>;

class Value {
 public:
  struct Memo {
    std::string text;
    bool operator==(const Memo&) const = default;
  };

  Value() = default;  // nil
  Value(std::string s) : data_(std::move(s)) {}               // NOLINT: implicit on purpose
  Value(std::string_view s) : data_(std::string(s)) {}        // NOLINT
  Value(const char* s) : data_(std::string(s)) {}             // NOLINT
  Value(double n) : data_(n) {}                               // NOLINT
  Value(int n) : data_(static_cast<double>(n)) {}             // NOLINT
  Value(long n) : data_(static_cast<double>(n)) {}            // NOLINT
  Value(long long n) : data_(static_cast<double>(n)) {}       // NOLINT
  Value(Date d) : data_(d) {}                                 // NOLINT
  Value(bool b) : data_(b) {}                                 // NOLINT
  Value(Memo m) : data_(std::move(m)) {}                      // NOLINT
  Value(ValueArray a) : data_(std::make_shared<ValueArray>(std::move(a))) {}  // NOLINT

  static Value MakeMemo(std::string text) { return Value(Memo{std::move(text)}); }

  // 'U', 'C', 'N', 'D', 'L', 'M' or 'A', as VALTYPE() answers.
  char type() const;
  bool IsNil() const { return data_.index() == 0; }
  bool IsChar() const { return data_.index() == 1 || data_.index() == 5; }  // C or M
  bool IsNumeric() const { return data_.index() == 2; }
  bool IsDate() const { return data_.index() == 3; }
  bool IsLogical() const { return data_.index() == 4; }
  bool IsArray() const { return data_.index() == 6; }

  // Accessors give the type's empty value when the Value holds another type.
  const std::string& AsString() const;  // C and M
  double AsNumber() const;
  Date AsDate() const;
  bool AsLogical() const;
  ValueArray& AsArray();                // REQUIRES: IsArray()
  const ValueArray& AsArray() const;    // REQUIRES: IsArray()

  // xBase EMPTY(): nil, blank text, 0, the empty date, .F., an empty array.
  bool Empty() const;

  // Same type and same contents; texts compared exactly (xBase ==).
  bool ExactlyEquals(const Value& other) const;

 private:
  std::variant<std::monostate, std::string, double, Date, bool, Memo,
               std::shared_ptr<ValueArray>>
      data_;
};

}  // namespace plat
