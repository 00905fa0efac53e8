#include "platform/gui/raster_picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/gui/events.h"

namespace plat::gui {
namespace {

std::string Encoded(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes.toStdString();
}

TEST(RasterPictureTest, DecodesTheRasterKindsAndRefusesTheRest) {
  EnsureApplication();
  for (const char* format : {"PNG", "BMP", "JPG"}) {
    SCOPED_TRACE(format);
    const std::optional<RasterPicture> picture = RasterPicture::Decode(Encoded(37, 21, format));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->size(), (Size{37, 21}));
  }
  // Qt writes no GIF; the smallest one there is.
  const std::string gif(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00"
      "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
      43);
  ASSERT_TRUE(RasterPicture::Decode(gif).has_value());
  EXPECT_EQ(RasterPicture::Decode(gif)->size(), (Size{1, 1}));

  const std::string png = Encoded(300, 200, "PNG");
  EXPECT_FALSE(RasterPicture::Decode(png.substr(0, png.size() / 2)).has_value());
  EXPECT_FALSE(RasterPicture::Decode("kein Bild\r\n").has_value());
  EXPECT_FALSE(RasterPicture::Decode("").has_value());
}

}  // namespace
}  // namespace plat::gui
