#include "platform/report/paper.h"

#include <QString>

namespace plat::report {

QPageSize PaperFromSetup(const std::string& page_setup, const QPageSize& form) {
  if (page_setup.empty()) return form;
  const QString key = QString::fromStdString(page_setup);
  for (int id = 0; id <= static_cast<int>(QPageSize::LastPageSize); ++id) {
    const auto size_id = static_cast<QPageSize::PageSizeId>(id);
    if (size_id != QPageSize::Custom && QPageSize::key(size_id) == key) {
      return QPageSize(size_id);
    }
  }
  return form;
}

}  // namespace plat::report
