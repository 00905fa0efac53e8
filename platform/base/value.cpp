#include "platform/base/value.h"

namespace plat {
namespace {
const std::string kEmptyString;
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

const std::string& Value::AsString() const {
  if (auto* s = std::get_if<std::string>(&data_)) return *s;
  if (auto* m = std::get_if<Memo>(&data_)) return m->text;
  return kEmptyString;
}

double Value::AsNumber() const {
  if (auto* n = std::get_if<double>(&data_)) return *n;
  return 0.0;
}

Date Value::AsDate() const {
  if (auto* d = std::get_if<Date>(&data_)) return *d;
  return Date();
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
    case 2: return AsNumber() == other.AsNumber();
    case 3: return AsDate() == other.AsDate();
    case 4: return AsLogical() == other.AsLogical();
    case 6: return std::get<6>(data_) == std::get<6>(other.data_);
  }
  return false;
}

}  // namespace plat
