#pragma once
// SCManager: the Alt+letter shortcuts of a window. A caption marks its
// shortcut letter with "~" ("~Abbruch", "Spielplan ~Drucken"); InitShortCuts
// collects the marks of the window's whole tree of controls into a table of
// rows {key, control, action}, one action per kind of control, and a second
// table of Return rows (Return presses a focused push button, and acts as Tab
// in a single-line edit); it also puts every push button with a size into
// the Tab order. HandleShortcut runs at most one row for a key the
// window did not handle itself. A key no row takes may still open a menu of
// the window's menu bar (Alt+letter, F10), so a form's own Alt keys win.
//
// The tables only grow; rows keep pointers to their controls, which live as
// long as the window that owns this manager.
// Thread safety: the thread of the window (the UI thread).

#include <functional>
#include <optional>
#include <vector>

#include "platform/base/value.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"

namespace juv {

// A single-line edit that moves the focus to itself through the field
// controller (the input field does); a label's shortcut then goes through it.
class ForcedFocusField {
 public:
  virtual ~ForcedFocusField() = default;
  virtual void JUV_ForceFokus(plat::gui::Object* field) = 0;
};

// The Alt key code a caption's "~" marks: Alt+F1 to Alt+F12 for "~F1" to
// "~F12", otherwise Alt plus the upper-case character after the "~".
// nullopt when the caption is no text or has no "~".
std::optional<int> ShortcutKeyOfCaption(const plat::Value& caption);

using ShortcutAction = std::function<void(plat::gui::Object* control)>;

class SCManager {
 public:
  SCManager() = default;
  virtual ~SCManager() = default;

  // Collects the rows of every control below `parent`, depth first in
  // creation order. Returns this manager.
  SCManager& InitShortCuts(plat::gui::Object* parent);
  // Runs the first matching Return row whose control has the focus, or else
  // the first shortcut row whose control is showing and enabled.
  [[nodiscard]] bool HandleShortcut(int nKey);
  bool AddShortCut(int nKey, plat::gui::Object* control, ShortcutAction action);
  // The control of the first row with this key, shown or not; null if none.
  plat::gui::Object* GetShortCut(int nKey) const;

 private:
  struct Row {
    int key;
    plat::gui::Object* control;
    ShortcutAction action;
  };

  std::optional<int> CreateShortCut(plat::gui::Object* control) const;

  std::vector<Row> aShortCuts;
  std::vector<Row> aSpecials;
  plat::gui::MenuBar* menu_bar_ = nullptr;  // the window's, met by InitShortCuts
};

// Switches `button` on and the radio button that was on beside it off.
void ENABLERADIOBUTTON(plat::gui::RadioButton* button);

}  // namespace juv
