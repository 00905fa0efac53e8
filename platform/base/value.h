#pragma once
// plat::Value: a value whose type is known only at run time, as the xBase
// runtime keeps field values, parameter values and INI values.
// Types by their letters: U nil, C character, N numeric, D date, L logical,
// M memo (character text from a memo field), A array.
// Character and memo text is code page 1252, one byte a character.
// Arrays are shared by reference when a Value is copied, as xBase arrays are.
// A number read from a numeric field also keeps the field's digits (Stored):
// a double holds about 16 of them, a field up to 20, and a value read and
// written back, copied or keyed must keep every one. How whole numbers are
// computed exactly and the rest through the double: whole_number.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/date.h"

namespace plat {

class Value;
using ValueArray = std::vector<Value>;

// The digits of a number as a numeric field holds them: units / 10^places,
// or a blank field (units 0, places 0), which reads as 0 and is written
// back blank.
struct StoredNumber {
  __int128 units = 0;
  int places = 0;
  bool blank = false;
};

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
  Value(double n) : data_(Number{n}) {}                       // NOLINT
  Value(int n) : Value(static_cast<long long>(n)) {}          // NOLINT
  Value(long n) : Value(static_cast<long long>(n)) {}         // NOLINT
  Value(long long n)                                          // NOLINT
      : data_(Number{static_cast<double>(n), static_cast<uint64_t>(n), n < 0 ? -1 : 0, 0}) {}
  Value(Date d) : data_(d) {}                                 // NOLINT
  Value(bool b) : data_(b) {}                                 // NOLINT
  Value(Memo m) : data_(std::move(m)) {}                      // NOLINT
  Value(ValueArray a) : data_(std::make_shared<ValueArray>(std::move(a))) {}  // NOLINT

  static Value MakeMemo(std::string text) { return Value(Memo{std::move(text)}); }
  // A number with the digits a field holds. REQUIRES: `n` is the double
  // nearest to `digits` (0 for a blank one).
  static Value MakeStored(double n, const StoredNumber& digits) {
    const auto bits = static_cast<unsigned __int128>(digits.units);
    return Value(Number{n, static_cast<uint64_t>(bits), static_cast<int64_t>(bits >> 64),
                        static_cast<int8_t>(digits.places), digits.blank});
  }

  // 'U', 'C', 'N', 'D', 'L', 'M' or 'A', as VALTYPE() answers.
  char type() const;
  bool IsNil() const { return data_.index() == 0; }
  bool IsChar() const { return data_.index() == 1 || data_.index() == 5; }  // C or M
  bool IsNumeric() const { return data_.index() == 2; }
  bool IsDate() const { return data_.index() == 3; }
  bool IsLogical() const { return data_.index() == 4; }
  bool IsArray() const { return data_.index() == 6; }

  // Accessors give the type's empty value when the Value holds another type.
  // In line: every field written asks.
  const std::string& AsString() const {  // C and M
    if (const std::string* s = std::get_if<std::string>(&data_)) return *s;
    return MemoOrEmpty();
  }
  double AsNumber() const {
    const Number* n = std::get_if<Number>(&data_);
    return n != nullptr ? n->value : 0.0;
  }
  // The stored digits of a number (MakeStored, or an integer); nullopt for
  // a computed number and every other type.
  std::optional<StoredNumber> Stored() const;
  // The exact whole number this value carries while its magnitude fits 63
  // bits (2^63 - 1 at most, either sign): a number with stored digits and no places (a field without decimals, a
  // blank one as 0; an integer). False for every other number, which is
  // computed as its double (whole_number.h). In line: every key asks.
  bool ExactWhole(int64_t* out) const {
    const Number* n = std::get_if<Number>(&data_);
    if (n == nullptr || n->places != 0) return false;
    const auto low = static_cast<int64_t>(n->units_low);
    if (n->units_high != (low < 0 ? -1 : 0) || low == INT64_MIN) return false;
    *out = low;
    return true;
  }
  // Whether this is a number with stored whole digits beyond ExactWhole's
  // (a field of 2^63 and more): computed through the double the other
  // programs make of its digits (whole_number.h, ComputedDouble).
  bool WideWhole() const {
    const Number* n = std::get_if<Number>(&data_);
    if (n == nullptr || n->places != 0) return false;
    const auto low = static_cast<int64_t>(n->units_low);
    return n->units_high != (low < 0 ? -1 : 0) || low == INT64_MIN;
  }
  // Whether Stored() gives digits.
  bool HasStored() const {
    const Number* n = std::get_if<Number>(&data_);
    return n != nullptr && n->places >= 0;
  }
  Date AsDate() const {
    const Date* d = std::get_if<Date>(&data_);
    return d != nullptr ? *d : Date();
  }
  bool AsLogical() const;
  ValueArray& AsArray();                // REQUIRES: IsArray()
  const ValueArray& AsArray() const;    // REQUIRES: IsArray()

  // xBase EMPTY(): nil, blank text, 0, the empty date, .F., an empty array.
  bool Empty() const;

  // Same type and same contents; texts compared exactly (xBase ==);
  // numbers by their stored digits where both have them (a blank field
  // equals 0), else as doubles.
  bool ExactlyEquals(const Value& other) const;

 private:
  // The digits in two halves: an __int128 member would make every Value
  // 16-aligned and a quarter larger.
  struct Number {
    double value = 0;
    uint64_t units_low = 0;
    int64_t units_high = 0;
    int8_t places = -1;  // -1: only the double
    bool blank = false;
  };
  explicit Value(Number n) : data_(n) {}
  const std::string& MemoOrEmpty() const;  // AsString of all but a text
  std::variant<std::monostate, std::string, Number, Date, bool, Memo,
               std::shared_ptr<ValueArray>>
      data_;
};

}  // namespace plat
