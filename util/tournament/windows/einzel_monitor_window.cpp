#include "util/tournament/windows/einzel_monitor_window.h"

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kRowHeight = 14;
constexpr int kEinzelMonitorWindowPictureInfo = 2021;
// The palette's green (5) and dark green (12) miss the contrast the forms
// need on their background (4.47:1 at best): the game now, and the next
// one while none runs, show dark blue.
constexpr int kColorGameNow = gui::kColorDarkBlue;
constexpr int kColorDefault = -3;

struct Column {
  const char* heading;
  int width;
  int options;
};
constexpr int kRight = gui::kTextRight | gui::kTextVCenter;
constexpr int kLeft = gui::kTextVCenter;
constexpr int kCentre = gui::kTextCenter | gui::kTextVCenter;
constexpr Column kRanking[6] = {{"Platz", 30, kRight}, {"Name", 80, kLeft},
                                {"Sp", 26, kRight},    {"%Win", 46, kRight},
                                {"Tore", 44, kCentre}, {"Diff.", 26, kRight}};
constexpr Column kGames[4] = {
    {"Spiel", 26, kRight}, {"Team-1", 125, kLeft}, {"Team-2", 125, kLeft}, {"Tore", 30, kCentre}};

}  // namespace

Kicker_Einzel_Monitor_JUV_Dialog::Kicker_Einzel_Monitor_JUV_Dialog(gui::Object* parent,
                                                                   gui::Size size)
    : JUVGetDialog(parent, nullptr, std::nullopt, size, {}, true, {.lAutoDisable_All = true}) {
  SetWin_Y_Size_Auto = true;
  EditMode = "READ";
  einzel::LoadEinzelSettings(settings, einzel::MonitorSettingNames());
  mailbox = std::make_shared<kicker::Mailbox<einzel::EinzelMonitorSnapshot>>();
}

Kicker_Einzel_Monitor_JUV_Dialog::~Kicker_Einzel_Monitor_JUV_Dialog() { StopRefresh(); }

void Kicker_Einzel_Monitor_JUV_Dialog::Def_Statics() {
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
  STD_QpStatic* name =
      make(nFensterBreite - 340, yStartPos + 21, 300, 25, gui::kTextRight | gui::kTextBottom);
  name->SetCaption("Monitor " + settings.cTurniername);
  (void)name->SetFontCompoundName(large_bold);
  name->SetColorFG(gui::kColorDarkRed);
  const auto grid = [&](double first_x, const Column* columns, int count) {
    double x = first_x;
    std::vector<double> xs;
    for (int c = 0; c < count; ++c) {
      xs.push_back(x);
      STD_QpStatic* h = make(x, yStartPos + 3, columns[c].width, kRowHeight, columns[c].options);
      h->SetCaption(std::string(columns[c].heading));
      (void)h->SetFontCompoundName(BoldFont(pv.JUVFont));
      h->SetColorFG(gui::kColorDarkRed);
      x += columns[c].width + 5;
    }
    for (int row = 0; row < nAnzeigeZeilen; ++row) {
      const double y = yStartPos + 3 - kRowHeight - 3 - row * kRowHeight;
      for (int c = 0; c < count; ++c) {
        STD_QpStatic* cell = make(xs[c], y, columns[c].width, kRowHeight, columns[c].options);
        cell->SetCaption(std::string());
        JUV_Statics.push_back(cell);
      }
    }
  };
  grid(10, kRanking, 6);
  nIndex_Tabelle2_Start = JUV_Statics.size();
  grid(305, kGames, 4);
}

void Kicker_Einzel_Monitor_JUV_Dialog::Def_Buttons() {
  auto* b = new JUVPushButton(drawing_area(), nullptr,
                              {SizeBlock(nFensterBreite - 30), SizeBlock(yStartPos + 21)},
                              {SizeBlock(20), SizeBlock(17)});
  b->tab_stop = true;
  b->SetCaption(plat::Value(kEinzelMonitorWindowPictureInfo + PublicVars().IconPlus));
  b->TipText = plat::Value(std::string("Anzeige gesamte Tabelle"));
  b->Create();
  b->Show();
  b->SetSlot(gui::Slot::kActivate, [this](const plat::Value&, const plat::Value&, gui::Object*) {
    Tabellen_Anzeige();
    return plat::Value();
  });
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
  const einzel::SpielAuswahlStart start = einzel::GetSpielAuswahlStart();
  JuvDbInfoArgs args;
  args.Datei = einzel::kGames;
  args.aFelder = {{std::string("SPIEL_ID"), 1, 3, "Nr", "fix"},
                  {std::string("SAVETIME"), 1, 8, "Ende"},
                  {std::string("ETRANK_1->NAME"), 1, 10, "Team-1"},
                  {std::string("ETRANK_2->NAME"), 1, 10, "Team-1"},
                  {std::string("ETRANK_3->NAME"), 1, 10, "Team-2"},
                  {std::string("ETRANK_4->NAME"), 1, 10, "Team-2"},
                  {std::string("T1_TORE"), 1, 3, " ", "@E 999", "fix"},
                  {std::string("T2_TORE"), 1, 3, " ", "@E 999", "fix"}};
  args.KeyNr = 1;
  args.nZeilen = start.rows;
  args.SKey = plat::Value(start.key);
  args.aCursorUpDown = {0, start.rows_down};  // on the next game to play
  args.MinKey = plat::Value("00");
  args.MaxKey = plat::Value("99");
  args.QDatAr = {{"ETRANK_1", 1, "ETGAME->T1_S1_ID"},
                 {"ETRANK_2", 1, "ETGAME->T1_S2_ID"},
                 {"ETRANK_3", 1, "ETGAME->T2_S1_ID"},
                 {"ETRANK_4", 1, "ETGAME->T2_S2_ID"}};
  args.oCallWindow = this;
  args.aSpecialColor =
      std::vector<PickerColorRule>{{"ETGAME->T1_TORE + ETGAME->T2_TORE", plat::Value(0), 5, ">"}};
  (void)JUV_DBINFO(args);
}

void Kicker_Einzel_Monitor_JUV_Dialog::StartRefresh() {
  oAnzeige_Aktualisierung_Extra_Thread = einzel::MakeEinzelMonitorRefresh(
      settings.nIntervall_Monitor, nAnzeigeZeilen, mailbox,
      [this] { gui::PostAppEvent(kEventEinzelMonitor, plat::Value(), plat::Value(), this); });
  oAnzeige_Aktualisierung_Extra_Thread->start();
}

void Kicker_Einzel_Monitor_JUV_Dialog::StopRefresh() {
  // Taken out before the wait: an event of the wait may stop or start the
  // refresh again, and must neither end this thread under us nor have the
  // thread it starts ended here.
  std::unique_ptr<JUV_ExtraThread> thread = std::move(oAnzeige_Aktualisierung_Extra_Thread);
  if (!thread) return;
  (void)thread->terminate();
  gui::WaitKeepingEventsFlowing(
      [&thread] { return thread->WaitFor(std::chrono::milliseconds(10)); });
}

void Kicker_Einzel_Monitor_JUV_Dialog::HandleEvent(int event, const plat::Value& mp1,
                                                   const plat::Value& mp2) {
  if (event != kEventEinzelMonitor) {
    JUVGetDialog::HandleEvent(event, mp1, mp2);
    return;
  }
  if (std::optional<einzel::EinzelMonitorSnapshot> shot = mailbox->Take()) {
    Apply(*shot);
    ++snapshots_applied;
  }
}

void Kicker_Einzel_Monitor_JUV_Dialog::before_JUV_Close() { StopRefresh(); }

Kicker_Einzel_Monitor_JUV_Dialog* MakeKickerEinzelMonitorForm() {
  const gui::Size size{SizeBlock(640), SizeBlock(360)};
  JUVDialog* main = MainWindowObject();
  auto* form = new Kicker_Einzel_Monitor_JUV_Dialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, size);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(" Kickerturnier Monitor (Einzelwertung) 1.00"));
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
  form->GrowToFit(SizeBlock(2));
  form->Show();
  form->GetInit(1, false);
  (void)gui::SetAppFocus(form);
  form->StartRefresh();
  return form;
}

}  // namespace juv
