#pragma once
// Input memory files: a form remembers what the user last entered.
// CARGOSPEICHERN writes the values of the form's input fields, and extra
// values of the caller's, to <workstation home>InputSafe\<name>.ini;
// CARGOLESEN puts them back when the form opens again.
//
// One line per field, then one per extra value:
//   cargo0001(C)=text   "cargo" and the row number (four digits), the type
//   zusaz0001(N)=7.0000 mark with "=", the value text from column 14 on.
// Value texts: numbers rounded to four decimals and written in full, dates
// "YYYYMMDD" (eight blanks when empty), texts as they are with each CR LF
// written as <JUV_Inputsafe_Zeilenumbruch>, logicals TRUE/FALSE. A value of
// any other type leaves a bare "cargo0004". A reader skips lines it cannot
// use: a row that does not exist, or whose value now has another type.
//
// Thread safety: UI thread; each form has its own file.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace juv {

// The workstation's input memory file of a form: <home>InputSafe\<name>.ini.
std::string InputMemoryFilePath(std::string_view name);

// Writes the values of the form's input fields (position 1 of each cargo
// row, in row order) and the extra values to `file`, replacing it. When the
// file cannot be replaced, a warning says that the inputs are not kept, and
// the old file stays.
void CARGOSPEICHERN(const plat::ValueArray& fields, std::string_view file,
                    const plat::ValueArray* extras = nullptr);

// Puts the remembered values back into `fields` and asks each changed row's
// control to show its value again (`redisplay` with the 0-based row). Returns
// the extra values in file order; none when the file is missing.
plat::ValueArray CARGOLESEN(plat::ValueArray& fields, std::string_view file,
                            const std::function<void(size_t row)>& redisplay = {});

}  // namespace juv
