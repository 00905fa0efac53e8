#include "util/tournament/windows/monitor_dialog.h"

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kMonitorDialogRowHeight = 14;
constexpr int kMonitorDialogPictureInfo = 2021;

}  // namespace

MonitorDialog::MonitorDialog(gui::Object* parent, gui::Size size, Aufbau aufbau)
    : RefreshDialog(parent, size, aufbau.yStartPos, aufbau.nFensterBreite), aufbau_(aufbau) {}

void MonitorDialog::Def_Grids(const std::string& name) {
  const PublicVariables& pv = PublicVars();
  STD_QpStatic* label = MakeStatic(nFensterBreite - aufbau_.name_right, yStartPos + 21,
                                   aufbau_.name_width, 25, gui::kTextRight | gui::kTextBottom);
  label->SetCaption(name);
  (void)label->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(pv.JUVFont, 1.5)));
  label->SetColorFG(gui::kColorDarkRed);
  const auto grid = [&](double first_x, std::span<const Spalte> columns) {
    double x = first_x;
    std::vector<double> xs;
    for (const Spalte& column : columns) {
      xs.push_back(x);
      STD_QpStatic* h =
          MakeStatic(x, yStartPos + 3, column.width, kMonitorDialogRowHeight, column.options);
      h->SetCaption(std::string(column.heading));
      (void)h->SetFontCompoundName(BoldFont(pv.JUVFont));
      h->SetColorFG(gui::kColorDarkRed);
      x += column.width + 5;
    }
    for (int row = 0; row < aufbau_.zeilen; ++row) {
      const double y = yStartPos + 3 - kMonitorDialogRowHeight - 3 - row * kMonitorDialogRowHeight;
      for (size_t c = 0; c < columns.size(); ++c) {
        STD_QpStatic* cell =
            MakeStatic(xs[c], y, columns[c].width, kMonitorDialogRowHeight, columns[c].options);
        cell->SetCaption(std::string());
        JUV_Statics.push_back(cell);
      }
    }
  };
  grid(10, aufbau_.ranking);
  nIndex_Tabelle2_Start = JUV_Statics.size();
  grid(aufbau_.games_x, aufbau_.games);
}

void MonitorDialog::Def_Buttons() {
  auto* b = new JUVPushButton(drawing_area(), nullptr,
                              {SizeBlock(nFensterBreite - 30), SizeBlock(yStartPos + 21)},
                              {SizeBlock(20), SizeBlock(17)});
  b->tab_stop = true;
  b->SetCaption(plat::Value(kMonitorDialogPictureInfo + PublicVars().IconPlus));
  b->TipText = plat::Value(std::string("Anzeige gesamte Tabelle"));
  b->Create();
  b->Show();
  b->SetSlot(gui::Slot::kActivate, [this](const plat::Value&, const plat::Value&, gui::Object*) {
    Tabellen_Anzeige();
    return plat::Value();
  });
}

void MonitorDialog::HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) {
  if (event != aufbau_.event) {
    JUVGetDialog::HandleEvent(event, mp1, mp2);
    return;
  }
  if (ApplyNewest()) ++snapshots_applied;
}

void ZeigeMonitor(MonitorDialog* form, const std::string& title) {
  JUVDialog* main = MainWindowObject();
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(title);
  form->Create({.size_block = true});
  form->Hide();
  form->Def_Statics();
  form->Def_Buttons();
  form->InitShortCuts(form);
  gui::Object* area = form->drawing_area();
  const int w = form->nFensterBreite;
  const int y = form->yStartPos;
  JUV_FRAME_DRAW(area, 3, 15, w - 10, y + 19, 1);
  JUV_FRAME_DRAW(area, 3, 15, w - 10, y + 1, 1);
  JUV_FRAME_DRAW(area, 3, 15, 297, y + 19, 1);
  // The headings above the frames need more height than the design gives.
  form->GrowToFit(SizeBlock(2));
  form->Show();
  form->GetInit(1, false);
  (void)gui::SetAppFocus(form);
  form->StartRefresh();
}

}  // namespace juv
