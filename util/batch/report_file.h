#pragma once
// The file behind a job report: made anew for each run, written line by line
// and closed at the end, like a low-level file handle.
//
// Reports hold account, bank and memo data, so the file is made for its
// owner alone (mode 0600) and never through a symbolic link at its name: a
// link there is refused, whatever it points at. A missing folder is made
// first (owner-only as well).
//
// Writes are not checked one by one: the first failure is kept and read once
// at the end through status(). A report that failed before its first byte
// is removed when it is closed: an empty file would pass for a run that
// found nothing to report.
//
// This is the one place that opens report files; the job core's text report
// and the export table's owner-only mode go through it.
//
// Thread safety: a ReportFile belongs to one thread at a time.

#include <string>
#include <string_view>

#include "platform/os/os_status.h"

namespace juv {

class ReportFile {
 public:
  // Creates the file `path` (system path) for writing. The name must be free
  // (the caller removed an old file); a file that appeared meanwhile, a
  // symbolic link or a folder that cannot be made is an error.
  static plat::os::OsResult<ReportFile> Create(std::string_view path);

  ReportFile() = default;
  ReportFile(ReportFile&& other) noexcept;
  ReportFile& operator=(ReportFile&& other) noexcept;
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // The descriptor while open, -1 afterwards (the job's nCSV_Handle).
  int handle() const { return fd_; }
  const std::string& path() const { return path_; }

  // Appends `bytes`; after a failure nothing more is written.
  void Write(std::string_view bytes);
  // The first failure of a write or of the close, or success.
  const plat::os::OsStatus& status() const { return status_; }
  // Closes the file; answers status() afterwards.
  const plat::os::OsStatus& Close();

 private:
  ReportFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
  plat::os::OsStatus status_;
};

// Says that the report `path` (system path) could not be written, which
// file and why, in the system's words: in a box, in the error log (whose
// mirror puts it on standard error in a run without a user) and, through
// the box, in a job-test protocol. `last_line` says what it means for the
// run ("Das Protokoll ist unvollständig!"); a report that is gone because
// not a byte of it was written says so instead (kReportRemovedLine).
void ReportFailedWrite(std::string_view path, const plat::os::OsStatus& status,
                       std::string_view last_line = "Das Protokoll ist unvollständig!");
inline constexpr std::string_view kReportRemovedLine =
    "Es wurde nichts geschrieben, die leere Datei wurde entfernt!";
// The German reason of a failed write's code ("Der Datenträger ist voll!").
std::string WriteFailureReason(int code);

// True when the name `path` itself is a symbolic link (dangling or not).
bool IsSymbolicLink(std::string_view path);

// Takes every right but the owner's read and write away from the file at
// `path`, without following a link there. False when that failed.
[[nodiscard]] bool MakeOwnerOnly(std::string_view path);

// The positive form of an error code, as the system's messages show the
// runtime's file error ("Fehler: 5").
int ShownErrorCode(int code);

}  // namespace juv
