#include "platform/base/value.h"

namespace plat {
namespace {
const std::string kEmptyString;

// `digits` with its places cut to `places` where only zeros go; false when
// a nonzero digit would go.
bool DropZeroPlaces(StoredNumber& digits, int places) {
  while (digits.places > places) {
    if (digits.units % 10 != 0) return false;
    digits.units /= 10;
    --digits.places;
  }
  return true;
}

bool SameDigits(StoredNumber a, StoredNumber b) {
  if (!DropZeroPlaces(a, b.places) || !DropZeroPlaces(b, a.places)) return false;
  return a.units == b.units;
}
}  // namespace

std::optional<StoredNumber> Value::Stored() const {
  const Number* n = std::get_if<Number>(&data_);
  if (n == nullptr || n->places < 0) return std::nullopt;
  const auto bits = static_cast<unsigned __int128>(static_cast<uint64_t>(n->units_high)) << 64 |
                    n->units_low;
  return StoredNumber{static_cast<__int128>(bits), n->places, n->blank};
}

char Value::type() const {
  switch (data_.index()) {
    case 1: return 'C';
    case 2: return 'N';
    case 3: return 'D';
    case 4: return 'L';
    case 5: return 'M';
    case 6: return 'A';
    default: return 'U';
  }
}

const std::string& Value::MemoOrEmpty() const {
  if (auto* m = std::get_if<Memo>(&data_)) return m->text;
  return kEmptyString;
}

bool Value::AsLogical() const {
  if (auto* b = std::get_if<bool>(&data_)) return *b;
  return false;
}

ValueArray& Value::AsArray() { return *std::get<std::shared_ptr<ValueArray>>(data_); }
const ValueArray& Value::AsArray() const {
  return *std::get<std::shared_ptr<ValueArray>>(data_);
}

bool Value::Empty() const {
  switch (data_.index()) {
    case 0: return true;
    case 1:
    case 5: {
      for (char c : AsString()) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      }
      return true;
    }
    case 2: return AsNumber() == 0.0;
    case 3: return AsDate().empty();
    case 4: return !AsLogical();
    case 6: return AsArray().empty();
  }
  return true;
}

bool Value::ExactlyEquals(const Value& other) const {
  if (IsChar() && other.IsChar()) return AsString() == other.AsString();
  if (data_.index() != other.data_.index()) return false;
  switch (data_.index()) {
    case 0: return true;
    case 2: {
      const std::optional<StoredNumber> a = Stored(), b = other.Stored();
      if (a && b) return SameDigits(*a, *b);
      return AsNumber() == other.AsNumber();
    }
    case 3: return AsDate() == other.AsDate();
    case 4: return AsLogical() == other.AsLogical();
    case 6: return std::get<6>(data_) == std::get<6>(other.data_);
  }
  return false;
}

}  // namespace plat
