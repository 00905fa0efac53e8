#pragma once
// A raster picture (BMP, GIF, JPEG, PNG) decoded from a file's bytes, and a
// control that shows one stretched over its whole area, in both directions.
// Thread safety: UI thread only.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/gui/object.h"

class QImage;

namespace plat::gui {

class RasterPicture {
 public:
  // nullopt when the bytes are no picture, or one that breaks off.
  static std::optional<RasterPicture> Decode(std::string_view bytes);
  // In pixels.
  Size size() const;
  // Intentionally copyable: copies share the decoded image.
  const QImage& image() const { return *image_; }

 private:
  explicit RasterPicture(std::shared_ptr<const QImage> image) : image_(std::move(image)) {}
  std::shared_ptr<const QImage> image_;
};

class PictureView : public Object {
 public:
  using Object::Object;
  void SetPicture(RasterPicture picture);
  const std::optional<RasterPicture>& picture() const { return picture_; }

 protected:
  QWidget* MakeWidget(QWidget* host) override;

 private:
  std::optional<RasterPicture> picture_;
};

}  // namespace plat::gui
