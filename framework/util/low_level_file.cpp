#include "framework/util/low_level_file.h"

#include <map>
#include <memory>
#include <mutex>

#include "framework/util/file_faults.h"
#include "platform/os/file.h"
#include "platform/os/os_status.h"

namespace juv {
namespace {

constexpr int kInvalidHandle = 6;  // the system's number for a handle that is not open

struct HandleTable {
  std::mutex mutex;
  int next = 1;                                             // guarded by mutex
  std::map<int, std::shared_ptr<plat::os::File>> files;     // guarded by mutex
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

thread_local int last_error = 0;

void SetError(int os_code) { last_error = os_code < 0 ? -os_code : os_code; }

int Register(plat::os::File file) {
  HandleTable& t = Table();
  std::lock_guard lock(t.mutex);
  const int handle = t.next++;
  t.files.emplace(handle, std::make_shared<plat::os::File>(std::move(file)));
  return handle;
}

// The open file, shared so that a close on another thread cannot pull it away
// in the middle of an operation.
std::shared_ptr<plat::os::File> Find(int handle) {
  HandleTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.files.find(handle);
  return it == t.files.end() ? nullptr : it->second;
}

plat::os::File::Access AccessOf(int mode) {
  switch (mode) {
    case kOpenWrite: return plat::os::File::Access::kWrite;
    case kOpenReadWrite: return plat::os::File::Access::kReadWrite;
    default: return plat::os::File::Access::kRead;
  }
}

}  // namespace

int FOpen(std::string_view path, int mode) {
  if (const int planned = PlannedFailure(FileOp::kOpen, path); planned != 0) {
    SetError(planned);
    return -1;
  }
  plat::os::OsResult<plat::os::File> file = plat::os::File::Open(path, AccessOf(mode));
  if (!file.ok()) {
    SetError(file.code());
    return -1;
  }
  SetError(0);
  return Register(std::move(file).value());
}

int FCreate(std::string_view path) {
  if (const int planned = PlannedFailure(FileOp::kCreate, path); planned != 0) {
    SetError(planned);
    return -1;
  }
  plat::os::OsResult<plat::os::File> file = plat::os::File::Create(path);
  if (!file.ok()) {
    SetError(file.code());
    return -1;
  }
  SetError(0);
  return Register(std::move(file).value());
}

std::string FRead(int handle, size_t count) {
  std::shared_ptr<plat::os::File> file = Find(handle);
  if (!file) {
    SetError(kInvalidHandle);
    return {};
  }
  plat::os::OsResult<std::string> bytes = file->Read(count);
  if (!bytes.ok()) {
    SetError(bytes.code());
    return {};
  }
  SetError(0);
  return std::move(bytes).value();
}

size_t FWrite(int handle, std::string_view bytes) {
  std::shared_ptr<plat::os::File> file = Find(handle);
  if (!file) {
    SetError(kInvalidHandle);
    return 0;
  }
  if (plat::os::OsStatus s = file->Write(bytes); !s.ok()) {
    SetError(s.code());
    return 0;
  }
  SetError(0);
  return bytes.size();
}

int64_t FSeek(int handle, int64_t offset, int origin) {
  std::shared_ptr<plat::os::File> file = Find(handle);
  if (!file) {
    SetError(kInvalidHandle);
    return -1;
  }
  const plat::os::File::From from = origin == kSeekCurrent ? plat::os::File::From::kCurrent
                                    : origin == kSeekEnd   ? plat::os::File::From::kEnd
                                                           : plat::os::File::From::kStart;
  plat::os::OsResult<int64_t> position = file->Seek(offset, from);
  if (!position.ok()) {
    SetError(position.code());
    return -1;
  }
  SetError(0);
  return *position;
}

bool FClose(int handle) {
  std::shared_ptr<plat::os::File> file;
  {
    HandleTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.files.find(handle);
    if (it == t.files.end()) {
      SetError(kInvalidHandle);
      return false;
    }
    file = std::move(it->second);
    t.files.erase(it);
  }
  const plat::os::OsStatus closed = file->Close();
  SetError(closed.code());
  return closed.ok();
}

int FError() { return last_error; }

}  // namespace juv
