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
//   M      kValue: the memo's content (none for a blank or zero pointer).
//          kMemoOutOfFile: a pointer that is not a block number, or a block
//          or a length past the end of the memo file.
//
// Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace plat::table
