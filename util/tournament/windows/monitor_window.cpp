#include "util/tournament/windows/monitor_window.h"

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "util/tournament/ergebnis_eintrag.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kMonitorWindowRowHeight = 14;
constexpr int kMonitorWindowPictureInfo = 2021;
constexpr int kColorDarkGreen = 12;

struct MonitorWindowColumn {
  const char* heading;
  int width;
  int options;
};
constexpr int kMonitorWindowRight = gui::kTextRight | gui::kTextVCenter;
constexpr int kMonitorWindowLeft = gui::kTextVCenter;
constexpr int kMonitorWindowCentre = gui::kTextCenter | gui::kTextVCenter;
constexpr MonitorWindowColumn kMonitorWindowRanking[6] = {
    {"Platz", 30, kMonitorWindowRight}, {"Team", 100, kMonitorWindowLeft},
    {"Sp", 26, kMonitorWindowRight},    {"Pkt", 26, kMonitorWindowRight},
    {"Tore", 44, kMonitorWindowCentre}, {"Diff.", 26, kMonitorWindowRight}};
constexpr MonitorWindowColumn kMonitorWindowGames[4] = {{"Spiel", 30, kMonitorWindowRight},
                                                        {"Team-1", 100, kMonitorWindowLeft},
                                                        {"Team-2", 100, kMonitorWindowLeft},
                                                        {"Tore", 30, kMonitorWindowCentre}};

}  // namespace

Kicker_Monitor_JUV_Dialog::Kicker_Monitor_JUV_Dialog(gui::Object* parent, gui::Size size)
    : JUVGetDialog(parent, nullptr, std::nullopt, size, {}, true, {.lAutoDisable_All = true}) {
  SetWin_Y_Size_Auto = true;
  EditMode = "READ";
  kicker::LoadKickerturnierSettings(settings, {"cTurniername", "nIntervall_Monitor"});
  mailbox = std::make_shared<kicker::Mailbox<kicker::MonitorSnapshot>>();
}

Kicker_Monitor_JUV_Dialog::~Kicker_Monitor_JUV_Dialog() { StopRefresh(); }

void Kicker_Monitor_JUV_Dialog::Def_Statics() {
  const PublicVariables& pv = PublicVars();
  const auto make = [this](double x, double y, double w, double h, int options) {
    auto* s = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                               {SizeBlock(w), SizeBlock(h)});
    s->type = gui::kStaticText;
    s->options = options;
    s->Create();
    s->Show();
    return s;
  };
  const std::string large_bold = BoldFont(JUV_FONTRESIZE(pv.JUVFont, 1.5));
  StaticFinalZeit = make(5, yStartPos + 21, 270, 25, gui::kTextBottom);
  StaticFinalZeit->SetCaption(std::string());
  (void)StaticFinalZeit->SetFontCompoundName(large_bold);
  StaticFinalZeit->SetColorFG(gui::kColorDarkBlue);
  STD_QpStatic* name =
      make(nFensterBreite - 310, yStartPos + 21, 270, 25, gui::kTextRight | gui::kTextBottom);
  name->SetCaption("Monitor " + settings.cTurniername);
  (void)name->SetFontCompoundName(large_bold);
  name->SetColorFG(gui::kColorDarkRed);
  const auto grid = [&](double first_x, const MonitorWindowColumn* columns, int count) {
    double x = first_x;
    std::vector<double> xs;
    for (int c = 0; c < count; ++c) {
      xs.push_back(x);
      STD_QpStatic* h =
          make(x, yStartPos + 3, columns[c].width, kMonitorWindowRowHeight, columns[c].options);
      h->SetCaption(std::string(columns[c].heading));
      (void)h->SetFontCompoundName(BoldFont(pv.JUVFont));
      h->SetColorFG(gui::kColorDarkRed);
      x += columns[c].width + 5;
    }
    for (int row = 0; row < kicker::kRankingRows; ++row) {
      const double y = yStartPos + 3 - kMonitorWindowRowHeight - 3 - row * kMonitorWindowRowHeight;
      for (int c = 0; c < count; ++c) {
        STD_QpStatic* cell =
            make(xs[c], y, columns[c].width, kMonitorWindowRowHeight, columns[c].options);
        cell->SetCaption(std::string());
        JUV_Statics.push_back(cell);
      }
    }
  };
  grid(10, kMonitorWindowRanking, 6);
  nIndex_Tabelle2_Start = JUV_Statics.size();
  grid(310, kMonitorWindowGames, 4);
}

void Kicker_Monitor_JUV_Dialog::Def_Buttons() {
  auto* b = new JUVPushButton(drawing_area(), nullptr,
                              {SizeBlock(nFensterBreite - 30), SizeBlock(yStartPos + 21)},
                              {SizeBlock(20), SizeBlock(17)});
  b->tab_stop = true;
  b->SetCaption(plat::Value(kMonitorWindowPictureInfo + PublicVars().IconPlus));
  b->TipText = plat::Value(std::string("Anzeige gesamte Tabelle"));
  b->Create();
  b->Show();
  b->SetSlot(gui::Slot::kActivate, [this](const plat::Value&, const plat::Value&, gui::Object*) {
    Tabellen_Anzeige();
    return plat::Value();
  });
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
  JuvDbInfoArgs args;
  args.Datei = kicker::kSpiele;
  args.aFelder = {{std::string("SPIEL_NR"), 1, 2, "Nr", "fix"},
                  {std::string("SAVETIME"), 1, 8, "Ende"},
                  {std::string("KTEAMS->TEAM_NAME"), 1, 20, "Team-1"},
                  {std::string("KTEAMS_S->TEAM_NAME"), 1, 20, "Team-2"},
                  {std::string("TORE_ID_1"), 1, 3, " ", "@E 999", "fix"},
                  {std::string("TORE_ID_2"), 1, 3, " ", "@E 999", "fix"}};
  args.KeyNr = 4;
  args.nZeilen = kicker::SpielAuswahlZeilen();
  // The games just played above, the cursor on the next one to play.
  const kicker::SpielAuswahlStelle stelle = kicker::GetSpielAuswahlStelle();
  args.SKey = plat::Value(stelle.key);
  args.aCursorUpDown = {0, stelle.rows_down};
  args.MinKey = plat::Value("00");
  args.MaxKey = plat::Value("99");
  args.QDatAr = {{"KTEAMS", 1, "KSPIEL->TEAM_ID_1"}, {"KTEAMS_S", 1, "KSPIEL->TEAM_ID_2"}};
  args.oCallWindow = this;
  args.aSpecialColor = std::vector<PickerColorRule>{
      {"KSPIEL->TORE_ID_1 + KSPIEL->TORE_ID_2", plat::Value(0), 5, ">"}};
  (void)JUV_DBINFO(args);
}

void Kicker_Monitor_JUV_Dialog::StartRefresh() {
  oAnzeige_Aktualisierung_Extra_Thread = kicker::MakeMonitorRefresh(
      settings.nIntervall_Monitor, mailbox,
      [this] { gui::PostAppEvent(kEventKickerMonitor, plat::Value(), plat::Value(), this); });
  oAnzeige_Aktualisierung_Extra_Thread->start();
}

void Kicker_Monitor_JUV_Dialog::StopRefresh() {
  // Taken out before the wait: an event of the wait may stop or start the
  // refresh again, and must neither end this thread under us nor have the
  // thread it starts ended here.
  std::unique_ptr<JUV_ExtraThread> thread = std::move(oAnzeige_Aktualisierung_Extra_Thread);
  if (!thread) return;
  (void)thread->terminate();
  gui::WaitKeepingEventsFlowing(
      [&thread] { return thread->WaitFor(std::chrono::milliseconds(10)); });
}

void Kicker_Monitor_JUV_Dialog::HandleEvent(int event, const plat::Value& mp1,
                                            const plat::Value& mp2) {
  if (event != kEventKickerMonitor) {
    JUVGetDialog::HandleEvent(event, mp1, mp2);
    return;
  }
  if (std::optional<kicker::MonitorSnapshot> shot = mailbox->Take()) {
    Apply(*shot);
    ++snapshots_applied;
  }
}

void Kicker_Monitor_JUV_Dialog::before_JUV_Close() { StopRefresh(); }

Kicker_Monitor_JUV_Dialog* MakeKickerMonitorForm() {
  const gui::Size size{SizeBlock(600), SizeBlock(290)};
  JUVDialog* main = MainWindowObject();
  auto* form = new Kicker_Monitor_JUV_Dialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, size);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(" Kickerturnier Monitor 3.02"));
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
  return form;
}

}  // namespace juv
