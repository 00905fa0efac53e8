#pragma once
// The plain-text logs of the system: the system log (one stamped entry per
// call), the error log file and the change protocol in the protocol folder
// "<data root>\ALLGEM\PROT\", and protocol files written line by line.
//
// Entry shapes of JUV_SYSLOG, by the type of the value logged:
//   text:  date|time|program|user (padded or cut to 20)|text
//   array: date|time|program|user   then one line per element, unchanged
//   other: the head line, "** FEHLER ** undefinierter Datentyp: <type letter>"
//          and the active call chain (13 blanks, routine, "(line)"), after
//          which the plain message box asks to inform the service.
// Date as the thread's date format writes it, time "hh:mm:ss", program the
// PUBLIC PRN unchanged (in the error log file followed by the writer
// NameErrorLogWriter names), user the trimmed User_Name or else PORT_ID.
// Every line ends with CR LF; no byte-order mark.
//
// Files are shared by every workstation without a lock: an entry is appended
// with one write, so concurrent entries never interleave. A log larger than
// 500000 bytes is first renamed to Archiv\<name>_<yyyymmdd>_<hhmmss>.<ext>
// beside it. An entry that cannot be written is shown in the plain message
// box and appended to the error log file in the workstation home instead.
//
// A run without a user may set a mirror of the error log file: every entry
// written there is handed to it as well, as one line, so that whoever
// started the run sees why it failed without reading the shared log.
//
// Thread safety: any thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv {

inline constexpr std::string_view kSystemLogFile = "JUV_QPSYSLOG.TXT";
inline constexpr std::string_view kChangeProtocolFile = "SMAT01.TXT";
// A log larger than this is archived before the next entry (exactly this many
// bytes is not).
inline constexpr double kLogArchiveLimit = 500000;

// "<data root>\ALLGEM\PROT\".
std::string ProtocolFolder();

// Receives each entry of the error log file (kErrorLogFile) as one line of
// 1252 text: its lines joined by " / ", without the date, program and user
// head. It may be called from any thread, before the entry is written.
using ErrorLogMirror = std::function<void(std::string_view entry)>;
// Sets the mirror (empty: none) and returns the one it replaces.
ErrorLogMirror SetErrorLogMirror(ErrorLogMirror mirror);

// Receives every entry this process writes through JUV_STD_LOG (JUV_SYSLOG
// included): the file's system path as the log names it and the entry's
// bytes as they go into the file, CR LF after each line. Called on the
// writing thread, before the write. A driver judges its run by these, never
// by what other processes append to the shared logs meanwhile.
using LogEntryObserver = std::function<void(std::string_view path, std::string_view bytes)>;
// Sets the observer (empty: none) and returns the one it replaces.
LogEntryObserver SetLogEntryObserver(LogEntryObserver observer);

// Receives the system path of each log file an entry could not be written
// to (JUV_STD_LOG, the error and system logs included) and the failure's
// code (plat::os, negative; 0 when none was named), on the writing thread,
// before the box that says so. A run without a user names the file on
// standard error and ends failed: nothing of it would be found in the log.
using LogFailureObserver = std::function<void(std::string_view path, int code)>;
// Sets the observer (empty: none) and returns the one it replaces.
LogFailureObserver SetLogFailureObserver(LogFailureObserver observer);

// The line that names a log file that cannot be written, for standard
// error: "Protokolldatei nicht zu schreiben: <file> (Fehler: 5, Keine
// Zugriffsrechte!)", the file as LoggedText shows it.
std::string LogFailureLine(std::string_view path, int code);

// The text as the error and system logs hold a message: host paths with
// "/" only, and the data root as SetLoggedDataRoot names it.
std::string LoggedText(std::string_view text);

// A driver whose data root is a drive standing for a host folder
// (juv_jobtest's "F:") has the error and system logs, and so their mirror,
// name the data root by that folder, as the program started on the folder
// names it: both write the same lines for the same failure. `drive_root`
// is the data root's system form ("F:"), `host_folder` the folder; empty:
// paths stay as they are.
void SetLoggedDataRoot(std::string drive_root, std::string host_folder);

// Names the program and process that write this process's entries of the
// error log file, which every workstation's programs share: the head's
// program field becomes "JUV_UTIL (juv_jobtest, Prozess 4711)", the PRN
// followed by `program` and the process id. Empty (the default): the PRN
// alone. A program's start sets it once.
void NameErrorLogWriter(std::string_view program);

// Appends one entry to `file` (trimmed; the system log when absent) in the
// protocol folder. With `ansi`, every line passes the conditional conversion
// to the ANSI code page first.
void JUV_SYSLOG(const plat::Value& value, std::optional<std::string_view> file = std::nullopt,
                bool ansi = false);
void JUV_SYSLOG(const std::vector<std::string>& lines,
                std::optional<std::string_view> file = std::nullopt, bool ansi = false);

// Appends `lines` (a text: one line; an array: one line per element; anything
// else: no line) to folder + file. The folder is trimmed, gets a closing "\",
// is upper-cased and has "%TONVERA%" replaced by the data root. With `stamp`
// the line "--- date time ---" comes first. Creates the folder and the file
// as needed; an entry that cannot be written there goes to the fallback.
void JUV_STD_LOG(const plat::Value& lines, std::string_view folder, std::string_view file,
                 bool ansi = false, bool stamp = false);

// Protocol file in three steps, the caller keeping the handle between them:
//   mode 1 (kProtokollOpen): replaces `file` by a new file, with the title
//          block when `frame` (program, title or the default title; "Datum: ");
//          returns the handle, 0 when the file could not be replaced or made;
//   mode 2 (kProtokollWrite): writes `text` as one line; returns `handle`;
//   mode 3 (kProtokollClose): with `frame` the closing block, then closes;
//          returns 0.
// Any other mode returns `handle` and does nothing. With `ansi`, a non-empty
// text passes the conditional conversion to the ANSI code page.
inline constexpr int kProtokollOpen = 1;
inline constexpr int kProtokollWrite = 2;
inline constexpr int kProtokollClose = 3;
int JUV_PROTOKOLL(int mode, std::string_view text, int handle, std::string_view file,
                  bool frame = true, bool ansi = true);

}  // namespace juv
