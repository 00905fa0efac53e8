#pragma once
// The values of one row as the SQL script writes them: one rule for each
// class of stored bytes (FieldClass, platform/table/field_class.h), the
// field's value where the bytes hold one, else NULL or a rounded number,
// named in bad_values(). Also the pieces the run shares with it: the byte
// buffers a row goes into and the latin1_german2_ci folding the key check
// compares with.
//
// The hot paths are written a word (eight bytes) at a time and stay inline:
// a table of a million rows goes through them once per field.
//
// Thread safety: as the work area a RowWriter reads, one thread.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/util/conversions.h"
#include "platform/table/field_class.h"
#include "platform/table/field_codec.h"
#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"
#include "platform/text/cp858.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/sqlexport/sql_export.h"

namespace juv::sqlexport::rows {

using plat::table::FieldClass;
using plat::table::WorkArea;

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A number written with the field's length and decimals, no leading blanks.
inline std::string NumberText(double n, int length, int decimals) {
  return plat::xbase::AllTrim(plat::xbase::Str(n, length, decimals));
}

// The stored text of an N field when it is already the written form
// (digits, an optional sign, exactly `decimals` decimals).
inline bool IsPlainNumber(std::string_view s, int decimals) {
  if (s.empty()) return false;
  size_t i = 0;
  if (s[0] == '-') i = 1;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (digits == 0) return false;
  if (decimals == 0) return i == s.size();
  if (i >= s.size() || s[i] != '.') return false;
  ++i;
  size_t after = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++after;
  return i == s.size() && static_cast<int>(after) == decimals;
}

inline std::string DefaultValueText(const std::string& value) {
  if (value == "J") return "1";
  if (value == "N") return "0";
  return value;
}

inline bool StartsWithKfz(std::string_view name) {
  return name.size() >= 3 && plat::text::Upper1252(name.substr(0, 3)) == "KFZ";
}

// One byte of field text as a MySQL literal holds it, in UTF-8.
std::string LiteralOfByte(char c, const CharsetSettings& settings);

// Folding of latin1_german2_ci for one byte of code page 1252.
const std::array<std::string, 256>& German2Table();

// Folding of one byte as latin1_german2_ci compares it: up to two bytes.
struct FoldEntry {
  char bytes[2];
  uint8_t length;
};

// The fold of every byte, from German2Table.
const std::array<FoldEntry, 256>& FoldTable();

// `text` without its blanks at the end, folded, appended to `out`.
void AppendFolded(std::string& out, std::string_view text);

// Blanks off the end, eight bytes at a time: fields are mostly blanks at
// the end.
[[gnu::always_inline]] inline std::string_view TrimEndView(std::string_view s) {
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  const char* b = s.data();
  const char* e = b + s.size();
  for (;;) {
    if (e - b < 8) {
      while (e > b && e[-1] == ' ') --e;
      break;
    }
    uint64_t w;
    std::memcpy(&w, e - 8, 8);
    if (const uint64_t x = w ^ kBlanks; x != 0) {
      e -= __builtin_clzll(x) / 8;
      break;
    }
    e -= 8;
  }
  return {b, static_cast<size_t>(e - b)};
}

// Blanks off both ends, eight bytes at a time: fields are mostly blanks at
// the end.
[[gnu::always_inline]] inline std::string_view TrimView(std::string_view s) {
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  s = TrimEndView(s);
  const char* b = s.data();
  const char* e = b + s.size();
  for (;;) {
    if (e - b < 8) {
      while (b < e && *b == ' ') ++b;
      break;
    }
    uint64_t w;
    std::memcpy(&w, b, 8);
    // Little-endian: the byte at b is the word's lowest.
    if (const uint64_t x = w ^ kBlanks; x != 0) {
      b += __builtin_ctzll(x) / 8;
      break;
    }
    b += 8;
  }
  return {b, static_cast<size_t>(e - b)};
}

// memcpy for the short pieces of a row, without a call: words, the last
// one overlapping.
[[gnu::always_inline]] inline void CopyBytes(char* to, const char* from, size_t n) {
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(to + i, from + i, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// A byte buffer written through a raw cursor: the bytes of a row cost no
// call each.
class ByteBuffer {
 public:
  // Room for n more bytes at the end; SetEnd says how many were written.
  [[gnu::always_inline]] char* Room(size_t n) {
    if (capacity_ - size_ < n) Grow(n);
    return data_.get() + size_;
  }
  void SetEnd(char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  [[gnu::always_inline]] void Append(std::string_view bytes) {
    CopyBytes(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void Truncate(size_t size) { size_ = size; }
  void Clear() { size_ = 0; }
  size_t size() const { return size_; }
  std::string_view View() const { return {data_.get(), size_}; }
  std::string_view View(size_t at, size_t n) const { return {data_.get() + at, n}; }

 private:
  [[gnu::noinline]] void Grow(size_t n) {
    size_t capacity = std::max<size_t>(capacity_ * 2, 4096);
    while (capacity - size_ < n) capacity *= 2;
    std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The script's buffer as RowWriter writes into it: a row goes straight
// into the script once it is known to be written.
class DumpOut {
 public:
  explicit DumpOut(DumpFile& file) : file_(file) {}
  [[gnu::always_inline]] char* Room(size_t n) { return file_.Room(n); }
  // The buffer may be written out here: Room gives the cursor anew.
  void SetEnd(char* end) { file_.Wrote(end); }
  void Append(std::string_view bytes) { file_.Append(bytes); }

 private:
  DumpFile& file_;
};

// What a byte of field text asks for beyond a copy: the UTF-8 conversion
// or an escape (bytes from 0x80, below 0x20, DEL, backslash, quote).
inline constexpr uint8_t kConverted = 1;

// The word tests below read eight bytes of text as one number.
static_assert(std::endian::native == std::endian::little);

// Bytes of a word (eight bytes) that are zero: exact as to whether there
// is one.
inline constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
inline constexpr uint64_t kHighBits = 0x8080808080808080ULL;
inline uint64_t ZeroBytes(uint64_t v) { return (v - kEveryByte) & ~v & kHighBits; }

inline uint64_t BytesEqual(uint64_t w, uint64_t c) { return ZeroBytes(w ^ (c * kEveryByte)); }

// The bytes of a text shorter than eight in one word, some of them twice
// and the rest 'A': enough for the tests below, which ask whether any byte
// is of a kind. Loaded whole, not byte by byte through memory.
[[gnu::always_inline]] inline uint64_t ShortWord(const char* p, size_t n) {
  if (n >= 4) {
    uint32_t low;
    uint32_t high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    return low | (static_cast<uint64_t>(high) << 32);
  }
  uint64_t w = 'A' * kEveryByte;
  if (n > 0) {
    const auto first = static_cast<uint64_t>(static_cast<unsigned char>(p[0]));
    const auto middle = static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2]));
    const auto last = static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1]));
    w = (w << 24) | first | (middle << 8) | (last << 16);
  }
  return w;
}

// The classes (as ByteClasses) of the eight bytes of a word.
[[gnu::always_inline]] inline uint8_t WordClasses(uint64_t w) {
  const uint64_t backslash = BytesEqual(w, 0x5C);
  const uint64_t below_blank = (w - 0x20 * kEveryByte) & ~w & kHighBits;
  const uint64_t converted =
      (w & kHighBits) | below_blank | BytesEqual(w, 0x7F) | backslash | BytesEqual(w, 0x27);
  return static_cast<uint8_t>(converted != 0 ? kConverted : 0);
}

// The classes of all bytes of `text`, a word at a time.
[[gnu::always_inline]] inline uint8_t ClassesOf(std::string_view text) {
  const size_t n = text.size();
  const char* p = text.data();
  if (n < 8) return WordClasses(ShortWord(p, n));
  uint8_t classes = 0;
  uint64_t w;
  for (size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&w, p + i, 8);
    classes |= WordClasses(w);
  }
  std::memcpy(&w, p + n - 8, 8);
  return classes | WordClasses(w);
}

// Whether folding as latin1_german2_ci may change a word: lower-case ASCII
// letters and bytes from 0x80 (checked against the fold table once).
[[gnu::always_inline]] inline bool MayFold(uint64_t w) {
  const uint64_t low = w & (0x7F * kEveryByte);
  const uint64_t lower_case =
      ((0x7B + 127) * kEveryByte - low) & ~w & (low + (127 - 0x60) * kEveryByte) & kHighBits;
  return ((w & kHighBits) | lower_case) != 0;
}

// Whether folding leaves `text` as it is, a word at a time; false when in
// doubt. The word test is trusted only when it flags every byte the fold
// table changes.
inline bool FoldsAsItIs(std::string_view text) {
  static const bool word_test_holds = [] {
    const auto& table = FoldTable();
    for (int i = 0; i < 256; ++i) {
      const FoldEntry& e = table[i];
      const bool unchanged = e.length == 1 && static_cast<unsigned char>(e.bytes[0]) == i;
      if (!unchanged && !MayFold(static_cast<uint64_t>(i) * kEveryByte)) return false;
    }
    return true;
  }();
  const size_t n = text.size();
  if (!word_test_holds) {
    const auto& table = FoldTable();
    for (const char c : text) {
      const FoldEntry& e = table[static_cast<unsigned char>(c)];
      if (e.length != 1 || e.bytes[0] != c) return false;
    }
    return true;
  }
  if (n < 8) return !MayFold(ShortWord(text.data(), n));
  uint64_t w;
  for (size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&w, text.data() + i, 8);
    if (MayFold(w)) return false;
  }
  std::memcpy(&w, text.data() + n - 8, 8);
  return !MayFold(w);
}

enum class Kind {
  kText,
  kMemo,
  kDate,
  kNumber,
  kBool,
  kLogical,
  kInteger,
  kDouble,
  kCurrency,
  kDateTime,
  kVar,
  kVarBinary,
  kBinaryMemo,
  kOther
};

// A value a row holds otherwise than its field stores it.
struct BadValue {
  size_t field = 0;
  FieldClass cls = FieldClass::kValue;
  std::string stored;   // as the log shows it (numbers trimmed)
  std::string written;  // the rounded number; empty for NULL
};

Kind KindOf(const FieldRow& f);

// How the values of one table are written.
class RowWriter {
 public:
  RowWriter(const std::vector<FieldRow>& fields, WorkArea& area, bool to_ansi, bool to_oem);

  // The text and memo fields the last AppendValues wrote longer than their
  // column as created: {field index, characters the value has}.
  const std::vector<std::pair<size_t, size_t>>& long_values() const { return long_values_; }
  // The characters the column of text or memo field i holds as created.
  size_t created_chars(size_t i) const { return columns_[i].chars; }
  static constexpr size_t kTextColumnChars = 65535;  // latin1: one byte a character

  // Field i goes into the time stamp later: beyond_stamp tells whether
  // any of its dates lies outside the days a timestamp holds.
  void WatchStamp(size_t i) { columns_[i].stamp = true; }
  bool beyond_stamp() const { return beyond_stamp_; }

  // The fields the last AppendValues did not write as stored (the rule of
  // FieldClass): NULL, or a number rounded to the column's decimals.
  const std::vector<BadValue>& bad_values() const { return bad_values_; }

  // Whether the values can be written from a copy of the record's fields
  // (CopyFields) after the area has moved on: no memo, which is read
  // through the area.
  bool copyable() const { return copyable_; }
  size_t image_size() const { return image_size_; }
  // Copies the fields of the current record to `image` (image_size bytes).
  void CopyFields(char* image) {
    if (span_ == Span::kUnknown) span_ = FindSpan();
    if (span_ == Span::kWhole) {
      // The fields lie in the record as in the image: one copy.
      std::memcpy(image, area_.FieldBytes(first_position_).data(), image_size_);
      return;
    }
    for (const Column& c : columns_) {
      if (c.position == 0 || c.length == 0) continue;
      const std::string_view stored = area_.FieldBytes(c.position);
      if (stored.size() == c.length) {
        std::memcpy(image + c.image_at, stored.data(), c.length);
      } else {
        std::memset(image + c.image_at, ' ', c.length);
      }
    }
  }
  // Whether the fields, as the area gives them, lie side by side in the
  // order and widths of the image (a table whose fields are all written):
  // then the image is one copy of the record.
  enum class Span { kUnknown, kWhole, kFields };
  Span FindSpan() {
    if (columns_.empty()) return Span::kFields;
    const Column* first = nullptr;
    for (const Column& c : columns_) {
      if (c.position == 0 || c.length == 0) return Span::kFields;
      if (first == nullptr) first = &c;
    }
    const char* base = area_.FieldBytes(first->position).data();
    for (const Column& c : columns_) {
      const std::string_view stored = area_.FieldBytes(c.position);
      if (stored.size() != c.length || stored.data() != base + c.image_at) return Span::kFields;
    }
    first_position_ = first->position;
    return Span::kWhole;
  }

  // Values and keys come from `image` (a copy made by CopyFields) until
  // ReadArea is called.
  void ReadCopy(const char* image) { image_ = image; }
  void ReadArea() { image_ = nullptr; }

  // Appends ", value" for every field to `out`, a ByteBuffer or the
  // script itself (DumpOut).
  template <typename Out>
  void AppendValues(Out& out) {
    bad_values_.clear();
    long_values_.clear();
    char* p = out.Room(row_room_);
    for (size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      *p++ = ',';
      *p++ = ' ';
      if (IsNull(c)) {
        std::memcpy(p, "NULL", 4);
        p += 4;
        row_texts_[i] = {};
        NoteNullOverMemo(i);
        continue;
      }
      if (c.fixed) {
        const std::string_view stored = Stored(i);
        switch (c.kind) {
          case Kind::kText: {
            const std::string_view text = c.kfz ? stored : TrimEndView(stored);
            const uint8_t classes = ClassesOf(text);
            if (!to_ansi_ && !to_oem_) {
              if ((classes & kConverted) != 0 || count_every_text_) CheckLength(i, text);
              p = WriteLiteral(p, text, classes);
              row_texts_[i] = text;
              continue;
            }
            break;
          }
          case Kind::kDate: {
            bool bad = false;
            char* const at = p;
            p = WriteDate(p, stored, bad);
            if (bad) bad_values_.push_back({i, FieldClass::kNotADate, std::string(stored), {}});
            // 'yyyy-mm-dd' of a day a timestamp cannot hold in any time zone.
            if (c.stamp && p - at == 12 &&
                (std::memcmp(at + 1, "1970-01-02", 10) < 0 ||
                 std::memcmp(at + 1, "2038-01-18", 10) > 0)) {
              beyond_stamp_ = true;
            }
            continue;
          }
          case Kind::kNumber: {
            const std::string_view number = TrimView(stored);
            if (c.plain_fits && IsPlainNumber(number, c.decimals)) {
              CopyBytes(p, number.data(), number.size());
              p += number.size();
              continue;
            }
            row_texts_[i] = {};
            out.SetEnd(p);
            (void)AppendNumber(out, i, true);
            p = out.Room(row_room_);
            continue;
          }
          case Kind::kLogical: {
            const plat::table::LogicalBytes l = plat::table::ClassifyLogical(stored);
            if (l.cls == FieldClass::kValue) {
              *p++ = l.value ? '1' : '0';
              continue;
            }
            // Not set (blank, "?") is NULL; any other byte too, and named.
            std::memcpy(p, "NULL", 4);
            p += 4;
            if (l.cls == FieldClass::kNotALogical) {
              bad_values_.push_back({i, l.cls, std::string(stored), {}});
            }
            continue;
          }
          default:
            break;
        }
      }
      row_texts_[i] = {};
      out.SetEnd(p);
      AppendValue(out, i, true);
      p = out.Room(row_room_);
    }
    out.SetEnd(p);
  }

  // Appends the value of field i as the key check compares it and a
  // separator; false for a NULL, which never repeats a key. `same_row`:
  // the area stands where AppendValues last read, so that the text it
  // found for the field may serve again.
  bool AppendKey(ByteBuffer& key, size_t i, bool same_row) {
    const Kind kind = columns_[i].kind;
    if (kind == Kind::kText || kind == Kind::kMemo) {
      const std::string_view text =
          same_row && row_texts_[i].data() != nullptr ? row_texts_[i] : TextView(i);
      size_t end = text.size();
      while (end > 0 && text[end - 1] == ' ') --end;
      char* p = key.Room(2 * end + 1);
      if (FoldsAsItIs(text.substr(0, end))) {
        CopyBytes(p, text.data(), end);
        p += end;
      } else {
        const auto& table = FoldTable();
        for (size_t k = 0; k < end; ++k) {
          const FoldEntry& e = table[static_cast<unsigned char>(text[k])];
          std::memcpy(p, e.bytes, 2);
          p += e.length;
        }
      }
      *p++ = '\x01';
      key.SetEnd(p);
      return true;
    }
    const size_t at = key.size();
    AppendValue(key, i);
    if (key.View(at, key.size() - at) == "NULL") return false;
    key.Append("\x01");
    return true;
  }

  // ", " and the value of field f in the null record; `extra`: an extra
  // column.
  static void AppendEmpty(std::string& line, const FieldRow& f, bool extra);

 private:
  // One byte of text as the literal writes it.
  struct LiteralBytes {
    char bytes[7];
    uint8_t length;
  };

  struct Column {
    int position = 0;     // 0: no such field, NULL
    size_t length = 0;    // stored width
    size_t image_at = 0;  // where the field lies in a copied record
    Kind kind = Kind::kOther;
    bool kfz = false;    // kept with its blanks
    bool fixed = false;  // written within the row's room
    bool stamp = false;  // moved into the time stamp
    int decimals = 0;
    size_t chars = 0;  // text and memo: characters the column holds as created
    NumberColumn number{};
    bool plain_fits = true;  // number: every digit string of its width fits the column
    int null_bit = -1;       // its bit in the null flags, -1: none
    int varlength_bit = -1;  // V, Q: the bit that says the length is stored
  };

  // Whether the record's null flags mark column c as null.
  bool IsNull(const Column& c) const {
    return c.null_bit >= 0 && plat::table::NullFlagSet(area_.FieldBytes(null_flags_), c.null_bit);
  }

  // A memo pointer as the log shows it: a binary one (four bytes) in hex.
  std::string MemoShown(size_t i) const {
    const std::string_view stored = Stored(i);
    return columns_[i].length == 4 ? HexText(stored) : std::string(stored);
  }

  // Notes field i, which the null flags mark null, when it is a memo
  // whose pointer names one all the same: the null flag wins, named.
  void NoteNullOverMemo(size_t i) {
    const Column& c = columns_[i];
    if (c.kind != Kind::kMemo) return;
    const plat::table::MemoPointer pointer =
        plat::table::ClassifyMemoPointer(area_.header().fields[c.position - 1], Stored(i));
    if (pointer.cls != FieldClass::kValue || pointer.block == 0) return;
    bad_values_.push_back({i, FieldClass::kNullOverMemo, MemoShown(i), {}});
  }

  // Notes field i in long_values_ when `text` (before conversion) becomes
  // more characters than its column holds.
  void CheckLength(size_t i, std::string_view text) {
    const size_t held = columns_[i].chars;
    if (text.size() <= held / (1 + most_extra_)) return;
    size_t chars = text.size();
    for (const char c : text) chars += extra_chars_[static_cast<unsigned char>(c)];
    if (chars > held) long_values_.emplace_back(i, chars);
  }

  // `text` in quotes at p, which has room for the text's widest form:
  // as it is when no byte needs conversion, else converted to UTF-8 and
  // escaped byte by byte (each entry copied whole, the cursor moved on by
  // its length). REQUIRES: by_byte_.
  [[gnu::always_inline]] char* WriteLiteral(char* p, std::string_view text, uint8_t classes) const {
    *p++ = '\'';
    if ((classes & kConverted) == 0) {
      CopyBytes(p, text.data(), text.size());
      p += text.size();
    } else {
      // Words without such a byte are copied whole: mostly one umlaut in
      // a name.
      const char* s = text.data();
      const char* const end = s + text.size();
      while (end - s >= 8) {
        uint64_t w;
        std::memcpy(&w, s, 8);
        if ((WordClasses(w) & kConverted) == 0) {
          std::memcpy(p, &w, 8);
          p += 8;
          s += 8;
          continue;
        }
        for (const char* const word_end = s + 8; s < word_end; ++s) {
          const LiteralBytes& e = literal_[static_cast<unsigned char>(*s)];
          std::memcpy(p, e.bytes, sizeof(e.bytes));
          p += e.length;
        }
      }
      for (; s < end; ++s) {
        const LiteralBytes& e = literal_[static_cast<unsigned char>(*s)];
        std::memcpy(p, e.bytes, sizeof(e.bytes));
        p += e.length;
      }
    }
    *p++ = '\'';
    return p;
  }

  // A date field as 'yyyy-mm-dd', NULL when blank or no date (anything but
  // eight digits of a day the calendar has); `bad` then tells the second
  // from a blank field.
  static char* WriteDate(char* p, std::string_view d, bool& bad) {
    const plat::table::DateBytes date = plat::table::ClassifyDate(d);
    if (date.cls != FieldClass::kValue) {
      bad = date.cls == FieldClass::kNotADate;
      std::memcpy(p, "NULL", 4);
      return p + 4;
    }
    p[0] = '\'';
    std::memcpy(p + 1, d.data(), 4);
    p[5] = '-';
    std::memcpy(p + 6, d.data() + 4, 2);
    p[8] = '-';
    std::memcpy(p + 9, d.data() + 6, 2);
    p[11] = '\'';
    return p + 12;
  }

  template <typename Out>
  void AppendLiteral(Out& out, std::string_view text) {
    const uint8_t classes = ClassesOf(text);
    if (!by_byte_ && (classes & kConverted) != 0) {
      std::string line = "'";
      for (const char c : text) line += LiteralOfByte(c, settings_);
      line += '\'';
      out.Append(line);
      return;
    }
    out.SetEnd(
        WriteLiteral(out.Room(2 + text.size() * widest_ + sizeof(LiteralBytes)), text, classes));
  }

  // The stored bytes of field i, from the copy or the current record.
  [[gnu::always_inline]] std::string_view Stored(size_t i) const {
    const Column& c = columns_[i];
    if (image_ != nullptr) return {image_ + c.image_at, c.length};
    return area_.FieldBytes(c.position);
  }

  // The value of field i (not a memo) as the area gives it.
  plat::Value Decoded(size_t i) const {
    const Column& c = columns_[i];
    const plat::table::FieldDescriptor& f = area_.header().fields[c.position - 1];
    const std::string_view stored = Stored(i);
    if (stored.size() != static_cast<size_t>(f.length)) return plat::Value();
    return plat::table::DecodeField(f, stored);
  }

  // The stored text after trimming, the code-page box and the replacements;
  // a view of the record where nothing changes it.
  std::string_view TextView(size_t i) {
    const Column& c = columns_[i];
    std::string_view text;
    if (c.kind == Kind::kMemo) {
      // A pointer that names no block of the file, or a memo the file
      // cannot give whole, is no empty memo.
      const plat::table::MemoPointer pointer =
          plat::table::ClassifyMemoPointer(area_.header().fields[c.position - 1], Stored(i));
      memo_failed_ = pointer.cls != FieldClass::kValue;
      memo_.clear();
      if (!memo_failed_ && pointer.block != 0) {
        plat::Result<plat::Value> value = area_.Get(c.position);
        if (value.ok() && (value->type() == 'M' || value->type() == 'C')) {
          memo_ = value->AsString();
        } else {
          memo_failed_ = true;
        }
      }
      text = memo_;
    } else {
      text = Stored(i);
    }
    // A text field's blanks at the end fill its width; a memo has none.
    if (c.kind == Kind::kText && !c.kfz) text = TrimEndView(text);
    if (!to_ansi_ && !to_oem_) return text;
    scratch_.assign(text);
    if (to_ansi_) scratch_ = plat::text::Oem858ToCp1252(scratch_);
    if (to_oem_) scratch_ = plat::text::Cp1252ToOem858(scratch_);
    return scratch_;
  }

  // The value of field i, without the ", " before it.
  // `note`: a value not written as stored goes into bad_values_.
  template <typename Out>
  void AppendValue(Out& out, size_t i, bool note = false) {
    const FieldRow& f = fields_[i];
    const Column& c = columns_[i];
    const int pos = c.position;
    if (pos == 0 || IsNull(c)) {
      out.Append("NULL");
      if (pos != 0 && note) NoteNullOverMemo(i);
      return;
    }
    if (c.kind == Kind::kText || c.kind == Kind::kMemo) {
      memo_failed_ = false;
      const std::string_view text = TextView(i);
      if (memo_failed_) {
        out.Append("NULL");
        if (note) bad_values_.push_back({i, FieldClass::kMemoOutOfFile, MemoShown(i), {}});
        return;
      }
      CheckLength(i, text);
      AppendLiteral(out, text);
    } else if (c.kind == Kind::kDate) {
      bool bad = false;
      out.SetEnd(WriteDate(out.Room(12), Stored(i), bad));
      if (bad && note)
        bad_values_.push_back({i, FieldClass::kNotADate, std::string(Stored(i)), {}});
    } else if (c.kind == Kind::kNumber) {
      (void)AppendNumber(out, i, note);
    } else if (c.kind == Kind::kBool) {
      const std::string_view stored = Stored(i);
      if (!stored.empty() && Contains(f.true_values, stored)) {
        out.Append("1");
      } else if (!stored.empty() && Contains(f.false_values, stored)) {
        out.Append("0");
      } else {
        out.Append(DefaultValueText(f.default_value));
      }
    } else if (c.kind == Kind::kLogical) {
      const plat::table::LogicalBytes l = plat::table::ClassifyLogical(Stored(i));
      out.Append(l.cls == FieldClass::kValue ? (l.value ? "1" : "0") : "NULL");
      if (l.cls == FieldClass::kNotALogical && note) {
        bad_values_.push_back({i, l.cls, std::string(Stored(i)), {}});
      }
    } else {
      AppendOther(out, i, note);
    }
  }

  // The value of a field of the Visual FoxPro types, or NULL where the
  // rule of FieldClass gives none.
  template <typename Out>
  void AppendOther(Out& out, size_t i, bool note) {
    const Column& c = columns_[i];
    const std::string_view stored = Stored(i);
    auto null = [&](FieldClass cls, std::string shown) {
      out.Append("NULL");
      if (note && cls != FieldClass::kBlank) bad_values_.push_back({i, cls, std::move(shown), {}});
    };
    const bool whole = stored.size() == c.length && c.length == (c.kind == Kind::kInteger ? 4 : 8);
    switch (c.kind) {
      case Kind::kInteger:
        if (!whole) return null(FieldClass::kNotANumber, HexText(stored));
        out.Append(std::to_string(plat::table::IntegerOf(stored)));
        return;
      case Kind::kDouble: {
        const plat::table::DoubleBytes d =
            whole ? plat::table::ClassifyDouble(stored) : plat::table::DoubleBytes{};
        if (d.cls != FieldClass::kValue) return null(d.cls, HexText(stored));
        out.Append(d.text);
        return;
      }
      case Kind::kCurrency:
        if (!whole) return null(FieldClass::kNotANumber, HexText(stored));
        out.Append(plat::table::CurrencyText(stored));
        return;
      case Kind::kDateTime: {
        const plat::table::DateTimeBytes t =
            whole ? plat::table::ClassifyDateTime(stored) : plat::table::DateTimeBytes{};
        if (t.cls != FieldClass::kValue) return null(t.cls, HexText(stored));
        out.Append("'" + t.text + "'");
        return;
      }
      case Kind::kVar:
      case Kind::kVarBinary: {
        const bool varlength =
            c.varlength_bit >= 0 &&
            plat::table::NullFlagSet(area_.FieldBytes(null_flags_), c.varlength_bit);
        const plat::table::VarBytes v = plat::table::ClassifyVar(stored, varlength);
        if (v.cls != FieldClass::kValue) return null(v.cls, HexText(stored));
        if (c.kind == Kind::kVar) {
          AppendLiteral(out, v.value);
        } else {
          out.Append(v.value.empty() ? "''" : "X'" + HexText(v.value) + "'");
        }
        return;
      }
      case Kind::kBinaryMemo:
        return null(plat::table::ClassifyBinaryMemo(stored), HexText(stored));
      default:
        return null(stored.find_first_not_of(' ') == std::string_view::npos
                        ? FieldClass::kBlank
                        : FieldClass::kUnknownType,
                    HexText(stored));
    }
  }

  static std::string HexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
      out += kDigits[static_cast<unsigned char>(ch) >> 4];
      out += kDigits[static_cast<unsigned char>(ch) & 15];
    }
    return out;
  }

  // Number field i as its exact decimal text (a blank field is 0); false
  // where it is not: NULL for bytes that hold no number or one beyond the
  // column, the number rounded to the column's decimals where it has more.
  // `note`: such a value goes into bad_values_.
  template <typename Out>
  bool AppendNumber(Out& out, size_t i, bool note) {
    const Column& c = columns_[i];
    const std::string_view stored = Stored(i);
    const plat::table::NumberBytes n = plat::table::ClassifyNumber(stored, fields_[i].decimals);
    FieldClass cls = n.cls;
    std::string text = n.text;
    if (cls == FieldClass::kExtraDecimals) {
      text = plat::table::RoundDecimalText(n.text, c.number.scale);
    }
    if (cls != FieldClass::kNotANumber) {
      const size_t from = text[0] == '-' ? 1 : 0;
      const size_t point = std::min(text.find('.'), text.size());
      const int whole =
          text.compare(from, point - from, "0") == 0 ? 0 : static_cast<int>(point - from);
      if (whole > c.number.whole_digits) cls = FieldClass::kNotANumber;
    }
    if (cls == FieldClass::kNotANumber) {
      out.Append("NULL");
      if (note) bad_values_.push_back({i, cls, std::string(TrimView(stored)), {}});
      return false;
    }
    out.Append(text);
    if (cls == FieldClass::kExtraDecimals) {
      if (note) bad_values_.push_back({i, cls, std::string(TrimView(stored)), text});
      return false;
    }
    return true;
  }

  const std::vector<FieldRow>& fields_;
  WorkArea& area_;
  bool to_ansi_;
  bool to_oem_;
  CharsetSettings settings_;
  std::array<LiteralBytes, 256> literal_{};
  size_t widest_ = 1;
  bool by_byte_ = true;
  std::vector<Column> columns_;
  size_t image_size_ = 0;
  bool copyable_ = true;
  int null_flags_ = 0;  // position of the null flags field, 0: none
  Span span_ = Span::kUnknown;
  int first_position_ = 0;
  const char* image_ = nullptr;
  // The text each field had in the last AppendValues (a view of the record),
  // when it was written as read; else null.
  std::vector<std::string_view> row_texts_;
  size_t row_room_ = 0;
  std::vector<BadValue> bad_values_;
  bool beyond_stamp_ = false;
  std::vector<std::pair<size_t, size_t>> long_values_;
  std::array<uint8_t, 256> extra_chars_{};  // characters a byte becomes, less one
  size_t most_extra_ = 0;
  bool count_every_text_ = false;
  std::string memo_;
  bool memo_failed_ = false;  // the last memo TextView read could not be given
  std::string scratch_;
};

}  // namespace juv::sqlexport::rows
