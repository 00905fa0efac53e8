#include "framework/access/version_check.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "framework/access/parameter_files.h"
#include "framework/access/parameter_line.h"
#include "framework/base/app_quit.h"
#include "framework/base/call_chain.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr std::string_view kDefaultProgramFolder = R"(C:\Tonvera\Progs\)";
constexpr std::string_view kFolderPlaceholder = "[AKT_PATH]";

bool RealStart(const std::vector<std::string>& argv, bool wait) {
  if (wait) return plat::os::RunAndWait(argv).ok();
  return plat::os::StartDetached(argv).ok();
}

std::mutex starter_mutex;
ProgramStarter starter;  // guarded by starter_mutex; empty: RealStart

bool Start(const std::vector<std::string>& argv, bool wait) {
  ProgramStarter current;
  {
    std::lock_guard<std::mutex> lock(starter_mutex);
    current = starter;
  }
  return current ? current(argv, wait) : RealStart(argv, wait);
}

size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

std::string FileName(std::string_view path) {
  const size_t cut = LastSeparator(path);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The newer rule: a later date, or the same date and a later "hh:mm:ss".
bool IsNewer(std::string_view a, std::string_view b) {
  const plat::Date date_a = JUV_FILEDATE(a);
  const plat::Date date_b = JUV_FILEDATE(b);
  if (date_a != date_b) return date_a > date_b;
  return JUV_FILETIME(a) > JUV_FILETIME(b);
}

std::string Stamp(std::string_view file) {
  return xb::Dtoc(JUV_FILEDATE(file)) + "  " + JUV_FILETIME(file);
}

[[noreturn]] void EndAfter(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  APPQUIT();
}

// The script may carry transfer commands with their log-ins: it is made
// readable by the owner alone before the first byte is written, then
// renamed over the old one.
plat::os::OsStatus WriteOwnerOnlyFile(std::string_view path, std::string_view bytes) {
  const std::filesystem::path host = plat::os::HostPath(path);
  std::string temp = (host.parent_path() / ("." + host.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return plat::os::OsStatus::FromErrno(errno, "create " + std::string(path));
  int err = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
  for (size_t done = 0; err == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), host.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return plat::os::OsStatus::FromErrno(err, "write " + std::string(path));
  }
  return plat::os::OsStatus::Ok();
}

}  // namespace

ProgramStarter SetProgramStarter(ProgramStarter replacement) {
  std::lock_guard<std::mutex> lock(starter_mutex);
  ProgramStarter previous = std::move(starter);
  starter = std::move(replacement);
  return previous;
}

std::string RunningProgramFile() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return plat::os::SystemPath(std::filesystem::path(std::string(buf, static_cast<size_t>(n))));
}

std::string ProgramFolder(std::string_view program_file) {
  const size_t cut = LastSeparator(program_file);
  if (cut == std::string_view::npos) return std::string(kDefaultProgramFolder);
  return std::string(program_file.substr(0, cut + 1));
}

std::string UpdateOrderFilePath() {
  return oMainWindow().JUV_Local_Home + R"(LOCAX\)" + std::string(kUpdateOrderFileName);
}

std::optional<UpdateOrder> ReadUpdateOrder(std::string_view path) {
  const std::vector<std::string> lines = ReadParameterFileLines(path);
  if (lines.size() < 2) return std::nullopt;
  UpdateOrder order{.source = lines[0], .target = lines[1]};
  if (lines.size() >= 3) {
    const std::optional<ParameterLineParts> parts = SplitParameterLine(lines[2]);
    if (parts) {
      const TypedHead head = SplitTypedHead(parts->head);
      if (head.type == 'C' && xb::Upper(head.name) == "TONVERA") order.data_root = parts->value;
    }
  }
  return order;
}

void CHECKVERSION() { CHECKVERSION(RunningProgramFile()); }

void CHECKVERSION(std::string_view running_program, VersionCheckMode mode) {
  CallGuard call("CHECKVERSION", __LINE__);
  const std::string running(running_program);
  std::string master = PublicVars().Tonvera + R"(\QPMASTER)";
  plat::Value master_path = master;
  if (JUV_GETPARAMETER("MasterPath", 'C', master_path)) master = master_path.AsString();

  const std::string master_copy = master + "\\" + FileName(running);
  if (running == master_copy) return;  // the master copy itself is running

  if (!plat::os::FileExists(master_copy)) {
    MELDUNG({.lines = {"Achtung: Die Masterkopie dieses Programms ist nicht vorhanden!",
                       "Es kann kein automatischer Update durchgefuehrt werden!",
                       "Master: " + plat::os::ShownPath(master_copy)},
             .picture = kPictureError});
    return;
  }
  if (!IsNewer(master_copy, running)) return;
  if (mode == VersionCheckMode::kReportOnly) {
    MELDUNG({.lines = {"Achtung: Neue Programmversion gefunden!", "Neue Version:",
                       Stamp(master_copy), "Aktuell gestartetes Programm:", Stamp(running),
                       "Ohne Benutzer wird nicht aktualisiert: der Auftrag läuft mit diesem "
                       "Programm.",
                       "Die Aktualisierung folgt beim nächsten Start mit Anzeige."},
             .title = "JUV Update",
             .icon = 5,
             .picture = kPictureInfo});
    return;
  }

  const std::string local_updater = ProgramFolder(running) + std::string(kUpdaterFileName);
  const std::string master_updater = master + "\\" + std::string(kUpdaterFileName);
  if (!plat::os::FileExists(local_updater) || IsNewer(master_updater, local_updater)) {
    if (!JUV_FILECOPY(master_updater, local_updater)) {
      EndAfter({"Die Aktualisierung des Programm JUV_UPD.EXE ist", "gescheitert!",
                "Quelle/Ziel:", plat::os::ShownPath(master_updater),
                plat::os::ShownPath(local_updater), "Bitte den Service anfordern - Abbruch!"});
    }
  }
  const std::string updater = plat::os::FileExists(local_updater) ? local_updater : master_updater;

  MELDUNG({.lines = {"Achtung: Neue Programmversion gefunden!", "Neue Version:", Stamp(master_copy),
                     "Aktuell gestartetes Programm:", Stamp(running),
                     "Update via: " + plat::os::ShownPath(updater), Stamp(updater),
                     "Die automatische Aktualisierung wird gestartet!"},
           .title = "JUV Update",
           .icon = 5,
           .picture = kPictureInfo});
  if (!plat::os::FileExists(updater)) {
    EndAfter({"Achtung: Updateprogramm nicht gefunden!", "Bitte den Service anfordern - Abbruch!"});
  }

  const std::string order_file = UpdateOrderFilePath();
  const plat::os::OsStatus written = WriteParameterFileLines(
      order_file, {master_copy, running, "Tonvera(C)=" + PublicVars().Tonvera});
  if (!written.ok()) {
    EndAfter({"Fehler bei Dateianlage!", "Datei: " + plat::os::ShownPath(order_file),
              "Fehler: " + std::to_string(-written.code()), FileErrorReason(written.code()),
              "Programm bricht ab - Service anfordern!"});
  }
  // A copy from a server that dropped the execute bits must still start
  // (failing that, the start below says so).
  if (updater == local_updater) (void)plat::os::MakeRunnable(local_updater);
  // Started on its own, so that this program can end and free its file.
  if (!Start({updater}, /*wait=*/false)) {
    EndAfter({"Achtung: Updateprogramm konnte nicht gestartet werden!",
              plat::os::ShownPath(updater), "Bitte den Service anfordern - Abbruch!"});
  }
  APPQUIT();
}

bool JUV_CREATEANDEXCECUTEBAT(std::vector<std::string>& lines,
                              std::optional<std::string_view> script, bool no_wait) {
  const std::string path =
      script ? std::string(*script) : oMainWindow().JUV_Local_Home + R"(LOCAX\TempStart.BAT)";
  const std::string folder = ProgramFolder(RunningProgramFile());
  // LF line ends: a CR would reach the shell as part of each command.
  std::string bytes;
  for (std::string& line : lines) {
    line = xb::StrTran(line, kFolderPlaceholder, folder);
    bytes += line + "\n";
  }
  const plat::os::OsStatus written = WriteOwnerOnlyFile(path, bytes);
  if (!written.ok()) {
    // An old script must not run in place of the new one.
    MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + plat::os::ShownPath(path),
                       "Fehler: " + std::to_string(-written.code()),
                       FileErrorReason(written.code()), "Bitte Service informieren!"},
             .picture = kPictureError});
    return false;
  }
  // The shell gets the script's host path; the starter hands arguments on
  // as they are.
  const std::string host = plat::text::Utf8ToCp1252(plat::os::HostPath(path).string());
  return Start({"/bin/sh", host}, /*wait=*/!no_wait);
}

}  // namespace juv
