#include "util/app/workstation_home.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "framework/access/instance_lock.h"
#include "framework/access/parameter_files.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/os/directory.h"
#include "platform/os/environment.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"
#include "util/app/app_start.h"

namespace juv {
namespace {

namespace os = plat::os;

std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::string JoinCr(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\r';
    text += lines[i];
  }
  return text;
}

// Copies one file and checks that the copy has the source's size.
bool CopyChecked(const std::string& from, const std::string& to, LocalCopyReport& report) {
  const os::OsStatus copied = os::FileCopy(from, to, os::IfExists::kReplace);
  const os::OsResult<int64_t> source_size = os::FileSize(from);
  const os::OsResult<int64_t> target_size = os::FileSize(to);
  if (!copied.ok() || !source_size.ok() || !target_size.ok() ||
      source_size.value() != target_size.value()) {
    report.ok = false;
    report.failed = to;
    return false;
  }
  report.copied.push_back(to);
  return true;
}

bool CopyTree(const std::string& from, const std::string& to, LocalCopyReport& report) {
  if (!os::MakeDirs(to).ok()) {
    report.ok = false;
    report.failed = to;
    return false;
  }
  os::OsResult<std::vector<os::DirEntry>> entries = os::ListDirectory(from + "*.*", "DH");
  if (!entries.ok()) {
    report.ok = false;
    report.failed = from;
    return false;
  }
  for (const os::DirEntry& entry : entries.value()) {
    const bool folder = entry.attributes.find('D') != std::string::npos;
    const bool done = folder ? CopyTree(from + entry.name + "\\", to + entry.name + "\\", report)
                             : CopyChecked(from + entry.name, to + entry.name, report);
    if (!done) return false;
  }
  return true;
}

std::mutex g_lock_mutex;
std::optional<InstanceLock> g_instance_lock;  // guarded by g_lock_mutex

std::string SocketHostPath(std::string_view home) {
  const std::string program = plat::xbase::AllTrim(PublicVars().PRN);
  return os::HostPath(std::string(home) + program + ".SOCK").string();
}

bool FillAddress(const std::string& host_path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (host_path.empty() || host_path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, host_path.c_str(), host_path.size() + 1);
  return true;
}

// Ends its thread and removes its socket however the program ends.
struct Listener {
  Listener() = default;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
    stop.store(true);
    if (thread.joinable()) thread.join();
    if (socket >= 0) {
      ::close(socket);
      ::unlink(host_path.c_str());
    }
  }
  std::thread thread;
  std::atomic<bool> stop{false};
  int socket = -1;
  std::string host_path;
};
std::mutex g_raise_mutex;
RaiseRequest g_raise;  // guarded by g_raise_mutex

void RaiseByHandler() {
  RaiseRequest raise;
  {
    std::lock_guard<std::mutex> guard(g_raise_mutex);
    raise = g_raise;
  }
  if (raise) raise();
}

std::mutex g_listener_mutex;
std::unique_ptr<Listener> g_listener;  // guarded by g_listener_mutex

}  // namespace

std::optional<std::string> PerUserBase(std::string_view home_drive, std::string_view home_path) {
  std::string base = std::string(home_drive) + std::string(home_path);
  if (base.size() < 3) return std::nullopt;
  return WithBackslash(std::move(base));
}

LocalCopyReport CopyLocalFolders(std::string_view install, std::string_view home) {
  LocalCopyReport report;
  const std::string from(install);
  const std::string to(home);
  for (std::string_view folder : kLocalFolders) {
    const std::string source = from + std::string(folder);
    if (!os::DirExists(source)) continue;
    if (!CopyTree(source + "\\", to + std::string(folder) + "\\", report)) return report;
  }
  if (os::FileExists(from + "termin.dbf")) {
    os::OsResult<std::vector<os::DirEntry>> files = os::ListDirectory(from + "termin*.*");
    if (files.ok()) {
      for (const os::DirEntry& file : files.value()) {
        if (!CopyChecked(from + file.name, to + file.name, report)) return report;
      }
    }
  }
  return report;
}

void Check_Multiuser() {
  MainWindowConfig& config = oMainWindow();
  config.JUV_Local_Home = std::string(kInstallFolder);
  config.JUV_Local_Temp = std::string(kInstallTempFolder);
  if (!os::FileExists(kMultiUserMarker)) return;

  const std::string drive = os::GetEnv("HOMEDRIVE");
  const std::string path = os::GetEnv("HOMEPATH");
  const std::string appdata = os::GetEnv("APPDATA");
  const std::optional<std::string> base = PerUserBase(drive, path);
  if (!base) {
    MsgBox(JoinCr({"Tonvera Multiuserbetrieb eingeschaltet,",
                   "aber Environmentvariablen HOMEDRIVE/HOMEPATH", "bzw. APPDATA ungültig!",
                   "HOMEDRIVE=" + drive, "HOMEPATH=" + path, "APPDATA=" + appdata,
                   "cLocalHome=" + drive + path, "Abbruch"}));
    APPQUIT();
  }
  const std::string home = *base + R"(Tonvera\)";
  const std::string temp = home + R"(Sort\)";
  if (os::FileExists(home + R"(LOCAX\JUVPARAM.INI)")) {
    config.JUV_Local_Home = home;
    config.JUV_Local_Temp = temp;
    return;
  }

  // First start of this user: the installation's local folders become the
  // user's own. The copy is made here and checked, not left to a console.
  MsgBox(JoinCr({"1. Start Multiuser-Tonvera", "Userdaten werden erzeugt", "HOMEDRIVE=" + drive,
                 "HOMEPATH=" + path, "APPDATA=" + appdata, "Tonvera/cLocalHome=" + *base,
                 "Neuer lokaler Pfad Tonvera-Daten: " + os::ShownPath(*base + "Tonvera"),
                 "Bitte OK klicken..."}),
         kMultiUserTitle);
  const bool made = os::MakeDirs(home).ok() && os::MakeDirs(temp).ok();
  const LocalCopyReport report =
      made ? CopyLocalFolders(kInstallFolder, home) : LocalCopyReport{false, {}, home};
  if (!report.ok) {
    MELDUNG({.lines = {"Userdaten konnten nicht angelegt werden:", os::ShownPath(report.failed),
                       "Bitte Service informieren!"},
             .picture = kPictureError});
    APPQUIT();
  }
  config.JUV_Local_Home = home;
  config.JUV_Local_Temp = temp;
  MsgBox(JoinCr({"Userdaten wurden angelegt in:", os::ShownPath(home),
                 "Lokales TEMP-Verzeichnis:", os::ShownPath(temp),
                 "Programm wird beendet - bitte erneut starten!", "OK klicken zum Beenden..."}),
         kMultiUserTitle);
  NoteNormalEnd();
  APPQUIT();
}

std::string StartParameterHandOverPath(std::string_view home) {
  return std::string(home) + plat::xbase::AllTrim(PublicVars().PRN) + "_juv_start_parameter.txt";
}

bool WriteStartParameterHandOver(std::string_view home, std::string_view parameter) {
  return os::WriteFileAtomic(StartParameterHandOverPath(home), std::string(parameter) + "\r\n")
      .ok();
}

std::optional<std::string> TakeStartParameterHandOver(std::string_view home) {
  const std::string path = StartParameterHandOverPath(home);
  if (!os::FileExists(path)) return std::nullopt;
  const std::vector<std::string> lines = ReadParameterFileLines(path);
  (void)os::FileDelete(path);
  if (lines.size() != 1) return std::nullopt;
  return lines[0];
}

void JUV_ToTopIfRuns(std::optional<std::string_view> start_parameter) {
  const std::string home = oMainWindow().JUV_Local_Home;
  plat::Result<InstanceLock> lock = InstanceLock::Acquire(home, PublicVars().PRN);
  if (lock.ok()) {
    {
      std::lock_guard<std::mutex> guard(g_lock_mutex);
      g_instance_lock.emplace(std::move(lock).value());
    }
    ListenForSecondStarts(home, &RaiseByHandler);
    return;
  }
  if (lock.status().kind() != plat::Status::Kind::kLocked) return;  // no lock file: start anyway

  int answer = kKeyEsc;
  if (oMainWindow().lMehrfachaufruf) {
    answer = MELDUNG({.lines = {"Achtung:", "Das Programm ist bereits gestartet!",
                                "Der Mehrfachaufruf ist laut .ini gestattet, möchten Sie",
                                "eine weitere Instanz des Programms starten?",
                                "Klicken Sie 'Nein' um die laufende Instanz zu aktivieren,",
                                "'Ja' um eine weitere Instanz zu starten."},
                      .buttons = {{kKeyEsc, "~Nein"}, {kKeyReturn, "~Ja"}},
                      .picture = kPictureQuestion});
  }
  if (answer != kKeyEsc) return;
  if (start_parameter) (void)WriteStartParameterHandOver(home, *start_parameter);
  (void)RequestRaise(home);
  NoteNormalEnd();
  APPQUIT();
}

void SetRaiseHandler(RaiseRequest raise) {
  std::lock_guard<std::mutex> guard(g_raise_mutex);
  g_raise = std::move(raise);
}

void ListenForSecondStarts(std::string_view home, RaiseRequest raise) {
  std::lock_guard<std::mutex> guard(g_listener_mutex);
  if (g_listener) return;
  auto listener = std::make_unique<Listener>();
  listener->host_path = SocketHostPath(home);
  sockaddr_un address;
  if (!FillAddress(listener->host_path, address)) return;
  listener->socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener->socket < 0) return;
  // Only the lock holder gets here, so a socket file left by a crashed
  // instance can go.
  ::unlink(listener->host_path.c_str());
  if (::bind(listener->socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener->socket, 4) != 0) {
    return;  // the destructor closes the socket
  }
  Listener* self = listener.get();
  listener->thread = std::thread([self, raise] {
    while (!self->stop.load()) {
      pollfd wait{self->socket, POLLIN, 0};
      if (::poll(&wait, 1, 200) <= 0) continue;
      const int peer = ::accept(self->socket, nullptr, nullptr);
      if (peer < 0) continue;
      ::close(peer);
      if (raise) raise();
    }
  });
  g_listener = std::move(listener);
}

bool RequestRaise(std::string_view home) {
  sockaddr_un address;
  if (!FillAddress(SocketHostPath(home), address)) return false;
  const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (peer < 0) return false;
  const bool reached = ::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(peer);
  return reached;
}

void StopListening() {
  std::unique_ptr<Listener> listener;
  {
    std::lock_guard<std::mutex> guard(g_listener_mutex);
    listener = std::move(g_listener);
  }
  // The listener's destructor ends its thread outside the lock.
}

}  // namespace juv
