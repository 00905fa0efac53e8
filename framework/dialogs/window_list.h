#pragma once
// The windows of the application as the window keys and the message box see
// them: the live windows of the window registry (aJUVWindows), the main-menu
// entries and the quick-start buttons, each of which can be disabled and
// given back later, and the Ctrl+F4 history.
//
// A registry row names its window by the address of the window's
// plat::gui::Dialog; only rows whose window is a live JUVDialog count, so a
// row of a window closed meanwhile is skipped.
//
// Thread safety: UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/object.h"

namespace juv {

class JUVDialog;

// One registry row with an open window: its row number (from 1) and window.
struct OpenWindow {
  int row = 0;
  JUVDialog* window = nullptr;
};

// The rows of the registry that hold a live window, in registry order.
std::vector<OpenWindow> OpenRegisteredWindows();
// The live window of a registry row, or null.
JUVDialog* RegisteredWindow(int row);

// The main-menu entries (aoMainMenu) and the quick-start buttons
// (aoSchnellstartButtons); the main window fills them, others read them.
std::vector<plat::gui::Object*>& aoMainMenu();
std::vector<plat::gui::Object*>& aoSchnellstartButtons();

// One logical per registry row: whether its window was enabled; the windows
// are disabled. ENABLEWINDOWS gives back exactly those that were enabled and
// are still open.
std::vector<bool> DISABLEWINDOWS();
void ENABLEWINDOWS(const std::vector<bool>& status);
// The same for the main-menu entries.
std::vector<bool> DISABLEMENU();
void ENABLEMENU(const std::vector<bool>& status);
// The quick-start buttons that were enabled, now disabled.
std::vector<plat::gui::Object*> Disable_SchnellstartButtons();
void Enable_SchnellstartButtons(const std::vector<plat::gui::Object*>& buttons);

// Disables the registered windows and the main menu for a scope.
class DisabledApplication {
 public:
  DisabledApplication() : menu_(DISABLEMENU()), windows_(DISABLEWINDOWS()) {}
  ~DisabledApplication() {
    ENABLEMENU(menu_);
    ENABLEWINDOWS(windows_);
  }
  DisabledApplication(const DisabledApplication&) = delete;
  DisabledApplication& operator=(const DisabledApplication&) = delete;

 private:
  std::vector<bool> menu_;
  std::vector<bool> windows_;
};

// The Ctrl+F4 step on its own: `candidates` are the registry rows of the
// other open windows, in registry order; `usable` tells whether a row's
// window is still open and enabled. Returns the new history, the window to
// reach first; the old one when there is no candidate.
//  - The last candidate not in the history is reached; it goes in front of
//    the old entries that are still usable.
//  - When every candidate is in the history, the entry reached longest ago
//    comes back in front of the other usable entries. Its window may have
//    closed meanwhile: then the next older entry whose window is open is
//    taken instead.
std::vector<int> NextCtrlF4History(const std::vector<int>& candidates,
                                   const std::vector<int>& history,
                                   const std::function<bool(int row)>& usable,
                                   const std::function<bool(int row)>& open);

// The choice list of Shift+F4: titles of the windows, the index (from 1) of
// the chosen one or 0. The standard windows hand their choice list
// (JUV_FENSTERCHOICE) to SetWindowChoice; until then a plain list window is
// shown.
struct WindowChoiceArgs {
  std::string title{};
  std::string heading{};
  std::vector<std::string> rows{};
  int width = 50;  // characters
  int visible_rows = 0;
  int start_row = 1;
  plat::gui::Object* parent = nullptr;
};
using WindowChoiceFn = std::function<int(const WindowChoiceArgs&)>;
WindowChoiceFn SetWindowChoice(WindowChoiceFn choice);
int OfferWindowChoice(const WindowChoiceArgs& args);

}  // namespace juv
