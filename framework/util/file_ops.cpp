#include "framework/util/file_ops.h"

#include <cerrno>
#include <string>

#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/file_faults.h"
#include "framework/util/logs.h"
#include "framework/util/low_level_file.h"
#include "platform/base/value.h"
#include "platform/os/directory.h"
#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

using plat::xbase::Upper;

bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

int DeleteCode(std::string_view file) {
  if (const int planned = PlannedFailure(FileOp::kDelete, file); planned != 0) return planned;
  const int code = plat::os::FileDelete(file).code();
  // Gone in the meantime (another workstation was quicker): that is what we wanted.
  if (code == plat::os::kFileNotFound || code == plat::os::kPathNotFound) return 0;
  return code;
}

int RenameCode(std::string_view from, std::string_view to) {
  if (const int planned = PlannedFailure(FileOp::kRename, from); planned != 0) return planned;
  return plat::os::FileRename(from, to).code();
}

thread_local int t_dirneu_code = 0;  // why this thread's last JUV_DIRNEU failed; 0: unknown

int MakeDirCode(std::string_view folder) {
  if (const int planned = PlannedFailure(FileOp::kMakeDir, folder); planned != 0) return planned;
  const int code = plat::os::MakeDir(folder).code();
  return code == plat::os::kAlreadyExists ? 0 : code;
}

// Whether the source can be opened for reading (only asked after a failed copy,
// since it reads the file).
bool SourceOpens(std::string_view source) {
  const int handle = FOpen(source, kOpenRead);
  if (handle < 0) return false;
  (void)FClose(handle);
  return true;
}

void ReportCopyFailure(bool show_messages, std::vector<std::string> shown,
                       std::vector<std::string> logged) {
  if (show_messages) {
    (void)MELDUNG({.lines = std::move(shown), .picture = kPictureError});
    return;
  }
  plat::ValueArray lines;
  for (std::string& line : logged) lines.emplace_back(std::move(line));
  // Our texts and paths are 1252 already; a conversion from the tables' code
  // page would garble their umlauts.
  JUV_SYSLOG(plat::Value(std::move(lines)), kErrorLogFile);
}

// The single plain file `file` lists as, or nothing; a missing file is shown.
// A mask counts as existing when it matches anything.
std::optional<plat::os::DirEntry> ListedFile(std::string_view file, std::string_view routine) {
  auto rows = plat::os::ListDirectory(file);
  const bool is_mask = file.find_first_of("*?") != std::string_view::npos;
  const bool exists = is_mask ? rows.ok() && !rows->empty() : plat::os::FileExists(file);
  if (!exists) {
    (void)MELDUNG({.lines = {"Funktionsfehler Aufruf " + std::string(routine) + "()",
                             "Datei existiert nicht:", std::string(file),
                             "Bitte Service anfordern!"},
                   .picture = kPictureError});
    return std::nullopt;
  }
  if (!rows.ok() || rows->size() != 1) return std::nullopt;
  return rows->front();
}

std::string ThreeDigits(int n) {
  std::string s = std::to_string(n);
  return std::string(3 - s.size(), '0') + s;
}

}  // namespace

std::string FileErrorReason(int code) {
  const int shown = code < 0 ? -code : code;
  if (shown == -plat::os::kDiskFull) return "Der Datenträger ist voll!";
  if (shown == plat::os::kUnnamedBase + EFBIG) return "Die Datei ist zu groß für den Datenträger!";
  if (shown == -plat::os::kAccessDenied || shown == -plat::os::kWriteProtected) {
    return "Keine Zugriffsrechte!";
  }
  if (shown == -plat::os::kPathNotFound || shown == -plat::os::kFileNotFound) {
    return "Ungültiges Verzeichnis!";
  }
  return "Schreibfehler des Systems!";
}

bool JUV_FILEDELETE(std::string_view file, bool show_messages) {
  if (!plat::os::FileExists(file)) return true;
  for (;;) {
    const int code = DeleteCode(file);
    if (code == 0) return true;
    if (!show_messages) return false;

    std::vector<std::string> lines = {"Fehler beim Löschen der Datei:", std::string(file),
                                      "Fehler Nr.: " + std::to_string(-code)};
    const std::string upper = Upper(file);
    if (Contains(upper, ".LL")) {
      lines.push_back("Ist vielleicht in einem anderen Fenster der List&&Label-");
      lines.push_back("Viewer mit der Datei geöffnet?");
    }
    if (Contains(upper, ".TXT") || Contains(upper, ".CSV") || Contains(upper, ".DBF")) {
      lines.push_back("Ist vielleicht in einem anderen Fenster die Datei");
      lines.push_back("mit Excel (o.ä.) geöffnet?");
    }
    lines.push_back("Neuer Löschversuch?");
    constexpr int kRetry = 10;  // this dialog's retry key is 10, not 13
    const int key = MELDUNG({.lines = std::move(lines),
                             .buttons = {{kRetry, "~Ja"}, {kKeyEsc, "Ignorieren"}},
                             .picture = kPictureError});
    if (key != kRetry) return false;
  }
}

bool JUV_FILECOPY(std::string_view source, std::string_view target, bool show_messages) {
  const std::string target_text(target);
  const std::string source_text(source);
  const size_t last_backslash = target.find_last_of("\\/");
  std::string folder = last_backslash == std::string_view::npos
                           ? target_text
                           : target_text.substr(0, last_backslash);
  if (last_backslash != std::string_view::npos) (void)JUV_CHECKPATH(folder);

  if (!plat::os::DirExists(folder)) {
    const bool bare_drive = !folder.empty() && folder.back() == ':';
    const std::string shown_folder = bare_drive ? folder + "\\" : folder;
    if (!bare_drive || !plat::os::DirExists(shown_folder)) {
      ReportCopyFailure(show_messages,
                        {"Fehler Aufruf JUV_FileCopy()", "ZielPfad nicht vorhanden:", shown_folder},
                        {"Fehler Aufruf JUV_FileCopy()",
                         "ZielPfad nicht vorhanden: " + folder + "\\"});
      return false;
    }
  }

  if (!plat::os::FileExists(source)) {
    ReportCopyFailure(show_messages,
                      {"Fehler Aufruf JUV_FileCopy()", "Quelldatei nicht vorhanden:", source_text},
                      {"Fehler Aufruf JUV_FileCopy()", "Quelldatei nicht vorhanden: " + source_text});
    return false;
  }

  // An existing target is not deleted first: the copy replaces it only once it
  // is complete, so a failed copy keeps the old file.

  if (target.empty() || target.front() != '\\') {
    const bool on_drive = target.size() >= 2 && target[1] == ':';
    std::optional<uint64_t> free = PlannedFreeSpace();
    if (!free) {
      auto space = plat::os::FreeSpace(on_drive ? target.substr(0, 2) : std::string_view(folder));
      if (space.ok()) free = *space;
    }
    const double needed = JUV_FILESIZE(source);
    if (free && static_cast<double>(*free) < needed) {
      const std::string drive = on_drive ? std::string(1, target.front()) : folder;
      std::vector<std::string> lines = {
          "Nicht genügend freier Speicherplatz auf Laufwerk " + drive + ":",
          "Freier Platz:" +
              plat::xbase::Transform(plat::Value(static_cast<double>(*free)), "@E 999,999,999") +
              " Byte",
          "benötigter Platz:" + plat::xbase::Transform(plat::Value(needed), "@E 999,999,999") +
              " Byte"};
      ReportCopyFailure(show_messages, lines, lines);
      return false;
    }
  }

  for (;;) {
    bool source_readable = PlannedFailure(FileOp::kOpen, source) == 0;
    if (source_readable) {
      if (plat::os::FileCopy(source, target, plat::os::IfExists::kReplace).ok()) return true;
      source_readable = SourceOpens(source);
      // The target side failed (full disk, no rights): no message, as before.
      if (source_readable) return false;
    }
    if (!show_messages) {
      ReportCopyFailure(false, {},
                        {"Fehler beim Kopieren einer Datei (Quelle konnte nicht Readonly geöffnet "
                         "werden, Message ausgeschaltet):",
                         "Quelldatei: " + source_text, "Zieldatei: " + target_text});
      return false;
    }
    const int key = MELDUNG({.lines = {"Die Quelldatei:", source_text,
                                       "existiert, es kann aber nicht darauf zugegriffen werden!",
                                       "Bitte prüfen Sie, ob die Datei in einem anderen Fenster",
                                       "geöffnet ist und schließen Sie dieses ggf.",
                                       "Neuer Versuch oder Funktion abbrechen?"},
                             .buttons = {{kKeyReturn, "Neuer Versuch"}, {kKeyEsc, "~Abbruch"}},
                             .picture = kPictureQuestion});
    if (key != kKeyReturn) return false;
  }
}

bool JUV_FILERENAME(std::string_view old_path, std::string_view new_path, bool show_messages) {
  const int code = RenameCode(old_path, new_path);
  if (code == 0) return true;
  std::string reason;
  switch (code) {
    case plat::os::kFileNotFound: reason = "Datei nicht gefunden"; break;
    case plat::os::kPathNotFound: reason = "Ungültiger Pfad"; break;
    case plat::os::kAccessDenied: reason = "Zugriff verweigert"; break;
    case plat::os::kNotSameDevice: reason = "Neue Datei auf anderem Laufwerk"; break;
    case plat::os::kAlreadyExists: reason = "Neue Datei existiert bereits"; break;
    default: reason = "Fehler Nr. " + std::to_string(code); break;
  }
  if (show_messages) {
    const int key = MELDUNG({.lines = {"Fehler beim Umbenennen einer Datei!", "Dateiname alt:",
                                       std::string(old_path), "Dateiname neu:",
                                       std::string(new_path), "Fehler: " + reason,
                                       "Weiter machen oder Programm abbrechen?"},
                             .buttons = {{10, "Weiter"}, {kKeyEsc, "Abbruch"}},
                             .picture = kPictureError});
    if (key == kKeyEsc) APPQUIT();
  }
  return false;
}

double JUV_FILESIZE(std::string_view file) {
  auto row = ListedFile(file, "JUV_FileSize");
  return row ? static_cast<double>(row->size) : 0;
}

plat::Date JUV_FILEDATE(std::string_view file) {
  auto row = ListedFile(file, "JUV_FileDate");
  return row ? row->date : plat::Date();
}

std::string JUV_FILETIME(std::string_view file) {
  auto row = ListedFile(file, "JUV_FileTime");
  return row ? row->time : std::string();
}

bool JUV_DIRNEU(std::string_view folder) {
  t_dirneu_code = 0;
  const std::string path(folder);
  if (!path.empty() && path.back() == ':') return true;
  const bool on_drive = path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]);
  const bool on_share = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
  const bool host_path = !path.empty() && path[0] == '/';  // a data root such as /srv/tonvera
  if (!on_drive && !on_share && !host_path) {
    (void)MELDUNG({.lines = {"Aufruf JUV_DirNeu() mit falschem Parameter:", path},
                   .picture = kPictureError});
    return false;
  }

  // The whole path first, then each parent while its separator stands after
  // the third character (so "C:\" and the share's "\\" are never cut).
  std::vector<std::string> levels = {path};
  for (std::string level = path;;) {
    const size_t cut = level.find_last_of("\\/");
    if (cut == std::string::npos || cut < 3) break;
    level = level.substr(0, cut);
    levels.push_back(level);
  }
  if (on_share) levels.resize(levels.size() >= 2 ? levels.size() - 2 : 0);  // computer and share

  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    const std::string& level = *it;
    if (level.empty() || level.back() == '$' || plat::os::DirExists(level)) continue;
    const int code = MakeDirCode(level);
    if (code == 0) continue;
    t_dirneu_code = code;
    const char* reason = code == plat::os::kPathNotFound   ? "Ungültiges Verzeichnis!"
                         : code == plat::os::kAccessDenied ? "Keine Zugriffsrechte!"
                                                           : "Fehlercode nicht definiert!";
    (void)MELDUNG({.lines = {"Fehler beim Anlegen eines Verzeichnisses:", level,
                             "Fehler Nr.: " + std::to_string(code), reason},
                   .picture = kPictureError});
    return false;
  }
  return true;
}

bool JUV_CHECKPATH(std::string_view folder, bool check_only) {
  std::string path(folder);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (!path.empty() && path.back() == ':') return true;
  if (plat::os::DirExists(path)) return true;
  if (check_only) return false;
  if (!JUV_DIRNEU(path)) {
    // This box ends the program, so its entry in the error log is all the
    // service sees: it says why, as every file of the system is named.
    std::vector<std::string> lines = {"Pfad konnte nicht angelegt werden:", path};
    if (t_dirneu_code != 0) {
      lines.push_back("Fehler: " + std::to_string(-t_dirneu_code));
      lines.push_back(FileErrorReason(t_dirneu_code));
    }
    lines.emplace_back("Programm bricht ab!");
    (void)MELDUNG({.lines = std::move(lines), .picture = kPictureError});
    APPQUIT();
  }
  return true;
}

bool JUV_VERZEICHNIS_LOESCHEN(std::string_view folder) {
  std::string path = plat::xbase::AllTrim(folder);
  if (path.empty() || path.back() != '\\') path += '\\';
  for (const std::string& name : JUV_FILESEEK(path + "*.*")) {
    if (!JUV_FILEDELETE(path + name)) return false;
  }
  return true;
}

std::vector<std::string> JUV_GET_SUBDIRECTORIES(std::string_view mask) {
  std::vector<std::string> names;
  auto rows = plat::os::ListDirectory(mask, "D");
  if (!rows.ok()) return names;
  for (const plat::os::DirEntry& row : *rows) {
    if (Contains(row.attributes, "D") && !row.name.empty() && row.name.front() != '.') {
      names.push_back(row.name);
    }
  }
  return names;
}

std::vector<std::string> JUV_FILESEEK(std::string_view mask,
                                      std::optional<std::string_view> attributes) {
  std::vector<std::string> names;
  auto rows = plat::os::ListDirectory(mask, attributes.value_or(std::string_view()));
  if (!rows.ok()) return names;
  for (const plat::os::DirEntry& row : *rows) names.push_back(row.name);
  return names;
}

std::optional<std::string> GET_TEMPKOPIEFILENAME(std::string_view extension) {
  const std::string prefix = LocalTempFolder() + "TonveraTempfile_";
  for (int n = 0; n <= 999; ++n) {
    std::string candidate = prefix + ThreeDigits(n) + "." + std::string(extension);
    if (!plat::os::FileExists(candidate) || JUV_FILEDELETE(candidate, false)) return candidate;
  }
  (void)MELDUNG({.lines = {"Kein freier Name für eine temporäre Kopie in:", LocalTempFolder(),
                           prefix + "000." + std::string(extension) + " bis 999 sind belegt!",
                           "Bitte Service informieren!"},
                 .picture = kPictureError});
  return std::nullopt;
}

std::string LocalTempFolder() {
  std::string folder = oMainWindow().JUV_Local_Temp;
  if (folder.empty()) return R"(C:\TEMP\)";
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace juv
