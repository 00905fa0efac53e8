#include "platform/gui/raster_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include "platform/gui/events.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {
namespace {

// Paints the view's picture over the whole widget, smoothly scaled.
class PictureWidget : public QWidget {
 public:
  PictureWidget(QWidget* host, const PictureView* view) : QWidget(host), view_(view) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!view_->picture()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), view_->picture()->image());
  }

 private:
  const PictureView* view_;
};

}  // namespace

std::optional<RasterPicture> RasterPicture::Decode(std::string_view bytes) {
  EnsureApplication();
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  QImage image;
  // A file that breaks off may still give the rows read so far; the reader
  // says so, and a half picture is no picture.
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  return RasterPicture(std::make_shared<const QImage>(std::move(image)));
}

Size RasterPicture::size() const { return {image_->width(), image_->height()}; }

void PictureView::SetPicture(RasterPicture picture) {
  RequireUiThread("PictureView::SetPicture");
  picture_ = std::move(picture);
  if (widget_ != nullptr) widget_->update();
}

QWidget* PictureView::MakeWidget(QWidget* host) { return new PictureWidget(host, this); }

}  // namespace plat::gui
