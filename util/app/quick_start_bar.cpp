#include "util/app/quick_start_bar.h"

#include <algorithm>

#include "framework/base/main_window_config.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/window_list.h"
#include "util/app/app_start.h"
#include "util/app/main_menu.h"

namespace juv {

namespace gui = plat::gui;

namespace {

constexpr int kQuickStartBandGap = 10;  // between the bar and the forms below it

}  // namespace

void Create_SchnellStartButtons(JUVDialog& window) {
  const QuickStartLists& lists = QuickStart();
  const int height = window.ClientSize().height;
  int band = 0;
  for (const BarButton& button : QuickStartBar(oMainWindow(), lists)) {
    const QuickStartCandidate& candidate =
        lists.aSSB_Defines[static_cast<size_t>(button.candidate - 1)];
    (void)Def_SchnellstartButton(window, button.slot, button.picture, candidate.action,
                                 candidate.caption);
    band = std::max(band, height - BarButtonPosition(button.slot, height).y);
  }
  // The forms open below the bar, so that it never covers their title bars.
  if (band > 0 && window.hosts_child_windows()) {
    window.SetChildWindowBand(band + kQuickStartBandGap);
  }
}

JUVPushButton* Def_SchnellstartButton(JUVDialog& window, int slot, const ButtonPicture& picture,
                                      const std::string& action, const std::string& caption) {
  const PixelPoint at = BarButtonPosition(slot, window.ClientSize().height);
  auto* button =
      new JUVPushButton(window.drawing_area(), nullptr, gui::Point{at.x, at.y},
                        gui::Size{kQuickStartButtonEdge, kQuickStartButtonEdge});  // area owns it
  button->tab_stop = false;
  if (picture.motif != 0) {
    button->SetCaption(plat::Value(static_cast<double>(picture.motif)));
  } else {
    button->SetCaption(picture.text);
  }
  // A button that cannot run its action says why, instead of doing nothing.
  const std::string reason = MenuFunctionUnavailable(action);
  button->TipText = reason.empty() ? caption : caption + " - nicht verfügbar: " + reason;
  button->Create();
  button->Show();
  button->SetSlot(gui::Slot::kActivate,
                  [action](const plat::Value&, const plat::Value&, gui::Object*) {
                    (void)RunMenuAction({action, std::nullopt});
                    return plat::Value();
                  });
  if (!reason.empty()) button->Disable();
  aoSchnellstartButtons().push_back(button);
  return button;
}

}  // namespace juv
