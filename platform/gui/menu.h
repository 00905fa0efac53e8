#pragma once
// Menus: a popup menu (the context menu of a field, a sub-menu of the main
// menu) and the menu bar of a window. Items are numbered from 1 in the order
// they were added, separators included. Choosing an item posts the item
// event to its menu; when it is read, the item's action runs and then the
// menu's itemSelected callable.
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/object.h"

namespace plat::gui {

class Dialog;

class Menu : public Object {
 public:
  // `parent`: the menu bar or menu it hangs in, or the object it pops up on.
  explicit Menu(Object* parent, Object* owner = nullptr);

  // A caption "~Datei" marks the item's letter. Returns the item number.
  int AddItem(std::string caption, std::function<void(int item)> action = {});
  int AddSeparator();
  // REQUIRES: `sub` was made with this menu as parent.
  int AddSubMenu(Menu* sub);
  int item_count() const { return static_cast<int>(items_.size()); }
  void SetItemEnabled(int item, bool enabled);
  bool item_enabled(int item) const;
  // The tip shown while the pointer rests on the item (disabled ones too).
  void SetItemTip(int item, std::string tip);
  const std::string& item_tip(int item) const;

  // Shows the menu with its top-left corner at `position` of `over` (lower-
  // left origin) and waits until the user chose or dismissed it. Returns the
  // chosen item's number, 0 for none; the chosen item's event is posted.
  int Popup(Object* over, Point position);

  void Create() override;
  void PlaceWidget() override {}
  void ItemSelected(const plat::Value& item) override;

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;
  void ApplyEnabled() override;

 private:
  struct Item {
    std::string caption;
    std::function<void(int)> action;
    Menu* sub = nullptr;
    bool separator = false;
    bool enabled = true;
    std::string tip;
  };
  void AddToWidget(int number);
  std::vector<Item> items_;
};

// The menu bar along the top of a window; the drawing area starts below it.
//
// Keyboard: Alt+letter opens the enabled menu whose caption marks that
// letter ("~Datei": Alt+D); when several menus mark it, each press opens the
// next one. F10 opens the first menu. Inside an open menu Alt+letter picks
// the entry that marks the letter; the open menu's own letter, or a letter no
// entry marks, goes on to the bar.
class MenuBar : public Object {
 public:
  explicit MenuBar(Dialog* window);
  // REQUIRES: `menu` was made with this bar as parent.
  int AddMenu(Menu* menu);
  const std::vector<Menu*>& menus() const { return menus_; }
  void Create() override;
  void PlaceWidget() override;

  // Opens the menu for `key` (a key code, keys.h) when it is a menu key of
  // this bar; false for any other key. The window calls it for keys its own
  // shortcuts left.
  [[nodiscard]] bool HandleKey(int key);
  // The menu that is open now, null when none is.
  Menu* open_menu() const;

 protected:
  QWidget* MakeWidget(QWidget* host) override;

 private:
  void Open(Menu* menu);
  void WatchKeys(Menu* menu);

  std::vector<Menu*> menus_;
};

// The Alt key code a caption marks with "~" (keys.h AltKey); 0 for none.
int MnemonicKey(std::string_view caption);

}  // namespace plat::gui
