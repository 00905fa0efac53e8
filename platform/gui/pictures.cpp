#include "platform/gui/pictures.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>
#include <cstdlib>

namespace plat::gui {
namespace {

constexpr char kTheme[] = "/usr/share/icons/breeze/";

struct PictureRow {
  int resource;
  const char* file;  // below the theme, or "own:" and a file of ours
  int edge;          // the small form's longer side
  int large_edge;    // the large form's
};

constexpr std::array<PictureRow, 31> kPictures = {{
    {kPictureWindowIcon, "own:window-icon.svg", 32, 48},
    {kPictureUpdateDone, "emotes/22/face-smile.svg", 32, 48},
    {kPictureUpdateNew, "emblems/16/package-new.svg", 32, 48},
    {kPictureArrowLeft, "actions/16/go-previous.svg", 16, 24},
    {kPictureArrowRight, "actions/16/go-next.svg", 16, 24},
    {kPicturePageBack, "actions/16/go-previous-view-page.svg", 16, 24},
    {kPictureFirst, "actions/16/go-first.svg", 16, 24},
    {kPicturePageForward, "actions/16/go-next-view-page.svg", 16, 24},
    {kPictureLast, "actions/16/go-last.svg", 16, 24},
    {kPictureSpreadsheet,
     "mimetypes/16/application-vnd.openxmlformats-officedocument.spreadsheetml.sheet.svg", 16, 24},
    {kPictureSearch, "actions/16/edit-find.svg", 16, 24},
    {kPictureDetails, "actions/16/view-list-details.svg", 16, 24},
    {kPictureInformation, "status/64/dialog-information.svg", 32, 48},
    {kPictureWarning, "status/64/dialog-warning.svg", 32, 48},
    {kPictureQuestion, "status/64/dialog-question.svg", 32, 48},
    {kPictureError, "status/64/dialog-error.svg", 32, 48},
    {kPictureBusyIdle, "own:busy-idle.svg", 25, 33},
    {kPictureBusyWorking, "own:busy-working.svg", 25, 33},
    {kPictureArrowUp, "actions/16/go-up.svg", 16, 24},
    {kPictureArrowDown, "actions/16/go-down.svg", 16, 24},
    {kPictureCopy, "actions/16/edit-copy.svg", 16, 24},
    {kPictureRedCross, "actions/16/window-close.svg", 16, 24},
    {kPicturePageArrowLeft, "actions/16/document-import.svg", 16, 24},
    {kPictureRemoveLineBreaks, "actions/16/text-unflow.svg", 16, 24},
    {kPictureOpenFolder, "places/16/folder-open.svg", 16, 24},
    {kPictureUndo, "actions/16/edit-undo.svg", 16, 24},
    {kPictureSave, "actions/16/document-save.svg", 16, 24},
    {kPicturePrinter, "actions/16/document-print.svg", 16, 24},
    {kPictureNewPage, "actions/16/document-new.svg", 16, 24},
    {kPicturePageArrowOut, "actions/16/document-export.svg", 16, 24},
    {kPictureDesigner, "actions/16/document-edit.svg", 16, 24},
}};

std::string OwnPictureDir() {
  if (const char* dir = std::getenv("JUV_PICTURE_DIR"); dir != nullptr && *dir != 0) {
    return std::string(dir) + "/";
  }
  return std::string(JUV_PICTURE_DIR) + "/";
}

const PictureRow* Find(int resource, bool& large) {
  // Only the 2000s have large forms: the quick-start motifs below are small.
  large = resource >= kPictureLargeOffset + 2000;
  const int small = large ? resource - kPictureLargeOffset : resource;
  for (const PictureRow& row : kPictures) {
    if (row.resource == small) return &row;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> PictureFile(int resource) {
  bool large = false;
  const PictureRow* row = Find(resource, large);
  if (row == nullptr) return std::nullopt;
  const std::string file = row->file;
  if (file.rfind("own:", 0) == 0) return OwnPictureDir() + file.substr(4);
  return kTheme + file;
}

namespace internal {

std::optional<QPixmap> PictureOf(int resource, int edge) {
  bool large = false;
  const PictureRow* row = Find(resource, large);
  const std::optional<std::string> file = PictureFile(resource);
  if (row == nullptr || !file) return std::nullopt;
  QSvgRenderer renderer(QString::fromStdString(*file));  // host path: UTF-8
  if (!renderer.isValid()) return std::nullopt;
  QSizeF own = renderer.defaultSize();
  if (own.isEmpty()) own = QSizeF(row->edge, row->edge);
  const int longest = edge > 0 ? edge : (large ? row->large_edge : row->edge);
  const QSize out = own.scaled(longest, longest, Qt::KeepAspectRatio).toSize();
  QPixmap pixmap(out);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace internal
}  // namespace plat::gui
