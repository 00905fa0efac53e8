#include "util/tournament/windows/einzel_monitor_window.h"

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "util/tournament/windows/spiel_auswahl.h"

namespace juv {
namespace {

namespace gui = plat::gui;

// The palette's green (5) and dark green (12) miss the contrast the forms
// need on their background (4.47:1 at best): the game now, and the next
// one while none runs, show dark blue.
constexpr int kColorGameNow = gui::kColorDarkBlue;
constexpr int kColorDefault = -3;

constexpr int kEinzelMonitorRight = gui::kTextRight | gui::kTextVCenter;
constexpr int kEinzelMonitorLeft = gui::kTextVCenter;
constexpr int kEinzelMonitorCentre = gui::kTextCenter | gui::kTextVCenter;
constexpr RefreshDialog::Spalte kEinzelMonitorRanking[6] = {
    {"Platz", 30, kEinzelMonitorRight}, {"Name", 80, kEinzelMonitorLeft},
    {"Sp", 26, kEinzelMonitorRight},    {"%Win", 46, kEinzelMonitorRight},
    {"Tore", 44, kEinzelMonitorCentre}, {"Diff.", 26, kEinzelMonitorRight}};
constexpr RefreshDialog::Spalte kEinzelMonitorGames[4] = {{"Spiel", 26, kEinzelMonitorRight},
                                                          {"Team-1", 125, kEinzelMonitorLeft},
                                                          {"Team-2", 125, kEinzelMonitorLeft},
                                                          {"Tore", 30, kEinzelMonitorCentre}};

}  // namespace

Kicker_Einzel_Monitor_JUV_Dialog::Kicker_Einzel_Monitor_JUV_Dialog(gui::Object* parent,
                                                                   gui::Size size)
    : MonitorDialog(parent, size,
                    {.yStartPos = 296,
                     .nFensterBreite = 640,
                     .zeilen = einzel::kAnzeigeZeilen,
                     .ranking = kEinzelMonitorRanking,
                     .games_x = 305,
                     .games = kEinzelMonitorGames,
                     .name_right = 340,
                     .name_width = 300,
                     .event = kEventEinzelMonitor}) {
  einzel::LoadEinzelSettings(settings, einzel::MonitorSettingNames());
  mailbox = std::make_shared<kicker::Mailbox<einzel::EinzelMonitorSnapshot>>();
}

Kicker_Einzel_Monitor_JUV_Dialog::~Kicker_Einzel_Monitor_JUV_Dialog() { StopRefresh(); }

void Kicker_Einzel_Monitor_JUV_Dialog::Def_Statics() {
  Def_Grids("Monitor " + settings.cTurniername);
}

void Kicker_Einzel_Monitor_JUV_Dialog::Apply(const einzel::EinzelMonitorSnapshot& shot) {
  const PublicVariables& pv = PublicVars();
  for (size_t row = 0; row < shot.ranking.size(); ++row) {
    for (size_t c = 0; c < 6; ++c) {
      const size_t i = row * 6 + c;
      if (i < nIndex_Tabelle2_Start) JUV_Statics[i]->SetCaption(shot.ranking[row][c]);
    }
  }
  for (size_t row = 0; row < shot.games.size(); ++row) {
    const size_t first = nIndex_Tabelle2_Start + row * 4;
    if (first + 3 >= JUV_Statics.size()) break;
    const einzel::EinzelGameRow& game = shot.games[row];
    STD_QpStatic** cells = &JUV_Statics[first];
    cells[0]->SetCaption(game.nr);
    // Blank rows keep the look they had.
    if (game.nr.empty()) {
      for (int c = 1; c < 4; ++c) cells[c]->SetCaption(std::string());
      continue;
    }
    const bool bold = game.look != kicker::GameLook::kNormal;
    const int colour = game.look == kicker::GameLook::kJetzt      ? kColorGameNow
                       : game.look == kicker::GameLook::kNextIdle ? kColorGameNow
                       : game.look == kicker::GameLook::kNextBusy ? gui::kColorDarkRed
                                                                  : kColorDefault;
    const std::string font = bold ? BoldFont(pv.JUVFont) : pv.JUVFont;
    const std::string texts[3] = {game.team_1, game.team_2, game.tore};
    for (int c = 1; c < 4; ++c) {
      cells[c]->SetCaption(texts[c - 1]);
      cells[c]->SetColorFG(colour);
      (void)cells[c]->SetFontCompoundName(font);
    }
  }
}

void Kicker_Einzel_Monitor_JUV_Dialog::Tabellen_Anzeige() {
  JuvDbInfoArgs args = EinzelSpielAuswahl(this);
  (void)JUV_DBINFO(args);
}

void Kicker_Einzel_Monitor_JUV_Dialog::StartRefresh() {
  oAnzeige_Aktualisierung_Extra_Thread = einzel::MakeEinzelMonitorRefresh(
      settings.nIntervall_Monitor, nAnzeigeZeilen, mailbox,
      [this] { gui::PostAppEvent(monitor_event(), plat::Value(), plat::Value(), this); });
  oAnzeige_Aktualisierung_Extra_Thread->start();
}

bool Kicker_Einzel_Monitor_JUV_Dialog::ApplyNewest() {
  std::optional<einzel::EinzelMonitorSnapshot> shot = mailbox->Take();
  if (!shot) return false;
  Apply(*shot);
  return true;
}

Kicker_Einzel_Monitor_JUV_Dialog* MakeKickerEinzelMonitorForm() {
  const gui::Size size{SizeBlock(640), SizeBlock(360)};
  JUVDialog* main = MainWindowObject();
  auto* form = new Kicker_Einzel_Monitor_JUV_Dialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, size);
  ZeigeMonitor(form, " Kickerturnier Monitor (Einzelwertung) 1.00");
  return form;
}

}  // namespace juv
