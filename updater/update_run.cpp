#include "updater/update_run.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "platform/base/value.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

namespace fs = std::filesystem;

void Fail(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines),
           .title = std::string(kUpdateErrorTitle),
           .picture = kPictureError});
}

std::string Framed(std::string_view path) { return ">>>" + plat::os::ShownPath(path) + "<<<"; }

std::string ErrorLine(const plat::os::OsStatus& status) {
  return "Fehler: " + std::to_string(status.code()) + " " + status.message();
}

// The real folder of a file: links and "..", resolved; empty when it has none.
fs::path RealFolderOf(std::string_view file) {
  std::error_code ec;
  fs::path folder = fs::canonical(plat::os::HostPath(file).parent_path(), ec);
  return ec ? fs::path() : folder;
}

fs::path RealFolder(std::string_view folder) {
  std::error_code ec;
  fs::path real = fs::canonical(plat::os::HostPath(folder), ec);
  return ec ? fs::path() : real;
}

// The name on disk: the path mapping finds each existing component whatever
// its case, so "JUV_UTIL" names the file "juv_util".
std::string NameOnDisk(std::string_view file) {
  return plat::os::HostPath(file).filename().string();
}

bool InFolder(std::string_view file, std::string_view folder) {
  const fs::path real = RealFolder(folder);
  return !real.empty() && RealFolderOf(file) == real;
}

// True also when the path cannot be looked at: what cannot be checked is not
// trusted.
bool OthersMayWrite(std::string_view path) {
  struct stat st;
  if (::stat(plat::os::HostPath(path).c_str(), &st) != 0) return true;
  return (st.st_mode & S_IWOTH) != 0;
}

// The first folder above the real place of `path` (links resolved) in which
// anyone may rename or replace entries: written by all and not sticky. There
// anyone could put a master folder or a master copy of their own in place of
// the real one. nullopt when there is none; a path that cannot be looked at
// is its own answer.
std::optional<fs::path> FolderAboveOpenToAll(std::string_view path) {
  std::error_code ec;
  const fs::path real = fs::canonical(plat::os::HostPath(path), ec);
  if (ec) return plat::os::HostPath(path);
  for (fs::path folder = real.parent_path();; folder = folder.parent_path()) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return folder;
    if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0) return folder;
    if (folder == folder.parent_path()) return std::nullopt;
  }
}

struct Fingerprint {
  int64_t size = 0;
  std::string sha256{};
};

std::optional<Fingerprint> FingerprintOf(std::string_view file) {
  plat::os::OsResult<std::string> bytes = plat::os::ReadWholeFile(file);
  if (!bytes.ok()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes->data(), bytes->size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    return std::nullopt;
  }
  return Fingerprint{static_cast<int64_t>(bytes->size()),
                     std::string(reinterpret_cast<const char*>(digest), length)};
}

// Gives `file` the permission bits of `like`; the time of last change stays.
plat::os::OsStatus TakeOverMode(std::string_view like, std::string_view file) {
  const std::string what = "chmod " + std::string(file);
  struct stat st;
  if (::stat(plat::os::HostPath(like).c_str(), &st) != 0) {
    return plat::os::OsStatus::FromErrno(errno, what);
  }
  if (::chmod(plat::os::HostPath(file).c_str(), st.st_mode & 0777) != 0) {
    return plat::os::OsStatus::FromErrno(errno, what);
  }
  return plat::os::OsStatus::Ok();
}

std::string Folder(std::string_view file) {
  const size_t cut = file.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string() : std::string(file.substr(0, cut + 1));
}

void HookPause(const UpdateHooks& hooks, int hundredths) {
  if (hooks.pause) {
    hooks.pause(hundredths);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * hundredths));
  }
}

}  // namespace

std::string FileStamp(std::string_view file) {
  return plat::xbase::Dtoc(JUV_FILEDATE(file)) + " " + JUV_FILETIME(file);
}

std::string ByteCount(int64_t bytes) {
  return plat::xbase::Transform(plat::Value(static_cast<double>(bytes)), "@E 99,999,999.99");
}

std::optional<AcceptedOrder> ReadAcceptedOrder(const UpdatePlaces& places) {
  SetMeldeZeile("Einlesen " + plat::os::ShownPath(places.order_file) + "...");
  const std::vector<std::string> lines = JUV_READFILE(places.order_file);
  if (lines.size() < 2 || lines.size() > 3) {
    Fail({"Fehler in Datei:", plat::os::ShownPath(places.order_file),
          "Datei enthaelt: " + std::to_string(lines.size()) + " Zeilen!",
          "(Soll: 2-3 Zeilen) - Programm bricht ab!"});
    return std::nullopt;
  }
  AcceptedOrder order{.source = lines[0], .target = lines[1]};
  if (!plat::os::FileExists(order.source)) {
    Fail({"Update-Quelle nicht vorhanden:", Framed(order.source), "Programm bricht ab!"});
    return std::nullopt;
  }
  if (!plat::os::FileExists(order.target)) {
    Fail({"Update-Ziel nicht vorhanden:", Framed(order.target), "Programm bricht ab!"});
    return std::nullopt;
  }
  if (!InFolder(order.source, places.master_folder) ||
      NameOnDisk(order.source) != kInstalledProgramName) {
    Fail({"Update-Quelle ist nicht die Masterkopie:", Framed(order.source),
          "Master-Verzeichnis: " + plat::os::ShownPath(places.master_folder),
          "Programm bricht ab!"});
    return std::nullopt;
  }
  if (OthersMayWrite(places.master_folder)) {
    Fail({"Master-Verzeichnis ist fuer alle beschreibbar:",
          plat::os::ShownPath(places.master_folder),
          "Update nicht zulaessig - Programm bricht ab!"});
    return std::nullopt;
  }
  if (OthersMayWrite(order.source)) {
    Fail({"Masterkopie ist fuer alle beschreibbar:", plat::os::ShownPath(order.source),
          "Update nicht zulaessig - Programm bricht ab!"});
    return std::nullopt;
  }
  for (const std::string_view path :
       {std::string_view(places.master_folder), std::string_view(order.source)}) {
    if (const std::optional<fs::path> open = FolderAboveOpenToAll(path)) {
      Fail({"Master-Verzeichnis ist fuer alle beschreibbar:",
            plat::os::ShownPath(places.master_folder),
            "Beschreibbar: " + plat::os::ShownPath(plat::os::SystemPath(*open)),
            "Update nicht zulaessig - Programm bricht ab!"});
      return std::nullopt;
    }
  }
  if (!InFolder(order.target, places.program_folder) ||
      NameOnDisk(order.target) != kInstalledProgramName) {
    Fail({"Update-Ziel ist nicht das installierte Programm:", Framed(order.target),
          "Installiert: " +
              plat::os::ShownPath(places.program_folder + std::string(kInstalledProgramName)),
          "Programm bricht ab!"});
    return std::nullopt;
  }
  order.source_stamp = FileStamp(order.source);
  order.target_stamp = FileStamp(order.target);
  return order;
}

bool InstallNewProgram(const AcceptedOrder& order, const UpdateHooks& hooks) {
  const std::optional<Fingerprint> master = FingerprintOf(order.source);
  if (!master) {
    Fail({"Update-Quelle kann nicht gelesen werden:", Framed(order.source), "Programm bricht ab!"});
    return false;
  }
  // Beside the installed program, so that the rename stays on its file system.
  const std::string temp = Folder(order.target) + "." + std::string(kInstalledProgramName) + "." +
                           std::to_string(::getpid()) + ".neu";
  (void)plat::os::FileDelete(temp);  // left by a run that died here
  struct RemoveTemp {
    const std::string& path;
    bool keep = false;
    ~RemoveTemp() {
      if (!keep) (void)plat::os::FileDelete(path);
    }
  } remove_temp{temp};

  const plat::os::OsStatus copied =
      hooks.copy ? hooks.copy(order.source, temp)
                 : plat::os::FileCopy(order.source, temp, plat::os::IfExists::kFail);
  if (!copied.ok()) {
    Fail({"Update gescheitert!", "Kopie nach: " + plat::os::ShownPath(temp), ErrorLine(copied),
          "Das bisherige Programm bleibt erhalten.", "Programm bricht ab!"});
    return false;
  }
  const std::optional<Fingerprint> copy = FingerprintOf(temp);
  if (!copy || copy->size != master->size || copy->sha256 != master->sha256) {
    std::vector<std::string> lines = {"Update gescheitert!",
                                      "Kopiert: " + ByteCount(copy ? copy->size : 0) + " Bytes",
                                      "Quelle: " + ByteCount(master->size) + " Bytes"};
    if (copy && copy->size == master->size) lines.push_back("Pruefsumme der Kopie weicht ab!");
    lines.push_back("Das bisherige Programm bleibt erhalten.");
    lines.push_back("Programm bricht ab!");
    Fail(std::move(lines));
    return false;
  }
  // The new program runs as the old one did: a master copy that lost its
  // execute bits on the way to the server must not leave a program that
  // nobody can start.
  const plat::os::OsStatus mode = TakeOverMode(order.target, temp);
  if (!mode.ok()) {
    Fail({"Update gescheitert!", "Kopie nach: " + plat::os::ShownPath(temp), ErrorLine(mode),
          "Das bisherige Programm bleibt erhalten.", "Programm bricht ab!"});
    return false;
  }
  const plat::os::OsStatus renamed =
      plat::os::FileRename(temp, order.target, plat::os::IfExists::kReplace);
  if (!renamed.ok()) {
    Fail({"Update gescheitert!", "Neues Programm konnte nicht eingesetzt werden:",
          Framed(order.target), ErrorLine(renamed), "Programm bricht ab!"});
    return false;
  }
  remove_temp.keep = true;
  return true;
}

void RemoveUpdateOrder(const UpdatePlaces& places) {
  if (!JUV_FILEDELETE(places.order_file)) {
    Fail({"Fehler beim Loeschen der Datei:", plat::os::ShownPath(places.order_file),
          "(Update aber erfolgreich abgeschlossen.)"});
  }
}

bool STARTNEW(std::string_view program, const UpdateHooks& hooks) {
  const std::vector<std::string> argv = {std::string(program)};
  const bool started = program.size() > 3 && (hooks.start ? hooks.start(argv, /*wait=*/false)
                                                          : plat::os::StartDetached(argv).ok());
  if (!started) {
    Fail({"Fehler StartNew( cProgramm ), cProgramm:", plat::os::ShownPath(program),
          "(Update aber erfolgreich abgeschlossen.)"});
  }
  return started;
}

std::optional<std::string> CarryOutUpdate(const UpdatePlaces& places, const UpdateHooks& hooks,
                                          const UpdateObserver& observer) {
  const std::optional<AcceptedOrder> order = ReadAcceptedOrder(places);
  if (!order) return std::nullopt;
  if (observer.accepted) observer.accepted(*order);
  SetMeldeZeile("Update...");
  HookPause(hooks, 300);  // JUV_UTIL, which started us, ends meanwhile
  if (!InstallNewProgram(*order, hooks)) return std::nullopt;
  SetMeldeZeile("Erfolgreich installiert!");
  if (observer.installed) observer.installed();
  RemoveUpdateOrder(places);
  return order->target;
}

int RunUpdate(const UpdatePlaces& places, const UpdateHooks& hooks,
              const UpdateObserver& observer) {
  const std::optional<std::string> program = CarryOutUpdate(places, hooks, observer);
  if (!program) return kUpdateFailed;
  MELDUNG({.lines = {"Neues Programm installiert:", plat::os::ShownPath(*program),
                     "Ohne Anzeige nicht gestartet - es laeuft beim naechsten Aufruf."},
           .title = "JUV Update",
           .picture = kPictureInfo});
  return kUpdateDone;
}

}  // namespace juv
