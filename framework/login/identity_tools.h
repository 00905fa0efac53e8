#pragma once
// Small tools of the session identity: the text cipher tool, the change of
// PORT_ID by hand, and the notice that the user may only read in a module.
// The questions go through the responder (input box, MELDUNG), so the tools
// run the same with a window, in a test and unattended.
//
// Thread safety: the UI thread.

#include <functional>
#include <string_view>

namespace juv {

inline constexpr int kEncryptTextLength = 50;
inline constexpr int kPortIdLength = 20;

// Receives the enciphered text for the clipboard.
using ClipboardWriter = std::function<void(std::string_view text)>;

// Enciphers the trimmed text with the hex field cipher, hands it to the
// clipboard and shows it. A blank text does nothing; without a cipher key an
// error message says so and nothing reaches the clipboard.
void EncryptTextAndShow(std::string_view text, const ClipboardWriter& clipboard);

// Asks for a text of up to 50 characters and runs EncryptTextAndShow with
// the system clipboard (or `clipboard` when given).
void ENCRYPT_TEXT(const ClipboardWriter& clipboard = nullptr);

// Asks for a new session identity (PORT_ID, 20 characters); a confirmed
// non-blank input replaces it, a blank one is refused with a message, a
// cancel changes nothing.
void CHANGE_PORT_ID();

// The notice that the user has the read right only.
void JUV_INFO_KEINAENDERUNGSRECHT();

}  // namespace juv
