#pragma once
// What becomes of a crash log at the next start: it is offered for mailing to
// the maker's service (or handed to the user's mail program for customers who
// mail by hand), then archived under the data root and deleted.
//
//   <data root>\Allgem\Prot\QPPERROR\QPPERROR_<USER>_<yyyymmdd>_<hhmmss>.LOG
//
// user is the login name without blanks, date and time those of the log's
// last change. A log whose copy fails stays where it is, to be offered again.
//
// Mail goes out over SMTP with TLS (port 465: TLS from the start; any other
// port: STARTTLS, required), with basic authentication and a connection
// time-out of 20 seconds, after a check that the internet can be reached (a
// GET of /robots.txt from the check host). Without TLS only on the loopback
// interface or where the installation says so. Settings, by name in the
// parameter lists (JUV_GETPARAMETER):
//   cFehlerMail_Server (C)     SMTP host
//   nFehlerMail_Port (N)       SMTP port, 465 when absent
//   cFehlerMail_Empfaenger (C) the service's address
//   cFehlerMail_Pruefhost (C)  internet-check host ("host" or "host:port")
//   lFehlerMail_OhneTLS (L)    allow a connection without TLS
// and in the secrets file: FehlerMail_Konto (the account, also the sender)
// and FehlerMail_Passwort. A mail that cannot be sent is reported; it never
// ends the program.
//
// Thread safety: the UI thread, before the event loop or from a window event.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/secret.h"

namespace juv {

inline constexpr std::string_view kCrashMailTitle = " Fehlerprotokoll senden?";
inline constexpr int kButtonAnsehen = 10;

struct CrashMailSettings {
  std::string smtp_host{};
  int smtp_port = 465;
  plat::Secret account{};  // also the sender address
  plat::Secret password{};
  std::string recipient{};
  std::string check_host{};
  bool allow_plain = false;
};

// The settings as the installation gives them; missing ones stay empty, so
// that the send fails and says so.
CrashMailSettings LoadCrashMailSettings();

// Who and what the mail names besides the log.
struct CrashMailIdentity {
  std::string program{};       // PRN
  std::string windows_user{};  // login name
  std::string user_name{};     // User_Name
  std::string port_id{};       // PORT_ID
  std::optional<std::string> customer{};        // cJUV_Kunde, when configured
  std::string version{};                        // Tonvera_Version
  std::optional<std::string> publisher_name{};  // own publisher's trimmed name, when found
};

struct CrashMail {
  std::string subject{};
  std::string text{};         // lines joined by CR LF
  bool manual = false;        // handed to the user's mail program, never sent here
  bool mail_failure = false;  // the log arose while mailing an earlier one
};

CrashMail BuildCrashMail(const std::vector<std::string>& log_lines,
                         const CrashMailIdentity& identity);
CrashMailIdentity CurrentCrashMailIdentity();

// The archive name of the crash log `path`, changed at `date` ("yyyymmdd")
// and `time` ("hhmmss") by `user`.
std::string CrashLogArchivePath(std::string_view path, std::string_view user,
                                std::string_view date, std::string_view time);

// Window services the offer uses; the window layer installs them.
struct CrashMailMemoArgs {
  std::string title{};
  std::vector<std::string> hints{};
  std::string text{};
  int rows = 30;
  int width = 600;
  bool editable = true;
  double font_scale = 0.7;  // of the fixed-pitch font
};
struct CrashMailHooks {
  std::function<void(std::string_view text)> clipboard{};
  // The text as saved in the memo window, nullopt when closed without saving.
  std::function<std::optional<std::string>(const CrashMailMemoArgs&)> memo_show{};
  // The trimmed name of the publisher with this code, nullopt when none;
  // when unset, the code list STEXTE open on this thread is asked.
  std::function<std::optional<std::string>(std::string_view code)> publisher_name{};
};
CrashMailHooks SetCrashMailHooks(CrashMailHooks hooks);

// Sends `body` with the attachments that exist to `recipient` (the service's
// address when absent). False, after a message, when the internet cannot be
// reached; false when the server refuses or cannot be reached.
[[nodiscard]] bool Sende_JUV_Mail(std::string_view subject, std::string_view body,
                                  const std::vector<std::string>& attachments,
                                  std::optional<std::string_view> recipient = std::nullopt);
[[nodiscard]] bool Sende_JUV_Mail(const CrashMailSettings& settings, std::string_view subject,
                                  std::string_view body,
                                  const std::vector<std::string>& attachments,
                                  std::optional<std::string_view> recipient = std::nullopt);

// Offers, sends or hands over, archives and deletes the crash log at `path`.
void Archiviere_QPPERROR_LOG(std::string_view path);

}  // namespace juv
