#pragma once
// Handing work to the desktop: a file or address to the program the desktop
// associates with it, a web address to the browser, a new message to the mail
// program, a number to the telephone.
//
// Everything goes through xdg-open with exactly one argument (platform/os,
// OpenWithDesktop; tests install a recorder there). Only existing plain files
// and http, https, mailto and tel addresses are handed over: a folder, a
// program or any other scheme could make the desktop start something no user
// asked for.
//
// Results follow the shell call the system was written against: greater than
// 32 is success, 32 and below an error number (2 file not found, 5 access
// denied, 31 nothing associated with the target).
// Thread safety: any thread; messages block the calling thread.

#include <string>
#include <string_view>

namespace juv {

inline constexpr int kShellSuccess = 42;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellNoAssociation = 31;

// Opens `target` (used as given) with the desktop; see the rules above.
int ShellOpen(std::string_view target);

// Hands `number` to the telephone program as a tel: address; 0 on success,
// a negative number when nothing took it.
int DialNumber(std::string_view number);

// Opens the trimmed target; a failure shows "Fehler JUV_OpenShell ..." with
// the address, or the file as its path on disk, and the reason, unless
// `show_messages` is false.
bool JUV_OPENSHELL(std::string_view target, bool show_messages = true);

// "www.x.de" -> "http://www.x.de", "x.de" -> "http://www.x.de",
// "http://x.de" -> "http://www.x.de"; "HTTP://WWW.", "HTTPS://" and "FTP"
// addresses stay as typed.
std::string CompleteWebAddress(std::string_view address);
bool JUV_STARTINTERNET(std::string_view address);

// "mailto:" + recipient, then "?CC= ", "Subject= " and "Body= " parts joined
// by "&" for the texts that are not empty; double quotes in the subject become
// apostrophes. Each text is percent-encoded (as UTF-8), so blanks, umlauts and
// line breaks reach the mail program as they are written.
std::string MailtoAddress(std::string_view recipient, std::string_view copy_recipient = {},
                          std::string_view subject = {}, std::string_view body = {});
bool JUV_SENDEMAIL(std::string_view recipient = {}, std::string_view copy_recipient = {},
                   std::string_view subject = {}, std::string_view body = {});

// Dials `number`; the installation's customer key decides how: "QUISTAR/ZIVO"
// dials digits only ("+" becomes "00"), "BRELVAN" shows the number for the
// user's telephone software, every other installation dials it as given.
// Always true: callers check for an empty number themselves.
bool JUV_TELEFONANRUF(std::string_view number);

}  // namespace juv
