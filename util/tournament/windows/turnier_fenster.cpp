#include "util/tournament/windows/turnier_fenster.h"

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kTurnierFensterRowHeight = 14;
constexpr int kTurnierFensterButtonHeight = 17;

}  // namespace

TurnierFenster::TurnierFenster(gui::Object* parent, gui::Size size, Aufbau aufbau)
    : RefreshDialog(parent, size, aufbau.yStartPos, aufbau.nFensterBreite), aufbau_(aufbau) {}

void TurnierFenster::Def_Rangliste(const std::string& name) {
  const PublicVariables& pv = PublicVars();
  const auto make = [this](double x, double y, double w, double h, int options) {
    return MakeStatic(x, y, w, h, options);
  };
  name_label = make(nFensterBreite - 300, yStartPos + 21, 290, kTurnierFensterButtonHeight * 1.5,
                    gui::kTextRight | gui::kTextBottom);
  name_label->SetCaption(name);
  (void)name_label->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(pv.JUVFont, 1.5)));
  name_label->SetColorFG(gui::kColorDarkRed);
  const std::span<const Spalte> spalten = aufbau_.spalten;
  // Column x from the right: the last column ends 14 before the edge.
  std::vector<double> x(spalten.size());
  if (x.empty()) return;
  x.back() = nFensterBreite - spalten.back().width - 14;
  for (size_t c = x.size() - 1; c-- > 0;) x[c] = x[c + 1] - spalten[c].width - 5;
  const double heading_y = yStartPos + 3;
  for (size_t c = 0; c < spalten.size(); ++c) {
    STD_QpStatic* h =
        make(x[c], heading_y, spalten[c].width, kTurnierFensterRowHeight, spalten[c].options);
    h->SetCaption(std::string(spalten[c].heading));
    (void)h->SetFontCompoundName(BoldFont(pv.JUVFont));
    h->SetColorFG(gui::kColorDarkRed);
  }
  for (int row = 0; row < aufbau_.zeilen; ++row) {
    const double y = heading_y - kTurnierFensterRowHeight - 3 - row * kTurnierFensterRowHeight;
    for (size_t c = 0; c < spalten.size(); ++c) {
      STD_QpStatic* cell =
          make(x[c], y, spalten[c].width, kTurnierFensterRowHeight, spalten[c].options);
      cell->SetCaption(std::string());
      JUV_Statics.push_back(cell);
    }
  }
}

void TurnierFenster::JUV_Enable() {
  for (JUVPushButton* b : JUV_PushButtons) b->Enable();
  Fokus_Ergebnis();
}

void TurnierFenster::Fokus_Ergebnis() {
  if (oButton_Ergebnis != nullptr) (void)gui::SetAppFocus(oButton_Ergebnis);
}

void TurnierFenster::HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) {
  if (event == aufbau_.fokus_event || (event == gui::kEventSetDisplayFocus && refocus_ergebnis)) {
    if (event == gui::kEventSetDisplayFocus) {
      refocus_ergebnis = false;
      JUVGetDialog::HandleEvent(event, mp1, mp2);
    }
    Fokus_Ergebnis();
    return;
  }
  if (event != aufbau_.refresh_event) {
    JUVGetDialog::HandleEvent(event, mp1, mp2);
    return;
  }
  if (ApplyNewest()) ++snapshots_applied;
}

void TurnierFenster::Spiel_Freigeben(const char* alias) {
  if (plat::table::WorkArea* game = plat::table::CurrentTableContext().Find(alias)) {
    (void)game->Unlock();
  }
}

void ZeigeTurnierFenster(TurnierFenster* form, const std::string& title) {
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
  JUV_FRAME_DRAW(area, 300, 15, w - 307, y + 19, 1);
  JUV_FRAME_DRAW(area, 300, 15, w - 307, y + 1, 1);
  // The headings above the frames need more height than the design gives.
  form->GrowToFit(SizeBlock(2));
  form->Show();
  form->GetInit(1, false);
  form->JUV_Enable();
  form->Zeige_Rangliste();
  form->StartRefresh();
}

}  // namespace juv
