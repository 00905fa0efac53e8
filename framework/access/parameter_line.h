#pragma once
// Parameter lines: the short "name=value" lines in which the system keeps its
// settings.
//
//   typed line    NAME(T)=value   local parameter file, the [PARAMETER]
//                                 sections of the program INI and of
//                                 JUVPARAM.INI, the update order file
//   untyped line  NAME=value      program parameter files (.QPI); the type is
//                                 that of the variable that receives the value
//
// The first "=" separates name and value and must stand at position 5 or
// later (1-based), so at least four characters come before it; further "="
// belong to the value. The type mark is the three characters "(D)", "(N)",
// "(C)" or "(L)" right before the "=".
//
// Value texts as written: dates in the thread's date format (the start-up
// sets "DD.MM.YYYY"; the empty date becomes ".  ." after trimming), numbers
// rounded to four decimals with a point and written in full however long,
// texts trimmed, logicals "TRUE"/"FALSE".
//
// Thread safety: plain functions, any thread; dates use the calling thread's
// date format.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace juv {

// The parts of a line with its first "=" at position 5 or later.
struct ParameterLineParts {
  std::string head{};   // the text before the first "="
  std::string value{};  // every character after it, unchanged
};

// nullopt when the line has no "=" or its first "=" stands before position 5.
std::optional<ParameterLineParts> SplitParameterLine(std::string_view line);

// A typed line's head cut into name and type letter. The type letter is 0
// when the last three characters are no type mark of D, N, C or L (upper
// case only); the name is then the head without its last three characters
// all the same, as the readers report it.
struct TypedHead {
  std::string name{};
  char type = 0;
};
TypedHead SplitTypedHead(std::string_view head);

// The type letter by which lines write a value: C (memo text too), N, D, L;
// 0 for any other value (nil, array).
char ParameterType(const plat::Value& value);

// A number rounded to four decimals, with a point, in full however long:
// 12.5 gives "12.5000". Fixed widths would turn large amounts into asterisks.
std::string FullNumberText(double n);

// The value text of a line; REQUIRES: ParameterType(value) != 0.
std::string ParameterValueText(const plat::Value& value);

// "NAME(T)=value" and "NAME=value"; REQUIRES: ParameterType(value) != 0.
std::string TypedParameterLine(std::string_view name, const plat::Value& value);
std::string UntypedParameterLine(std::string_view name, const plat::Value& value);

// The value of a typed line of type `type` (D, N, C or L):
//   D  the text read in the thread's date format; no valid date: empty date
//   N  every "," read as "."; then the leading number, 0 when there is none
//   C  the text unchanged, blanks included
//   L  true when the text in upper case is exactly JA, TRUE, YES or T
// REQUIRES: type is one of D, N, C, L.
plat::Value ReadTypedValue(char type, std::string_view text);

// The value of an untyped line for a receiver of type `type`: as above, but
// a logical is true when the text holds a capital "T" anywhere.
plat::Value ReadUntypedValue(char type, std::string_view text);

}  // namespace juv
