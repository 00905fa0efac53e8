#include "platform/sql/session_registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "platform/os/atomic_file.h"
#include "platform/text/case_1252.h"

namespace plat::sql {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kDataSuffix = ".ses";
constexpr std::string_view kKillSuffix = ".kill";
constexpr std::string_view kMagic = "JUVSESSION 1";

// A write lock on the whole file through this descriptor, without waiting.
// Open-file-description locks, not flock: on NFS flock is carried out as a
// POSIX lock, so a probe from the session's own process would succeed on its
// lock file and, closing, drop the session's lock with it.
bool TryLockWholeFile(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      out += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string NewId() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string clean;
  for (const char* p = host; *p; ++p) {
    const char c = *p;
    clean += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? c : '_';
  }
  std::random_device rd;
  char random[17];
  snprintf(random, sizeof random, "%08x%08x", rd(), rd());
  return clean + "-" + std::to_string(getpid()) + "-" + random;
}

// Readers on other workstations see the old record or the new one, never a
// half-written one; a failure keeps the old one and names the file.
Status WriteFileReplacing(const fs::path& path, const std::string& bytes) {
  return os::WriteHostFileAtomic(path, bytes).ToStatus();
}

std::optional<SessionRecord> ReadRecord(const fs::path& path, const std::string& id) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return std::nullopt;
  SessionRecord r;
  r.id = id;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string key = line.substr(0, tab);
    const std::string value = line.substr(tab + 1);
    if (key == "user") r.identity.user = Unescape(value);
    if (key == "dict") r.identity.dictionary_user = Unescape(value);
    if (key == "ws") r.identity.workstation = Unescape(value);
    if (key == "login") r.identity.os_login = Unescape(value);
    if (key == "pid") r.pid = std::atol(value.c_str());
    if (key == "table") r.tables.push_back(Unescape(value));
    if (key == "lock") {
      const size_t tab2 = value.find('\t');
      if (tab2 == std::string::npos) continue;
      r.locks.push_back({Unescape(value.substr(tab2 + 1)),
                         static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10))});
    }
  }
  return r;
}

// The process's sessions by the thread that registered them.
struct Routing {
  std::mutex mutex;
  std::vector<std::pair<std::thread::id, RegisteredSession*>> sessions;  // guarded by mutex
};

Routing& TheRouting() {
  static Routing routing;
  return routing;
}

template <typename F>
void WithCurrent(F f) {
  Routing& r = TheRouting();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.sessions.empty()) return;
  RegisteredSession* target = r.sessions.front().second;
  for (const auto& [thread, session] : r.sessions) {
    if (thread == std::this_thread::get_id()) {
      target = session;
      break;
    }
  }
  f(*target);
}

std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(text::Upper1252(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(text::Upper1252(current));
  return parts;
}

}  // namespace

bool SameTable(std::string_view a, std::string_view b) {
  const std::vector<std::string> pa = PathParts(a);
  const std::vector<std::string> pb = PathParts(b);
  if (pa.empty() || pb.empty()) return false;
  const size_t n = std::min<size_t>({3, pa.size(), pb.size()});
  return std::equal(pa.end() - n, pa.end(), pb.end() - n);
}

bool SameUser(std::string_view a, std::string_view b) {
  return text::Upper1252(Trim(a)) == text::Upper1252(Trim(b));
}

RegisteredSession::~RegisteredSession() {
  {
    Routing& r = TheRouting();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::erase_if(r.sessions, [this](const auto& entry) { return entry.second == this; });
  }
  std::error_code ec;
  fs::remove(folder_ / (id_ + std::string(kDataSuffix)), ec);
  fs::remove(folder_ / (id_ + std::string(kKillSuffix)), ec);
  fs::remove(folder_ / (id_ + std::string(kLockSuffix)), ec);
  if (lock_fd_ >= 0) close(lock_fd_);
}

Status RegisteredSession::Write() {
  std::string out(kMagic);
  out += "\nuser\t" + Escape(identity_.user);
  out += "\ndict\t" + Escape(identity_.dictionary_user);
  out += "\nws\t" + Escape(identity_.workstation);
  out += "\nlogin\t" + Escape(identity_.os_login);
  out += "\npid\t" + std::to_string(getpid());
  for (const std::string& t : tables_) out += "\ntable\t" + Escape(t);
  for (const RecordLockNote& l : locks_) {
    out += "\nlock\t" + std::to_string(l.recno) + "\t" + Escape(l.table);
  }
  out += "\n";
  return WriteFileReplacing(folder_ / (id_ + std::string(kDataSuffix)), out);
}

Status RegisteredSession::NoteTableOpened(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  tables_.emplace_back(path);
  return Write();
}

Status RegisteredSession::NoteTableClosed(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(tables_.begin(), tables_.end(),
                         [&](const std::string& t) { return SameTable(t, path); });
  if (it != tables_.end()) tables_.erase(it);
  const bool still_open = std::any_of(tables_.begin(), tables_.end(),
                                      [&](const std::string& t) { return SameTable(t, path); });
  if (!still_open) {
    std::erase_if(locks_, [&](const RecordLockNote& l) { return SameTable(l.table, path); });
  }
  return Write();
}

Status RegisteredSession::NoteRecordLocked(std::string_view path, uint32_t recno) {
  std::lock_guard<std::mutex> lock(mutex_);
  locks_.push_back({std::string(path), recno});
  return Write();
}

Status RegisteredSession::NoteRecordUnlocked(std::string_view path, uint32_t recno) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(locks_, [&](const RecordLockNote& l) {
    return SameTable(l.table, path) && (recno == 0 || l.recno == recno);
  });
  return Write();
}

bool RegisteredSession::kill_requested() const {
  std::error_code ec;
  return fs::exists(folder_ / (id_ + std::string(kKillSuffix)), ec);
}

Result<std::unique_ptr<RegisteredSession>> SessionRegistry::Register(
    const SessionIdentity& identity) const {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return Status::IoError("cannot create " + folder_.string() + ": " + ec.message());
  std::unique_ptr<RegisteredSession> session(new RegisteredSession());
  session->folder_ = folder_;
  session->id_ = NewId();
  session->identity_ = identity;
  const fs::path lock_path = folder_ / (session->id_ + std::string(kLockSuffix));
  const fs::path temp = lock_path.string() + ".tmp";
  const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Status::FromErrno(errno, "cannot create " + temp.string());
  if (!TryLockWholeFile(fd)) {
    const int err = errno;
    close(fd);
    fs::remove(temp, ec);
    return Status::FromErrno(err, "cannot lock " + temp.string());
  }
  session->lock_fd_ = fd;
  Status s;
  {
    std::lock_guard<std::mutex> lock(session->mutex_);
    s = session->Write();
  }
  if (s.ok()) {
    fs::rename(temp, lock_path, ec);
    if (ec) s = Status::IoError("cannot rename " + temp.string() + ": " + ec.message());
  }
  if (!s.ok()) {
    fs::remove(temp, ec);
    return s;  // the destructor removes the rest
  }
  Routing& r = TheRouting();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.sessions.emplace_back(std::this_thread::get_id(), session.get());
  return session;
}

Result<std::vector<SessionRecord>> SessionRegistry::LiveSessions() const {
  std::vector<SessionRecord> out;
  std::error_code ec;
  if (!fs::exists(folder_, ec)) return out;
  std::vector<std::string> ids;
  std::vector<std::string> temps;  // ".<id><suffix>.<random>.tmp" of AtomicFile
  const std::string unborn = std::string(kLockSuffix) + ".tmp";
  const auto now = fs::file_time_type::clock::now();
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".tmp")) {
      temps.push_back(name);
    } else if (name.size() > kLockSuffix.size() && name.ends_with(kLockSuffix)) {
      ids.push_back(name.substr(0, name.size() - kLockSuffix.size()));
    } else if (name.ends_with(unborn)) {
      // A session that died while registering; one still being born holds
      // its lock, and an hour keeps clear of the moment before it takes it.
      std::error_code ignored;
      const auto written = fs::last_write_time(entry.path(), ignored);
      if (!ignored && now - written > std::chrono::hours(1)) {
        const int fd = open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && TryLockWholeFile(fd)) fs::remove(entry.path(), ignored);
        if (fd >= 0) close(fd);
      }
    }
  }
  if (ec) return Status::IoError("cannot list " + folder_.string() + ": " + ec.message());
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    const fs::path lock_path = folder_ / (id + std::string(kLockSuffix));
    const int fd = open(lock_path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;  // removed meanwhile
    if (TryLockWholeFile(fd)) {
      // Nobody holds it: the session's process is gone.
      for (std::string_view suffix : {kDataSuffix, kKillSuffix}) {
        fs::remove(folder_ / (id + std::string(suffix)), ec);
        for (const std::string& temp : temps) {
          if (temp.starts_with("." + id + std::string(suffix) + "."))
            fs::remove(folder_ / temp, ec);
        }
      }
      fs::remove(lock_path, ec);
      close(fd);
      continue;
    }
    close(fd);
    if (fs::exists(folder_ / (id + std::string(kKillSuffix)), ec)) continue;
    std::optional<SessionRecord> record = ReadRecord(folder_ / (id + std::string(kDataSuffix)), id);
    if (record) out.push_back(std::move(*record));
  }
  return out;
}

Result<int> SessionRegistry::RequestKill(std::string_view user, std::string_view except_id) const {
  Result<std::vector<SessionRecord>> live = LiveSessions();
  if (!live.ok()) return live.status();
  int count = 0;
  for (const SessionRecord& r : *live) {
    if (r.id == except_id || !SameUser(r.identity.user, user)) continue;
    Status s = WriteFileReplacing(folder_ / (r.id + std::string(kKillSuffix)), "kill\n");
    if (!s.ok()) return s;
    ++count;
  }
  return count;
}

void NoteTableOpened(std::string_view path) {
  WithCurrent([&](RegisteredSession& s) { (void)s.NoteTableOpened(path); });
}
void NoteTableClosed(std::string_view path) {
  WithCurrent([&](RegisteredSession& s) { (void)s.NoteTableClosed(path); });
}
void NoteRecordLocked(std::string_view path, uint32_t recno) {
  WithCurrent([&](RegisteredSession& s) { (void)s.NoteRecordLocked(path, recno); });
}
void NoteRecordUnlocked(std::string_view path, uint32_t recno) {
  WithCurrent([&](RegisteredSession& s) { (void)s.NoteRecordUnlocked(path, recno); });
}

bool AnyKillRequested() {
  Routing& r = TheRouting();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const auto& [thread, session] : r.sessions) {
    if (session->kill_requested()) return true;
  }
  return false;
}

}  // namespace plat::sql
