#pragma once
// Reading a whole worksheet (.xlsx, .xls, and what else the workbook model
// opens) or a TAB-separated text file into arrays, for import jobs. Each
// shows its progress as the busy light's hint and asks, when Esc was
// pressed, whether to stop; a confirmed stop empties the results.
// `esc_pressed` is how the reader looks for Esc (JUV_CHECK_FOR_ESC).
//
// Thread safety: the UI thread (the Esc poll reads its event queue).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv {

using EscPoll = std::function<bool()>;
EscPoll DefaultEscPoll();

// Rows from row 1 with `nAnzahlSpalten` values each (numbers and dates
// kept, texts trimmed, anything else ""), until `nLeerZeilen` rows in a row
// had an empty column A; those rows are part of the result.
[[nodiscard]] bool JUV_READ_EXCELFILE_TO_ONEARRAY(std::string_view cDatei, int nBlatt,
                                                  plat::ValueArray& aDaten,
                                                  const plat::Value& nAnzahlSpalten = {},
                                                  const plat::Value& nLeerZeilen = {},
                                                  const plat::Value& lMeldung = {},
                                                  const EscPoll& esc_pressed = DefaultEscPoll());

// Row 1's texts as headings (up to the first cell without a text), then one
// row per sheet row from 2 while column A is not empty (numbers kept, texts
// trimmed, anything else ""). A ".TXT" name goes to the text reader.
[[nodiscard]] bool JUV_READ_EXCELFILE_TO_ARRAYS(std::string_view cDatei, int nBlatt,
                                                std::vector<std::string>& aFeldNamen,
                                                plat::ValueArray& aDaten,
                                                const plat::Value& lMeldung = {},
                                                const EscPoll& esc_pressed = DefaultEscPoll());

// Line 1's fields as headings, every further line's fields (texts as read,
// padded with "" to the headings' count). Lines end with CR LF or LF.
[[nodiscard]] bool JUV_READ_TXT_TAB_FILE_TO_ARRAYS(std::string_view cDatei, int nBlatt,
                                                   std::vector<std::string>& aFeldNamen,
                                                   plat::ValueArray& aDaten,
                                                   const plat::Value& lMeldung = {},
                                                   const EscPoll& esc_pressed = DefaultEscPoll());

}  // namespace juv
