#include "platform/report/page_painter.h"

#include <QPen>
#include <QStringList>
#include <algorithm>

#include "platform/gui/qt_text.h"
#include "platform/os/path_map.h"

namespace plat::report {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kTableLine = 0.1;  // mm
constexpr double kCellInset = 0.5;  // mm between a column's edge and its text
const QChar kEllipsis(0x2026);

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

// Line ends of any kind become the one QTextLayout breaks at.
QString Prepared(const QString& text) {
  if (!text.contains(QChar('\n')) && !text.contains(QChar('\r'))) return text;
  QString out = text;
  out.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  out.replace(QChar('\n'), QChar::LineSeparator);
  out.replace(QChar('\r'), QChar::LineSeparator);
  return out;
}

// `text` on one line of `width` px: its first line, and an ellipsis when
// more lines follow or the line is wider than the room.
QString Elided(const QString& text, const QFontMetricsF& fm, double width) {
  const QString prepared = Prepared(text);
  const qsizetype end = prepared.indexOf(QChar::LineSeparator);
  const QString first = end < 0 ? prepared : prepared.left(end);
  if (end < 0 && fm.horizontalAdvance(first) <= width) return first;
  return fm.elidedText(first + kEllipsis, Qt::ElideRight, width);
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
  return Holds(o.condition, values);
}

bool PagePainter::Holds(const std::optional<Condition>& condition, const Values& values) {
  if (!condition) return true;
  const DefinedValue* v = values.Find(gui::FromQt(QString::fromStdString(condition->variable)));
  const std::string expected = gui::FromQt(QString::fromStdString(condition->equals));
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
  if (!o.wrap) {
    // A line wider than its place shows that it was cut.
    const QFontMetricsF fm(painter_.font(), painter_.device());
    QStringList lines = shown.split('\n');
    for (QString& line : lines) line = Elided(line, fm, Px(width));
    shown = lines.join('\n');
  }
  painter_.drawText(Rect(left + o.x, top + o.y, width, height), flags, shown);
}

void PagePainter::DrawPicture(const LayoutObject& o, double left, double top, const QString& path) {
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
  for (const Column& c : layout_.table.columns) {
    cells.push_back(FillText(Holds(c.condition, values) ? c.field : c.otherwise, values, page));
  }
  return cells;
}

std::vector<QString> PagePainter::TitleTexts() const {
  std::vector<QString> cells;
  for (const Column& c : layout_.table.columns) cells.push_back(QString::fromStdString(c.title));
  return cells;
}

std::vector<PagePainter::Line> PagePainter::WrapLines(const QString& text, const QFont& font,
                                                      double width_px) const {
  std::vector<Line> lines;
  QTextLayout layout(text, font, painter_.device());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // a long word goes on, too
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width_px);
    line.setPosition(QPointF(0, y));
    lines.push_back({line.textStart(), line.textLength(), y, line.height()});
    y += line.height();
  }
  layout.endLayout();
  return lines;
}

double PagePainter::ColumnLeft(size_t i) const {
  double x = layout_.margin_left;
  for (size_t k = 0; k < i && k < layout_.table.columns.size(); ++k) {
    x += layout_.table.columns[k].width;
  }
  return x;
}

double PagePainter::ColumnWidth(size_t i) const {
  const double left = ColumnLeft(i);
  const double right = std::min(left + layout_.table.columns[i].width, layout_.PageWidth());
  return std::max(0.0, right - left - 2 * kCellInset);
}

double PagePainter::RowHeight(const std::vector<QString>& cells, bool titles) {
  const QFont& font = titles ? title_font_ : table_font_;
  const QFontMetricsF& fm = titles ? title_metrics_ : table_metrics_;
  double height = fm.height();
  for (size_t i = 0; i < cells.size(); ++i) {
    const Column& c = layout_.table.columns[i];
    if (!c.wrap || cells[i].isEmpty()) continue;
    const std::vector<Line> lines = WrapLines(Prepared(cells[i]), font, Px(ColumnWidth(i)));
    if (!lines.empty()) height = std::max(height, lines.back().top + lines.back().height);
  }
  return height / dots_per_mm_ + 2 * layout_.table.padding;
}

void PagePainter::DrawRow(const std::vector<QString>& cells, double top, double height,
                          bool titles) {
  const QFont& font = titles ? title_font_ : table_font_;
  const QFontMetricsF& fm = titles ? title_metrics_ : table_metrics_;
  painter_.setFont(font);
  painter_.setPen(Qt::black);
  const double text_top = Px(top + layout_.table.padding);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Column& c = layout_.table.columns[i];
    const double left = Px(ColumnLeft(i) + kCellInset);
    const double width = Px(ColumnWidth(i));
    if (cells[i].isEmpty() || width <= 0) continue;
    const int flags = static_cast<int>(ToQt(c.align)) | Qt::AlignTop;
    if (!c.wrap) {
      painter_.drawText(QRectF(left, text_top, width, fm.height()), flags,
                        Elided(cells[i], fm, width));
      continue;
    }
    // Drawn line by line with the breaks RowHeight measured.
    const QString text = Prepared(cells[i]);
    for (const Line& line : WrapLines(text, font, width)) {
      QString part = text.mid(line.start, line.length);
      part.remove(QChar::LineSeparator);
      while (part.endsWith(QChar(' '))) part.chop(1);  // the blank the line broke at
      if (part.isEmpty()) continue;
      painter_.drawText(QRectF(left, text_top + line.top, width, line.height),
                        flags | Qt::TextDontClip, part);
    }
  }
  if (layout_.table.lines) {
    const double right = ColumnLeft(layout_.table.columns.size());
    painter_.setPen(QPen(Qt::black, Px(titles ? 2 * kTableLine : kTableLine)));
    painter_.drawLine(QPointF(Px(layout_.margin_left), Px(top + height)),
                      QPointF(Px(right), Px(top + height)));
  }
}

PagePainter::RowSplit PagePainter::SplitRow(const std::vector<QString>& cells, double room) {
  RowSplit split;
  split.first = cells;
  split.rest.assign(cells.size(), QString());
  const double text_room = Px(room - 2 * layout_.table.padding);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!layout_.table.columns[i].wrap || cells[i].isEmpty()) continue;
    const QString text = Prepared(cells[i]);
    const std::vector<Line> lines = WrapLines(text, table_font_, Px(ColumnWidth(i)));
    size_t fit = 0;
    while (fit < lines.size() && lines[fit].top + lines[fit].height <= text_room) ++fit;
    fit = std::max<size_t>(fit, 1);
    if (fit >= lines.size()) continue;
    QString first = text.left(lines[fit].start);
    // A break at the cut would open an empty line of its own.
    while (first.endsWith(QChar::LineSeparator)) first.chop(1);
    split.first[i] = first;
    split.rest[i] = text.mid(lines[fit].start);
  }
  split.height = RowHeight(split.first, false);
  return split;
}

}  // namespace plat::report
