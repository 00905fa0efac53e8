#include "util/sqlexport/sql_dump_file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "util/batch/report_file.h"

namespace juv::sqlexport {
namespace {

[[noreturn]] void RefuseCreate(const std::string& path, int code) {
  // The runtime's file error number, as the job reports show it ("Fehler: 5").
  MELDUNG(
      {.lines = {"Fehler bei Dateianlage!", "Datei: " + path,
                 "Fehler: " + std::to_string(ShownErrorCode(code)),
                 FileErrorReason(ShownErrorCode(code)), "Programm bricht ab - Service anfordern!"},
       .picture = kPictureError});
  APPQUIT();
}

}  // namespace

DumpFile::DumpFile(std::string path, std::string temp, plat::os::File file)
    : path_(std::move(path)), temp_(std::move(temp)), file_(std::move(file)) {}

DumpFile::DumpFile(DumpFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      file_(std::move(other.file_)),
      buffer_(std::move(other.buffer_)),
      size_(other.size_),
      capacity_(other.capacity_),
      error_(other.error_),
      committed_(other.committed_),
      held_(other.held_) {
  other.file_.reset();
  other.size_ = other.capacity_ = 0;
  other.committed_ = true;
}

DumpFile DumpFile::Create(const std::string& system_path) {
  const std::string temp = system_path + ".tmp";
  // A temporary file left by an earlier run that ended on the way.
  while (plat::os::FileExists(temp) && !plat::os::FileDelete(temp).ok()) {
    const int key = MELDUNG(
        {.lines = {"Temporäre Datei konnte nicht gelöscht werden:", temp, "Neuer Löschversuch?"},
         .buttons = {{13, "~Ja"}, {27, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != 13) APPQUIT();
  }
  // Made owner-only by the call that makes it, and written through the
  // descriptor of that call: a mode set afterwards would leave a moment in
  // which others may open it, and a second open by name may meet a link
  // that someone who can write the folder put there meanwhile.
  plat::os::OsResult<plat::os::File> file = plat::os::File::CreateOwnerOnly(temp);
  if (!file.ok()) {
    // Still there after the removal above: a folder or a link that cannot
    // be replaced, as a refused create reports it.
    const int code = file.code() == plat::os::CodeFromErrno(EEXIST)
                         ? plat::os::CodeFromErrno(EACCES)
                         : file.code();
    RefuseCreate(system_path, code);
  }
  return DumpFile(system_path, temp, std::move(*file));
}

DumpFile::~DumpFile() {
  if (committed_) return;
  if (file_) (void)file_->Close();
  (void)plat::os::FileDelete(temp_);
}

void DumpFile::Flush() {
  if (size_ == 0 || !file_ || held_) return;
  if (error_ == 0) {
    plat::os::OsStatus s = file_->Write(std::string_view(buffer_.get(), size_));
    if (!s.ok()) error_ = s.code();
  }
  size_ = 0;
}

void DumpFile::Reserve(size_t n) {
  size_t capacity = std::max(capacity_, kFlushSize + 64 * 1024);
  while (capacity - size_ < n) capacity *= 2;
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(buffer.get(), buffer_.get(), size_);
  buffer_ = std::move(buffer);
  capacity_ = capacity;
}

void DumpFile::Fail(int code) {
  if (file_) (void)file_->Close();
  file_.reset();
  (void)plat::os::FileDelete(temp_);
  committed_ = true;
  RefuseCreate(path_, code);
}

void DumpFile::Commit() {
  held_ = false;
  Flush();
  if (error_ != 0) Fail(error_);
  plat::os::OsStatus closed = file_->Close();
  file_.reset();
  if (!closed.ok()) Fail(closed.code());
  plat::os::OsStatus renamed = plat::os::FileRename(temp_, path_, plat::os::IfExists::kReplace);
  if (!renamed.ok()) Fail(renamed.code());
  committed_ = true;
}

}  // namespace juv::sqlexport
