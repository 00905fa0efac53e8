#pragma once
// Draws the parts of a form onto one QPainter: objects (of a band, a label
// or a card page) and table rows. Lengths are millimetres from the page's top
// left; the painter's device decides the resolution.
//
// Thread safety: the thread that owns the painter.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/text_fill.h"

namespace plat::report {

class PagePainter {
 public:
  // `painter` is active on a device; both must outlive this object.
  PagePainter(QPainter& painter, const Layout& layout);

  // Draws `objects` whose coordinates count from (`left`, `top`).
  void DrawObjects(const std::vector<LayoutObject>& objects, double left, double top,
                   const Values& values, int page);

  // The texts of one table row, and the row's height in mm.
  std::vector<QString> RowTexts(const Values& values, int page) const;
  std::vector<QString> TitleTexts() const;
  double RowHeight(const std::vector<QString>& cells, bool titles);
  // Draws a row at `top` (mm), `height` from RowHeight, clipped to it.
  void DrawRow(const std::vector<QString>& cells, double top, double height, bool titles);

 private:
  double Px(double mm) const { return mm * dots_per_mm_; }
  QRectF Rect(double x, double y, double w, double h) const {
    return QRectF(Px(x), Px(y), Px(w), Px(h));
  }
  QFont Font(double size, bool bold, bool italic) const;
  void DrawText(const LayoutObject& o, double left, double top, const QString& text);
  void DrawPicture(const LayoutObject& o, double left, double top, const QString& path);
  static bool Visible(const LayoutObject& o, const Values& values);

  QPainter& painter_;
  const Layout& layout_;
  double dots_per_mm_;
  QFont table_font_, title_font_;
  QFontMetricsF table_metrics_, title_metrics_;
  std::map<QString, QImage> pictures_;  // loaded once per print
};

}  // namespace plat::report
