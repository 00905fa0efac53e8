#pragma once
// The main menu of JUV_UTIL: the submenus in menu-bar order, each item's
// caption and the function it runs. The menu is described here as data and
// built onto the main window's menu bar once at start; an item whose
// function is not (yet) part of the program is shown disabled.
//
// Menu functions are found by name in a registry that the subsystems fill
// before the menu is built. The program's own ones (APPQUIT, the Yorvel
// notice) are always there.
//
// Thread safety: UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace plat::gui {
class MenuBar;
class Menu;
}  // namespace plat::gui

namespace juv {

// What an item runs: a function by name, with its one argument where it
// takes one ("SKUND", .T.).
struct MenuAction {
  std::string function{};
  std::optional<plat::Value> argument{};
};

struct MenuItemSpec {
  std::string caption{};
  MenuAction action{};
};

struct SubMenuSpec {
  std::string title{};
  std::vector<MenuItemSpec> items{};
};

// The conditions some submenus and items depend on, looked at once.
struct MenuConditions {
  bool kicker = false;         // <data root>\Allgem\Daten\KSPIEL.DBF exists
  bool kicker_einzel = false;  // <data root>\Kicker2\Daten\ETGAME.DBF exists
  bool help = false;           // the manual's help viewer exists
};
MenuConditions CurrentMenuConditions(bool help);

// The whole menu for the conditions, in menu-bar order.
std::vector<SubMenuSpec> MainMenuSpec(const MenuConditions& conditions);

using MenuFunction = std::function<void(const std::optional<plat::Value>& argument)>;
// Makes `function` runnable from the menu; a second registration replaces.
void RegisterMenuFunction(std::string_view name, MenuFunction function);
void UnregisterMenuFunction(std::string_view name);
bool HasMenuFunction(std::string_view name);
// Why the function `name` cannot run now ("" when it can): not part of the
// program, a server it needs not connected, a table it needs missing. Menu
// items and quick-start buttons are disabled with it as their tip.
std::string MenuFunctionUnavailable(std::string_view name);
// Runs the item's function; false when it is not registered.
bool RunMenuAction(const MenuAction& action);

// The menu bar remembered as the program's menu (AppMenu).
plat::gui::MenuBar* AppMenu(plat::gui::MenuBar* bar = nullptr);

// Builds the submenus into `bar` and appends each to aoMainMenu.
void MenuCreate(plat::gui::MenuBar* bar, const std::vector<SubMenuSpec>& menu);

}  // namespace juv
