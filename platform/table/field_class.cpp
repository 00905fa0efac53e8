#include "platform/table/field_class.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::table {
namespace {

bool IsClassDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
  size_t from = 0;
  while (from < s.size() && s[from] == ' ') ++from;
  size_t to = s.size();
  while (to > from && s[to - 1] == ' ') --to;
  return s.substr(from, to - from);
}

}  // namespace

const char* FieldClassName(FieldClass c) {
  switch (c) {
    case FieldClass::kValue:
      return "Wert";
    case FieldClass::kBlank:
      return "leer";
    case FieldClass::kExtraDecimals:
      return "mehr Nachkommastellen als das Feld";
    case FieldClass::kNotANumber:
      return "keine Zahl";
    case FieldClass::kNotADate:
      return "kein Datum";
    case FieldClass::kNotALogical:
      return "kein logischer Wert";
    case FieldClass::kMemoOutOfFile:
      return "Memo außerhalb der Memodatei";
    case FieldClass::kVarLengthPastField:
      return "Länge außerhalb des Felds";
    case FieldClass::kBinaryMemo:
      return "Binärdaten in der Memodatei";
    case FieldClass::kUnknownType:
      return "Feldtyp unbekannt";
    case FieldClass::kNullOverMemo:
      return "Nullbit über geschriebenem Memo";
  }
  return "";
}

NumberBytes ClassifyNumber(std::string_view stored, int decimals) {
  NumberBytes out;
  const std::string_view s = TrimBlanks(stored);
  if (s.empty()) {
    out.cls = FieldClass::kBlank;
    out.text = "0";
    return out;
  }
  size_t i = 0;
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    ++i;
  }
  const size_t whole_from = i;
  while (i < s.size() && IsClassDigit(s[i])) ++i;
  std::string_view whole = s.substr(whole_from, i - whole_from);
  std::string_view fraction;
  if (i < s.size() && s[i] == '.') {
    const size_t fraction_from = ++i;
    while (i < s.size() && IsClassDigit(s[i])) ++i;
    fraction = s.substr(fraction_from, i - fraction_from);
  }
  if (i != s.size() || (whole.empty() && fraction.empty())) return out;  // kNotANumber
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  // Trailing zeros carry no value: "5.0" in a field without decimals is 5.
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  out.cls = static_cast<int>(fraction.size()) > decimals ? FieldClass::kExtraDecimals
                                                          : FieldClass::kValue;
  if (negative && !(whole.empty() && fraction.empty())) out.text = "-";
  out.text += whole.empty() ? std::string_view("0") : whole;
  if (!fraction.empty()) {
    out.text += '.';
    out.text += fraction;
  }
  out.whole_digits = static_cast<int>(whole.size());
  out.decimals = static_cast<int>(fraction.size());
  return out;
}

std::string RoundDecimalText(std::string_view text, int decimals) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const size_t point = text.find('.');
  std::string whole(text.substr(0, point));
  std::string fraction = point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
  const size_t keep = static_cast<size_t>(decimals < 0 ? 0 : decimals);
  bool up = fraction.size() > keep && fraction[keep] >= '5';
  fraction.resize(keep, '0');
  // Carry the rounding up through the kept digits into the whole part.
  std::string digits = whole + fraction;
  for (size_t k = digits.size(); up && k > 0; --k) {
    if (digits[k - 1] == '9') {
      digits[k - 1] = '0';
    } else {
      ++digits[k - 1];
      up = false;
    }
  }
  if (up) digits.insert(digits.begin(), '1');
  whole = digits.substr(0, digits.size() - keep);
  fraction = digits.substr(digits.size() - keep);
  size_t lead = 0;
  while (lead + 1 < whole.size() && whole[lead] == '0') ++lead;
  whole.erase(0, lead);
  if (whole.empty()) whole = "0";
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  std::string out = negative && !zero ? "-" : "";
  out += whole;
  if (keep > 0) out += "." + fraction;
  return out;
}

DateBytes ClassifyDate(std::string_view stored) {
  DateBytes out;
  if (TrimBlanks(stored).empty()) {
    out.cls = FieldClass::kBlank;
    return out;
  }
  if (stored.size() != 8) return out;
  for (const char c : stored) {
    if (!IsClassDigit(c)) return out;
  }
  auto number = [stored](size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n; ++i) v = v * 10 + (stored[i] - '0');
    return v;
  };
  const int year = number(0, 4);
  const int month = number(4, 2);
  const int day = number(6, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return out;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return out;
  out.cls = FieldClass::kValue;
  out.year = year;
  out.month = month;
  out.day = day;
  return out;
}

LogicalBytes ClassifyLogical(std::string_view stored) {
  LogicalBytes out;
  if (stored.empty()) {
    out.cls = FieldClass::kBlank;
    return out;
  }
  switch (stored[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
      out.cls = FieldClass::kValue;
      out.value = true;
      break;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
      out.cls = FieldClass::kValue;
      break;
    case ' ':
    case '?':
      out.cls = FieldClass::kBlank;
      break;
    default:
      break;
  }
  return out;
}

MemoPointer ClassifyMemoPointer(const FieldDescriptor& field, std::string_view stored) {
  MemoPointer out;
  if (field.length == 4 && stored.size() == 4) {
    uint32_t block = 0;
    for (int k = 3; k >= 0; --k) block = block * 256 + static_cast<unsigned char>(stored[k]);
    out.block = block;
    return out;
  }
  const std::string_view digits = TrimBlanks(stored);
  uint64_t block = 0;
  for (const char c : digits) {
    if (!IsClassDigit(c) || block > UINT32_MAX) {
      out.cls = FieldClass::kMemoOutOfFile;
      return out;
    }
    block = block * 10 + static_cast<uint64_t>(c - '0');
  }
  if (block > UINT32_MAX) {
    out.cls = FieldClass::kMemoOutOfFile;
    return out;
  }
  out.block = static_cast<uint32_t>(block);
  return out;
}

FieldClass ClassifyMemoRead(const Status& read) {
  return read.ok() ? FieldClass::kValue : FieldClass::kMemoOutOfFile;
}

namespace {

uint64_t Little(std::string_view b, size_t from, size_t n) {
  uint64_t v = 0;
  for (size_t k = n; k > 0; --k) v = v << 8 | static_cast<unsigned char>(b[from + k - 1]);
  return v;
}

}  // namespace

int32_t IntegerOf(std::string_view stored) {
  return static_cast<int32_t>(static_cast<uint32_t>(Little(stored, 0, 4)));
}

DoubleBytes ClassifyDouble(std::string_view stored) {
  DoubleBytes out;
  const uint64_t bits = Little(stored, 0, 8);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  if (!std::isfinite(v)) return out;
  // The shortest text that reads back exactly, subnormal numbers too.
  char text[40];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
  out.cls = FieldClass::kValue;
  out.text.assign(text, written.ptr);
  return out;
}

std::string CurrencyText(std::string_view stored) {
  const int64_t v = static_cast<int64_t>(Little(stored, 0, 8));
  // The magnitude as unsigned: the lowest value has no positive twin.
  const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char frac[8];
  std::snprintf(frac, sizeof frac, "%04u", static_cast<unsigned>(m % 10000));
  return (v < 0 ? "-" : "") + std::to_string(m / 10000) + "." + frac;
}

DateTimeBytes ClassifyDateTime(std::string_view stored) {
  DateTimeBytes out;
  if (stored.find_first_not_of('\0') == std::string_view::npos ||
      stored.find_first_not_of(' ') == std::string_view::npos) {
    out.cls = FieldClass::kBlank;
    return out;
  }
  const int64_t jdn = static_cast<int64_t>(Little(stored, 0, 4));
  const uint64_t ms = Little(stored, 4, 4);
  // 0001-01-01 and 9999-12-31 as Julian day numbers.
  if (jdn < 1721426 || jdn > 5373484 || ms >= 86400000) return out;
  // The Gregorian day of a Julian day number (Richards' algorithm).
  const int64_t f = jdn + 1401 + (((4 * jdn + 274277) / 146097) * 3) / 4 - 38;
  const int64_t e = 4 * f + 3;
  const int64_t h = 5 * ((e % 1461) / 4) + 2;
  const int day = static_cast<int>((h % 153) / 5 + 1);
  const int month = static_cast<int>((h / 153 + 2) % 12 + 1);
  const int year = static_cast<int>(e / 1461 - 4716 + (14 - month) / 12);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02u:%02u:%02u.%03u", year, month, day,
                static_cast<unsigned>(ms / 3600000), static_cast<unsigned>(ms / 60000 % 60),
                static_cast<unsigned>(ms / 1000 % 60), static_cast<unsigned>(ms % 1000));
  out.cls = FieldClass::kValue;
  out.text = text;
  return out;
}

bool NullFlagSet(std::string_view null_flags, int bit) {
  if (bit < 0 || static_cast<size_t>(bit / 8) >= null_flags.size()) return false;
  return (static_cast<unsigned char>(null_flags[static_cast<size_t>(bit / 8)]) >> (bit % 8) & 1) != 0;
}

std::vector<NullBits> NullBitsOf(const std::vector<FieldDescriptor>& fields) {
  std::vector<NullBits> out;
  if (NullFlagsField(fields) < 0) return out;
  int next = 0;
  for (const FieldDescriptor& f : fields) {
    NullBits& b = out.emplace_back();
    if (f.type == '0') continue;
    if (f.type == 'V' || f.type == 'Q') b.varlength_bit = next++;
    if ((f.flags & 0x02) != 0) b.null_bit = next++;
  }
  return out;
}

VarBytes ClassifyVar(std::string_view stored, bool varlength) {
  VarBytes out;
  out.value = stored;
  if (!varlength || stored.empty()) return out;
  const size_t length = static_cast<unsigned char>(stored.back());
  if (length >= stored.size()) {
    out.cls = FieldClass::kVarLengthPastField;
    return out;
  }
  out.value = stored.substr(0, length);
  return out;
}

FieldClass ClassifyBinaryMemo(std::string_view stored) {
  const bool none = stored.find_first_not_of(stored.size() == 4 ? std::string_view("\0", 1)
                                                                  : std::string_view(" 0")) ==
                    std::string_view::npos;
  return none ? FieldClass::kBlank : FieldClass::kBinaryMemo;
}

int NullFlagsField(const std::vector<FieldDescriptor>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].type == '0') return static_cast<int>(i);
  }
  return -1;
}

}  // namespace plat::table
