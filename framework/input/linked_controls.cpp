#include "framework/input/linked_controls.h"

#include "framework/base/main_window_config.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/sc_manager.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/qp_get_controller.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/tab_page.h"
#include "platform/os/clock.h"
#include "platform/xbase/transform.h"

namespace juv {

namespace gui = plat::gui;

namespace {

constexpr int kCtrlD = 4;
constexpr int kKeyAltDown = gui::kKeyAlt + gui::kKeyDown;

STD_QpStatic* StatusLineOf(const QpGetController* controller) {
  if (controller == nullptr) return nullptr;
  auto* window = dynamic_cast<JUVDialog*>(controller->oWindow);
  return window != nullptr ? window->MeldeZeile : nullptr;
}

void ShowTip(const QpGetController* controller, std::optional<std::string>& tip) {
  if (STD_QpStatic* line = StatusLineOf(controller)) {
    if (!tip) tip = std::string();
    line->SetCaption(*tip);
  }
}

}  // namespace

// ---- check box ----

JUV_CheckBox& JUV_CheckBox::JUV_ForceFokus(gui::Object* target) {
  if (Controller != nullptr) Controller->JUV_ForceFokus(target != nullptr ? target : this, true);
  return *this;
}

void JUV_CheckBox::SetInputFocus() {
  if (Controller != nullptr) {
    ShowTip(Controller, TipText);
    Controller->JUV_ForceFokus(this);
  }
  CheckBox::SetInputFocus();
  if (oMainWindow().lCheckBoxHervorheben) SetColorBG(kColorFocusControl);
}

void JUV_CheckBox::KillInputFocus() {
  if (STD_QpStatic* line = StatusLineOf(Controller); line != nullptr && TipText) {
    line->SetCaption("");
  }
  CheckBox::KillInputFocus();
  if (PostBlock) PostBlock();
  if (oMainWindow().lCheckBoxHervorheben) SetColorBG(kColorCheckBoxNormal);
}

void JUV_CheckBox::Keyboard(int key) {
  if (key == '+' && Controller != nullptr && Controller->oWindow != nullptr) {
    auto* form = dynamic_cast<FormKeyMembers*>(Controller->oWindow);
    if (form != nullptr && form->lHandle_Num_Plus_Taste_declared) {
      Controller->oWindow->Keyboard(key);
      return;
    }
  }
  CheckBox::Keyboard(key);
}

// ---- memo ----

JUV_MLE& JUV_MLE::JUV_ForceFokus(gui::Object* target) {
  if (Controller != nullptr) Controller->JUV_ForceFokus(target != nullptr ? target : this, true);
  return *this;
}

void JUV_MLE::SetInputFocus() {
  if (Controller != nullptr) ShowTip(Controller, TipText);
  MultiLineEdit::SetInputFocus();
  if (oMainWindow().lMEMOHervorheben) SetColorBG(kColorFocusControl);
}

void JUV_MLE::KillInputFocus() {
  MultiLineEdit::KillInputFocus();
  if (oMainWindow().lMEMOHervorheben) SetColorBG(kColorMemoNormal);
}

void JUV_MLE::Keyboard(int key) {
  if (key == gui::kKeyReturn) {
    // A new line: the platform's edit makes one of Return itself (it would
    // ignore the Ctrl+Return code the key once became here).
    MultiLineEdit::Keyboard(gui::kKeyReturn);
  } else if (key == gui::kKeyCtrlReturn) {
    // The field switch goes to the form: past a tab page and the drawing
    // area to the window, and to its controller when it has one.
    gui::Object* target = owner();
    if (dynamic_cast<gui::TabPage*>(target) != nullptr) target = target->owner();
    if (dynamic_cast<gui::DrawingArea*>(target) != nullptr && target->parent() != nullptr) {
      target = target->parent();
    }
    auto* form = dynamic_cast<JUVGetDialog*>(target);
    if (form != nullptr && form->GetController != nullptr) {
      (void)form->GetController->keyboard(gui::kKeyTab);
    } else if (target != nullptr) {
      target->Keyboard(gui::kKeyTab);
    }
  } else if (key == kCtrlD) {
    const std::string stamp = "[" + plat::xbase::Transform(plat::os::Today(), "@D") + "] ";
    for (char c : stamp) {
      gui::PostAppEvent(gui::kEventKeyboard, static_cast<int>(static_cast<unsigned char>(c)), {},
                        this);
    }
  } else {
    MultiLineEdit::Keyboard(key);
  }
}

// ---- combo box ----

void JUV_ComboBox::SetInputFocus() {
  if (Controller != nullptr) Controller->JUV_ForceFokus(this);
  ComboBox::SetInputFocus();
}

void JUV_ComboBox::Keyboard(int key) {
  bool handled = false;
  if (key != gui::kKeyUp && key != gui::kKeyDown && key != kKeyAltDown &&
      key != gui::kKeyReturn && parent() != nullptr) {
    if (auto* shortcuts = dynamic_cast<SCManager*>(parent()->parent())) {
      handled = shortcuts->HandleShortcut(key);
    }
  }
  if (key == gui::kKeyEsc) {
    handled = true;
    if (parent() != nullptr) parent()->Keyboard(key);
  }
  if (!handled) ComboBox::Keyboard(key);
}

// ---- radio button ----

void JUV_RadioButton::Keyboard(int key) {
  if (auto* group = dynamic_cast<KeepsKeys*>(parent()); group != nullptr && group->MemberKey(key)) {
    return;
  }
  RadioButton::Keyboard(key);
}

}  // namespace juv
