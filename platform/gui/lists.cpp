#include "platform/gui/lists.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {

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
  RequireUiThread("ListBox::AddItem");
  items_.push_back(std::move(text));
  if (auto* list = static_cast<QListWidget*>(widget_)) list->addItem(ToQt(items_.back()));
}

void ListBox::SetItems(std::vector<std::string> items) {
  RequireUiThread("ListBox::SetItems");
  items_ = std::move(items);
  Fill();
}

void ListBox::Clear() {
  RequireUiThread("ListBox::Clear");
  SetItems({});
}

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
  RequireUiThread("ListBox::SetMarked");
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
  RequireUiThread("ListBox::ShowValue");
  std::vector<int> numbers;
  if (value.IsArray()) {
    for (const plat::Value& v : value.AsArray()) numbers.push_back(static_cast<int>(v.AsNumber()));
  } else if (value.IsNumeric()) {
    numbers.push_back(static_cast<int>(value.AsNumber()));
  }
  SetMarked(numbers);
}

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
  RequireUiThread("ComboBox::AddItem");
  items_.push_back(std::move(text));
  if (auto* combo = static_cast<QComboBox*>(widget_)) combo->addItem(ToQt(items_.back()));
}

void ComboBox::SetItems(std::vector<std::string> items) {
  RequireUiThread("ComboBox::SetItems");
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
  RequireUiThread("ComboBox::SetCurrent");
  if (auto* combo = static_cast<QComboBox*>(widget_)) combo->setCurrentIndex(number - 1);
}

void ComboBox::ShowValue(const plat::Value& value) {
  RequireUiThread("ComboBox::ShowValue");
  text_ = value.AsString();
  auto* combo = static_cast<QComboBox*>(widget_);
  if (combo == nullptr) return;
  const int index = combo->findText(ToQt(text_));
  if (index >= 0) combo->setCurrentIndex(index);
  if (editable) combo->setEditText(ToQt(text_));
}

}  // namespace plat::gui
