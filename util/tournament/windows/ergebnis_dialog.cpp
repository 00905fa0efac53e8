#include "util/tournament/windows/ergebnis_dialog.h"

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/qp_get.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "util/tournament/einzel_ergebnis.h"
#include "util/tournament/ergebnis_eintrag.h"
#include "util/tournament/windows/einzel_ergebnis_window.h"
#include "util/tournament/windows/einzel_window.h"
#include "util/tournament/windows/ergebnis_window.h"
#include "util/tournament/windows/kickerturnier_window.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kErgebnisDialogPictureUndo = 2016;
constexpr int kErgebnisDialogPicturePlus = 2067;
constexpr int kErgebnisDialogPictureMinus = 2068;

}  // namespace

template <class Entry, class Caller>
ErgebnisDialog<Entry, Caller>::ErgebnisDialog(gui::Object* parent, gui::Size size, Caller* caller,
                                              Texte texte)
    : JUVGetDialog(parent, nullptr, std::nullopt, size),
      oCallWindow(caller),
      texte_(std::move(texte)) {
  SetWin_Y_Size_Auto = true;
  EditMode = "READ";
  Check_Is_Changed = [this] { return entry.Geaendert(); };
  Dlg_Save = [this] {
    Ergebnis_Speichern();
    return true;
  };
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::Def_Eingabe() {
  cargo.clear();
  for (int team = 1; team <= 2; ++team) {
    MaskRow row;
    row.value = plat::Value(entry.Tore(team));
    row.x = 160;
    row.y = team == 1 ? yStartPos : yStartPos - 17;
    row.length = 2;
    row.picture = std::string("99");
    row.label = entry.Team_Name(team);
    row.label_width = 150;
    row.enabled = team == 1;  // JUV_Enable switches both on
    row.action = [this, team] { return Check_Input(team); };
    row.fixed_pitch = true;
    if (team == 1) row.tip = std::string();
    cargo.push_back(std::move(row));
  }
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::Def_Statics() {
  const PublicVariables& pv = PublicVars();
  auto* heading =
      new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(10), SizeBlock(yStartPos + 17 + 3)},
                       {SizeBlock(nFensterBreite - 20), SizeBlock(17 * 1.5)});
  heading->type = gui::kStaticText;
  heading->options = gui::kTextBottom;
  heading->Create();
  (void)heading->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(pv.JUVFont, texte_.heading_font)));
  heading->SetColorFG(gui::kColorDarkRed);
  heading->Show();
  heading->SetCaption(texte_.heading);
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::Def_Buttons() {
  const PublicVariables& pv = PublicVars();
  const double y2 = yStartPos - 17;
  auto* save = new JUVPushButton(drawing_area(), nullptr,
                                 {SizeBlock(nFensterBreite - 100 - 45), SizeBlock(y2)},
                                 {SizeBlock(100), SizeBlock(34)});
  save->tab_stop = true;
  save->SetCaption(std::string("Speichern"));
  save->TipText = plat::Value(std::string("Ergebnis speichern und Fenster schließen"));
  save->Create();
  save->Show();
  (void)save->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(pv.JUVFont, 1.5)));
  save->SetSlot(gui::Slot::kActivate, [this](const plat::Value&, const plat::Value&, gui::Object*) {
    Ergebnis_Speichern();
    return plat::Value();
  });
  JUV_PushButtons.push_back(save);
  auto* undo =
      new JUVPushButton(drawing_area(), nullptr, {SizeBlock(nFensterBreite - 45), SizeBlock(y2)},
                        {SizeBlock(34), SizeBlock(34)});
  undo->tab_stop = false;
  undo->SetCaption(plat::Value(kErgebnisDialogPictureUndo + pv.IconPlus));
  undo->TipText = plat::Value(std::string("Änderungen rückgängig machen"));
  undo->Create();
  undo->Show();
  undo->SetSlot(gui::Slot::kActivate, [this](const plat::Value&, const plat::Value&, gui::Object*) {
    Ergebnis_Undo();
    return plat::Value();
  });
  JUV_PushButtons.push_back(undo);
  for (int team = 1; team <= 2; ++team) {
    const MaskRow& row = cargo[team - 1];
    const gui::Point field{static_cast<int>(row.x.AsNumber()), static_cast<int>(row.y.AsNumber())};
    JUV_PushButtons.push_back(
        JUV_XBUTTON(this, {.field = field,
                           .length = 2,
                           .caption = plat::Value(kErgebnisDialogPicturePlus + pv.IconPlus),
                           .tip = "Tore + 1",
                           .activate = [this, team] { Ergebnis_PlusMinus(team, +1); },
                           .fixed_pitch = true,
                           .number = 1}));
    JUV_PushButtons.push_back(
        JUV_XBUTTON(this, {.field = field,
                           .length = 2,
                           .caption = plat::Value(kErgebnisDialogPictureMinus + pv.IconPlus),
                           .tip = "Tore - 1",
                           .activate = [this, team] { Ergebnis_PlusMinus(team, -1); },
                           .fixed_pitch = true,
                           .number = 2}));
  }
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::JUV_Enable() {
  for (MaskRow& row : cargo) {
    if (row.control != nullptr) row.control->Enable();
  }
  for (JUVPushButton* b : JUV_PushButtons) b->Enable();
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::ShowCounts() {
  for (int team = 1; team <= 2; ++team) {
    cargo[team - 1].value = plat::Value(entry.Tore(team));
    if (auto* get = dynamic_cast<QpGet*>(cargo[team - 1].control)) get->SetData();
  }
}

template <class Entry, class Caller>
bool ErgebnisDialog<Entry, Caller>::Check_Input(int team) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  // A value typed just before the window closes is not written.
  if (gui::LastAppEvent().code == gui::kEventClose) return true;
  auto* get = dynamic_cast<QpGet*>(cargo[team - 1].control);
  const plat::Value typed = get != nullptr ? get->GetData(false) : cargo[team - 1].value;
  entry.Check_Input(team, static_cast<int>(typed.AsNumber()));
  ShowCounts();
  return true;
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::Ergebnis_PlusMinus(int team, int change) {
  if (entry.Ergebnis_PlusMinus(team, change)) ShowCounts();
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::Ergebnis_Undo() {
  Ergebnis_Zuruecksetzen();
  ShowCounts();
  EditMode = "READ";
  gui::PostAppEvent(gui::kEventClose, plat::Value(), plat::Value(), this);
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::Ergebnis_Speichern() {
  const auto ende = entry.Ergebnis_Speichern([this] { Team_Punkte_Berechnen(); });
  if (ende == Entry::Ende::kSchliessen) {
    gui::PostAppEvent(gui::kEventClose, plat::Value(), plat::Value(), this);
  }
}

template <class Entry, class Caller>
void ErgebnisDialog<Entry, Caller>::before_JUV_Close() {
  // No lock stays behind with a closed window.
  entry.ReleaseLocks();
  if (oCallWindow == nullptr) return;
  oCallWindow->Enable();
  // The next result is entered from there, not from whatever control the
  // tournament window's disabling left Qt's focus on. Given now for the
  // window's activation, and again once this window has gone, which takes
  // the keyboard with it.
  if (oCallWindow->oButton_Ergebnis == nullptr) return;
  (void)gui::SetAppFocus(oCallWindow->oButton_Ergebnis);
  oCallWindow->refocus_ergebnis = true;
  gui::PostAppEvent(texte_.focus_event, plat::Value(), plat::Value(), oCallWindow);
}

template <class Dialog, class Caller>
Dialog* MakeErgebnisDialog(Caller* caller) {
  const gui::Size size{SizeBlock(410), SizeBlock(98)};
  JUVDialog* main = MainWindowObject();
  if (caller != nullptr) caller->Disable();
  auto* form = new Dialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, size, caller);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(" Ergebnis eintragen"));
  form->Create({.size_block = true});
  form->Hide();
  form->Def_Eingabe();
  JUV_MASKE(form, &form->cargo);
  form->Def_Buttons();
  form->Def_Statics();
  form->InitShortCuts(form);
  JUV_FRAME_DRAW(form->drawing_area(), 3, 15, form->nFensterBreite - 11, form->yStartPos + 19, 1);
  // The headings above the frames need more height than the design gives.
  form->GrowToFit(SizeBlock(2));
  form->Show();
  form->GetInit(1, false);
  form->JUV_Enable();
  form->entry.Write_Actual_Game();
  if (auto* get = dynamic_cast<QpGet*>(form->cargo.front().control)) get->JUV_ForceFokus();
  return form;
}

template class ErgebnisDialog<kicker::ErgebnisEintrag, Kickerturnier_JUV_GetDialog>;
template class ErgebnisDialog<einzel::EinzelErgebnis, Kickerturnier_Einzel_JUV_GetDialog>;
template NAME_JUVGetDialog* MakeErgebnisDialog<NAME_JUVGetDialog>(Kickerturnier_JUV_GetDialog*);
template Kicker_Einzel_JUVGetDialog* MakeErgebnisDialog<Kicker_Einzel_JUVGetDialog>(
    Kickerturnier_Einzel_JUV_GetDialog*);

}  // namespace juv
