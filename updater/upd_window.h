#pragma once
// The updater's one window: the main window of JUV_UPD, which shows the
// update order, its progress in the status line, and a button that starts
// the new program. The work itself is update_run.h's; this window only
// shows what the run reports.
//
// Thread safety: UI thread only.

#include <memory>
#include <string>

#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "updater/update_run.h"

namespace juv {

// The updater window. Its keys are the window keys of every main window:
// Esc asks "Programm beenden?", and closing ends the updater without a
// restart.
class UPD_JUVGetDialog : public JUVDialog {
 public:
  using JUVDialog::JUVDialog;
  void Keyboard(int key) override { JUVDialog::Keyboard(key); }
};

// "[JUV_UPD] - Automatischer Programm-Update", then, once shown,
// "[JUV_UPD] - Programm-Update 25.09.08 <version>".
std::string UpdaterTitleAtCreation();
std::string UpdaterTitleShown();

// Makes the window (700 x 304, a little below the desktop's centre), creates
// it as the main window, shows it and fixes its size.
std::unique_ptr<UPD_JUVGetDialog> MakeUpdaterWindow();

inline constexpr int kPictureNewVersion = 502;
inline constexpr int kPictureInstalled = 501;

// The controls of the update panel, owned by the window's drawing area.
struct UpdatePanel {
  STD_QpStatic* picture = nullptr;
  STD_QpStatic* headline = nullptr;
  STD_QpStatic* values[4] = {};     // master, its stamp, installed, its stamp
  JUVPushButton* button = nullptr;  // "~Beenden": restart, then end
};

// Places the panel on the window; the button is shown disabled.
UpdatePanel BuildUpdatePanel(UPD_JUVGetDialog& window);

// Carries out the update on the panel, then reads events until the button
// starts the new program or the window is closed; both end through APPQUIT.
// Returns only after a failure, with the exit status. `installed` tells the
// caller whether the new program is in place when the program ends.
int RunUpdatePanel(UPD_JUVGetDialog& window, const UpdatePanel& panel, const UpdatePlaces& places,
                   const UpdateHooks& hooks, bool& installed);

}  // namespace juv
