#include "platform/gui/menu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "platform/gui/caption_text.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {
namespace {

// Alt+letter in an open menu of a bar: an entry's letter is the menu's own
// business (Qt picks the entry); the letter of the open menu itself, or one
// that no entry marks, moves on to the bar's next menu with that letter.
class BarKeys : public QObject {
 public:
  BarKeys(MenuBar* bar, Menu* menu, QObject* parent) : QObject(parent), bar_(bar), menu_(menu) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // Alt on its own would close the menu in some styles before its letter comes.
    if (key->key() == Qt::Key_Alt) return e->type() == QEvent::KeyPress;
    if (key->modifiers() != Qt::AltModifier || key->text().size() != 1) return false;
    if (e->type() == QEvent::ShortcutOverride) {
      // The key comes as a key press here, not as the bar's own mnemonic
      // shortcut, which would open the first menu with the letter again.
      e->accept();
      return true;
    }
    const QChar c = key->text().at(0).toUpper();
    if (c.unicode() > 0x7f) return false;
    const int code = AltKey(static_cast<char>(c.unicode()));
    const bool own_letter = MnemonicKey(menu_->caption().AsString()) == code;
    bool entry = false;
    for (QAction* action : static_cast<QMenu*>(watched)->actions()) {
      const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
      if (!mnemonic.isEmpty() && mnemonic[0].key() == static_cast<Qt::Key>(c.unicode())) {
        entry = true;
      }
    }
    if (entry && !own_letter) return false;
    return bar_->HandleKey(code);
  }

 private:
  MenuBar* bar_;
  Menu* menu_;
};

}  // namespace

int MnemonicKey(std::string_view caption) {
  const size_t tilde = caption.find('~');
  if (tilde == std::string_view::npos || tilde + 1 >= caption.size()) return 0;
  return AltKey(caption[tilde + 1]);
}

// A menu shows only when it pops up or its bar opens it.
Menu::Menu(Object* parent, Object* owner) : Object(parent, owner, {}, {}, {}, false) {}

QWidget* Menu::MakeWidget(QWidget* host) {
  auto* menu = new QMenu(host);
  widget_ = menu;
  for (int i = 1; i <= item_count(); ++i) AddToWidget(i);
  return menu;
}

void Menu::Create() {
  RequireUiThread("Menu::Create");
  if (created()) return;
  for (const Item& item : items_) {
    if (item.sub != nullptr) item.sub->Create();
  }
  Object::Create();
}

void Menu::AddToWidget(int number) {
  RequireUiThread("Menu::AddToWidget");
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
  if (!item.tip.empty()) {
    action->setToolTip(ToQt(item.tip));
    menu->setToolTipsVisible(true);
  }
}

int Menu::AddItem(std::string caption, std::function<void(int item)> action) {
  RequireUiThread("Menu::AddItem");
  items_.push_back({std::move(caption), std::move(action)});
  AddToWidget(item_count());
  return item_count();
}

int Menu::AddSeparator() {
  RequireUiThread("Menu::AddSeparator");
  Item item;
  item.separator = true;
  items_.push_back(std::move(item));
  AddToWidget(item_count());
  return item_count();
}

int Menu::AddSubMenu(Menu* sub) {
  RequireUiThread("Menu::AddSubMenu");
  Item item;
  item.sub = sub;
  items_.push_back(std::move(item));
  AddToWidget(item_count());
  return item_count();
}

void Menu::SetItemEnabled(int item, bool enabled) {
  RequireUiThread("Menu::SetItemEnabled");
  if (item < 1 || item > item_count()) return;
  items_[item - 1].enabled = enabled;
  if (auto* menu = static_cast<QMenu*>(widget_)) menu->actions()[item - 1]->setEnabled(enabled);
}

void Menu::SetItemTip(int item, std::string tip) {
  RequireUiThread("Menu::SetItemTip");
  if (item < 1 || item > item_count()) return;
  items_[item - 1].tip = std::move(tip);
  if (auto* menu = static_cast<QMenu*>(widget_)) {
    menu->actions()[item - 1]->setToolTip(ToQt(items_[item - 1].tip));
    menu->setToolTipsVisible(true);
  }
}

const std::string& Menu::item_tip(int item) const {
  static const std::string none;
  return item >= 1 && item <= item_count() ? items_[item - 1].tip : none;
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
    menu->setFont(over->widget()->font());  // not the application's smaller one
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
    WatchKeys(menu);
  }
  return bar;
}

void MenuBar::WatchKeys(Menu* menu) {
  QWidget* popup = menu->widget();
  popup->installEventFilter(new BarKeys(this, menu, popup));
  // The entries in the bar's font: a popup is a window of its own and would
  // take the application's.
  popup->setFont(widget_->font());
}

bool MenuBar::HandleKey(int key) {
  if (widget_ == nullptr || !enabled()) return false;
  std::vector<Menu*> open_by_key;
  for (Menu* menu : menus_) {
    const bool usable = menu->enabled() && menu->widget() != nullptr;
    if (!usable) continue;
    if (key == FunctionKey(10) || MnemonicKey(menu->caption().AsString()) == key) {
      open_by_key.push_back(menu);
    }
  }
  if (open_by_key.empty()) return false;
  if (key == FunctionKey(10)) {
    Open(open_by_key.front());
    return true;
  }
  // The next menu with this letter after the one open now, round again.
  size_t next = 0;
  if (Menu* open = open_menu()) {
    for (size_t i = 0; i < open_by_key.size(); ++i) {
      if (open_by_key[i] == open) next = (i + 1) % open_by_key.size();
    }
  }
  Open(open_by_key[next]);
  return true;
}

Menu* MenuBar::open_menu() const {
  for (Menu* menu : menus_) {
    if (menu->widget() != nullptr && menu->widget()->isVisible()) return menu;
  }
  return nullptr;
}

void MenuBar::Open(Menu* menu) {
  auto* bar = static_cast<QMenuBar*>(widget_);
  auto* popup = static_cast<QMenu*>(menu->widget());
  // The bar closes the menu open now itself.
  bar->setActiveAction(popup->menuAction());
  // The first entry is marked, so that the arrow keys and Return go on from it.
  if (!popup->actions().isEmpty()) popup->setActiveAction(popup->actions().front());
}

void MenuBar::Create() {
  RequireUiThread("MenuBar::Create");
  if (created()) return;
  Object::Create();
  static_cast<Dialog*>(parent())->drawing_area()->PlaceWidget();
}

int MenuBar::AddMenu(Menu* menu) {
  RequireUiThread("MenuBar::AddMenu");
  menus_.push_back(menu);
  if (auto* bar = static_cast<QMenuBar*>(widget_)) {
    menu->Create();
    bar->addMenu(static_cast<QMenu*>(menu->widget()));
    WatchKeys(menu);
  }
  return static_cast<int>(menus_.size());
}

void MenuBar::PlaceWidget() {
  if (widget_ == nullptr || parent()->widget() == nullptr) return;
  widget_->setGeometry(0, 0, parent()->widget()->width(), widget_->sizeHint().height());
}

}  // namespace plat::gui
