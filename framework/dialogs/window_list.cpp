#include "framework/dialogs/window_list.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "framework/access/window_registry.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/std_qp_static.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace juv {
namespace {

WindowChoiceFn g_choice;

// The plain list of Shift+F4 until the standard windows set theirs: the
// titles in a list box, Return or a double click chooses, Esc closes.
int PlainWindowChoice(const WindowChoiceArgs& args) {
  using namespace plat::gui;
  const int rows = std::max(args.visible_rows, 2);
  const Size size{SizeBlock(args.width * 7 + 40), SizeBlock(rows * 16 + 60)};
  JUVDialog window(nullptr, args.parent, std::nullopt, size);
  window.SetTitle(args.title);
  window.SetButtons(false, false);
  window.Create({.size_block = false});
  auto* heading = new STD_QpStatic(window.drawing_area(), nullptr,
                                   {10, window.ClientSize().height - SizeBlock(22)},
                                   {size.width - 30, SizeBlock(16)});
  heading->SetCaption(args.heading);
  heading->Create();
  auto* list = new ListBox(window.drawing_area(), nullptr, {10, 10},
                           {size.width - 30, window.ClientSize().height - SizeBlock(32) - 10});
  list->SetItems(args.rows);
  list->Create();
  if (args.start_row >= 1) list->SetMarked({args.start_row});
  int chosen = 0;
  bool done = false;
  list->SetSlot(Slot::kItemSelected, [&](const plat::Value&, const plat::Value&, Object*) {
    const std::vector<int> marked = list->Marked();
    chosen = marked.empty() ? 0 : marked.front();
    done = true;
    return plat::Value();
  });
  window.SetModalState(kApplicationModal);
  window.Show();
  SetAppFocus(list);
  while (!done) {
    const Event e = AppEvent();
    if (e.code == kEventKeyboard && e.target == list && e.mp1.AsNumber() == kKeyReturn) {
      const std::vector<int> marked = list->Marked();
      chosen = marked.empty() ? 0 : marked.front();
      break;
    }
    Dispatch(e);
    if (e.code == kEventClose && e.target == &window) break;
  }
  window.SetModalState(kModeless);
  window.Destroy();
  return chosen;
}

}  // namespace

std::vector<OpenWindow> OpenRegisteredWindows() {
  std::vector<OpenWindow> open;
  int row = 0;
  for (const WindowRow& r : aJUVWindows()) {
    ++row;
    if (IsLiveWindow(r.window)) {
      // The registry holds the window's Dialog address.
      auto* dialog = static_cast<plat::gui::Dialog*>(const_cast<void*>(r.window));
      open.push_back({row, static_cast<JUVDialog*>(dialog)});
    }
  }
  return open;
}

JUVDialog* RegisteredWindow(int row) {
  for (const OpenWindow& open : OpenRegisteredWindows()) {
    if (open.row == row) return open.window;
  }
  return nullptr;
}

std::vector<plat::gui::Object*>& aoMainMenu() {
  static std::vector<plat::gui::Object*> menu;
  return menu;
}

std::vector<plat::gui::Object*>& aoSchnellstartButtons() {
  static std::vector<plat::gui::Object*> buttons;
  return buttons;
}

std::vector<bool> DISABLEWINDOWS() {
  const std::vector<WindowRow> rows = aJUVWindows();
  std::vector<bool> status(rows.size(), false);
  for (const OpenWindow& open : OpenRegisteredWindows()) {
    status[open.row - 1] = open.window->enabled();
    open.window->Disable();
  }
  return status;
}

void ENABLEWINDOWS(const std::vector<bool>& status) {
  for (const OpenWindow& open : OpenRegisteredWindows()) {
    const size_t i = static_cast<size_t>(open.row - 1);
    if (i < status.size() && status[i]) open.window->Enable();
  }
}

// The lists keep what the main window put there; an entry may have gone with
// its window (the menus belong to the window's menu bar) while still listed.
std::vector<bool> DISABLEMENU() {
  std::vector<bool> status;
  for (plat::gui::Object* item : aoMainMenu()) {
    const bool alive = plat::gui::ObjectAlive(item);
    status.push_back(alive && item->enabled());
    if (alive) item->Disable();
  }
  return status;
}

void ENABLEMENU(const std::vector<bool>& status) {
  const std::vector<plat::gui::Object*>& menu = aoMainMenu();
  for (size_t i = 0; i < menu.size() && i < status.size(); ++i) {
    if (status[i] && plat::gui::ObjectAlive(menu[i])) menu[i]->Enable();
  }
}

std::vector<plat::gui::Object*> Disable_SchnellstartButtons() {
  std::vector<plat::gui::Object*> disabled;
  for (plat::gui::Object* button : aoSchnellstartButtons()) {
    if (!plat::gui::ObjectAlive(button) || !button->enabled()) continue;
    button->Disable();
    disabled.push_back(button);
  }
  return disabled;
}

void Enable_SchnellstartButtons(const std::vector<plat::gui::Object*>& buttons) {
  const std::vector<plat::gui::Object*>& known = aoSchnellstartButtons();
  for (plat::gui::Object* button : buttons) {
    // Only buttons that still exist.
    if (std::find(known.begin(), known.end(), button) != known.end() &&
        plat::gui::ObjectAlive(button)) {
      button->Enable();
    }
  }
}

std::vector<int> NextCtrlF4History(const std::vector<int>& candidates,
                                   const std::vector<int>& history,
                                   const std::function<bool(int row)>& usable,
                                   const std::function<bool(int row)>& open) {
  if (candidates.empty()) return history;
  const auto in_history = [&history](int row) {
    return std::find(history.begin(), history.end(), row) != history.end();
  };
  std::vector<int> next;
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (!in_history(*it)) {
      next.push_back(*it);
      break;
    }
  }
  size_t skip = history.size();  // the entry brought to the front, if any
  if (next.empty()) {
    for (size_t i = history.size(); i-- > 0;) {
      if (open(history[i])) {
        next.push_back(history[i]);
        skip = i;
        break;
      }
    }
  }
  for (size_t i = 0; i < history.size(); ++i) {
    if (i != skip && usable(history[i])) next.push_back(history[i]);
  }
  return next;
}

WindowChoiceFn SetWindowChoice(WindowChoiceFn choice) {
  std::swap(g_choice, choice);
  return choice;
}

int OfferWindowChoice(const WindowChoiceArgs& args) {
  return g_choice ? g_choice(args) : PlainWindowChoice(args);
}

}  // namespace juv
