#include "util/tournament/windows/monitor_window.h"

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

constexpr int kColorDarkGreen = 12;

constexpr int kMonitorWindowRight = gui::kTextRight | gui::kTextVCenter;
constexpr int kMonitorWindowLeft = gui::kTextVCenter;
constexpr int kMonitorWindowCentre = gui::kTextCenter | gui::kTextVCenter;
constexpr RefreshDialog::Spalte kMonitorWindowRanking[6] = {
    {"Platz", 30, kMonitorWindowRight}, {"Team", 100, kMonitorWindowLeft},
    {"Sp", 26, kMonitorWindowRight},    {"Pkt", 26, kMonitorWindowRight},
    {"Tore", 44, kMonitorWindowCentre}, {"Diff.", 26, kMonitorWindowRight}};
constexpr RefreshDialog::Spalte kMonitorWindowGames[4] = {{"Spiel", 30, kMonitorWindowRight},
                                                          {"Team-1", 100, kMonitorWindowLeft},
                                                          {"Team-2", 100, kMonitorWindowLeft},
                                                          {"Tore", 30, kMonitorWindowCentre}};

}  // namespace

Kicker_Monitor_JUV_Dialog::Kicker_Monitor_JUV_Dialog(gui::Object* parent, gui::Size size)
    : MonitorDialog(parent, size,
                    {.yStartPos = 226,
                     .nFensterBreite = 600,
                     .zeilen = kicker::kRankingRows,
                     .ranking = kMonitorWindowRanking,
                     .games_x = 310,
                     .games = kMonitorWindowGames,
                     .name_right = 310,
                     .name_width = 270,
                     .event = kEventKickerMonitor}) {
  kicker::LoadKickerturnierSettings(settings, {"cTurniername", "nIntervall_Monitor"});
  mailbox = std::make_shared<kicker::Mailbox<kicker::MonitorSnapshot>>();
}

Kicker_Monitor_JUV_Dialog::~Kicker_Monitor_JUV_Dialog() { StopRefresh(); }

void Kicker_Monitor_JUV_Dialog::Def_Statics() {
  StaticFinalZeit = MakeStatic(5, yStartPos + 21, 270, 25, gui::kTextBottom);
  StaticFinalZeit->SetCaption(std::string());
  (void)StaticFinalZeit->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 1.5)));
  StaticFinalZeit->SetColorFG(gui::kColorDarkBlue);
  Def_Grids("Monitor " + settings.cTurniername);
}

void Kicker_Monitor_JUV_Dialog::Apply(const kicker::MonitorSnapshot& shot) {
  const PublicVariables& pv = PublicVars();
  for (int row = 0; row < kicker::kRankingRows; ++row) {
    for (int c = 0; c < 6; ++c) JUV_Statics[row * 6 + c]->SetCaption(shot.ranking[row][c]);
  }
  for (int row = 0; row < kicker::kRankingRows; ++row) {
    const kicker::MonitorGameRow& game = shot.games[row];
    STD_QpStatic** cells = &JUV_Statics[nIndex_Tabelle2_Start + row * 4];
    cells[0]->SetCaption(game.nr);
    const bool bold = game.look != kicker::GameLook::kNormal;
    // The next game while none runs is dark green too: the bright green
    // cannot be read on a light ground, and no game now is shown then. The
    // marked games stand on white, where dark green and dark red read well.
    const int colour = game.look == kicker::GameLook::kJetzt      ? kColorDarkGreen
                       : game.look == kicker::GameLook::kNextIdle ? kColorDarkGreen
                       : game.look == kicker::GameLook::kNextBusy ? gui::kColorDarkRed
                                                                  : gui::kSysColorBlack;
    const int ground = bold ? gui::kColorWhite : gui::kSysColorButtonFace;
    const std::string font = bold ? BoldFont(pv.JUVFont) : pv.JUVFont;
    const std::string texts[3] = {game.team_1, game.team_2, game.tore};
    for (int c = 1; c < 4; ++c) {
      cells[c]->SetCaption(texts[c - 1]);
      cells[c]->SetColorFG(colour);
      cells[c]->SetColorBG(ground);
      (void)cells[c]->SetFontCompoundName(font);
    }
  }
  StaticFinalZeit->SetCaption(shot.final_zeit);
}

void Kicker_Monitor_JUV_Dialog::Tabellen_Anzeige() {
  JuvDbInfoArgs args = KickerSpielAuswahl(this);
  (void)JUV_DBINFO(args);
}

void Kicker_Monitor_JUV_Dialog::StartRefresh() {
  oAnzeige_Aktualisierung_Extra_Thread = kicker::MakeMonitorRefresh(
      settings.nIntervall_Monitor, mailbox,
      [this] { gui::PostAppEvent(monitor_event(), plat::Value(), plat::Value(), this); });
  oAnzeige_Aktualisierung_Extra_Thread->start();
}

bool Kicker_Monitor_JUV_Dialog::ApplyNewest() {
  std::optional<kicker::MonitorSnapshot> shot = mailbox->Take();
  if (!shot) return false;
  Apply(*shot);
  return true;
}

Kicker_Monitor_JUV_Dialog* MakeKickerMonitorForm() {
  const gui::Size size{SizeBlock(600), SizeBlock(290)};
  JUVDialog* main = MainWindowObject();
  auto* form = new Kicker_Monitor_JUV_Dialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, size);
  ZeigeMonitor(form, " Kickerturnier Monitor 3.02");
  return form;
}

}  // namespace juv
