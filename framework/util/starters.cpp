#include "framework/util/starters.h"

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/compare.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Upper;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix);
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Percent-encodes the UTF-8 form of 1252 text, keeping unreserved characters
// and those in `keep`.
std::string PercentEncode(std::string_view text, std::string_view keep = {}) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : plat::text::Cp1252ToUtf8(text)) {
    if (IsUnreserved(c) || keep.find(static_cast<char>(c)) != std::string_view::npos) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

// "xyz:" before anything else: an address of some scheme. One letter is a drive.
bool HasScheme(std::string_view target) {
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  for (char c : target.substr(0, colon)) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

int ShellCodeOf(const plat::os::OsStatus& status) {
  if (status.ok()) return kShellSuccess;
  const int code = -status.code();
  return code > 0 && code <= 32 ? code : kShellNoAssociation;
}

bool IsDesktopAddress(std::string_view target) {
  static constexpr std::string_view kSchemes[] = {"http://", "https://", "mailto:", "tel:"};
  for (std::string_view scheme : kSchemes) {
    if (StartsWithNoCase(target, scheme)) return true;
  }
  return false;
}

// What went wrong, in the user's words: the opener is the desktop's
// xdg-open, not a Windows call, and its number means nothing to anyone.
std::string ShellFailureReason(std::string_view target, int result) {
  if (IsDesktopAddress(target)) {
    return "Das Programm des Desktops (xdg-open) konnte die Adresse nicht öffnen.";
  }
  if (target.empty() || target.front() == '-' || HasScheme(target)) {
    return "Diese Adresse wird nicht an den Desktop übergeben.";
  }
  if (plat::os::DirExists(target)) return "Ein Ordner wird nicht geöffnet.";
  if (result == kShellFileNotFound && !plat::os::FileExists(target)) {
    return "Die Datei ist nicht vorhanden.";
  }
  if (result == kShellAccessDenied) return "Kein Zugriff auf die Datei.";
  return "Das Programm des Desktops (xdg-open) konnte die Datei nicht öffnen.";
}

void ShowShellFailure(std::vector<std::string> lines, std::string_view target, int result) {
  lines.push_back(ShellFailureReason(target, result));
  (void)MELDUNG({.lines = std::move(lines), .picture = kPictureWarning});
}

// Blanks, "-" and a leading "+" (as "00") out: a number the exchange dials as is.
std::string DigitsOnly(std::string_view number) {
  std::string n = AllTrim(number);
  std::string digits;
  for (char c : n) {
    if (c != ' ' && c != '-') digits += c;
  }
  if (!digits.empty() && digits.front() == '+') digits.replace(0, 1, "00");
  return digits;
}

}  // namespace

int ShellOpen(std::string_view target) {
  if (IsDesktopAddress(target)) return ShellCodeOf(plat::os::OpenWithDesktop(target));
  // Any other scheme is refused. A path beginning with "-" would read as an
  // option of xdg-open.
  if (target.empty() || target.front() == '-' || HasScheme(target)) return kShellNoAssociation;
  if (plat::os::DirExists(target)) return kShellNoAssociation;
  if (!plat::os::FileExists(target)) return kShellFileNotFound;
  return ShellCodeOf(plat::os::OpenWithDesktop(target));
}

int DialNumber(std::string_view number) {
  // Blanks and the like are encoded, so the number stays one tel: address.
  const plat::os::OsStatus status =
      plat::os::OpenWithDesktop("tel:" + PercentEncode(number, "+()"));
  return status.ok() ? 0 : -1;
}

bool JUV_OPENSHELL(std::string_view target, bool show_messages) {
  const std::string trimmed = AllTrim(target);
  const int result = ShellOpen(trimmed);
  if (result > 32) return true;
  if (show_messages) {
    // A file is named where it is on disk, as the user finds it there.
    const bool address = IsDesktopAddress(trimmed) || trimmed.empty() || trimmed.front() == '-' ||
                         HasScheme(trimmed);
    ShowShellFailure({"Fehler JUV_OpenShell: Öffnen mit dem Desktop (xdg-open)",
                      address ? "Adresse: " + trimmed : "Datei: " + plat::os::ShownPath(trimmed)},
                     trimmed, result);
  }
  return false;
}

std::string CompleteWebAddress(std::string_view address) {
  const std::string a = AllTrim(address);
  if (StartsWithNoCase(a, "HTTP://WWW.") || StartsWithNoCase(a, "HTTPS://") ||
      StartsWithNoCase(a, "FTP")) {
    return a;
  }
  if (StartsWithNoCase(a, "WWW")) return "http://" + a;
  if (StartsWithNoCase(a, "HTTP://")) {
    // "http://www2.x.de" names its host already; it stays as typed.
    if (StartsWithNoCase(std::string_view(a).substr(7), "WWW")) return a;
    return "http://www." + a.substr(7);
  }
  return "http://www." + a;
}

bool JUV_STARTINTERNET(std::string_view address) {
  const std::string completed = CompleteWebAddress(address);
  const int result = ShellOpen(completed);
  if (result > 32) return true;
  ShowShellFailure({"Fehler Internetaufruf: Öffnen mit dem Desktop (xdg-open)",
                    "Aufgerufene Adresse: ", completed},
                   completed, result);
  return false;
}

std::string MailtoAddress(std::string_view recipient, std::string_view copy_recipient,
                          std::string_view subject, std::string_view body) {
  // Address lists may hold "," or ";" between the addresses.
  constexpr std::string_view kAddressSigns = "@+,;";
  std::string address = "mailto:";
  if (!recipient.empty()) address += PercentEncode(AllTrim(recipient), kAddressSigns);
  std::string extra;
  auto add = [&](std::string_view name, std::string_view value) {
    extra += extra.empty() ? "?" : "&";
    extra += name;
    extra += "=";
    extra += PercentEncode(" " + std::string(value));  // the blank after "=" is part of the text
  };
  if (!copy_recipient.empty()) add("CC", copy_recipient);
  if (!subject.empty()) add("Subject", plat::xbase::StrTran(subject, "\"", "'"));
  if (!body.empty()) add("Body", body);
  return address + extra;
}

bool JUV_SENDEMAIL(std::string_view recipient, std::string_view copy_recipient,
                   std::string_view subject, std::string_view body) {
  const int result = ShellOpen(MailtoAddress(recipient, copy_recipient, subject, body));
  if (result > 32) return true;
  ShowShellFailure({"Fehler Sende eMail: Öffnen mit dem Desktop (xdg-open)"}, "mailto:", result);
  return false;
}

bool JUV_TELEFONANRUF(std::string_view number) {
  const std::optional<std::string>& customer = oMainWindow().cJUV_Kunde;
  if (customer && plat::xbase::TextEquals(*customer, "QUISTAR/ZIVO")) {
    (void)DialNumber(DigitsOnly(number));
  } else if (customer && plat::xbase::TextEquals(*customer, "BRELVAN")) {
    // The user marks the number and dials it with the telephone software.
    (void)JUV_CD_INPUT(
        {.lines = {"Bitte drücken Sie die Tastenkombination zum Wählen der markierten",
                   "Rufnummer.", "Die Standard-Einstellung ist <Strg>+<F11> siehe:",
                   "Einstellungen - Benutzerprofil - Tastatur - 'Markierte "
                   "Rufummer/URI wählen'",
                   "in der Telefonsoftware.", "Schließen Sie dieses Fenster nach erfolgter Wahl."},
         .label = "Rufnummer:",
         .xInputVar = std::string(number),
         .title = "[Brelvan: Anruf via Telefon-Software]"});
  } else {
    (void)DialNumber(number);
  }
  return true;
}

}  // namespace juv
