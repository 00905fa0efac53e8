#include "framework/util/logs.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "framework/base/call_chain.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_ops.h"
#include "framework/util/low_level_file.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/os/holder_lock.h"
#include "platform/os/path_map.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

constexpr std::string_view kLogCrLf = "\r\n";
constexpr int kUserWidth = 20;
constexpr int kCallChainIndent = 13;
constexpr std::string_view kRuntimeName = "Linux";

std::string DateText(const plat::os::LocalTime& now) { return plat::xbase::Dtoc(now.date); }

std::string LogUser() {
  const MainWindowConfig& config = oMainWindow();
  std::string user = AllTrim(config.User_Name);
  return user.empty() ? AllTrim(config.PORT_ID) : user;
}

std::mutex g_writer_mutex;
std::string g_error_log_writer;  // " (juv_util, Prozess 4711)"; guarded by g_writer_mutex

std::string HeadLine(const plat::os::LocalTime& now, const std::string& user,
                     bool error_log = false) {
  std::string program = PublicVars().PRN;
  if (error_log) {
    std::lock_guard<std::mutex> lock(g_writer_mutex);
    program += g_error_log_writer;
  }
  return DateText(now) + "|" + plat::os::FormatTime(now) + "|" + program + "|" + user;
}

std::string LogTwoDigits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// Archiv\JUV_QPSYSLOG_20261216_043012.TXT for C:\...\JUV_QPSYSLOG.TXT.
std::string ArchivePath(const std::string& folder, const std::string& file,
                        const plat::os::LocalTime& now) {
  const std::string stamp = "_" + now.date.Dtos() + "_" + LogTwoDigits(now.hour) +
                            LogTwoDigits(now.minute) + LogTwoDigits(now.second);
  const size_t dot = file.rfind('.');
  std::string name = dot == std::string::npos
                         ? file + stamp  // the dot is in the folder part
                         : file.substr(0, dot) + stamp + file.substr(dot);
  return folder + "Archiv\\" + name;
}

std::string WorkstationHome() {
  std::string home = oMainWindow().JUV_Local_Home;
  if (home.empty()) return R"(C:\Tonvera\)";
  if (home.back() != '\\') home += '\\';
  return home;
}

// Makes the folder without a dialog: a log must never stop the program.
// The failure's code, 0 when the folder is there.
int FolderCodeQuietly(std::string folder) {
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (JUV_CHECKPATH(folder, /*check_only=*/true)) return 0;
  if (const int planned = PlannedFailure(FileOp::kMakeDir, folder); planned != 0) return planned;
  const plat::os::OsStatus made = plat::os::MakeDirs(folder);
  return made.ok() ? 0 : made.code();
}

bool EnsureFolderQuietly(std::string folder) { return FolderCodeQuietly(std::move(folder)) == 0; }

// Moves an oversized log into the archive. False when the entry must not be
// written (the path has no dot, so no archive name can be made).
bool ArchiveIfOversized(const std::string& folder, const std::string& file) {
  const std::string full = folder + file;
  if (!plat::os::FileExists(full) || JUV_FILESIZE(full) <= kLogArchiveLimit) return true;
  if (full.rfind('.') == std::string::npos) {
    MsgBox("Fehler JUV_Std_Log - Dateiname ohne '.':\n" + full + "\nBitte Service informieren!");
    return false;
  }
  const std::string archive = ArchivePath(folder, file, plat::os::Now());
  const bool moved = EnsureFolderQuietly(folder + "Archiv") &&
                     PlannedFailure(FileOp::kRename, full) == 0 &&
                     plat::os::FileRename(full, archive).ok();
  // Another workstation may have moved it a moment ago; only a log that is
  // still too big is worth a message.
  if (!moved && plat::os::FileExists(full) && JUV_FILESIZE(full) > kLogArchiveLimit) {
    MsgBox("Fehler JUV_Syslog - Verschieben ins Archiv gescheitert (kopieren):\n" + full +
           "\nBitte Service informieren!");
  }
  return true;
}

// The entry goes to the error log file of the workstation home, so it is not
// lost with the shared log. Nothing is shown: the caller has told the user.
void WriteToFallback(const std::string& failed_path, const std::string& bytes) {
  const std::string home = WorkstationHome();
  const std::string fallback = home + std::string(kErrorLogFile);
  if (plat::xbase::Upper(fallback) == plat::xbase::Upper(failed_path)) return;
  (void)plat::os::MakeDirs(home);
  (void)plat::os::AppendToFile(
      fallback, "--- nicht geschrieben in " + failed_path + " ---" + std::string(kLogCrLf) + bytes);
}

std::mutex g_mirror_mutex;
ErrorLogMirror g_mirror;  // guarded by g_mirror_mutex
LogEntryObserver g_observer;  // guarded by g_mirror_mutex
LogFailureObserver g_failure_observer;  // guarded by g_mirror_mutex
std::string g_logged_drive_root;   // guarded by g_mirror_mutex
std::string g_logged_host_folder;  // guarded by g_mirror_mutex

void NoteLogFailure(const std::string& path, int code) {
  LogFailureObserver observer;
  {
    std::lock_guard<std::mutex> lock(g_mirror_mutex);
    observer = g_failure_observer;
  }
  if (observer) observer(path, code);
}

bool LogsPathStart(std::string_view text, size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  return before == ' ' || before == '\t' || before == '"' || before == '\'' || before == '(' ||
         before == '[' || before == '=' || before == ':' || before == '\n' || before == '\r';
}

// One line for the mirror: line ends inside a text become separators too.
void AppendMirrored(std::string& out, std::string_view text) {
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    if (end > at) {
      if (!out.empty()) out += " / ";
      out.append(text.substr(at, end - at));
    }
    at = end + 1;
  }
}

bool SameFileName(std::string_view a, std::string_view b) {
  return plat::xbase::Upper(std::string(a)) == plat::xbase::Upper(std::string(b));
}

void Mirror(const std::string& file_name, const plat::ValueArray& lines) {
  if (!SameFileName(file_name, kErrorLogFile)) return;
  ErrorLogMirror mirror;
  {
    std::lock_guard<std::mutex> lock(g_mirror_mutex);
    mirror = g_mirror;
  }
  if (!mirror) return;
  std::string entry;
  for (const plat::Value& line : lines) AppendMirrored(entry, line.AsString());
  mirror(entry);
}

std::string ProtocolTimeLine() {
  const plat::os::LocalTime now = plat::os::Now();
  return "Datum: " + DateText(now) + " " + plat::os::FormatTime(now);
}

bool WriteLine(int handle, std::string_view text) {
  std::string line(text);
  line += kLogCrLf;
  return FWrite(handle, line) == line.size();
}

}  // namespace

std::string ProtocolFolder() { return PublicVars().Tonvera + R"(\ALLGEM\PROT\)"; }

ErrorLogMirror SetErrorLogMirror(ErrorLogMirror mirror) {
  std::lock_guard<std::mutex> lock(g_mirror_mutex);
  std::swap(g_mirror, mirror);
  return mirror;
}

void SetLoggedDataRoot(std::string drive_root, std::string host_folder) {
  std::lock_guard<std::mutex> lock(g_mirror_mutex);
  g_logged_drive_root = plat::xbase::Upper(drive_root);
  g_logged_host_folder = std::move(host_folder);
}

std::string LoggedText(std::string_view text) {
  std::string drive_root;
  std::string host_folder;
  {
    std::lock_guard<std::mutex> lock(g_mirror_mutex);
    drive_root = g_logged_drive_root;
    host_folder = g_logged_host_folder;
  }
  if (drive_root.empty() || host_folder.empty()) return plat::os::OneKindOfSeparator(text);
  // "F:\TEMP\x" becomes "/srv/root\TEMP\x", which then gets one separator.
  const std::string marked = drive_root + "\\";
  const std::string upper = plat::xbase::Upper(text);
  std::string out;
  size_t from = 0;
  for (size_t at = upper.find(marked); at != std::string::npos; at = upper.find(marked, at + 1)) {
    if (!LogsPathStart(text, at)) continue;
    out.append(text.substr(from, at - from));
    out += host_folder;
    from = at + drive_root.size();
  }
  out.append(text.substr(from));
  return plat::os::OneKindOfSeparator(out);
}

LogFailureObserver SetLogFailureObserver(LogFailureObserver observer) {
  std::lock_guard<std::mutex> lock(g_mirror_mutex);
  std::swap(g_failure_observer, observer);
  return observer;
}

std::string LogFailureLine(std::string_view path, int code) {
  std::string line = "Protokolldatei nicht zu schreiben: " + LoggedText(path) + " (";
  if (code != 0) line += "Fehler: " + std::to_string(code < 0 ? -code : code) + ", ";
  return line + FileErrorReason(code) + ")";
}

LogEntryObserver SetLogEntryObserver(LogEntryObserver observer) {
  std::lock_guard<std::mutex> lock(g_mirror_mutex);
  std::swap(g_observer, observer);
  return observer;
}

void NameErrorLogWriter(std::string_view program) {
  std::lock_guard<std::mutex> lock(g_writer_mutex);
  g_error_log_writer = program.empty() ? std::string()
                                       : " (" + std::string(program) + ", Prozess " +
                                             std::to_string(plat::os::CurrentProcessId()) + ")";
}

void JUV_SYSLOG(const plat::Value& value, std::optional<std::string_view> file, bool ansi) {
  const std::string file_name = file ? AllTrim(*file) : std::string(kSystemLogFile);
  const plat::os::LocalTime now = plat::os::Now();
  const std::string user = LogUser();

  // The error and system logs hold messages, which read as the boxes do: a
  // data root given as a host path meets "\TEMP\..." in many of them.
  // Other logs (the change protocol) keep the values as they were.
  const bool error_log = SameFileName(file_name, kErrorLogFile);
  const bool message_log = error_log || SameFileName(file_name, kSystemLogFile);
  const auto shown = [message_log](const std::string& text) {
    return message_log ? LoggedText(text) : text;
  };
  plat::ValueArray lines;
  if (value.IsChar()) {
    const std::string text = shown(value.AsString());
    Mirror(file_name, {plat::Value(text)});
    lines.emplace_back(HeadLine(now, plat::xbase::PadR(user, kUserWidth), error_log) + "|" + text);
  } else if (value.IsArray()) {
    lines.emplace_back(HeadLine(now, user, error_log));
    for (const plat::Value& element : value.AsArray()) {
      lines.emplace_back(element.IsChar() ? shown(element.AsString())
                                          : plat::xbase::Transform(element, ""));
    }
    Mirror(file_name, plat::ValueArray(lines.begin() + 1, lines.end()));
  } else {
    lines.emplace_back(HeadLine(now, user, error_log));
    lines.emplace_back("** FEHLER ** undefinierter Datentyp: " + std::string(1, value.type()));
    for (const CallFrame& frame : ActiveCallChain()) {
      if (frame.name.empty()) break;
      lines.emplace_back(std::string(kCallChainIndent, ' ') + frame.name + "(" +
                         std::to_string(frame.line) + ")");
    }
    Mirror(file_name, {lines[1]});
    MsgBox("Fehler in " + file_name + " geschrieben - Bitte SOFORT!!! Service informieren!");
  }
  // The data root goes in through the placeholder, so it keeps its case when
  // the folder is upper-cased.
  JUV_STD_LOG(plat::Value(std::move(lines)), R"(%TONVERA%\ALLGEM\PROT\)", file_name, ansi);
}

void JUV_SYSLOG(const std::vector<std::string>& lines, std::optional<std::string_view> file,
                bool ansi) {
  plat::ValueArray values(lines.begin(), lines.end());
  JUV_SYSLOG(plat::Value(std::move(values)), file, ansi);
}

void JUV_STD_LOG(const plat::Value& lines, std::string_view folder, std::string_view file,
                 bool ansi, bool stamp) {
  std::string dir = AllTrim(folder);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  dir = plat::xbase::StrTran(plat::xbase::Upper(dir), "%TONVERA%", PublicVars().Tonvera);
  const std::string file_name(file);

  std::string bytes;
  if (stamp) {
    const plat::os::LocalTime now = plat::os::Now();
    bytes += "--- " + DateText(now) + " " + plat::os::FormatTime(now) + " ---";
    bytes += kLogCrLf;
  }
  auto add = [&](const std::string& line) {
    bytes += ansi ? CONV_BEDINGT_TOANSICP(line) : line;
    bytes += kLogCrLf;
  };
  if (lines.IsChar()) {
    add(lines.AsString());
  } else if (lines.IsArray()) {
    for (const plat::Value& line : lines.AsArray()) add(line.AsString());
  }

  const std::string full = dir + file_name;
  LogEntryObserver observer;
  {
    std::lock_guard<std::mutex> lock(g_mirror_mutex);
    observer = g_observer;
  }
  if (observer) observer(full, bytes);
  if (const int code = FolderCodeQuietly(dir); code != 0) {
    NoteLogFailure(full, code);
    MsgBox("Fehler schreiben " + file_name + " - Bitte Service informieren!");
    WriteToFallback(full, bytes);
    return;
  }
  if (!ArchiveIfOversized(dir, file_name)) return;

  const int planned = PlannedFailure(FileOp::kOpen, full);
  const int code = planned != 0 ? planned : plat::os::AppendToFile(full, bytes).code();
  if (code != 0) {
    NoteLogFailure(full, code);
    MsgBox("Fehler Open " + file_name + " - Bitte Service informieren!");
    WriteToFallback(full, bytes);
  }
}

int JUV_PROTOKOLL(int mode, std::string_view text, int handle, std::string_view file,
                  bool frame, bool ansi) {
  std::string line(text);
  if (!line.empty() && ansi) line = CONV_BEDINGT_TOANSICP(line);
  const std::string path(file);

  switch (mode) {
    case kProtokollOpen: {
      if (plat::os::FileExists(path) && !JUV_FILEDELETE(path)) {
        (void)MELDUNG({.lines = {"Fehler beim Löschen der Datei:", path}, .picture = kPictureError});
        return 0;
      }
      const size_t last_backslash = path.rfind('\\');
      if (last_backslash != std::string::npos && last_backslash >= 3) {
        (void)JUV_CHECKPATH(path.substr(0, last_backslash));
      }
      const int created = FCreate(path);
      if (created < 0) {
        (void)MELDUNG({.lines = {"Fehler beim Anlegen der Datei:", path}, .picture = kPictureError});
        return 0;
      }
      if (frame) {
        const std::string title = line.empty()
                                      ? " JUV/" + std::string(kRuntimeName) + " Protokoll "
                                      : line + " ";
        (void)WriteLine(created, PublicVars().PRN + " " + title);
        (void)WriteLine(created, ProtocolTimeLine());
      }
      return created;
    }
    case kProtokollWrite:
      (void)WriteLine(handle, line);
      return handle;
    case kProtokollClose:
      if (frame) {
        (void)WriteLine(handle, "Protokoll - Ende");
        (void)WriteLine(handle, ProtocolTimeLine());
      }
      (void)FClose(handle);
      return 0;
    default:
      return handle;
  }
}

}  // namespace juv
