#pragma once
// Draws the parts of a form onto one QPainter: objects (of a band, a label
// or a card page) and table rows. Lengths are millimetres from the page's top
// left; the painter's device decides the resolution.
//
// No text is dropped without a sign: a wrapping cell is measured and drawn
// with the same line breaks (a word wider than its column is broken too), a
// row taller than the room left is split between lines (SplitRow), and a
// text that does not wrap and is wider than its place ends in an ellipsis.
//
// Thread safety: the thread that owns the painter.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>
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
  // Draws a row at `top` (mm), `height` from RowHeight.
  void DrawRow(const std::vector<QString>& cells, double top, double height, bool titles);

  // A row cut at the end of the room left on a page.
  struct RowSplit {
    std::vector<QString> first;  // what fits: whole lines of each wrapping cell
    std::vector<QString> rest;   // what goes on; all empty when nothing is left
    double height = 0;           // mm of `first`
  };
  // Splits `cells` so that `first` fits into `room` mm. Each wrapping cell
  // gives at least one line, so a caller that repeats on fresh pages ends.
  RowSplit SplitRow(const std::vector<QString>& cells, double room);

 private:
  double Px(double mm) const { return mm * dots_per_mm_; }
  QRectF Rect(double x, double y, double w, double h) const {
    return QRectF(Px(x), Px(y), Px(w), Px(h));
  }
  QFont Font(double size, bool bold, bool italic) const;
  // One line of a wrapped text: where it starts in the text, and its place (px).
  struct Line {
    int start = 0, length = 0;
    double top = 0, height = 0;
  };
  std::vector<Line> WrapLines(const QString& text, const QFont& font, double width_px) const;
  // Left edge and usable width (mm) of table column `i`, kept on the page.
  double ColumnLeft(size_t i) const;
  double ColumnWidth(size_t i) const;
  void DrawText(const LayoutObject& o, double left, double top, const QString& text);
  void DrawPicture(const LayoutObject& o, double left, double top, const QString& path);
  static bool Visible(const LayoutObject& o, const Values& values);
  static bool Holds(const std::optional<Condition>& condition, const Values& values);

  QPainter& painter_;
  const Layout& layout_;
  double dots_per_mm_;
  QFont table_font_, title_font_;
  QFontMetricsF table_metrics_, title_metrics_;
  std::map<QString, QImage> pictures_;  // loaded once per print
};

}  // namespace plat::report
