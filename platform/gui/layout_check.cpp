#include "platform/gui/layout_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/gui/buttons.h"
#include "platform/gui/dialog.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/static_control.h"
#include "platform/gui/tab_page.h"
#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"

namespace plat::gui {
namespace {

double Luminance(unsigned rgb) {
  const auto channel = [](unsigned value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) +
         0.0722 * channel(rgb & 0xFF);
}

unsigned Rgb(const QColor& color) { return static_cast<unsigned>(color.rgb()) & 0xFFFFFFu; }

QPalette::ColorGroup GroupOf(const QWidget* w) {
  return w->isEnabled() ? QPalette::Active : QPalette::Disabled;
}

// A caption as Qt shows it: "&&" is one "&", a single "&" marks the shortcut.
QString WithoutMnemonic(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

// What paints behind `w` where it does not fill itself: a filled sibling
// below it that covers it, or the nearest ancestor that fills its background.
QColor BackgroundBehind(const QWidget* w) {
  if (w->autoFillBackground()) return w->palette().color(GroupOf(w), w->backgroundRole());
  const QWidget* child = w;
  for (const QWidget* p = w->parentWidget(); p != nullptr; child = p, p = p->parentWidget()) {
    const QRect area = child->geometry();
    for (const QObject* o : p->children()) {
      if (o == child) break;  // later siblings lie above
      const auto* sibling = qobject_cast<const QWidget*>(o);
      if (sibling != nullptr && !sibling->isHidden() && sibling->autoFillBackground() &&
          sibling->geometry().contains(area)) {
        return sibling->palette().color(GroupOf(sibling), sibling->backgroundRole());
      }
    }
    if (p->autoFillBackground() || p->isWindow() || qobject_cast<const QMdiSubWindow*>(p)) {
      return p->palette().color(GroupOf(p), p->backgroundRole());
    }
  }
  return w->palette().color(GroupOf(w), QPalette::Window);
}

struct Shown {
  QString text;            // the text as drawn; empty: none
  QColor fg;               // its colour
  QColor bg;               // the colour behind it
  int needed_width = 0;    // what the text needs
  int room = 0;            // what the control gives it
  bool too_tall = false;   // wrapped text taller than the control
  bool decoration = true;  // controls may lie on it
  QRect covered;           // in the widget's coordinates: what it paints over
};

Shown ButtonLike(const QAbstractButton* b, QStyle::SubElement contents, bool fills) {
  Shown s;
  s.decoration = false;
  s.text = WithoutMnemonic(b->text());
  const QFontMetrics fm(b->font());
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  const QRect room = b->style()->subElementRect(contents, &opt, b);
  s.needed_width = s.text.isEmpty() ? 0 : fm.horizontalAdvance(s.text);
  if (!b->icon().isNull() && !s.text.isEmpty()) s.needed_width += b->iconSize().width() + 4;
  s.room = room.width();
  if (fills) {
    s.fg = b->palette().color(GroupOf(b), QPalette::ButtonText);
    s.bg = b->palette().color(GroupOf(b), QPalette::Button);
    s.covered = b->rect();
  } else {
    s.fg = b->palette().color(GroupOf(b), QPalette::WindowText);
    s.bg = BackgroundBehind(b);
    // Indicator and text; the rest of the box shows nothing.
    s.covered = QRect(0, 0, std::min(b->width(), b->sizeHint().width()), b->height());
  }
  return s;
}

Shown Label(const QLabel* label, const Object* object) {
  Shown s;
  const auto* st = dynamic_cast<const Static*>(object);
  if (!label->pixmap().isNull()) {
    s.decoration = false;
    s.covered = label->rect();
    return s;
  }
  s.text = st != nullptr && st->caption().IsChar() ? ToQt(st->ShownText()) : label->text();
  if (s.text.trimmed().isEmpty()) {
    s.text.clear();
    if (label->autoFillBackground()) s.covered = label->rect();
    return s;  // an empty text is a coloured area at most
  }
  s.decoration = false;
  s.fg = label->palette().color(GroupOf(label), label->foregroundRole());
  s.bg = BackgroundBehind(label);
  const QFontMetrics fm(label->font());
  const QRect room = label->contentsRect().marginsRemoved(
      QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
  QSize text_size;
  if (label->wordWrap()) {
    const QRect wrapped = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                          Qt::TextWordWrap | Qt::TextExpandTabs, s.text);
    s.too_tall = wrapped.height() > room.height() + 1;
    text_size = wrapped.size();
  } else {
    const QString shown = s.text.trimmed();
    text_size = fm.boundingRect(QRect(), Qt::TextExpandTabs, shown).size();
    s.needed_width = text_size.width();
    s.room = room.width();
  }
  s.covered = label->autoFillBackground()
                  ? label->rect()
                  : QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                        text_size.boundedTo(room.size()), room);
  return s;
}

Shown LineEdit(const QLineEdit* edit) {
  Shown s;
  s.decoration = false;
  // Fields are padded with blanks to their length: the blanks show nothing.
  QString text = edit->displayText();
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  s.text = text.isEmpty() ? QStringLiteral(" ") : text;  // a field is read even when empty
  s.fg = edit->palette().color(GroupOf(edit), QPalette::Text);
  s.bg = edit->palette().color(GroupOf(edit), QPalette::Base);
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  opt.rect = edit->rect();
  opt.lineWidth =
      edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  const QRect room = edit->style()
                         ->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                         .marginsRemoved(edit->textMargins());
  constexpr int kLineEditMargin = 2;  // Qt keeps this much free on either side of the text
  s.needed_width = text.isEmpty() ? 0 : QFontMetrics(edit->font()).horizontalAdvance(text);
  s.room = room.width() - 2 * kLineEditMargin;
  s.covered = edit->rect();
  return s;
}

Shown ShownOf(QWidget* w, const Object* object) {
  if (auto* label = qobject_cast<QLabel*>(w)) return Label(label, object);
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    return ButtonLike(button, QStyle::SE_PushButtonContents, true);
  }
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    return ButtonLike(box, QStyle::SE_CheckBoxContents, false);
  }
  if (auto* radio = qobject_cast<QRadioButton*>(w)) {
    return ButtonLike(radio, QStyle::SE_RadioButtonContents, false);
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return LineEdit(edit);
  Shown s;
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    s.text = WithoutMnemonic(box->title());
    if (!s.text.trimmed().isEmpty()) {
      s.fg = box->palette().color(GroupOf(box), QPalette::WindowText);
      s.bg = BackgroundBehind(box);
      constexpr int kTitleInset = 8;  // the frame line runs on either side of the title
      s.needed_width = QFontMetrics(box->font()).horizontalAdvance(s.text) + 2 * kTitleInset;
      s.room = box->width();
    } else {
      s.text.clear();
    }
    return s;  // decoration
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    s.decoration = false;
    s.text = combo->currentText().isEmpty() ? QStringLiteral(" ") : combo->currentText();
    const bool field = combo->isEditable();
    s.fg = combo->palette().color(GroupOf(combo), field ? QPalette::Text : QPalette::ButtonText);
    s.bg = combo->palette().color(GroupOf(combo), field ? QPalette::Base : QPalette::Button);
    s.covered = combo->rect();
    return s;
  }
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    s.decoration = false;
    s.text = QStringLiteral(" ");  // lists and memos: text on the field's colours
    s.fg = area->palette().color(GroupOf(area), QPalette::Text);
    s.bg = area->palette().color(GroupOf(area), QPalette::Base);
    s.covered = area->rect();
    return s;
  }
  if (dynamic_cast<const Static*>(object) == nullptr && object->children().empty() &&
      w->metaObject() != &QWidget::staticMetaObject && qobject_cast<QFrame*>(w) == nullptr) {
    s.decoration = false;  // a control of its own kind (a picture view)
    s.covered = w->rect();
  }
  return s;
}

std::string Utf8(const QString& text) { return text.toStdString(); }

std::string Describe(QWidget* w, const Shown& shown) {
  std::string kind = w->metaObject()->className();
  if (kind.size() > 1 && kind[0] == 'Q') kind.erase(0, 1);
  QString text = shown.text.trimmed();
  if (text.size() > 40) text = text.left(37) + QStringLiteral("...");
  const QRect r = w->geometry();
  return kind + (text.isEmpty() ? std::string() : " \"" + Utf8(text) + "\"") + " at (" +
         std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height()) + ")";
}

struct Entry {
  QWidget* widget;
  Shown shown;
  QRect covered;  // in the drawing area's coordinates
};

void Collect(Object* parent, QWidget* area, std::vector<Entry>& entries,
             std::vector<std::string>& problems) {
  for (Object* object : parent->children()) {
    if (dynamic_cast<Dialog*>(object) != nullptr) continue;  // a window of its own
    QWidget* w = object->widget();
    if (w == nullptr || !w->isVisibleTo(area) || w->width() <= 0 || w->height() <= 0) continue;
    Shown shown = ShownOf(w, object);
    if (QWidget* host = w->parentWidget();
        host != nullptr && !host->rect().contains(w->geometry())) {
      problems.push_back(Describe(w, shown) + " reaches past its parent (" +
                         std::to_string(host->width()) + "x" + std::to_string(host->height()) +
                         ")");
    }
    if (!shown.text.trimmed().isEmpty() && shown.needed_width > shown.room) {
      problems.push_back(Describe(w, shown) + ": text needs " + std::to_string(shown.needed_width) +
                         " pixels, has " + std::to_string(shown.room));
    }
    if (shown.too_tall) problems.push_back(Describe(w, shown) + ": wrapped text is cut off");
    if (!shown.text.isEmpty() && shown.fg.isValid() && shown.bg.isValid()) {
      const double ratio = ContrastRatio(Rgb(shown.fg), Rgb(shown.bg));
      if (ratio < kMinContrastRatio) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, ": contrast %.2f:1 (%s on %s)", ratio,
                      Utf8(shown.fg.name()).c_str(), Utf8(shown.bg.name()).c_str());
        problems.push_back(Describe(w, shown) + buffer);
      }
    }
    if (!shown.decoration && !shown.covered.isEmpty()) {
      const QRect covered(w->mapTo(area, shown.covered.topLeft()), shown.covered.size());
      entries.push_back({w, std::move(shown), covered});
    }
    Collect(object, area, entries, problems);
  }
}

QRect GlobalRect(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

// What shows of whatever lies in `w`: cut by every widget it lies in and
// by the screen's free part.
QRect ShowingArea(const QWidget* w, const QRect& screen) {
  QRect visible = screen;
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    visible &= GlobalRect(p);
  }
  return visible;
}

// Whether a scroll area around `w` has a scroll bar to bring the rest of it
// into view, across (`horizontal`) or up and down.
bool ScrollsInto(const QWidget* w, bool horizontal) {
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(p);
    if (area == nullptr) continue;
    // The policy, not the bar's state: the range settles only as the
    // window is laid out.
    const Qt::ScrollBarPolicy policy =
        horizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
    const QScrollBar* bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    if (policy == Qt::ScrollBarAlwaysOn ||
        (policy == Qt::ScrollBarAsNeeded && bar != nullptr && !bar->isHidden())) {
      return true;
    }
  }
  return false;
}

void CollectReach(Object* parent, const QRect& screen, std::vector<std::string>& problems) {
  for (Object* object : parent->children()) {
    if (dynamic_cast<Dialog*>(object) != nullptr) continue;  // a window of its own
    QWidget* w = object->widget();
    if (w == nullptr || !IsShowing(object) || w->width() <= 0 || w->height() <= 0) continue;
    const QRect whole = GlobalRect(w);
    const QRect showing = ShowingArea(w, screen);
    const QRect visible = whole & showing;
    if (visible != whole) {
      const Shown shown = ShownOf(w, object);
      const std::string shows = " (shows " + std::to_string(visible.width()) + "x" +
                                std::to_string(visible.height()) + " of it)";
      if (dynamic_cast<PushButton*>(object) != nullptr) {
        problems.push_back("button " + Describe(w, shown) + " is out of reach" + shows);
      }
      const bool cut_across = whole.left() < showing.left() || whole.right() > showing.right();
      const bool cut_down = whole.top() < showing.top() || whole.bottom() > showing.bottom();
      if ((cut_across && !ScrollsInto(w, true)) || (cut_down && !ScrollsInto(w, false))) {
        problems.push_back(Describe(w, shown) + " is cut off without a scroll bar" + shows);
      }
      continue;  // its own parts are cut with it
    }
    CollectReach(object, screen, problems);
  }
}

// Scroll bars that show in part only: a bar cut by the edge of the window or
// of what holds it is of no use and reads as a fault. Bars of child windows
// on the window's drawing area are theirs.
void CollectCutScrollBars(QWidget* top, const QRect& screen, std::vector<std::string>& problems) {
  for (QScrollBar* bar : top->findChildren<QScrollBar*>()) {
    if (!bar->isVisible() || bar->width() <= 0 || bar->height() <= 0) continue;
    bool own = true;
    for (const QWidget* p = bar->parentWidget(); p != nullptr && p != top; p = p->parentWidget()) {
      if (qobject_cast<const QMdiSubWindow*>(p) != nullptr) own = false;
    }
    if (!own) continue;
    const QRect whole = GlobalRect(bar);
    const QRect visible = whole & ShowingArea(bar, screen);
    if (visible.isEmpty() || visible == whole) continue;
    const QWidget* holder = bar->parentWidget();
    while (holder != nullptr && qobject_cast<const QAbstractScrollArea*>(holder) == nullptr) {
      holder = holder->parentWidget();
    }
    const QWidget* named = holder != nullptr ? holder : bar->parentWidget();
    std::string kind = named != nullptr ? named->metaObject()->className() : "widget";
    if (kind.size() > 1 && kind[0] == 'Q') kind.erase(0, 1);
    problems.push_back(
        std::string(bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical") +
        " scroll bar of " + kind + " at (" + std::to_string(whole.x()) + "," +
        std::to_string(whole.y()) + " " + std::to_string(whole.width()) + "x" +
        std::to_string(whole.height()) + ") shows in part (" + std::to_string(visible.width()) +
        "x" + std::to_string(visible.height()) + ")");
  }
}

// The controls whose marked letter the window's Alt keys reach.
bool TakesAltLetter(const Object* object) {
  if (auto* text = dynamic_cast<const Static*>(object)) return text->type == kStaticText;
  return dynamic_cast<const PushButton*>(object) != nullptr ||
         dynamic_cast<const CheckBox*>(object) != nullptr ||
         dynamic_cast<const RadioButton*>(object) != nullptr ||
         dynamic_cast<const TabPage*>(object) != nullptr;
}

void CollectMarks(Object* parent, std::map<char, std::vector<std::string>>& marks) {
  for (Object* object : parent->children()) {
    if (dynamic_cast<Dialog*>(object) != nullptr) continue;  // a window of its own
    QWidget* w = object->widget();
    // A control of no size is a hidden key of the window, not a caption.
    if (w == nullptr || !IsShowing(object) || w->width() <= 0 || w->height() <= 0) continue;
    if (TakesAltLetter(object) && object->caption().IsChar()) {
      const std::string& caption = object->caption().AsString();
      const size_t tilde = caption.find('~');
      if (tilde != std::string::npos && tilde + 1 < caption.size() && caption[tilde + 1] != ' ') {
        marks[plat::text::UpperByte1252(caption[tilde + 1])].push_back(caption);
      }
    }
    CollectMarks(object, marks);
  }
}

}  // namespace

std::vector<std::string> ShortcutClashes(Dialog& window) {
  std::map<char, std::vector<std::string>> marks;
  CollectMarks(&window, marks);
  std::vector<std::string> clashes;
  for (const auto& [letter, captions] : marks) {
    if (captions.size() < 2) continue;
    std::string line = "Alt+" + plat::text::Cp1252ToUtf8(std::string(1, letter)) + ":";
    for (const std::string& caption : captions) {
      line += " \"" + plat::text::Cp1252ToUtf8(caption) + "\"";
    }
    clashes.push_back(std::move(line));
  }
  return clashes;
}

double ContrastRatio(unsigned rgb_a, unsigned rgb_b) {
  const double a = Luminance(rgb_a);
  const double b = Luminance(rgb_b);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<std::string> ReachProblems(Dialog& window) {
  std::vector<std::string> problems;
  Object* area = window.drawing_area();
  QWidget* top = window.widget();
  if (area == nullptr || area->widget() == nullptr || top == nullptr) return problems;
  const QScreen* screen =
      top->screen() != nullptr ? top->screen() : QGuiApplication::primaryScreen();
  const QRect free =
      screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
  CollectReach(area, free, problems);
  CollectCutScrollBars(top, free, problems);
  return problems;
}

std::vector<std::string> ScrollBarsShownInPart(Dialog& window) {
  std::vector<std::string> problems;
  QWidget* top = window.widget();
  if (top == nullptr) return problems;
  const QScreen* screen =
      top->screen() != nullptr ? top->screen() : QGuiApplication::primaryScreen();
  const QRect free =
      screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
  CollectCutScrollBars(top, free, problems);
  return problems;
}

std::vector<std::string> LayoutProblems(Dialog& window) {
  std::vector<std::string> problems;
  Object* area = window.drawing_area();
  if (area == nullptr || area->widget() == nullptr) return problems;
  std::vector<Entry> entries;
  Collect(area, area->widget(), entries, problems);
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      const QWidget* a = entries[i].widget;
      const QWidget* b = entries[j].widget;
      if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;  // a control's own parts
      if (entries[i].covered.intersects(entries[j].covered)) {
        problems.push_back(Describe(entries[i].widget, entries[i].shown) + " overlaps " +
                           Describe(entries[j].widget, entries[j].shown));
      }
    }
  }
  return problems;
}

}  // namespace plat::gui
