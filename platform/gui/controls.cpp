#include "platform/gui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>

#include "platform/gui/caption_text.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"

namespace plat::gui {
namespace {

// Button text for Qt: an "&" stays an "&", and the letter after the first
// "~" is underlined. Qt's own mnemonic shortcut never fires for our controls
// (the event bridge takes the key first); the shortcut manager decides.
QString ButtonText(const plat::Value& caption) {
  QString text = ToQt(caption.AsString()).replace(QStringLiteral("&"), QStringLiteral("&&"));
  if (const qsizetype tilde = text.indexOf(u'~'); tilde >= 0) {
    text.replace(tilde, 1, QStringLiteral("&"));
  }
  return text;
}

void SetButtonCaption(QAbstractButton* button, const plat::Value& caption) {
  if (caption.IsNumeric()) {
    if (std::optional<QPixmap> picture =
            internal::PictureOf(static_cast<int>(caption.AsNumber()))) {
      button->setIcon(QIcon(*picture));
      button->setIconSize(picture->size());
    }
    button->setText(QString());
  } else {
    button->setIcon(QIcon());
    button->setText(ButtonText(caption));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
plat::Value DataRef::SetData(std::optional<plat::Value> value) {
  if (value) {
    buffer_ = std::move(*value);
  } else if (data_link) {
    buffer_ = data_link(nullptr);
  }
  ShowValue(buffer_);
  return buffer_;
}

plat::Value DataRef::GetData() {
  buffer_ = ReadControl();
  if (data_link) data_link(&buffer_);
  return buffer_;
}

bool IsShowing(const Object* object) {
  for (const Object* o = object; o != nullptr; o = o->parent()) {
    if (!o->visible()) return false;
    if (auto* page = dynamic_cast<const TabPage*>(o); page != nullptr && o != object &&
                                                      page->minimized()) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
std::string Static::ShownText() const { return StaticShownText(caption().AsString()); }

QWidget* Static::MakeWidget(QWidget* host) {
  switch (type) {
    case kStaticGroupBox: return new QGroupBox(host);
    case kStaticFilledRect: {
      auto* frame = new QFrame(host);
      frame->setAutoFillBackground(true);
      return frame;
    }
    default: {
      auto* label = new QLabel(host);
      label->setTextFormat(Qt::PlainText);
      Qt::Alignment align = (options & kTextRight)    ? Qt::AlignRight
                            : (options & kTextCenter) ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
      align |= (options & kTextBottom)    ? Qt::AlignBottom
               : (options & kTextVCenter) ? Qt::AlignVCenter
                                          : Qt::AlignTop;
      label->setAlignment(align);
      label->setWordWrap((options & kTextWordBreak) != 0);
      return label;
    }
  }
}

void Static::ApplyCaption() {
  if (auto* box = qobject_cast<QGroupBox*>(widget_)) {
    box->setTitle(ToQt(ShownText()).replace(QStringLiteral("&"), QStringLiteral("&&")));
  } else if (auto* label = qobject_cast<QLabel*>(widget_)) {
    if (caption().IsNumeric()) {
      const std::optional<QPixmap> picture =
          internal::PictureOf(static_cast<int>(caption().AsNumber()));
      label->setPixmap(picture ? *picture : QPixmap());
    } else {
      label->setText(ToQt(ShownText()));
    }
  } else if (presentation_.fg_color) {
    QPalette p = widget_->palette();
    if (std::optional<QColor> c = internal::QtColor(*presentation_.fg_color)) {
      p.setColor(QPalette::Window, *c);
    }
    widget_->setPalette(p);
  }
}

// ---------------------------------------------------------------------------
PushButton::PushButton(Object* parent, Object* owner, Point position, Size size,
                       Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {
  tab_stop = true;
}

QWidget* PushButton::MakeWidget(QWidget* host) {
  auto* button = new QPushButton(host);
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked,
                   [this] { PostAppEvent(kEventActivate, {}, {}, this); });
  return button;
}

void PushButton::ApplyCaption() {
  SetButtonCaption(static_cast<QAbstractButton*>(widget_), caption());
}

void PushButton::DefaultKeyboard(int key) {
  if (key == kKeySpace) {
    Activate();
    return;
  }
  Object::DefaultKeyboard(key);
}

// ---------------------------------------------------------------------------
CheckBox::CheckBox(Object* parent, Object* owner, Point position, Size size,
                   Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {
  tab_stop = true;
  buffer_ = false;
}

QWidget* CheckBox::MakeWidget(QWidget* host) {
  auto* box = new QCheckBox(host);
  box->setTristate(three_state);
  QObject::connect(box, &QCheckBox::clicked, [this, box] {
    const Qt::CheckState s = box->checkState();
    value_ = s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
    PostAppEvent(kEventActivate, {}, {}, this);
  });
  box->setCheckState(value_ == 1 ? Qt::Checked : value_ == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  return box;
}

void CheckBox::SetValue(int value) {
  value_ = three_state ? std::clamp(value, 0, 2) : (value != 0 ? 1 : 0);
  if (auto* box = static_cast<QCheckBox*>(widget_)) {
    box->setCheckState(value_ == 1 ? Qt::Checked
                       : value_ == 2 ? Qt::PartiallyChecked
                                     : Qt::Unchecked);
  }
}

void CheckBox::Activate() {
  const plat::Value v = three_state ? plat::Value(value_) : plat::Value(value_ != 0);
  CallSlot(Slot::kSelected, v);
  Object::Activate();
}

void CheckBox::ApplyCaption() { SetButtonCaption(static_cast<QAbstractButton*>(widget_), caption()); }

void CheckBox::DefaultKeyboard(int key) {
  if (key == kKeySpace) {
    SetValue(three_state ? (value_ + 1) % 3 : 1 - value_);
    Activate();
    return;
  }
  Object::DefaultKeyboard(key);
}

plat::Value CheckBox::ReadControl() const {
  return three_state ? plat::Value(value_) : plat::Value(value_ != 0);
}

void CheckBox::ShowValue(const plat::Value& value) {
  SetValue(value.IsLogical() ? (value.AsLogical() ? 1 : 0) : static_cast<int>(value.AsNumber()));
}

// ---------------------------------------------------------------------------
RadioButton::RadioButton(Object* parent, Object* owner, Point position, Size size,
                         Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {
  buffer_ = false;
}

QWidget* RadioButton::MakeWidget(QWidget* host) {
  auto* button = new QRadioButton(host);
  button->setAutoExclusive(false);  // the groups are ours
  button->setChecked(checked_);
  QObject::connect(button, &QRadioButton::clicked, [this] {
    SetChecked(true);
    PostAppEvent(kEventActivate, {}, {}, this);
  });
  return button;
}

void RadioButton::SetChecked(bool on) {
  checked_ = on;
  if (auto* button = static_cast<QRadioButton*>(widget_)) button->setChecked(on);
  if (on) {
    for (RadioButton* mate : GroupMates()) {
      if (mate->checked_) mate->SetChecked(false);
    }
  }
}

std::vector<RadioButton*> RadioButton::GroupMates() {
  std::vector<RadioButton*> mates;
  if (parent() == nullptr) return mates;
  std::vector<RadioButton*> run;
  bool found = false;
  bool in_marked_group = false;
  for (Object* child : parent()->children()) {
    auto* radio = dynamic_cast<RadioButton*>(child);
    if (radio == nullptr) continue;
    if (group == kGroupNone) {
      if (radio->group == kGroupNone && radio != this) mates.push_back(radio);
      continue;
    }
    if (radio->group == kGroupStart) {
      run.clear();
      in_marked_group = true;
    }
    if (!in_marked_group || radio->group == kGroupNone) continue;
    run.push_back(radio);
    if (radio == this) found = true;
    if (radio->group == kGroupEnd) {
      in_marked_group = false;
      if (found) break;
      run.clear();
    }
  }
  if (group != kGroupNone && found) {
    for (RadioButton* r : run) {
      if (r != this) mates.push_back(r);
    }
  }
  return mates;
}

void RadioButton::Activate() {
  CallSlot(Slot::kSelected, checked_, {});
  Object::Activate();
}

void RadioButton::ApplyCaption() {
  SetButtonCaption(static_cast<QAbstractButton*>(widget_), caption());
}

void RadioButton::DefaultKeyboard(int key) {
  if (key == kKeySpace) {
    SetChecked(true);
    Activate();
    return;
  }
  Object::DefaultKeyboard(key);
}

// ---------------------------------------------------------------------------
QWidget* ListBox::MakeWidget(QWidget* host) {
  auto* list = new QListWidget(host);
  list->setSelectionMode(multi_select ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
  QObject::connect(list, &QListWidget::itemSelectionChanged,
                   [this] { PostAppEvent(kEventItemMarked, {}, {}, this); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, [this, list](QListWidgetItem* item) {
    PostAppEvent(kEventItemSelected, list->row(item) + 1, {}, this);
  });
  widget_ = list;
  Fill();
  return list;
}

void ListBox::Fill() {
  auto* list = static_cast<QListWidget*>(widget_);
  if (list == nullptr) return;
  const QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& item : items_) list->addItem(ToQt(item));
}

void ListBox::AddItem(std::string text) {
  items_.push_back(std::move(text));
  if (auto* list = static_cast<QListWidget*>(widget_)) list->addItem(ToQt(items_.back()));
}

void ListBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  Fill();
}

void ListBox::Clear() { SetItems({}); }

std::vector<int> ListBox::Marked() const {
  std::vector<int> numbers;
  if (auto* list = static_cast<QListWidget*>(widget_)) {
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->isSelected()) numbers.push_back(i + 1);
    }
  }
  return numbers;
}

void ListBox::SetMarked(const std::vector<int>& numbers) {
  auto* list = static_cast<QListWidget*>(widget_);
  if (list == nullptr) return;
  list->clearSelection();
  for (int n : numbers) {
    if (n >= 1 && n <= list->count()) list->item(n - 1)->setSelected(true);
  }
}

plat::Value ListBox::ReadControl() const {
  plat::ValueArray numbers;
  for (int n : Marked()) numbers.emplace_back(n);
  return numbers;
}

void ListBox::ShowValue(const plat::Value& value) {
  std::vector<int> numbers;
  if (value.IsArray()) {
    for (const plat::Value& v : value.AsArray()) numbers.push_back(static_cast<int>(v.AsNumber()));
  } else if (value.IsNumeric()) {
    numbers.push_back(static_cast<int>(value.AsNumber()));
  }
  SetMarked(numbers);
}

// ---------------------------------------------------------------------------
QWidget* ComboBox::MakeWidget(QWidget* host) {
  auto* combo = new QComboBox(host);
  combo->setEditable(editable);
  for (const std::string& item : items_) combo->addItem(ToQt(item));
  if (editable) combo->setEditText(ToQt(text_));
  QObject::connect(combo, &QComboBox::activated,
                   [this](int index) { PostAppEvent(kEventItemSelected, index + 1, {}, this); });
  return combo;
}

QWidget* ComboBox::KeyWidget() const {
  auto* combo = static_cast<QComboBox*>(widget_);
  return combo != nullptr && combo->lineEdit() != nullptr ? combo->lineEdit() : widget_;
}

void ComboBox::AddItem(std::string text) {
  items_.push_back(std::move(text));
  if (auto* combo = static_cast<QComboBox*>(widget_)) combo->addItem(ToQt(items_.back()));
}

void ComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (auto* combo = static_cast<QComboBox*>(widget_)) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& item : items_) combo->addItem(ToQt(item));
  }
}

std::string ComboBox::text() const {
  if (auto* combo = static_cast<QComboBox*>(widget_)) return FromQt(combo->currentText());
  return text_;
}

int ComboBox::current() const {
  if (auto* combo = static_cast<QComboBox*>(widget_)) return combo->currentIndex() + 1;
  return 0;
}

void ComboBox::SetCurrent(int number) {
  if (auto* combo = static_cast<QComboBox*>(widget_)) combo->setCurrentIndex(number - 1);
}

void ComboBox::ShowValue(const plat::Value& value) {
  text_ = value.AsString();
  auto* combo = static_cast<QComboBox*>(widget_);
  if (combo == nullptr) return;
  const int index = combo->findText(ToQt(text_));
  if (index >= 0) combo->setCurrentIndex(index);
  if (editable) combo->setEditText(ToQt(text_));
}

// ---------------------------------------------------------------------------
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
  return edit;
}

std::string LineEdit::text() const {
  if (auto* edit = static_cast<QLineEdit*>(widget_)) return FromQt(edit->text());
  return text_;
}

void LineEdit::SetText(std::string_view text) {
  text_ = std::string(text);
  if (auto* edit = static_cast<QLineEdit*>(widget_)) edit->setText(ToQt(text_));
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

void LineEdit::SetMarked(Marked range) {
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

// ---------------------------------------------------------------------------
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
  text_ = std::string(text);
  if (auto* edit = static_cast<QPlainTextEdit*>(widget_)) {
    edit->setPlainText(ToQt(text_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

void MultiLineEdit::SetEditable(bool editable) {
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
  auto* edit = static_cast<QPlainTextEdit*>(widget_);
  if (edit == nullptr) return;
  QTextCursor c = edit->textCursor();
  const int last = edit->document()->characterCount() - 1;
  c.setPosition(std::clamp(range.start - 1, 0, last));
  c.setPosition(std::clamp(range.end - 1, 0, last), QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
}

// ---------------------------------------------------------------------------
TabPage::TabPage(Object* parent, Object* owner, Point position, Size size,
                 Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {}

TabPage::~TabPage() { delete tab_; }

QWidget* TabPage::MakeWidget(QWidget* host) {
  auto* body = new QFrame(host);
  body->setFrameShape(QFrame::StyledPanel);
  body->setAutoFillBackground(true);
  auto* tab = new QToolButton(host);
  tab->setCheckable(true);
  tab->setFocusPolicy(Qt::NoFocus);
  tab->setAutoRaise(false);
  QObject::connect(tab, &QToolButton::clicked, [this] {
    if (auto* t = static_cast<QToolButton*>(tab_)) t->setChecked(!minimized_);
    PostAppEvent(kEventTabActivate, {}, {}, this);
  });
  tab_ = tab;
  internal::BindWidget(tab_, this);
  return body;
}

void TabPage::Create() {
  if (created()) return;
  Object::Create();
  if (minimized_) Minimize(); else Maximize();
}

void TabPage::Destroy() {
  delete tab_;
  tab_ = nullptr;
  Object::Destroy();
}

void TabPage::PlaceWidget() {
  if (widget_ == nullptr) return;
  const int top = ParentClientHeight() - position_.y - size_.height;
  widget_->setGeometry(position_.x, top + tab_height, size_.width, size_.height - tab_height);
  // Tabs stand side by side in the order the pages were made.
  int left = position_.x;
  for (Object* sibling : parent()->children()) {
    if (sibling == this) break;
    if (auto* page = dynamic_cast<TabPage*>(sibling); page != nullptr && page->tab_ != nullptr) {
      left += page->tab_->width();
    }
  }
  if (tab_ != nullptr) {
    tab_->adjustSize();
    tab_->setGeometry(left, top, std::max(tab_->width(), 60), tab_height);
    tab_->setVisible(visible_);
  }
}

Size TabPage::ClientSize() const {
  return {size_.width, size_.height - tab_height};
}

void TabPage::Minimize() {
  minimized_ = true;
  if (widget_ != nullptr) widget_->hide();
  if (auto* t = static_cast<QToolButton*>(tab_)) t->setChecked(false);
}

void TabPage::Maximize() {
  minimized_ = false;
  if (widget_ != nullptr && visible_) {
    widget_->show();
    widget_->raise();
  }
  if (auto* t = static_cast<QToolButton*>(tab_)) t->setChecked(true);
}

void TabPage::TabActivate() {
  if (slot(Slot::kTabActivate)) {
    Object::TabActivate();
    return;
  }
  for (Object* sibling : parent()->children()) {
    if (auto* page = dynamic_cast<TabPage*>(sibling); page != nullptr && page != this) {
      page->Minimize();
    }
  }
  Maximize();
}

void TabPage::ApplyCaption() {
  if (auto* t = static_cast<QToolButton*>(tab_)) {
    t->setText(ButtonText(caption()));
    PlaceWidget();
  }
}

}  // namespace plat::gui
