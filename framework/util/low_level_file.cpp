#include "framework/util/low_level_file.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "framework/util/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"

namespace juv {
namespace {

struct OpenFile {
  std::string path;
  bool writing = false;
  std::string content;   // reading: the whole file
  int64_t position = 0;  // reading: next byte; writing: the file's size
};

struct HandleTable {
  std::mutex mutex;
  int next = 1;                                     // guarded by mutex
  std::map<int, std::shared_ptr<OpenFile>> files;   // guarded by mutex
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

thread_local int last_error = 0;

void SetError(int os_code) { last_error = os_code < 0 ? -os_code : os_code; }

int Register(std::shared_ptr<OpenFile> file) {
  HandleTable& t = Table();
  std::lock_guard lock(t.mutex);
  const int handle = t.next++;
  t.files.emplace(handle, std::move(file));
  return handle;
}

std::shared_ptr<OpenFile> Find(int handle) {
  HandleTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.files.find(handle);
  return it == t.files.end() ? nullptr : it->second;
}

}  // namespace

int FOpen(std::string_view path, int mode) {
  if (const int planned = PlannedFailure(FileOp::kOpen, path); planned != 0) {
    SetError(planned);
    return -1;
  }
  auto file = std::make_shared<OpenFile>();
  file->path = std::string(path);
  if (mode == kOpenRead) {
    plat::os::OsResult<std::string> content = plat::os::ReadWholeFile(path);
    if (!content.ok()) {
      SetError(content.code());
      return -1;
    }
    file->content = std::move(content).value();
  } else {
    if (!plat::os::FileExists(path)) {
      SetError(plat::os::kFileNotFound);
      return -1;
    }
    plat::os::OsResult<int64_t> size = plat::os::FileSize(path);
    if (!size.ok()) {
      SetError(size.code());
      return -1;
    }
    file->writing = true;
    file->position = *size;
  }
  SetError(0);
  return Register(std::move(file));
}

int FCreate(std::string_view path) {
  if (const int planned = PlannedFailure(FileOp::kCreate, path); planned != 0) {
    SetError(planned);
    return -1;
  }
  if (plat::os::OsStatus s = plat::os::WriteFileAtomic(path, ""); !s.ok()) {
    SetError(s.code());
    return -1;
  }
  auto file = std::make_shared<OpenFile>();
  file->path = std::string(path);
  file->writing = true;
  SetError(0);
  return Register(std::move(file));
}

std::string FRead(int handle, size_t count) {
  std::shared_ptr<OpenFile> file = Find(handle);
  if (!file || file->writing) {
    SetError(file ? plat::os::kAccessDenied : -6);  // 6: invalid handle
    return {};
  }
  const int64_t size = static_cast<int64_t>(file->content.size());
  const int64_t start = std::min(file->position, size);
  const size_t n = std::min(count, static_cast<size_t>(size - start));
  std::string bytes = file->content.substr(static_cast<size_t>(start), n);
  file->position = start + static_cast<int64_t>(n);
  SetError(0);
  return bytes;
}

size_t FWrite(int handle, std::string_view bytes) {
  std::shared_ptr<OpenFile> file = Find(handle);
  if (!file || !file->writing) {
    SetError(file ? plat::os::kAccessDenied : -6);
    return 0;
  }
  if (bytes.empty()) {
    SetError(0);
    return 0;
  }
  if (plat::os::OsStatus s = plat::os::AppendToFile(file->path, bytes); !s.ok()) {
    SetError(s.code());
    return 0;
  }
  file->position += static_cast<int64_t>(bytes.size());
  SetError(0);
  return bytes.size();
}

int64_t FSeek(int handle, int64_t offset, int origin) {
  std::shared_ptr<OpenFile> file = Find(handle);
  if (!file) {
    SetError(-6);
    return -1;
  }
  if (file->writing) {
    // Writes always go to the end; only the end itself is a position to seek.
    if ((origin == kSeekEnd || origin == kSeekCurrent) && offset == 0) {
      SetError(0);
      return file->position;
    }
    SetError(plat::os::kInvalidParameter);
    return -1;
  }
  const int64_t base = origin == kSeekCurrent ? file->position
                       : origin == kSeekEnd   ? static_cast<int64_t>(file->content.size())
                                              : 0;
  if (base + offset < 0) {
    SetError(plat::os::kInvalidParameter);
    return -1;
  }
  file->position = base + offset;
  SetError(0);
  return file->position;
}

bool FClose(int handle) {
  HandleTable& t = Table();
  std::lock_guard lock(t.mutex);
  if (t.files.erase(handle) == 0) {
    SetError(-6);
    return false;
  }
  SetError(0);
  return true;
}

int FError() { return last_error; }

}  // namespace juv
