#include "platform/gui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/gui/caption_text.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"

namespace plat::gui {
// A menu shows only when it pops up or its bar opens it.
Menu::Menu(Object* parent, Object* owner) : Object(parent, owner, {}, {}, {}, false) {}

QWidget* Menu::MakeWidget(QWidget* host) {
  auto* menu = new QMenu(host);
  widget_ = menu;
  for (int i = 1; i <= item_count(); ++i) AddToWidget(i);
  return menu;
}

void Menu::Create() {
  if (created()) return;
  for (const Item& item : items_) {
    if (item.sub != nullptr) item.sub->Create();
  }
  Object::Create();
}

void Menu::AddToWidget(int number) {
  auto* menu = static_cast<QMenu*>(widget_);
  if (menu == nullptr) return;
  Item& item = items_[number - 1];
  QAction* action = nullptr;
  if (item.separator) {
    action = menu->addSeparator();
  } else if (item.sub != nullptr) {
    if (!item.sub->created()) item.sub->Create();
    action = menu->addMenu(static_cast<QMenu*>(item.sub->widget()));
    action->setText(internal::MnemonicText(item.sub->caption().AsString()));
  } else {
    action = menu->addAction(internal::MnemonicText(item.caption));
    QObject::connect(action, &QAction::triggered,
                     [this, number] { PostAppEvent(kEventItemSelected, number, {}, this); });
  }
  action->setEnabled(item.enabled);
}

int Menu::AddItem(std::string caption, std::function<void(int item)> action) {
  items_.push_back({std::move(caption), std::move(action)});
  AddToWidget(item_count());
  return item_count();
}

int Menu::AddSeparator() {
  Item item;
  item.separator = true;
  items_.push_back(std::move(item));
  AddToWidget(item_count());
  return item_count();
}

int Menu::AddSubMenu(Menu* sub) {
  Item item;
  item.sub = sub;
  items_.push_back(std::move(item));
  AddToWidget(item_count());
  return item_count();
}

void Menu::SetItemEnabled(int item, bool enabled) {
  if (item < 1 || item > item_count()) return;
  items_[item - 1].enabled = enabled;
  if (auto* menu = static_cast<QMenu*>(widget_)) menu->actions()[item - 1]->setEnabled(enabled);
}

bool Menu::item_enabled(int item) const {
  return item >= 1 && item <= item_count() && items_[item - 1].enabled;
}

int Menu::Popup(Object* over, Point position) {
  if (!created()) Create();
  auto* menu = static_cast<QMenu*>(widget_);
  QPoint at(position.x, 0);
  if (over != nullptr && over->widget() != nullptr) {
    at = over->widget()->mapToGlobal(QPoint(position.x, over->size().height - position.y));
  }
  QAction* chosen = menu->exec(at);
  const int number = chosen != nullptr ? static_cast<int>(menu->actions().indexOf(chosen)) + 1 : 0;
  return number;
}

void Menu::ItemSelected(const plat::Value& item) {
  const int number = static_cast<int>(item.AsNumber());
  if (number >= 1 && number <= item_count() && items_[number - 1].enabled) {
    if (const auto action = items_[number - 1].action) action(number);
  }
  Object::ItemSelected(item);
}

void Menu::ApplyCaption() {
  if (auto* menu = static_cast<QMenu*>(widget_)) {
    menu->menuAction()->setText(internal::MnemonicText(caption().AsString()));
  }
}

void Menu::ApplyEnabled() {
  widget_->setEnabled(enabled());
  static_cast<QMenu*>(widget_)->menuAction()->setEnabled(enabled());
}

// ---------------------------------------------------------------------------
MenuBar::MenuBar(Dialog* window) : Object(window, window, {}, {}) {}

QWidget* MenuBar::MakeWidget(QWidget* host) {
  auto* bar = new QMenuBar(host);
  bar->setNativeMenuBar(false);
  widget_ = bar;
  for (Menu* menu : menus_) {
    menu->Create();
    bar->addMenu(static_cast<QMenu*>(menu->widget()));
  }
  return bar;
}

void MenuBar::Create() {
  if (created()) return;
  Object::Create();
  static_cast<Dialog*>(parent())->drawing_area()->PlaceWidget();
}

int MenuBar::AddMenu(Menu* menu) {
  menus_.push_back(menu);
  if (auto* bar = static_cast<QMenuBar*>(widget_)) {
    menu->Create();
    bar->addMenu(static_cast<QMenu*>(menu->widget()));
  }
  return static_cast<int>(menus_.size());
}

void MenuBar::PlaceWidget() {
  if (widget_ == nullptr || parent()->widget() == nullptr) return;
  widget_->setGeometry(0, 0, parent()->widget()->width(), widget_->sizeHint().height());
}

}  // namespace plat::gui
