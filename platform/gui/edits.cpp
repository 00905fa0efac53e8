#include "platform/gui/edits.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <algorithm>

#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {

LineEdit::LineEdit(Object* parent, Object* owner, Point position, Size size,
                   Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {
  tab_stop = true;
}

QWidget* LineEdit::MakeWidget(QWidget* host) {
  auto* edit = new QLineEdit(host);
  if (buffer_length > 0) edit->setMaxLength(buffer_length);
  edit->setEchoMode(unreadable ? QLineEdit::Password : QLineEdit::Normal);
  edit->setReadOnly(!editable);
  edit->setText(ToQt(text_));
  edit->setCursorPosition(0);
  return edit;
}

std::string LineEdit::text() const {
  if (auto* edit = static_cast<QLineEdit*>(widget_)) return FromQt(edit->text());
  return text_;
}

void LineEdit::SetText(std::string_view text) {
  RequireUiThread("LineEdit::SetText");
  text_ = std::string(text);
  if (auto* edit = static_cast<QLineEdit*>(widget_)) {
    edit->setText(ToQt(text_));
    // Qt leaves the cursor at the end, which scrolls a long value, or the
    // blanks a field is padded with, to the end: the value shows from its start.
    edit->setCursorPosition(0);
  }
}

Marked LineEdit::QueryMarked() const {
  auto* edit = static_cast<QLineEdit*>(widget_);
  if (edit == nullptr) return {};
  const int cursor = edit->cursorPosition();
  if (!edit->hasSelectedText()) return {cursor + 1, cursor + 1};
  const int start = edit->selectionStart();
  const int end = start + static_cast<int>(edit->selectedText().size());
  // The anchor is the end the cursor is not at.
  return cursor == start ? Marked{end + 1, start + 1} : Marked{start + 1, end + 1};
}

void LineEdit::SetEditable(bool on) {
  RequireUiThread("LineEdit::SetEditable");
  editable = on;
  if (auto* edit = static_cast<QLineEdit*>(widget_)) edit->setReadOnly(!on);
}

bool LineEdit::changed() const {
  if (auto* edit = static_cast<QLineEdit*>(widget_)) return edit->isModified();
  return changed_;
}

void LineEdit::SetChanged(bool changed) {
  RequireUiThread("LineEdit::SetChanged");
  changed_ = changed;
  if (auto* edit = static_cast<QLineEdit*>(widget_)) edit->setModified(changed);
}

void LineEdit::SetFirstChar(int position) {
  RequireUiThread("LineEdit::SetFirstChar");
  auto* edit = static_cast<QLineEdit*>(widget_);
  if (edit == nullptr) return;
  const Marked keep = QueryMarked();
  // Qt scrolls only as far as the cursor needs: from the end back to the
  // position leaves the position at the left edge.
  edit->setCursorPosition(static_cast<int>(edit->text().size()));
  edit->setCursorPosition(std::max(position - 1, 0));
  SetMarked(keep);
}

void LineEdit::CopyMarked() {
  RequireUiThread("LineEdit::CopyMarked");
  if (auto* edit = static_cast<QLineEdit*>(widget_)) edit->copy();
}

void LineEdit::SetMarked(Marked range) {
  RequireUiThread("LineEdit::SetMarked");
  auto* edit = static_cast<QLineEdit*>(widget_);
  if (edit == nullptr) return;
  const int length = static_cast<int>(edit->text().size());
  const int start = std::clamp(range.start - 1, 0, length);
  const int end = std::clamp(range.end - 1, 0, length);
  if (start == end) {
    edit->deselect();
    edit->setCursorPosition(start);
  } else {
    edit->setSelection(start, end - start);
  }
}

int FieldWidthForText(std::string_view font, std::string_view text) {
  const std::optional<QFont> qt_font = internal::QtFont(font);
  if (!qt_font) return 0;
  QString shown = ToQt(text);
  while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
  QLineEdit probe;
  probe.setFont(*qt_font);
  QStyleOptionFrame option;
  option.initFrom(&probe);
  const int frame = probe.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &probe);
  constexpr int kTextMargin = 2;  // Qt keeps this much free on either side of the text
  return QFontMetrics(*qt_font).horizontalAdvance(shown) + 2 * (frame + kTextMargin) + 1;
}

QWidget* MultiLineEdit::MakeWidget(QWidget* host) {
  auto* edit = new QPlainTextEdit(host);
  edit->setTabChangesFocus(false);
  edit->setLineWrapMode(word_wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  edit->setReadOnly(!editable_);
  edit->setPlainText(ToQt(text_));
  return edit;
}

std::string MultiLineEdit::text() const {
  auto* edit = static_cast<QPlainTextEdit*>(widget_);
  if (edit == nullptr) return text_;
  // The program's line ends are CR LF.
  return FromQt(edit->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

void MultiLineEdit::SetText(std::string_view text) {
  RequireUiThread("MultiLineEdit::SetText");
  text_ = std::string(text);
  if (auto* edit = static_cast<QPlainTextEdit*>(widget_)) {
    edit->setPlainText(ToQt(text_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

void MultiLineEdit::SetEditable(bool editable) {
  RequireUiThread("MultiLineEdit::SetEditable");
  editable_ = editable;
  if (auto* edit = static_cast<QPlainTextEdit*>(widget_)) edit->setReadOnly(!editable);
}

Marked MultiLineEdit::QueryMarked() const {
  auto* edit = static_cast<QPlainTextEdit*>(widget_);
  if (edit == nullptr) return {};
  const QTextCursor c = edit->textCursor();
  return {c.anchor() + 1, c.position() + 1};
}

void MultiLineEdit::SetMarked(Marked range) {
  RequireUiThread("MultiLineEdit::SetMarked");
  auto* edit = static_cast<QPlainTextEdit*>(widget_);
  if (edit == nullptr) return;
  QTextCursor c = edit->textCursor();
  const int last = edit->document()->characterCount() - 1;
  c.setPosition(std::clamp(range.start - 1, 0, last));
  c.setPosition(std::clamp(range.end - 1, 0, last), QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
}

}  // namespace plat::gui
