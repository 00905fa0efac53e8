#include "framework/input/juv_get_dialog.h"

#include "framework/base/meldung.h"
#include "framework/dialogs/window_list.h"

namespace juv {

JUVGetDialog::~JUVGetDialog() { GetController.reset(); }

void JUVGetDialog::Destroy() {
  GetController.reset();
  JUVDialog::Destroy();
}

JUVGetDialog& JUVGetDialog::GetInit(int start, bool modal) {
  const std::vector<bool> status = DISABLEWINDOWS();
  GetController.reset();
  GetController = QpGetController::Make(this);
  GetController->create();
  GetController->read(start, modal);
  ENABLEWINDOWS(status);
  // The window's input focus, as its own focus gain would give it: while it
  // was disabled the start field got only the bookkeeping, not the focus.
  ToFront();
  if (GetController != nullptr && !GetController->destroyed()) GetController->setInputFocus();
  return *this;
}

bool JUVGetDialog::Undo_Bestaetigt(JUVGetDialog* form, const std::function<bool()>& check) {
  if (form == nullptr) return true;
  std::optional<bool> changed;
  if (check) {
    changed = check();
  } else if (form->Check_Is_Changed) {
    changed = form->Check_Is_Changed();
  }
  if (changed && !*changed) return true;
  const int answer = MELDUNG({
      .lines = {changed ? "Der Datensatz wurde geändert:"
                        : "Der Datensatz wurde eventuell geändert:",
                "Möchten Sie Ihre Änderungen wirklich verwerfen?"},
      .buttons = {{kKeyEsc, "~Nein"}, {kKeyReturn, "~Ja"}},
      .picture = kPictureQuestion,
  });
  return answer == kKeyReturn;
}

}  // namespace juv
