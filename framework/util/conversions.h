#pragma once
// The code-page and encoding conversions at the borders between the tables
// and the outside: the tables hold either OEM code page 858 or code page 1252
// ("ANSI"), the rest of the program and Windows-side text is 1252, and files,
// web pages and SQL scripts come in UTF-8, UTF-16LE or with HTML references.
// Every function returns a new string and never fails: what a target cannot
// hold becomes "?" or a look-alike, as each function says.
// Thread safety: any thread. The charset settings are the main window's
// members lCharset_ANSI and cAnsiWaehrung (framework/base/main_window_config.h),
// set once by the configuration loader before other threads start.

#include <string>
#include <string_view>

#include "platform/text/cp858.h"

namespace juv {

// Which code page the tables hold, and their euro sign.
struct CharsetSettings {
  bool lCharset_ANSI = false;                         // true: 1252; false: OEM 858
  char cAnsiWaehrung = plat::text::kOem858Euro;       // 0x80 when lCharset_ANSI
};

// The settings the one-argument functions below use: oMainWindow()'s
// lCharset_ANSI and cAnsiWaehrung, read and written in place.
void SetCharsetSettings(const CharsetSettings& settings);
CharsetSettings GetCharsetSettings();

// Table text to 1252: converted from OEM when the tables hold OEM text,
// otherwise returned as it came.
std::string CONV_BEDINGT_TOANSICP(std::string_view text);
std::string CONV_BEDINGT_TOANSICP(std::string_view text, const CharsetSettings& settings);

// 1252 text to the tables' code page: converted to OEM when the tables hold
// OEM text, otherwise returned as it came.
std::string CONV_BEDINGT_TOOEMCP(std::string_view text);
std::string CONV_BEDINGT_TOOEMCP(std::string_view text, const CharsetSettings& settings);

// 1252 text to UTF-8, escaped to stand between apostrophes in a MySQL script:
// "\" becomes "\\", "'" becomes "\'", the tables' euro sign (cAnsiWaehrung)
// becomes U+20AC, a vertical tab becomes the four characters "[0B]", a
// no-break space a plain blank; every other byte becomes its 1252 character.
// Nothing else is escaped: the script is read with backslash escapes on.
std::string JUV_CONVERT_TO_UTF8(std::string_view text);
std::string JUV_CONVERT_TO_UTF8(std::string_view text, const CharsetSettings& settings);

// UTF-8 to 1252. A leading byte-order mark is dropped; characters 1252 cannot
// hold become "?"; bytes that are no well-formed UTF-8 are kept as 1252 bytes,
// so a file that was 1252 after all passes unharmed. The euro sign becomes
// 0x80, the 1252 one: callers convert to the tables' code page afterwards.
std::string JUV_CONVERT_FROM_UTF8(std::string_view text);

// File content that begins with the UTF-16LE byte-order mark FF FE to 1252
// (mark dropped, what 1252 cannot hold becomes "?", a last odd byte too);
// any other content is returned as it came.
std::string JUV_CONVERT_FROM_UTF16LE_TO_ANSI(std::string_view content);

// Replaces the HTML references this system meets in one pass from left to
// right, so a replacement is never read again ("&amp;lt;" gives "&lt;").
// Named: the umlauts (Ä ä Ë ë ï Ö ö Ü ü ÿ), nbsp (a plain blank), amp, szlig,
// copy, reg, middot, laquo, raquo, iexcl, iquest, sect, cent, euro (0x80),
// pound, yen, dollar, gt, lt, quot; numeric: "&#37;" and the line ends
// "&#xD;&#xA;", "&#xD;" and "&#xA;", each giving one CR LF. Names match
// exactly, case included; every other reference is left as it stands.
std::string JUV_CONVERT_FROM_HTML(std::string_view text);

}  // namespace juv
