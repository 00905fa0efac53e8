#pragma once
// Field bytes to plat::Value and back.
//   C  text as stored (padded to the width with blanks; longer text is cut)
//   N, F  right-aligned decimal text with the field's decimals; blank is 0;
//      a value whose digits do not fit the width is refused, never written
//      as asterisks. Read, the number keeps the field's digits (and that it
//      was blank) beside its double (Value::Stored), and is written from
//      them: a value read and written back keeps its bytes, however many
//      digits the field holds
//   D  "YYYYMMDD", blanks for the empty date
//   L  'T'/'F' ('Y'/'N' and '?' read as well; blank is .F.)
//   M  the number of the memo's first block: ten digits right-aligned (or
//      blanks), or a 4-byte little-endian integer in 4-byte FoxPro fields
//   I  int32, B double, Y int64 in ten-thousandths (little-endian)
//   T  two int32: Julian day and milliseconds since midnight; read as the
//      text "YYYYMMDD hh:mm:ss"
// Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/value.h"
#include "platform/table/dbf_header.h"

namespace plat::table {

// REQUIRES: bytes.size() == field.length, field.type != 'M'.
Value DecodeField(const FieldDescriptor& field, std::string_view bytes);
// Writes the bytes of `value` into `out` (field.length bytes); a refused
// value leaves `out` untouched.
// REQUIRES: field.type != 'M'; out.size() == field.length.
Status EncodeField(const FieldDescriptor& field, const Value& value, char* out);

// Reading a pointer is ClassifyMemoPointer's (field_class.h), the one rule
// for every run.
void EncodeMemoBlock(const FieldDescriptor& field, uint32_t block, char* out);

// `value` rounded to `decimals` places, halves away from zero, as the
// shortest decimal that reads back as `value` says (866.305, held as
// 866.30499999999995, gives 866.31): what FormatNumber writes.
double RoundHalfAway(double value, int decimals);
// A number as N-field text: `width` wide, `decimals` after the point,
// right-aligned, at most 16 significant digits and zeros after them (as
// the other programs write it). Empty when it does not fit or is no number.
std::string FormatNumber(double value, int width, int decimals);
// Stored digits as N-field text: exact, rounded half away from zero where
// `decimals` has fewer places; blanks for a blank one. Empty when it does
// not fit.
std::string FormatStoredNumber(const StoredNumber& number, int width, int decimals);
// A number's text from the digits it carries (a blank one as 0), else from
// its double: what a copy to text or a dump shows of a field.
std::string FormatNumberOf(const Value& v, int width, int decimals);

}  // namespace plat::table
