#pragma once
// The data controls that work with the field controller besides the input
// field: check box, memo, combo box and radio button. The controller fills
// their `Controller` when it collects them; they then tell it when they get
// the focus, show their tip texts in the window's status line and highlight
// themselves while they hold the focus when the configuration asks for it.
// Every step that needs the controller is skipped while it is empty.
// Thread safety: UI thread only.

#include <functional>
#include <optional>
#include <string>

#include "framework/input/controller_member.h"
#include "platform/gui/buttons.h"
#include "platform/gui/edits.h"
#include "platform/gui/lists.h"

namespace juv {

// Background colours of the highlight.
inline constexpr int kColorFocusControl = 7;
inline constexpr int kColorCheckBoxNormal = -34;
inline constexpr int kColorMemoNormal = -47;

class JUV_CheckBox : public plat::gui::CheckBox, public ControllerMember {
 public:
  using CheckBox::CheckBox;
  JUV_CheckBox& JUV_ForceFokus(plat::gui::Object* target = nullptr);
  void SetInputFocus() override;
  void KillInputFocus() override;
  void Keyboard(int key) override;

  std::optional<std::string> TipText;
  std::function<void()> PostBlock;  // runs each time the box has lost the focus
};

class JUV_MLE : public plat::gui::MultiLineEdit, public ControllerMember {
 public:
  using MultiLineEdit::MultiLineEdit;
  JUV_MLE& JUV_ForceFokus(plat::gui::Object* target = nullptr);
  void SetInputFocus() override;
  void KillInputFocus() override;
  void Keyboard(int key) override;

  std::optional<std::string> TipText;
};

class JUV_ComboBox : public plat::gui::ComboBox, public ControllerMember {
 public:
  using ComboBox::ComboBox;
  void SetInputFocus() override;
  void Keyboard(int key) override;
};

// A radio button hands its keys to the group it belongs to first, so that
// Tab leaves the group through the controller.
class JUV_RadioButton : public plat::gui::RadioButton, public ControllerMember {
 public:
  using RadioButton::RadioButton;
  void Keyboard(int key) override;
};

}  // namespace juv
