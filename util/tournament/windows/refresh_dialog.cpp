#include "util/tournament/windows/refresh_dialog.h"

#include "framework/dialogs/juv_factories.h"
#include "platform/gui/events.h"
#include "platform/gui/static_control.h"

namespace juv {

namespace gui = plat::gui;

RefreshDialog::RefreshDialog(gui::Object* parent, gui::Size size, int y_start, int breite)
    : JUVGetDialog(parent, nullptr, std::nullopt, size, {}, true, {.lAutoDisable_All = true}),
      yStartPos(y_start),
      nFensterBreite(breite) {
  SetWin_Y_Size_Auto = true;
  EditMode = "READ";
}

RefreshDialog::~RefreshDialog() { StopRefresh(); }

STD_QpStatic* RefreshDialog::MakeStatic(double x, double y, double w, double h, int options) {
  auto* s = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                             {SizeBlock(w), SizeBlock(h)});
  s->type = gui::kStaticText;
  s->options = options;
  s->Create();
  s->Show();
  return s;
}

void RefreshDialog::StopRefresh() {
  // Taken out before the wait: an event of the wait may stop or start the
  // refresh again, and must neither end this thread under us nor have the
  // thread it starts ended here.
  std::unique_ptr<JUV_ExtraThread> thread = std::move(oAnzeige_Aktualisierung_Extra_Thread);
  if (!thread) return;
  (void)thread->terminate();
  // A pass may wait for a box that only the UI thread can show.
  gui::WaitKeepingEventsFlowing(
      [&thread] { return thread->WaitFor(std::chrono::milliseconds(10)); });
  // The last pass may have left a snapshot whose event is still on its way;
  // the next thread counts its passes from 0 again and would take it for new.
  DropSnapshot();
}

void RefreshDialog::before_JUV_Close() { StopRefresh(); }

}  // namespace juv
