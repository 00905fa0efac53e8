#pragma once
// JUVPushButton: the push button of every window. While the mouse moves over
// it, it writes its tip text into the status line (MeldeZeile) of its window
// and takes it away again about three seconds later, through the UI thread's
// one periodic timer (arming it replaces whatever was armed before). An
// optional right-click action replaces the default right-click handling.
//
// Thread safety: UI thread only.

#include <functional>
#include <memory>

#include "platform/gui/controls.h"

namespace juv {

class JUVPushButton : public plat::gui::PushButton {
 public:
  JUVPushButton(plat::gui::Object* parent, plat::gui::Object* owner, plat::gui::Point position,
                plat::gui::Size size, plat::gui::Presentation presentation = {},
                bool visible = true);
  ~JUVPushButton() override;

  // A picture button shows its tip beside the mouse as well: it has no
  // text of its own to tell what it does.
  void Create() override;
  // With the cursor-key flag, which only the button's users read.
  void Create(bool cursor_keys);

  // The mouse moved over the button: shows the tip when it is not showing.
  void Motion(const plat::Value& position) override;
  // A right click: the action when one is set, else the default handling.
  void RbClick(const plat::Value& position) override;
  // The timer's action: takes the tip away once it is older than a second
  // and the status line still shows it; then stops the timer.
  void ClearText();

  plat::Value TipText;                  // a text; anything else counts as ""
  double nSekunden = 0;                 // seconds of day the tip was written; 0: not showing
  plat::gui::Object* oZeile = nullptr;  // the window's status line, once found
  bool l_CursorTasten = true;
  std::function<void()> bCodeBlock_RightClick;

  // The time of day in seconds the tips go by; tests set a fixed one.
  using Clock = std::function<double()>;
  static Clock SetClock(Clock clock);

 private:
  void ShowTipBeside();

  std::shared_ptr<JUVPushButton*> self_;  // emptied when the button goes
};

}  // namespace juv
