#pragma once
// LOWLEVELDATEISCHREIBEN: appends a piece of text to a text file so that it
// always begins on a line of its own (the trace protocol writes with it).
// A missing folder is created first; a file that cannot be opened or created
// is reported through MELDUNG and tried again after the user's confirmation,
// or given up with "~Abbruch".
//
// Thread safety: runs in the caller's thread; messages block it until answered.

#include <string_view>

namespace juv {

// Appends `text` to `file` (a system path). The text gets CR LF in front when
// the file exists and does not end with CR LF, unless the text begins with
// CR LF itself; a new file receives the text exactly. `from_tables` converts
// the text from the tables' code page first. False when the user gave up, or
// when the write or the close failed (both reported).
[[nodiscard]] bool LOWLEVELDATEISCHREIBEN(std::string_view file, std::string_view text,
                                          bool from_tables = false);

}  // namespace juv
