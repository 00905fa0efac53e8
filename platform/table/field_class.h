#pragma once
// What the stored bytes of one field hold: the one rule every run that
// carries whole tables elsewhere (the SQL script, the table text files)
// follows. Each field's bytes fall into exactly one class; a run writes the
// value of kValue (and of kBlank, whose value the class says) as it is, and
// names and counts every other class in its log.
//
//   C      kValue always: the bytes as they are, blanks and all.
//   N, F   kValue: blanks, an optional sign, digits, an optional point and
//          digits, blanks; at least one digit, no more decimals (trailing
//          zeros aside) than the field says. The value is its exact decimal
//          text, never read through a double.
//          kBlank: only blanks (the number 0).
//          kExtraDecimals: a number with more decimals than the field says.
//          kNotANumber: any other bytes (overflow stars, "1e99", blanks inside).
//   D      kValue: eight digits "YYYYMMDD" that make a day of the calendar
//          (year 1 on). kBlank: only blanks (the empty date).
//          kNotADate: any other bytes.
//   L      kValue: T, t, Y, y (true) or F, f, N, n (false).
//          kBlank: a blank or "?", which xBase programs read as not set.
//          kNotALogical: any other byte.
//   I      kValue always: four bytes, little-endian, signed.
//   B      kValue: eight bytes, an IEEE double, little-endian.
//          kNotANumber: NaN or an infinity.
//   Y      kValue always: eight bytes, a signed little-endian count of
//          ten-thousandths.
//   T      kValue: four bytes of a Julian day number and four of the
//          milliseconds since midnight, both little-endian, a day of year
//          1 to 9999. kBlank: only zero bytes or only blanks.
//          kNotADate: any other bytes.
//   V, Q   kValue: the field's bytes; where the record's null flags mark
//          the field as of varying length, only as many as its last byte
//          says. kVarLengthPastField: that length reaches the last byte.
//   G P W  kBinaryMemo: a pointer to binary data in the memo file, which
//          no run carries. kBlank: a blank or zero pointer.
//   other  kUnknownType: a type this program does not read (the null flags
//          field "0" is no value).
//   Any field the record's null flags mark as null is NULL, not a value;
//          a memo field whose pointer names a memo all the same is
//          kNullOverMemo, so that the run names the memo it leaves out.
//   M      kValue: the memo's content (none for a blank or zero pointer).
//          kMemoOutOfFile: a pointer that is not a block number, or a block
//          or a length past the end of the memo file.
//
// Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/table/dbf_header.h"

namespace plat::table {

enum class FieldClass {
  kValue,
  kBlank,
  kExtraDecimals,
  kNotANumber,
  kNotADate,
  kNotALogical,
  kMemoOutOfFile,
  kVarLengthPastField,
  kBinaryMemo,
  kUnknownType,
  kNullOverMemo,  // the null flags mark a field null whose memo was written
};

// The class's name as a run's log line gives it (German, system text).
const char* FieldClassName(FieldClass c);

struct NumberBytes {
  FieldClass cls = FieldClass::kNotANumber;
  // kValue, kBlank, kExtraDecimals: the exact value as decimal text: "-"
  // for a negative value other than zero, the whole digits without leading
  // zeros ("0" when none), and when there are decimals other than trailing
  // zeros, "." and those. Blanks are "0". Empty for kNotANumber.
  std::string text;
  int whole_digits = 0;  // digits of text before the point ("0" counts none)
  int decimals = 0;      // digits of text after the point
};
// REQUIRES: the field is N or F; `decimals` its decimals.
NumberBytes ClassifyNumber(std::string_view stored, int decimals);

// `text` (as NumberBytes holds it) rounded to `decimals` places, halves away
// from zero, with exactly `decimals` digits after the point (none for 0).
std::string RoundDecimalText(std::string_view text, int decimals);

struct DateBytes {
  FieldClass cls = FieldClass::kNotADate;
  int year = 0;  // kValue only
  int month = 0;
  int day = 0;
};
DateBytes ClassifyDate(std::string_view stored);

struct LogicalBytes {
  FieldClass cls = FieldClass::kNotALogical;
  bool value = false;  // kValue only
};
LogicalBytes ClassifyLogical(std::string_view stored);

struct MemoPointer {
  FieldClass cls = FieldClass::kValue;  // kValue or kMemoOutOfFile
  uint32_t block = 0;                   // 0: no memo
};
// The block a memo field names: digits with blanks before or after them
// (right- or left-aligned, leading zeros; only blanks is 0), or four bytes
// little-endian in a four-byte field. Other bytes (a sign, a point, a NUL,
// letters, blanks between digits), or a number beyond the 32-bit blocks,
// are kMemoOutOfFile. Every reader of a memo pointer goes by this rule.
// REQUIRES: the field is M.
MemoPointer ClassifyMemoPointer(const FieldDescriptor& field, std::string_view stored);

// The class of a memo read: kValue for the content, kMemoOutOfFile where
// the memo file refused the block as damage (past its end, inside its
// header, a length past the end).
// REQUIRES: read.ok() or a Corruption; any other failure (I/O) says nothing
// about the bytes and fails the run.
FieldClass ClassifyMemoRead(const Status& read);

// I: the stored integer. REQUIRES: stored.size() == 4.
int32_t IntegerOf(std::string_view stored);

struct DoubleBytes {
  FieldClass cls = FieldClass::kNotANumber;
  // kValue: the shortest decimal text that reads back as the same double.
  std::string text;
};
// REQUIRES: stored.size() == 8.
DoubleBytes ClassifyDouble(std::string_view stored);

// Y: the amount as exact decimal text with four decimals ("-0.0001").
// REQUIRES: stored.size() == 8.
std::string CurrencyText(std::string_view stored);

struct DateTimeBytes {
  FieldClass cls = FieldClass::kNotADate;
  // kValue: "YYYY-MM-DD hh:mm:ss.fff".
  std::string text;
};
// REQUIRES: stored.size() == 8.
DateTimeBytes ClassifyDateTime(std::string_view stored);

// Whether bit `bit` of a record's null flags (the "0" field's bytes, low
// bit first) is set; false past its bytes.
bool NullFlagSet(std::string_view null_flags, int bit);

struct NullBits {
  int null_bit = -1;       // the field's null bit, -1: none
  int varlength_bit = -1;  // V and Q: the bit that says the length is stored
};
// The bits of each field in the null flags, in field order: a V or Q field
// takes the varying-length bit, a field marked as nullable (descriptor
// flag 0x02) the null bit after it. Empty when the table has no "0" field.
std::vector<NullBits> NullBitsOf(const std::vector<FieldDescriptor>& fields);

struct VarBytes {
  FieldClass cls = FieldClass::kValue;  // kValue or kVarLengthPastField
  std::string_view value;
};
VarBytes ClassifyVar(std::string_view stored, bool varlength);

// G, P, W: kBlank for a blank or zero pointer, else kBinaryMemo.
FieldClass ClassifyBinaryMemo(std::string_view stored);

// The null flags field of a table: the "0" field, -1 when none.
int NullFlagsField(const std::vector<FieldDescriptor>& fields);

}  // namespace plat::table
