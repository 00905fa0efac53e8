#include "platform/table/table_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/os/atomic_file.h"

namespace plat::table {
namespace {

std::atomic<int> g_fail_countdown{0};
std::atomic<bool> g_fail_once{false};

// System calls of all TableFiles, for the benchmarks' figures.
std::atomic<uint64_t> g_system_calls{0};
inline void CountCall() { g_system_calls.fetch_add(1, std::memory_order_relaxed); }
std::atomic<uint64_t> g_syncs{0};

bool ShouldFailWrite() {
  int n = g_fail_countdown.load();
  while (n > 0) {
    if (n == 1) {
      // Stays at 1, so that every later write fails as well, unless once.
      if (g_fail_once.load()) g_fail_countdown.compare_exchange_strong(n, 0);
      return true;
    }
    if (g_fail_countdown.compare_exchange_weak(n, n - 1)) return false;
  }
  return false;
}

// The lock call FailLockCall asked to fail; the flag spares every other call the mutex.
std::atomic<bool> g_lock_failure_armed{false};
std::mutex g_lock_failure_mutex;
struct {
  TableFile::LockCall call;
  std::string file_name;
  uint64_t offset;
} g_lock_failure;

Status SeamLockFailure(TableFile::LockCall call, const std::filesystem::path& path,
                       uint64_t offset) {
  if (!g_lock_failure_armed.load(std::memory_order_relaxed)) return Status::Ok();
  std::lock_guard<std::mutex> lock(g_lock_failure_mutex);
  if (!g_lock_failure_armed.load() || g_lock_failure.call != call ||
      g_lock_failure.offset != offset || path.filename() != g_lock_failure.file_name) {
    return Status::Ok();
  }
  g_lock_failure_armed.store(false);
  return Status::FromErrno(EIO, "lock");
}

std::atomic<int64_t> g_lock_wait_ms{kDefaultLockWaitMs};

Status RangeLock(int fd, short type, uint64_t offset, uint64_t length, bool* got) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for OFD locks
  for (;;) {
    CountCall();
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) {
      if (got) *got = true;
      return Status::Ok();
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) {
      if (got) *got = false;
      return Status::Ok();
    }
    return Status::FromErrno(errno, "lock");
  }
}

// A waiting lock, bounded: a holder that never lets go (a program hung
// while it held the byte) must not hold every run of ours for good. The
// first try is the one call a free range costs; then tries again, the
// pauses growing from a few microseconds to a few milliseconds.
Status WaitingRangeLock(int fd, short type, uint64_t offset, uint64_t length,
                        const std::filesystem::path& path) {
  bool got = false;
  Status s = RangeLock(fd, type, offset, length, &got);
  if (!s.ok() || got) return s;
  const int64_t bound_ms = g_lock_wait_ms.load(std::memory_order_relaxed);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
  auto pause = std::chrono::microseconds(20);
  for (;;) {
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    s = RangeLock(fd, type, offset, length, &got);
    if (!s.ok() || got) return s;
    if (std::chrono::steady_clock::now() >= until) {
      return Status::Locked(path.string() + ": lock at byte " + std::to_string(offset) +
                            " held by another for more than " + std::to_string(bound_ms) +
                            " ms");
    }
  }
}

// Accesses of a page before it is used through the map (see the header).
constexpr uint8_t kHotUses = 8;
constexpr unsigned kPageShift = 12;
// Accesses of a region before its page tables are filled at once, and
// files so small that theirs are filled when first mapped.
constexpr unsigned kRegionShift = 21;
constexpr uint16_t kRegionHotUses = 16;
constexpr uint64_t kPopulateWholeFile = uint64_t{256} << 10;

#ifdef MADV_POPULATE_READ
constexpr int kMadvPopulateRead = MADV_POPULATE_READ;
#else
constexpr int kMadvPopulateRead = 22;  // the C library does not name it yet
#endif
// Cleared when the kernel does not know MADV_POPULATE_READ (before 5.14).
std::atomic<bool> g_populate_known{true};

// Fills the page tables of [from, to) of a map with the pages of the file
// that are in memory (or reads them), so that touching them faults no more.
// False when that did not happen: an old kernel, or the file is shorter
// than the map says (the range is then used page by page as before).
bool Populate(char* view, uint64_t from, uint64_t to) {
  if (from >= to || !g_populate_known.load(std::memory_order_relaxed)) return false;
  const uint64_t page = uint64_t{1} << kPageShift;
  from &= ~(page - 1);
  to = (to + page - 1) & ~(page - 1);
  CountCall();
  if (madvise(view + from, to - from, kMadvPopulateRead) == 0) return true;
  if (errno == EINVAL) g_populate_known.store(false, std::memory_order_relaxed);
  return false;
}

// Room the shared map leaves for growth beyond the file's size.
constexpr uint64_t kViewSlack = uint64_t{64} << 20;

// Faults of mapped copies: a copy sets the jump, the handler takes it. Any
// other bus error goes to whoever handled it before.
thread_local sigjmp_buf* t_fault_jump = nullptr;
struct sigaction g_previous_bus_action;

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* jump = t_fault_jump) {
    t_fault_jump = nullptr;
    siglongjmp(*jump, 1);
  }
  const struct sigaction& previous = g_previous_bus_action;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
  } else {
    // Returning repeats the access, which now ends the process as before.
    signal(SIGBUS, SIG_DFL);
  }
}

void InstallBusHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous_bus_action);
  });
}

// Copies between the map and memory; false when the map faulted (the file
// is shorter than the map says).
bool GuardedCopy(void* to, const void* from, size_t size) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) return false;
  t_fault_jump = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_fault_jump = nullptr;
  return true;
}

// Adds zero to the byte at `at`, which makes the map's page writable (a
// fault of its own now, not in the writes that follow); false when the map
// faulted. One locked write access: a load and a store of the byte took two
// faults on a page not mapped yet, the load mapping it read-only first.
bool GuardedTouch(char* at) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) return false;
  t_fault_jump = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  volatile char* p = at;
  __atomic_fetch_add(p, 0, __ATOMIC_RELAXED);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_fault_jump = nullptr;
  return true;
}

}  // namespace

TableFile::~TableFile() { Close(); }

TableFile::TableFile(TableFile&& other) noexcept
    : fd_(other.fd_),
      read_only_(other.read_only_),
      map_(other.map_),
      map_size_(other.map_size_),
      path_(std::move(other.path_)),
      temp_(std::exchange(other.temp_, {})),
      target_fd_(std::exchange(other.target_fd_, -1)),
      shared_(other.shared_),
      view_wanted_(other.view_wanted_),
      view_(other.view_),
      view_span_(other.view_span_),
      view_valid_(other.view_valid_),
      page_uses_(std::move(other.page_uses_)),
      region_uses_(std::move(other.region_uses_)) {
  other.fd_ = -1;
  other.map_ = nullptr;
  other.map_size_ = 0;
  other.view_wanted_ = false;
  other.view_ = nullptr;
  other.view_span_ = other.view_valid_ = 0;
}

TableFile& TableFile::operator=(TableFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    read_only_ = other.read_only_;
    map_ = other.map_;
    map_size_ = other.map_size_;
    path_ = std::move(other.path_);
    temp_ = std::exchange(other.temp_, {});
    target_fd_ = std::exchange(other.target_fd_, -1);
    shared_ = other.shared_;
    view_wanted_ = other.view_wanted_;
    view_ = other.view_;
    view_span_ = other.view_span_;
    view_valid_ = other.view_valid_;
    page_uses_ = std::move(other.page_uses_);
    region_uses_ = std::move(other.region_uses_);
    other.fd_ = -1;
    other.map_ = nullptr;
    other.map_size_ = 0;
    other.view_wanted_ = false;
    other.view_ = nullptr;
    other.view_span_ = other.view_valid_ = 0;
  }
  return *this;
}

namespace {

// Whether the open file `fd` is still the one `path` names (through a link,
// as open() found it): a creator may have replaced it between our open and
// our lock, and what we then hold has no name.
bool StillNamed(int fd, const std::filesystem::path& path) {
  struct stat mine {};
  struct stat named {};
  CountCall();
  if (fstat(fd, &mine) != 0) return false;
  CountCall();
  return ::stat(path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
         mine.st_ino == named.st_ino;
}

}  // namespace

Result<TableFile> TableFile::Open(const std::filesystem::path& path, ShareMode mode) {
  const bool read_only = mode == ShareMode::kReadOnly;
  const int op = (mode == ShareMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  // A creator that replaces the file leaves its new one locked until it is
  // made, so a round that lost the race meets that lock or the new file: a
  // few rounds do.
  constexpr int kRounds = 64;
  for (int round = 0; round < kRounds; ++round) {
    CountCall();
    int fd = ::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return Status::FromErrno(errno, path.string());
    CountCall();
    while (flock(fd, op) != 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return Status::Locked(path.string() + ": in use");
      return Status::FromErrno(err, path.string());
    }
    // Locked, the file can no longer be replaced; but it may have been
    // before the lock.
    if (!StillNamed(fd, path)) {
      ::close(fd);
      continue;
    }
    TableFile f;
    f.fd_ = fd;
    f.read_only_ = read_only;
    f.path_ = path;
    f.shared_ = mode != ShareMode::kExclusive;
    return f;
  }
  return Status::Locked(path.string() + ": in use");
}

void TableFile::ShareMap() {
  view_wanted_ = shared_ && fd_ >= 0 && !OnNetworkFileSystem();
  if (!view_wanted_) return;
  // A small file is mapped at once (and filled whole, see MapCovers).
  struct stat st;
  CountCall();
  if (fstat(fd_, &st) == 0 && st.st_size > 0 &&
      static_cast<uint64_t>(st.st_size) <= kPopulateWholeFile) {
    (void)MapCovers(static_cast<uint64_t>(st.st_size));
  }
}

namespace {

// Takes an exclusive flock without waiting; one held elsewhere is Locked.
Status LockWhole(int fd, const std::filesystem::path& path) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Status::Locked(path.string() + ": in use");
    return Status::FromErrno(errno, path.string());
  }
  return Status::Ok();
}

// Whether the open file `fd` is the one at `path` now: another creator may
// have replaced it between our open and our lock.
bool StillAt(int fd, const std::filesystem::path& path) {
  struct stat mine {};
  struct stat named {};
  return fstat(fd, &mine) == 0 && lstat(path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
         mine.st_ino == named.st_ino;
}

// What one round of Create came to.
enum class Round { kDone, kAgain, kFailed };

// Removes the plain file at `path` that Create is to replace, after making
// sure no one has it open (its flock), never through a link. `old` keeps
// it open, and so locked, until the new file holds its name; `st` gets
// its owner, permissions and group. kAgain: the name changed meanwhile.
Round RemoveUnused(const std::filesystem::path& path, int& old, struct stat& st, Status& s) {
  old = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (old < 0) {
    if (errno == ENOENT) return Round::kAgain;  // removed by another creator
    s = errno == ELOOP ? Status::AccessDenied(path.string() + ": a link, not replaced")
                       : Status::FromErrno(errno, path.string());
    return Round::kFailed;
  }
  if (fstat(old, &st) != 0) {
    s = Status::FromErrno(errno, path.string());
    return Round::kFailed;
  }
  if (!S_ISREG(st.st_mode)) {
    s = Status::AccessDenied(path.string() + ": not a plain file, not replaced");
    return Round::kFailed;
  }
  s = LockWhole(old, path);
  if (!s.ok()) return Round::kFailed;
  // Locked, but perhaps after another creator had replaced it: the file
  // at the name now is someone else's and must stay.
  if (!StillAt(old, path)) return Round::kAgain;
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return Round::kAgain;
    s = Status::FromErrno(errno, path.string());
    return Round::kFailed;
  }
  return Round::kDone;
}

// Mode of a new file (less the umask), and the most it takes over from the
// file it replaces.
constexpr mode_t kNewFileMode = 0664;

// Gives the new file the group and permissions of the one it replaces, but
// only when that one is ours: a file planted by another user in a shared
// folder would otherwise hand the new table its mode and its group.
void TakeOver(int fd, const struct stat& old) {
  if (old.st_uid != geteuid()) return;
  // Other workstations' users reach a shared table through its group.
  (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)fchmod(fd, old.st_mode & kNewFileMode);
}

// One try at making the file at `path` ours: new, locked, and still the
// one at the name. kAgain when another creator came between two steps.
Round CreateRound(const std::filesystem::path& path, int& fd, Status& s) {
  fd = -1;
  CountCall();
  int made = os::CreateNewHostFile(path, kNewFileMode);
  if (made < 0 && errno == EEXIST) {
    int old = -1;
    struct stat st {};
    const Round removed = RemoveUnused(path, old, st, s);
    int err = 0;
    if (removed == Round::kDone) {
      made = os::CreateNewHostFile(path, kNewFileMode);
      err = errno;
      if (made >= 0) {
        TakeOver(made, st);
        s = LockWhole(made, path);  // before the old file's lock goes
      }
    }
    if (old >= 0) ::close(old);
    if (removed != Round::kDone) return removed;
    if (made < 0) {
      if (err == EEXIST) return Round::kAgain;  // another creator took the free name
      s = Status::FromErrno(err, path.string());
      return Round::kFailed;
    }
  } else if (made < 0) {
    s = Status::FromErrno(errno, path.string());
    return Round::kFailed;
  } else {
    s = LockWhole(made, path);
  }
  if (!s.ok()) {
    ::close(made);
    return Round::kFailed;
  }
  // Between making the file and locking it, another creator may have locked
  // it, removed it and made its own: ours is then a file without a name.
  if (!StillAt(made, path)) {
    ::close(made);
    return Round::kAgain;
  }
  fd = made;
  return Round::kDone;
}

}  // namespace

Result<TableFile> TableFile::Create(const std::filesystem::path& path) {
  // Every round that another creator disturbs ends with its file at the
  // name and locked, so the next round meets that lock: a few rounds do.
  constexpr int kRounds = 64;
  Status s;
  for (int round = 0; round < kRounds; ++round) {
    int fd = -1;
    switch (CreateRound(path, fd, s)) {
      case Round::kDone: {
        TableFile f;
        f.fd_ = fd;
        f.path_ = path;
        return f;
      }
      case Round::kFailed:
        return s;
      case Round::kAgain:
        break;
    }
  }
  return Status::Locked(path.string() + ": in use");
}

namespace {

// Moves `first` past the `done` bytes a vectored call moved; a part cut
// short goes on from where it stopped.
void SkipParts(std::vector<iovec>& parts, size_t& first, size_t done) {
  while (done > 0) {
    iovec& part = parts[first];
    if (done >= part.iov_len) {
      done -= part.iov_len;
      ++first;
    } else {
      part.iov_base = static_cast<char*>(part.iov_base) + done;
      part.iov_len -= done;
      done = 0;
    }
  }
}

// Holds the plain file at `target` under an exclusive flock, without
// waiting; `fd` stays -1 when there is none.
Status HoldTarget(const std::filesystem::path& target, int& fd, struct stat& st) {
  fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Status::Ok();
    return errno == ELOOP ? Status::AccessDenied(target.string() + ": a link, not replaced")
                          : Status::FromErrno(errno, target.string());
  }
  Status s;
  if (fstat(fd, &st) != 0) {
    s = Status::FromErrno(errno, target.string());
  } else if (!S_ISREG(st.st_mode)) {
    s = Status::AccessDenied(target.string() + ": not a plain file, not replaced");
  } else {
    s = LockWhole(fd, target);
  }
  // Locked, but perhaps after another creator had replaced it: the round
  // is tried again.
  if (s.ok() && !StillAt(fd, target)) s = Status::Locked(target.string() + ": in use");
  if (!s.ok()) {
    ::close(fd);
    fd = -1;
  }
  return s;
}

}  // namespace

Result<TableFile> TableFile::CreateReplacement(const std::filesystem::path& target,
                                               const TableFile* held_by_caller) {
  if (target.filename().string().find('*') != std::string::npos) {
    return Status::InvalidArgument(target.string() + ": invalid name");
  }
  // Ours are locked while they live; an age spares another writer's that
  // is not (a copy over the same name).
  (void)os::RemoveStaleTempFiles(target, std::chrono::minutes(10));
  int held = -1;
  struct stat st {};
  Status s;
  if (held_by_caller == nullptr) {
    s = HoldTarget(target, held, st);
    if (!s.ok()) return s;
  } else if (held_by_caller->fd_ < 0 || held_by_caller->shared_ ||
             held_by_caller->read_only_ || !StillAt(held_by_caller->fd_, target) ||
             fstat(held_by_caller->fd_, &st) != 0) {
    return Status::Locked(target.string() + ": in use");
  }
  const bool replaces = held >= 0 || held_by_caller != nullptr;
  for (int round = 0; round < 64; ++round) {
    const std::filesystem::path temp = os::TempNameBeside(target);
    CountCall();
    const int made = os::CreateNewHostFile(temp, kNewFileMode);
    if (made < 0) {
      if (errno == EEXIST) continue;
      s = Status::FromErrno(errno, temp.string());
      break;
    }
    if (replaces) TakeOver(made, st);
    s = LockWhole(made, temp);
    // A remover of leftovers may have taken it between the two steps.
    if (s.ok() && !StillAt(made, temp)) {
      ::close(made);
      continue;
    }
    if (!s.ok()) {
      ::unlink(temp.c_str());
      ::close(made);
      break;
    }
    TableFile f;
    f.fd_ = made;
    f.path_ = target;
    f.temp_ = temp;
    f.target_fd_ = held;
    return f;
  }
  if (held >= 0) ::close(held);
  if (s.ok()) s = Status::FromErrno(EEXIST, target.string());
  return s;
}

Status TableFile::PutInPlace() {
  if (temp_.empty() || fd_ < 0) {
    return Status::InvalidArgument(path_.string() + ": no replacement to put in place");
  }
  // No sync: an index is made again from its table, and a crash of the
  // machine leaves at worst a torn index, which the open finds, as when
  // builds wrote in place; a sync would cost a build a third again.
  CountCall();
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    return Status::FromErrno(errno, path_.string() + ": cannot replace the file");
  }
  temp_.clear();
  if (target_fd_ >= 0) {
    ::close(target_fd_);
    target_fd_ = -1;
  }
  return Status::Ok();
}

bool TableFile::OnNetworkFileSystem() const {
  // Magic numbers of statfs(2): NFS, SMB, CIFS, SMB2, FUSE (sshfs and the
  // like), Ceph, 9P, AFS, Coda, NCP.
  static constexpr unsigned long kNetworkTypes[] = {0x6969,     0x517B,     0xFF534D42, 0xFE534D42,
                                                    0x65735546, 0x00C36400, 0x01021997, 0x5346414F,
                                                    0x73757245, 0x564C};
  struct statfs info {};
  CountCall();
  if (fstatfs(fd_, &info) != 0) return true;  // unknown: the careful answer
  for (unsigned long type : kNetworkTypes) {
    if (static_cast<unsigned long>(info.f_type) == type) return true;
  }
  return false;
}

Result<uint64_t> TableFile::Size() const {
  struct stat st;
  CountCall();
  if (fstat(fd_, &st) != 0) return Status::FromErrno(errno, path_.string());
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (view_ != nullptr) view_valid_ = std::min(size, view_span_);
  return size;
}

// Whether [0, end) can be served from the map: within the size last seen,
// else (once) after asking the file for its size and mapping it anew when
// it outgrew the map.
bool TableFile::MapCovers(uint64_t end) const {
  if (!view_wanted_) return false;
  if (end <= view_valid_) return true;
  struct stat st;
  CountCall();
  if (fstat(fd_, &st) != 0) return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > view_span_) {
    DropView();
    const long page = sysconf(_SC_PAGESIZE);
    const uint64_t span = (size + size / 2 + kViewSlack + page - 1) / page * page;
    CountCall();
    void* p = mmap(nullptr, span, PROT_READ | (read_only_ ? 0 : PROT_WRITE), MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
      view_wanted_ = false;  // reads it is
      return false;
    }
    InstallBusHandler();
    view_ = static_cast<char*>(p);
    view_span_ = span;
    // A small file is filled whole: its pages are all hot from the start.
    if (size <= kPopulateWholeFile && Populate(view_, 0, size)) {
      page_uses_.assign((size + (uint64_t{1} << kPageShift) - 1) >> kPageShift, kHotUses);
      region_uses_.assign(1, kRegionPopulated);
    }
  }
  view_valid_ = size;
  return end <= size;
}

bool TableFile::Hot(uint64_t offset, size_t size) const {
  if (size > (size_t{1} << kPageShift)) return false;
  // A region asked for again and again is filled in one call; its pages are
  // then as good as hot, a first touch costs no fault of its own.
  bool populated = true;
  for (uint64_t region = offset >> kRegionShift; region <= (offset + size - 1) >> kRegionShift;
       ++region) {
    if (region >= region_uses_.size()) region_uses_.resize(region + 1 + region / 4);
    if (region_uses_[region] == kRegionPopulated) continue;
    if (++region_uses_[region] >= kRegionHotUses) {
      region_uses_[region] = 0;
      (void)MapCovers(offset + size);  // may map anew, which forgets every count
      const uint64_t from = region << kRegionShift;
      const uint64_t to = std::min(view_valid_, (region + 1) << kRegionShift);
      if (view_ != nullptr && Populate(view_, from, to)) {
        if (region >= region_uses_.size()) region_uses_.resize(region + 1 + region / 4);
        region_uses_[region] = kRegionPopulated;
        continue;
      }
    }
    populated = false;
  }
  if (populated) return true;
  bool hot = true;
  for (uint64_t page = offset >> kPageShift; page <= (offset + size - 1) >> kPageShift; ++page) {
    if (page >= page_uses_.size()) page_uses_.resize(page + 1 + page / 4);
    uint8_t& uses = page_uses_[page];
    if (uses < kHotUses) {
      ++uses;
      hot = false;
    }
  }
  return hot;
}

void TableFile::DropView() const {
  if (view_ != nullptr) {
    CountCall();
    munmap(view_, view_span_);
  }
  view_ = nullptr;
  view_span_ = view_valid_ = 0;
  page_uses_.clear();  // pages of a new map fault anew
  region_uses_.clear();
}

Result<size_t> TableFile::ReadSomeAt(uint64_t offset, void* buffer, size_t size) const {
  if (view_wanted_ && size > 0 && Hot(offset, size)) {
    // The part within the file, from the map.
    if (MapCovers(offset + size) || (view_ != nullptr && offset < view_valid_)) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(size, view_valid_ - offset));
      if (GuardedCopy(buffer, view_ + offset, n)) return n;
      DropView();
      view_wanted_ = false;
    }
  }
  return ReadFromFile(offset, buffer, size);
}

Result<size_t> TableFile::ReadFromFile(uint64_t offset, void* buffer, size_t size) const {
  size_t done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < size) {
    CountCall();
    ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path_.string());
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

Result<size_t> TableFile::ReadScattered(uint64_t offset, std::vector<iovec>& parts) const {
  size_t first = 0, done = 0;
  while (first < parts.size()) {
    if (parts[first].iov_len == 0) {
      ++first;
      continue;
    }
    CountCall();
    const int count = static_cast<int>(std::min<size_t>(parts.size() - first, IOV_MAX));
    const ssize_t n = ::preadv(fd_, parts.data() + first, count, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path_.string());
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    SkipParts(parts, first, static_cast<size_t>(n));
  }
  return done;
}

Status TableFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  if (view_wanted_ && size > 0 && Hot(offset, size) && MapCovers(offset + size)) {
    if (GuardedCopy(buffer, view_ + offset, size)) return Status::Ok();
    DropView();
    view_wanted_ = false;
  }
  Result<size_t> n = ReadFromFile(offset, buffer, size);
  if (!n.ok()) return n.status();
  if (*n != size) return Status::Corruption(path_.string() + ": file ends early");
  return Status::Ok();
}

Status TableFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (read_only_) return Status::AccessDenied(path_.string() + ": opened read-only");
  if (ShouldFailWrite()) return Status::IoError(path_.string() + ": write failed (test)");
  // Only bytes known to be in the file: growing it is pwrite's business, and
  // asking its size first would cost the call this saves.
  if (view_wanted_ && size > 0 && offset + size <= view_valid_) {
    if (GuardedCopy(view_ + offset, data, size)) return Status::Ok();
    DropView();
    view_wanted_ = false;
  }
  size_t done = 0;
  const char* p = static_cast<const char*>(data);
  while (done < size) {
    CountCall();
    ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path_.string());
    }
    done += static_cast<size_t>(n);
  }
  // The file now reaches at least this far: the map may serve it.
  if (view_ != nullptr && offset + size > view_valid_ && offset + size <= view_span_) {
    view_valid_ = offset + size;
  }
  return Status::Ok();
}

Status TableFile::WriteGathered(uint64_t offset, std::vector<iovec>& parts) {
  if (read_only_) return Status::AccessDenied(path_.string() + ": opened read-only");
  if (ShouldFailWrite()) return Status::IoError(path_.string() + ": write failed (test)");
  uint64_t size = 0;
  for (const iovec& part : parts) size += part.iov_len;
  if (view_wanted_ && size > 0 && offset + size <= view_valid_) {
    uint64_t at = offset;
    bool copied = true;
    for (const iovec& part : parts) {
      copied = GuardedCopy(view_ + at, part.iov_base, part.iov_len);
      if (!copied) break;
      at += part.iov_len;
    }
    if (copied) return Status::Ok();
    DropView();  // the whole write goes out below, the copied part again
    view_wanted_ = false;
  }
  size_t first = 0;
  uint64_t at = offset;
  while (first < parts.size()) {
    if (parts[first].iov_len == 0) {
      ++first;
      continue;
    }
    CountCall();
    const int count = static_cast<int>(std::min<size_t>(parts.size() - first, IOV_MAX));
    const ssize_t n = ::pwritev(fd_, parts.data() + first, count, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path_.string());
    }
    if (n == 0) return Status::IoError(path_.string() + ": nothing written");
    at += static_cast<uint64_t>(n);
    SkipParts(parts, first, static_cast<size_t>(n));
  }
  if (view_ != nullptr && offset + size > view_valid_ && offset + size <= view_span_) {
    view_valid_ = offset + size;
  }
  return Status::Ok();
}

void TableFile::PrepareWrite(uint64_t offset, size_t size) {
  // Maps the file now if need be: a write into a file not yet mapped would
  // be a system call of its own.
  if (!view_wanted_ || read_only_ || size == 0) return;
  if (!MapCovers(offset + size)) {
    // Past the end: the file grows now, which may wait for the file
    // system's journal. Bypasses the test seam: nothing depends on it.
    const std::vector<char> zeros(size, '\0');
    CountCall();
    if (::pwrite(fd_, zeros.data(), size, static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(size)) {
      return;
    }
    // The file now reaches this far: within the map, no need to ask it.
    if (view_ != nullptr && offset + size <= view_span_) {
      view_valid_ = std::max(view_valid_, offset + size);
    } else if (!MapCovers(offset + size)) {
      return;
    }
  }
  if (view_ == nullptr) return;
  // One byte of the range in each of its pages, written with itself: a page
  // already writable (most often the same header page as the last change's)
  // costs nothing, where madvise(MADV_POPULATE_WRITE) costs a call every
  // time. The caller holds the lock under which it writes these bytes, so
  // nobody else changes that byte in between.
  const uint64_t page = uint64_t{1} << kPageShift;
  for (uint64_t at = offset; at < offset + size; at = (at & ~(page - 1)) + page) {
    if (!GuardedTouch(view_ + at)) return;  // the file shrank under the map
  }
}

Status TableFile::Truncate(uint64_t size) {
  Unmap();  // a map past the new end would fault
  DropView();
  if (ShouldFailWrite()) return Status::IoError(path_.string() + ": truncate failed (test)");
  CountCall();
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    return Status::FromErrno(errno, path_.string());
  }
  return Status::Ok();
}

Status TableFile::Sync() {
  CountCall();
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  if (fdatasync(fd_) != 0) return Status::FromErrno(errno, path_.string());
  return Status::Ok();
}

void TableFile::StartWriteBack(uint64_t offset, uint64_t size) {
  if (fd_ < 0 || size == 0) return;
  CountCall();
  (void)sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size),
                        SYNC_FILE_RANGE_WRITE);
}

Result<const char*> TableFile::MapForRead(uint64_t size) {
  Unmap();
  if (size == 0) return static_cast<const char*>(nullptr);
  CountCall();
  void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return Status::FromErrno(errno, path_.string());
  map_ = p;
  map_size_ = size;
  return static_cast<const char*>(p);
}

void TableFile::Unmap() {
  if (map_ != nullptr) {
    CountCall();
    munmap(map_, map_size_);
  }
  map_ = nullptr;
  map_size_ = 0;
}

void TableFile::Close() {
  Unmap();
  DropView();
  // A replacement never put in place goes while its lock still keeps
  // anyone else from taking it for a leftover.
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  if (fd_ >= 0) {
    CountCall();
    ::close(fd_);  // drops this description's flock and OFD locks
    fd_ = -1;
  }
  if (target_fd_ >= 0) {
    ::close(target_fd_);
    target_fd_ = -1;
  }
}

void TableFile::SetLockWaitBound(std::chrono::milliseconds bound) {
  g_lock_wait_ms.store(bound.count(), std::memory_order_relaxed);
}

Result<bool> TableFile::TryLockWrite(uint64_t offset, uint64_t length) {
  Status s = SeamLockFailure(LockCall::kTryLock, path_, offset);
  if (!s.ok()) return s;
  bool got = false;
  s = RangeLock(fd_, F_WRLCK, offset, length, &got);
  if (!s.ok()) return s;
  return got;
}

Status TableFile::LockWrite(uint64_t offset, uint64_t length) {
  Status s = SeamLockFailure(LockCall::kLock, path_, offset);
  if (!s.ok()) return s;
  return WaitingRangeLock(fd_, F_WRLCK, offset, length, path_);
}

Status TableFile::LockRead(uint64_t offset, uint64_t length) {
  Status s = SeamLockFailure(LockCall::kLock, path_, offset);
  if (!s.ok()) return s;
  return WaitingRangeLock(fd_, F_RDLCK, offset, length, path_);
}

Status TableFile::Unlock(uint64_t offset, uint64_t length) {
  Status s = SeamLockFailure(LockCall::kUnlock, path_, offset);
  if (!s.ok()) return s;
  return RangeLock(fd_, F_UNLCK, offset, length, nullptr);
}

Result<bool> TableFile::LockedByOther(uint64_t offset, uint64_t length) const {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  CountCall();
  if (fcntl(fd_, F_OFD_GETLK, &fl) != 0) return Status::FromErrno(errno, "lock");
  return fl.l_type != F_UNLCK;
}

uint64_t TableFile::SystemCalls() { return g_system_calls.load(std::memory_order_relaxed); }

uint64_t TableFile::Syncs() { return g_syncs.load(std::memory_order_relaxed); }

void TableFile::FailNthWrite(int n) {
  g_fail_once.store(false);
  g_fail_countdown.store(n < 0 ? 0 : n);
}

void TableFile::FailNthWriteOnce(int n) {
  g_fail_once.store(true);
  g_fail_countdown.store(n < 0 ? 0 : n);
}

void TableFile::FailLockCall(LockCall call, const std::string& file_name, uint64_t offset) {
  std::lock_guard<std::mutex> lock(g_lock_failure_mutex);
  g_lock_failure.call = call;
  g_lock_failure.file_name = file_name;
  g_lock_failure.offset = offset;
  g_lock_failure_armed.store(!file_name.empty());
}

}  // namespace plat::table
