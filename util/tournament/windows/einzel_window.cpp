#include "util/tournament/windows/einzel_window.h"

#include "framework/base/busy_light.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/chooser.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "util/tournament/einzel_ergebnis.h"
#include "util/tournament/einzel_verwaltung.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kEinzelWindowRowHeight = 14;
constexpr int kButtonHeight = 17;
constexpr int kPictureDocumentArrow = 2037;
constexpr int kPictureDesigner = 2069;

struct EinzelWindowColumn {
  const char* heading;
  int width;
  int options;
};
// Place, player, games, win percentage, goals, difference.
constexpr EinzelWindowColumn kColumns[6] = {{"Platz", 30, gui::kTextRight | gui::kTextVCenter},
                                            {"Spieler", 80, gui::kTextVCenter},
                                            {"Sp", 26, gui::kTextRight | gui::kTextVCenter},
                                            {"Win", 46, gui::kTextRight | gui::kTextVCenter},
                                            {"Tore", 44, gui::kTextCenter | gui::kTextVCenter},
                                            {"Diff.", 26, gui::kTextRight | gui::kTextVCenter}};

}  // namespace

Kickerturnier_Einzel_JUV_GetDialog::Kickerturnier_Einzel_JUV_GetDialog(gui::Object* parent,
                                                                       gui::Size size)
    : JUVGetDialog(parent, nullptr, std::nullopt, size, {}, true, {.lAutoDisable_All = true}) {
  SetWin_Y_Size_Auto = true;
  EditMode = "READ";
  einzel::LoadEinzelSettings(settings, einzel::MainWindowSettingNames());
  turnier = std::make_unique<einzel::EinzelTurnier>(Hooks(), einzel::SeededRandom());
  druck = std::make_unique<einzel::EinzelDruck>(*turnier);
  druck->cTurniername = settings.cTurniername;
  druck->focus_ergebnis = [this] {
    if (oButton_Ergebnis != nullptr) (void)gui::SetAppFocus(oButton_Ergebnis);
  };
  mailbox = std::make_shared<kicker::Mailbox<einzel::EinzelSnapshot>>();
}

Kickerturnier_Einzel_JUV_GetDialog::~Kickerturnier_Einzel_JUV_GetDialog() { StopRefresh(); }

void Kickerturnier_Einzel_JUV_GetDialog::Def_Statics() {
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
  name_label = make(nFensterBreite - 300, yStartPos + 21, 290, kButtonHeight * 1.5,
                    gui::kTextRight | gui::kTextBottom);
  name_label->SetCaption(settings.cTurniername);
  (void)name_label->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(pv.JUVFont, 1.5)));
  name_label->SetColorFG(gui::kColorDarkRed);
  double x[6];
  x[5] = nFensterBreite - kColumns[5].width - 14;
  for (int c = 4; c >= 0; --c) x[c] = x[c + 1] - kColumns[c].width - 5;
  const double heading_y = yStartPos + 3;
  for (int c = 0; c < 6; ++c) {
    STD_QpStatic* h =
        make(x[c], heading_y, kColumns[c].width, kEinzelWindowRowHeight, kColumns[c].options);
    h->SetCaption(std::string(kColumns[c].heading));
    (void)h->SetFontCompoundName(BoldFont(pv.JUVFont));
    h->SetColorFG(gui::kColorDarkRed);
  }
  for (int row = 0; row < nAnzeigeZeilen; ++row) {
    const double y = heading_y - kEinzelWindowRowHeight - 3 - row * kEinzelWindowRowHeight;
    for (int c = 0; c < 6; ++c) {
      STD_QpStatic* cell =
          make(x[c], y, kColumns[c].width, kEinzelWindowRowHeight, kColumns[c].options);
      cell->SetCaption(std::string());
      JUV_Statics.push_back(cell);
    }
  }
}

void Kickerturnier_Einzel_JUV_GetDialog::Def_Buttons() {
  const PublicVariables& pv = PublicVars();
  const auto button = [this](double x, double y, double w, double h, const plat::Value& caption,
                             const char* tip, bool tab_stop, std::function<void()> action) {
    auto* b = new JUVPushButton(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                                {SizeBlock(w), SizeBlock(h)});
    b->tab_stop = tab_stop;
    b->SetCaption(caption);
    b->TipText = plat::Value(std::string(tip));
    b->Create();
    b->Show();
    b->SetSlot(gui::Slot::kActivate,
               [action = std::move(action)](const plat::Value&, const plat::Value&, gui::Object*) {
                 action();
                 return plat::Value();
               });
    return b;
  };
  (void)button(5, yStartPos + 21, 20, 20, plat::Value(kPictureDesigner + pv.IconPlus),
               "Formulardesigner", false, [this] { druck->Layout(); });
  const double w = nButtonBreite;
  const double h = kButtonHeight;
  double y = yStartPos;
  JUV_PushButtons.push_back(button(10, y, w, h, plat::Value("Neues ~Turnier"),
                                   "Aktuelle Turnierdaten löschen - neues Turnier starten", false,
                                   [this] { (void)einzel::Turnier_Neu(*turnier); }));
  y -= h;
  JUV_PushButtons.push_back(button(10, y, w, h, plat::Value("~Spieler auswählen"),
                                   "Spieler hinzufügen / deaktiviern", false,
                                   [this] { einzel::Spieler_Neu(*turnier); }));
  y -= h;
  JUV_PushButtons.push_back(
      button(10, y, w, h, plat::Value("Spielplan Dr~ucken"), "", true, [this] {
        druck->cTurniername = settings.cTurniername;
        (void)druck->Druck_Spielplan();
      }));
  JUV_PushButtons.push_back(button(10 + w, y, h, h,
                                   plat::Value(kPictureDocumentArrow + pv.IconPlus),
                                   "Spielplan erweitern/erneut berechnen", false,
                                   [this] { (void)turnier->Spielplan_Berechnen(true); }));
  y -= h;
  oButton_Ergebnis = button(10, y, w, h, plat::Value("~Ergebnis eintragen"), "", true,
                            [this] { (void)Ergebnis_Eintragen(); });
  JUV_PushButtons.push_back(oButton_Ergebnis);
  y -= 4 * h;
  JUV_PushButtons.push_back(button(10, y, w, h, plat::Value("Turnier ~beenden"),
                                   "...und Ergebnisse kumulieren", true,
                                   [this] { (void)einzel::Turnier_Ende(*turnier); }));
}

void Kickerturnier_Einzel_JUV_GetDialog::JUV_Enable() {
  for (JUVPushButton* b : JUV_PushButtons) b->Enable();
  if (oButton_Ergebnis != nullptr) (void)gui::SetAppFocus(oButton_Ergebnis);
}

void Kickerturnier_Einzel_JUV_GetDialog::Apply(const std::vector<einzel::RankingRow>& rows) {
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t c = 0; c < 6; ++c) {
      const size_t i = row * 6 + c;
      if (i < JUV_Statics.size()) JUV_Statics[i]->SetCaption(rows[row][c]);
    }
  }
}

void Kickerturnier_Einzel_JUV_GetDialog::Show_Statics(bool weiter) {
  // A snapshot its thread read before now must not bring the old ranking back.
  if (oAnzeige_Aktualisierung_Extra_Thread) {
    shown_pass = oAnzeige_Aktualisierung_Extra_Thread->passes();
  }
  Apply(einzel::ShowStaticsCaptions(nAnzeigeZeilen, weiter));
}

void Kickerturnier_Einzel_JUV_GetDialog::StartRefresh() {
  if (oAnzeige_Aktualisierung_Extra_Thread) return;
  shown_pass = 0;  // a new thread counts its passes from 0
  oAnzeige_Aktualisierung_Extra_Thread = einzel::MakeEinzelRefresh(
      settings.nIntervall_Anzeige, nAnzeigeZeilen, mailbox,
      [this] { gui::PostAppEvent(kEventEinzelRefresh, plat::Value(), plat::Value(), this); });
  oAnzeige_Aktualisierung_Extra_Thread->start();
}

void Kickerturnier_Einzel_JUV_GetDialog::StopRefresh() {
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
  (void)mailbox->Take();
}

void Kickerturnier_Einzel_JUV_GetDialog::Keyboard(int key) {
  if (key == gui::kKeyPageUp) Show_Statics();
  if (key == gui::kKeyPageDown) Show_Statics(true);
  JUVGetDialog::Keyboard(key);
}

void Kickerturnier_Einzel_JUV_GetDialog::HandleEvent(int event, const plat::Value& mp1,
                                                     const plat::Value& mp2) {
  if (event == kEventEinzelErgebnisFokus ||
      (event == gui::kEventSetDisplayFocus && refocus_ergebnis)) {
    if (event == gui::kEventSetDisplayFocus) {
      refocus_ergebnis = false;
      JUVGetDialog::HandleEvent(event, mp1, mp2);
    }
    if (oButton_Ergebnis != nullptr) (void)gui::SetAppFocus(oButton_Ergebnis);
    return;
  }
  if (event != kEventEinzelRefresh) {
    JUVGetDialog::HandleEvent(event, mp1, mp2);
    return;
  }
  if (std::optional<einzel::EinzelSnapshot> shot = mailbox->Take()) {
    if (shot->pass > shown_pass) Apply(shot->ranking);
    ++snapshots_applied;
  }
}

void Kickerturnier_Einzel_JUV_GetDialog::before_JUV_Close() { StopRefresh(); }

einzel::EinzelHooks Kickerturnier_Einzel_JUV_GetDialog::Hooks() {
  return {.show_statics = [this] { Show_Statics(); },
          .focus_ergebnis =
              [this] {
                if (oButton_Ergebnis != nullptr) (void)gui::SetAppFocus(oButton_Ergebnis);
              },
          .stop_refresh = [this] { StopRefresh(); },
          .start_refresh = [this] { StartRefresh(); },
          .spieler_auswahl =
              [this](std::vector<std::string>& aktiv, std::vector<std::string>& inaktiv) {
                aSpieler_Aktiv = aktiv;
                aSpieler_Inaktiv = inaktiv;
                DOPPEL_AUSWAHL_FENSTER({.caller = this,
                                        .title = std::string("Auswahl Spieler"),
                                        .caLinks = "aSpieler_Aktiv",
                                        .caRechts = "aSpieler_Inaktiv",
                                        .cLinks = "Ausgewählte Spieler",
                                        .cRechts = "Ausgeschlossene Spieler",
                                        .after_close = [this] { Show_Statics(); },
                                        .list_size = gui::Size{140, 80}});
                // Only "~OK" writes the lists back.
                const bool saved = aSpieler_Aktiv != aktiv || aSpieler_Inaktiv != inaktiv;
                aktiv = aSpieler_Aktiv;
                inaktiv = aSpieler_Inaktiv;
                return saved;
              }};
}

ItemList* Kickerturnier_Einzel_JUV_GetDialog::ListMember(std::string_view name) {
  if (name == "aSpieler_Aktiv") return &aSpieler_Aktiv;
  if (name == "aSpieler_Inaktiv") return &aSpieler_Inaktiv;
  return nullptr;
}

bool Kickerturnier_Einzel_JUV_GetDialog::Ergebnis_Eintragen(std::optional<std::string> spiel_id) {
  const std::string id = spiel_id ? *spiel_id : Spiel_Auswahl();
  if (!einzel::Spiel_Sperren(id)) return false;
  if (open_result_entry && open_result_entry(this)) return true;
  // No window: the game goes back.
  if (plat::table::WorkArea* game = plat::table::CurrentTableContext().Find(einzel::kGamesWrite)) {
    (void)game->Unlock();
  }
  return false;
}

std::string Kickerturnier_Einzel_JUV_GetDialog::Spiel_Auswahl() {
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
  const int recno = JUV_DBINFO(args);
  if (recno == 0) return std::string();
  plat::table::WorkArea* games = plat::table::CurrentTableContext().Find(einzel::kGames);
  if (games == nullptr || !games->Goto(static_cast<plat::table::RecNo>(std::abs(recno))).ok()) {
    return std::string();
  }
  plat::Result<plat::Value> id = games->Get("SPIEL_ID");
  return id.ok() ? id->AsString() : std::string();
}

Kickerturnier_Einzel_JUV_GetDialog* MakeKickerEinzelForm() {
  const gui::Size size{SizeBlock(600), SizeBlock(360)};
  JUVDialog* main = MainWindowObject();
  auto* form = new Kickerturnier_Einzel_JUV_GetDialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, size);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(" Kickerturnier (Einzelwertung) 1.13"));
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
  form->GrowToFit(SizeBlock(2));
  form->Show();
  form->GetInit(1, false);
  form->JUV_Enable();
  form->Show_Statics();
  form->StartRefresh();
  return form;
}

}  // namespace juv
