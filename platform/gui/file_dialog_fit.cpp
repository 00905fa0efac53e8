#include "platform/gui/file_dialog_fit.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QWidget>

namespace plat::gui {

void FitFileDialog(QFileDialog& dialog, const QWidget* near) {
  QSize size(820, 500);
  if (const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
      screen != nullptr) {
    size = size.boundedTo(screen->availableSize());
  }
  dialog.resize(size);
  if (auto* files = dialog.findChild<QTreeView*>(); files != nullptr) {
    QHeaderView* columns = files->header();
    const int widths[] = {size.width() / 4, 90, 215, 175};
    for (int i = 0; i < columns->count() && i < 4; ++i) columns->resizeSection(i, widths[i]);
  }
}

}  // namespace plat::gui
