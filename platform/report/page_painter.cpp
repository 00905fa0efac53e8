#include "platform/report/page_painter.h"

#include <QPen>
#include <algorithm>

#include "platform/gui/qt_text.h"
#include "platform/os/path_map.h"

namespace plat::report {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kTableLine = 0.1;  // mm

Qt::Alignment ToQt(Align a) {
  switch (a) {
    case Align::kCenter:
      return Qt::AlignHCenter;
    case Align::kRight:
      return Qt::AlignRight;
    default:
      return Qt::AlignLeft;
  }
}

QFont MakeFont(const Layout& layout, double size, bool bold, bool italic, QPaintDevice* device) {
  QFont font(QString::fromStdString(layout.font_family));
  font.setPointSizeF(size > 0 ? size : layout.font_size);
  font.setBold(bold);
  font.setItalic(italic);
  return QFont(font, device);
}

}  // namespace

PagePainter::PagePainter(QPainter& painter, const Layout& layout)
    : painter_(painter),
      layout_(layout),
      dots_per_mm_(painter.device()->logicalDpiX() / kMmPerInch),
      table_font_(MakeFont(layout, layout.table.font_size, false, false, painter.device())),
      title_font_(MakeFont(layout, layout.table.font_size, true, false, painter.device())),
      table_metrics_(table_font_, painter.device()),
      title_metrics_(title_font_, painter.device()) {}

QFont PagePainter::Font(double size, bool bold, bool italic) const {
  return MakeFont(layout_, size, bold, italic, painter_.device());
}

bool PagePainter::Visible(const LayoutObject& o, const Values& values) {
  if (!o.condition) return true;
  const DefinedValue* v = values.Find(gui::FromQt(QString::fromStdString(o.condition->variable)));
  const std::string expected = gui::FromQt(QString::fromStdString(o.condition->equals));
  return v != nullptr && v->content == expected;
}

void PagePainter::DrawObjects(const std::vector<LayoutObject>& objects, double left, double top,
                              const Values& values, int page) {
  for (const LayoutObject& o : objects) {
    if (!Visible(o, values)) continue;
    switch (o.type) {
      case LayoutObject::Type::kText:
        DrawText(o, left, top, FillText(o.text, values, page));
        break;
      case LayoutObject::Type::kLine:
        painter_.setPen(QPen(Qt::black, Px(o.thickness)));
        painter_.drawLine(QPointF(Px(left + o.x), Px(top + o.y)),
                          QPointF(Px(left + o.x + o.width), Px(top + o.y + o.height)));
        break;
      case LayoutObject::Type::kBox:
        painter_.setPen(o.thickness > 0 ? QPen(Qt::black, Px(o.thickness)) : QPen(Qt::NoPen));
        painter_.setBrush(o.fill.empty() ? QBrush(Qt::NoBrush)
                                         : QBrush(QColor(QString::fromStdString(o.fill))));
        painter_.drawRect(Rect(left + o.x, top + o.y, o.width, o.height));
        painter_.setBrush(Qt::NoBrush);
        break;
      case LayoutObject::Type::kPicture:
        DrawPicture(o, left, top, FillText(o.text, values, page));
        break;
    }
  }
}

void PagePainter::DrawText(const LayoutObject& o, double left, double top, const QString& text) {
  if (text.isEmpty()) return;
  painter_.setFont(Font(o.font_size, o.bold, o.italic));
  painter_.setPen(Qt::black);
  const int flags = static_cast<int>(ToQt(o.align)) | Qt::AlignTop |
                    (o.wrap ? static_cast<int>(Qt::TextWordWrap) : 0);
  // A text without a size gets the room to the band's right end.
  const double width = o.width > 0 ? o.width : layout_.PageWidth() - left - o.x;
  const double height = o.height > 0 ? o.height : layout_.PageHeight() - top - o.y;
  QString shown = text;
  shown.replace("\r\n", "\n");
  painter_.drawText(Rect(left + o.x, top + o.y, width, height), flags, shown);
}

void PagePainter::DrawPicture(const LayoutObject& o, double left, double top,
                              const QString& path) {
  if (path.trimmed().isEmpty()) return;
  auto it = pictures_.find(path);
  if (it == pictures_.end()) {
    const std::string host = plat::os::HostPath(gui::FromQt(path.trimmed())).string();
    it = pictures_.emplace(path, QImage(QString::fromStdString(host))).first;
  }
  if (it->second.isNull()) return;  // a missing picture leaves its place empty
  const QRectF box = Rect(left + o.x, top + o.y, o.width, o.height);
  QSizeF size = QSizeF(it->second.size()).scaled(box.size(), Qt::KeepAspectRatio);
  painter_.drawImage(QRectF(box.topLeft(), size), it->second);
}

std::vector<QString> PagePainter::RowTexts(const Values& values, int page) const {
  std::vector<QString> cells;
  cells.reserve(layout_.table.columns.size());
  for (const Column& c : layout_.table.columns) cells.push_back(FillText(c.field, values, page));
  return cells;
}

std::vector<QString> PagePainter::TitleTexts() const {
  std::vector<QString> cells;
  for (const Column& c : layout_.table.columns) cells.push_back(QString::fromStdString(c.title));
  return cells;
}

double PagePainter::RowHeight(const std::vector<QString>& cells, bool titles) {
  const QFontMetricsF& fm = titles ? title_metrics_ : table_metrics_;
  double height = fm.height();
  for (size_t i = 0; i < cells.size(); ++i) {
    const Column& c = layout_.table.columns[i];
    if (!c.wrap || cells[i].isEmpty()) continue;
    const QRectF r = fm.boundingRect(QRectF(0, 0, Px(c.width), 1e9), Qt::TextWordWrap, cells[i]);
    height = std::max(height, r.height());
  }
  return height / dots_per_mm_ + 2 * layout_.table.padding;
}

void PagePainter::DrawRow(const std::vector<QString>& cells, double top, double height,
                          bool titles) {
  painter_.setFont(titles ? title_font_ : table_font_);
  painter_.setPen(Qt::black);
  double x = layout_.margin_left;
  for (size_t i = 0; i < cells.size(); ++i) {
    const Column& c = layout_.table.columns[i];
    const QRectF cell = Rect(x + 0.5, top + layout_.table.padding, c.width - 1,
                             height - 2 * layout_.table.padding);
    const int flags = static_cast<int>(ToQt(c.align)) | Qt::AlignTop |
                      (c.wrap ? static_cast<int>(Qt::TextWordWrap) : 0);
    if (!cells[i].isEmpty()) painter_.drawText(cell, flags, cells[i]);
    x += c.width;
  }
  if (layout_.table.lines) {
    painter_.setPen(QPen(Qt::black, Px(titles ? 2 * kTableLine : kTableLine)));
    painter_.drawLine(QPointF(Px(layout_.margin_left), Px(top + height)),
                      QPointF(Px(x), Px(top + height)));
  }
}

}  // namespace plat::report
