#pragma once
// Qt's writers (QPdfWriter) into a plat::os::AtomicFile.
//
// Thread safety: one object per thread.

#include <QFile>

#include "platform/os/atomic_file.h"

namespace plat::report {

// A QFile on the temporary file of an AtomicFile. Finish hands what Qt still
// buffers to the file and records any failure of Qt's writes in the
// AtomicFile, whose Commit then refuses.
class QtFileOutput {
 public:
  explicit QtFileOutput(os::AtomicFile& out);
  QtFileOutput(const QtFileOutput&) = delete;
  QtFileOutput& operator=(const QtFileOutput&) = delete;
  QFile* device() { return &file_; }
  void Finish();

 private:
  os::AtomicFile& out_;
  QFile file_;
};

}  // namespace plat::report
