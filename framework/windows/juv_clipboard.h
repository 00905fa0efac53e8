#pragma once
// JUV_CLIPBOARD: puts a text on the desktop's clipboard. Unless the caller
// asks for the text unchanged, the line breaks are converted by the local
// parameter lClipBoardHardReturn: without it (or false) every CR LF becomes
// CHR(11), as the office programs read a line break within a cell; with it
// every CHR(11) becomes CR LF. A refused write says so through MELDUNG; the
// caller goes on either way.
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>

namespace juv {

// The text as it goes on the clipboard (the conversion above).
std::string ClipboardForm(std::string_view text, bool unchanged);

void JUV_CLIPBOARD(std::string_view text, bool unchanged = false);

}  // namespace juv
