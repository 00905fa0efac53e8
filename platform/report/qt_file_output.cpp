#include "platform/report/qt_file_output.h"

#include "platform/gui/qt_text.h"

namespace plat::report {

QtFileOutput::QtFileOutput(os::AtomicFile& out) : out_(out) {
  // The AtomicFile keeps the descriptor and closes it at its commit.
  if (!file_.open(out.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    out_.Fail(gui::FromQt(file_.errorString()));
  }
}

void QtFileOutput::Finish() {
  if (!file_.isOpen()) return;
  if (!file_.flush() || file_.error() != QFileDevice::NoError) {
    out_.Fail(gui::FromQt(file_.errorString()));
  }
  file_.close();
}

}  // namespace plat::report
