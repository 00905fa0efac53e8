#include "updater/upd_window.h"

#include <string_view>

#include "framework/base/app_quit.h"
#include "framework/base/public_vars.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr Size kWindowSize{700, 304};
constexpr std::string_view kUpdaterDate = "25.09.08";
constexpr std::string_view kHeadlineFont = "12.Arial bold";

std::string ProgramName() { return plat::xbase::Trim(PublicVars().PRN); }

// A text static of the panel; positions are pixels, not scaled.
STD_QpStatic* AddText(Object* area, Point at, Size size, int options, const std::string& text) {
  auto* label = new STD_QpStatic(area, nullptr, at, size);
  label->type = plat::gui::kStaticText;
  label->options = options;
  label->Create();
  label->SetCaption(text);
  label->Show();
  return label;
}

}  // namespace

std::string UpdaterTitleAtCreation() {
  return "[" + ProgramName() + "] - Automatischer Programm-Update";
}

std::string UpdaterTitleShown() {
  return "[" + ProgramName() + "] - Programm-Update " + std::string(kUpdaterDate) + " GCC " +
         __VERSION__;
}

std::unique_ptr<UPD_JUVGetDialog> MakeUpdaterWindow() {
  using namespace plat::gui;
  EnsureApplication();
  const Size desk = DesktopSize();
  PublicVars().DeskTopSize = {desk.width, desk.height};
  const Point at{(desk.width - kWindowSize.width) / 2, (desk.height - kWindowSize.height) / 2 - 20};
  auto window = std::make_unique<UPD_JUVGetDialog>(nullptr, nullptr, at, kWindowSize,
                                                   Presentation{}, /*visible=*/false);
  window->SetTaskList(true);
  window->SetTitle(UpdaterTitleAtCreation());
  window->SetIcon(kPictureWindowIcon);
  window->Create({.size_block = true, .main = true, .font = PublicVars().JUVFont});
  (void)window->drawing_area()->SetFontCompoundName(PublicVars().JUVFont);
  window->SetFrameState(kFrameNormal);
  // The busy light was placed for the maximised window; bring it back in.
  const int width = kWindowSize.width - kNominalFrame.width;
  if (window->oStatic_Ampel != nullptr) window->oStatic_Ampel->SetPosition({width - 30, 4});
  if (window->oStatic_Hinweis != nullptr) window->oStatic_Hinweis->SetPosition({width - 504, 2});
  window->Show();
  window->ToFront();
  SetAppFocus(window.get());
  Pause(50);
  window->SetMinSize(window->size());
  window->SetMaxSize(window->size());
  window->SetTitle(UpdaterTitleShown());
  return window;
}

UpdatePanel BuildUpdatePanel(UPD_JUVGetDialog& window) {
  using namespace plat::gui;
  Object* area = window.drawing_area();
  UpdatePanel panel;
  panel.picture = new STD_QpStatic(area, nullptr, {30, 194}, {61, 63});
  panel.picture->type = kStaticBitmap;
  panel.picture->Create();
  panel.picture->SetCaption(kPictureNewVersion);
  panel.picture->Show();

  panel.headline = AddText(area, {100, 194}, {600, 32}, 0, "Neue Programmversion!");
  (void)panel.headline->SetFontCompoundName(kHeadlineFont);

  constexpr const char* kLabels[] = {"Server:", "Stand:", "Lokal:", "Stand:"};
  for (int row = 0; row < 4; ++row) {
    const int y = 160 - 30 * row;
    AddText(area, {10, y}, {80, 30}, kTextRight, kLabels[row]);
    panel.values[row] = AddText(area, {100, y}, {600, 30}, 0, std::string());
  }

  panel.button = new JUVPushButton(area, nullptr, {540, 20}, {140, 30});
  panel.button->SetCaption(std::string("~Beenden"));
  panel.button->TipText = std::string("Update Beenden - aktualisiertes Programm starten");
  panel.button->tab_stop = true;
  panel.button->Create();
  panel.button->Show();
  panel.button->Disable();
  return panel;
}

int RunUpdatePanel(UPD_JUVGetDialog& window, const UpdatePanel& panel, const UpdatePlaces& places,
                   const UpdateHooks& hooks, bool& installed) {
  using namespace plat::gui;
  window.InitShortCuts(window.drawing_area());
  bool close_requested = false;
  bool restart_requested = false;
  // Closing is taken up once the run has ended: the install is never cut off
  // half-way.
  window.SetSlot(Slot::kClose, [&close_requested](const plat::Value&, const plat::Value&, Object*) {
    close_requested = true;
    return plat::Value();
  });
  panel.button->SetSlot(Slot::kActivate,
                        [&restart_requested](const plat::Value&, const plat::Value&, Object*) {
                          restart_requested = true;
                          return plat::Value();
                        });

  UpdateHooks run_hooks = hooks;
  if (!run_hooks.pause) run_hooks.pause = [](int hundredths) { Pause(hundredths); };
  const UpdateObserver observer{
      .accepted =
          [&panel](const AcceptedOrder& order) {
            // As the host has them: a data root
            // such as "/srv/tonvera" would
            // otherwise stand beside "\QPMASTER".
            panel.values[0]->SetCaption(plat::os::ShownPath(order.source));
            panel.values[1]->SetCaption(order.source_stamp);
            panel.values[2]->SetCaption(plat::os::ShownPath(order.target));
            panel.values[3]->SetCaption(order.target_stamp);
          },
      .installed =
          [&panel, &installed] {
            installed = true;
            panel.picture->SetCaption(kPictureInstalled);
            panel.picture->Hide();
            panel.picture->Show();
          }};
  const std::optional<std::string> program = CarryOutUpdate(places, run_hooks, observer);
  if (!program) return kUpdateFailed;

  panel.button->Enable();
  SetAppFocus(panel.button);
  for (;;) {
    Dispatch(AppEvent());
    if (restart_requested) {
      (void)STARTNEW(*program, hooks);
      APPQUIT();
    }
    if (close_requested) APPQUIT();
  }
}

}  // namespace juv
