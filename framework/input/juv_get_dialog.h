#pragma once
// JUVGetDialog: the base class of every input form. GetInit gives the form a
// new field controller (destroying the one before), which collects the
// form's fields and controls and starts their read; Undo_Bestaetigt asks
// before the form's changes are discarded.
//
// It lives beside the input fields, not with the window base class, because
// it runs their controller.
// Thread safety: UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/dialogs/juv_dialog.h"
#include "framework/input/controller_member.h"
#include "framework/input/qp_get_controller.h"

namespace juv {

class JUVGetDialog : public JUVDialog, public FormKeyMembers {
 public:
  using JUVDialog::JUVDialog;
  ~JUVGetDialog() override;

  // Ends the controller before the controls go.
  void Destroy() override;

  // `start`: the number of the data control that gets the focus first.
  // Not modal: the form runs in the program's event loop afterwards.
  JUVGetDialog& GetInit(int start = 1, bool modal = false);

  // True when the changes of `form` may be discarded: unchanged by `check`
  // (or, without one, by the form's Check_Is_Changed), or the user agreed.
  static bool Undo_Bestaetigt(JUVGetDialog* form, const std::function<bool()>& check = {});

  QpGetController::Owner GetController;
  std::optional<bool> lJUV_ReadOnly;
  std::function<bool()> Check_Is_Changed;  // true: the record was changed
  // Unsaved editing while it begins with "WRITE"; with Dlg_Save the close
  // (JUV_WIN_CLOSE) offers to save. Dlg_Save answers false when it could not
  // save and has said why.
  std::string EditMode;
  std::function<bool()> Dlg_Save;
};

}  // namespace juv
