#include "framework/windows/win_close.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/access/window_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/juv_get_dialog.h"
#include "platform/gui/events.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::gui::kFrameMinimized;
using plat::gui::kFrameNormal;

bool InUnsavedEditing(const JUVGetDialog& form) {
  return form.Dlg_Save && form.EditMode.compare(0, 5, "WRITE") == 0;
}

// Asks the form whether to save; false when the save failed.
bool OfferToSave(JUVGetDialog& form) {
  if (form.created() && form.frame_state() == kFrameMinimized) form.SetFrameState(kFrameNormal);
  (void)plat::gui::SetAppFocus(&form);
  if (form.Check_Is_Changed && !form.Check_Is_Changed()) return true;
  const int answer = MELDUNG({.lines = {"Änderungen speichern? "},
                              .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Nein"}},
                              .title = form.title(),
                              .picture = kPictureQuestion});
  if (answer != kKeyReturn) return true;
  return form.Dlg_Save();
}

// Some window stays in sight: the first open, enabled, not minimised one;
// failing that, the first enabled one is restored.
void KeepAWindowVisible() {
  const std::vector<OpenWindow> open = OpenRegisteredWindows();
  for (const OpenWindow& w : open) {
    if (w.window->enabled() && w.window->frame_state() != kFrameMinimized) return;
  }
  for (const OpenWindow& w : open) {
    if (w.window->enabled()) {
      w.window->SetFrameState(kFrameNormal);
      return;
    }
  }
}

// Windows whose close is under way. The save question waits in a modal box,
// and a second close request read meanwhile (a double click on the close box)
// must not save the form again or close its tables under the first one.
std::vector<const JUVDialog*>& Closing() {
  static std::vector<const JUVDialog*> closing;
  return closing;
}

class ClosingMark {
 public:
  explicit ClosingMark(const JUVDialog* window) : window_(window) { Closing().push_back(window_); }
  ~ClosingMark() {
    auto& closing = Closing();
    closing.erase(std::find(closing.begin(), closing.end(), window_));
  }
  ClosingMark(const ClosingMark&) = delete;
  ClosingMark& operator=(const ClosingMark&) = delete;

 private:
  const JUVDialog* window_;
};

}  // namespace

bool JUV_WIN_CLOSE(int WinIndex, std::string_view Win_Name, bool skip_question, bool program_end) {
  JUVDialog* window = RegisteredWindow(WinIndex);
  if (window == nullptr) {
    JUV_CLOSE(Win_Name);
    return true;
  }
  // The close under way decides; this request changes nothing.
  if (std::ranges::find(Closing(), window) != Closing().end()) return false;
  const ClosingMark mark(window);
  if (!skip_question) {
    if (auto* form = dynamic_cast<JUVGetDialog*>(window);
        form != nullptr && InUnsavedEditing(*form)) {
      if (!OfferToSave(*form) && !program_end) return false;
    }
    if (IsLiveWindow(window) && !window->MayClose() && !program_end) return false;
  }
  // The hook may have closed the window itself.
  if (IsLiveWindow(window)) window->before_JUV_Close();
  JUV_CLOSE(Win_Name);
  const std::vector<WindowRow> rows = aJUVWindows();
  if (WinIndex >= 1 && WinIndex <= static_cast<int>(rows.size()) &&
      rows[WinIndex - 1].window != nullptr) {
    if (JUVDialog* still = RegisteredWindow(WinIndex); still != nullptr) still->Destroy();
    (void)SetWindowObject(rows[WinIndex - 1].name, nullptr);
  }
  KeepAWindowVisible();
  return true;
}

int DefinedWindowIndex(std::string_view Win_Name) {
  const std::vector<WindowRow> rows = aJUVWindows();
  const std::string wanted = plat::xbase::Upper(Win_Name);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (plat::xbase::Upper(rows[i].name) == wanted) return static_cast<int>(i) + 1;
  }
  MELDUNG({.lines = {"Fenster " + std::string(Win_Name) + " ist noch nicht definiert!"},
           .picture = kPictureError});
  Ampel("GRÜN");
  return 0;
}

}  // namespace juv
