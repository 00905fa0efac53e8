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
#include "util/tournament/windows/spiel_auswahl.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kButtonHeight = 17;
constexpr int kPictureDocumentArrow = 2037;
constexpr int kPictureDesigner = 2069;

// Place, player, games, win percentage, goals, difference.
constexpr RefreshDialog::Spalte kColumns[6] = {{"Platz", 30, gui::kTextRight | gui::kTextVCenter},
                                                {"Spieler", 80, gui::kTextVCenter},
                                                {"Sp", 26, gui::kTextRight | gui::kTextVCenter},
                                                {"Win", 46, gui::kTextRight | gui::kTextVCenter},
                                                {"Tore", 44, gui::kTextCenter | gui::kTextVCenter},
                                                {"Diff.", 26, gui::kTextRight | gui::kTextVCenter}};

}  // namespace

Kickerturnier_Einzel_JUV_GetDialog::Kickerturnier_Einzel_JUV_GetDialog(gui::Object* parent,
                                                                       gui::Size size)
    : TurnierFenster(parent, size,
                     {.yStartPos = 296,
                      .nFensterBreite = 600,
                      .spalten = kColumns,
                      .zeilen = einzel::kAnzeigeZeilen,
                      .refresh_event = kEventEinzelRefresh,
                      .fokus_event = kEventEinzelErgebnisFokus}) {
  einzel::LoadEinzelSettings(settings, einzel::MainWindowSettingNames());
  turnier = std::make_unique<einzel::EinzelTurnier>(Hooks(), einzel::SeededRandom());
  druck = std::make_unique<einzel::EinzelDruck>(*turnier);
  druck->cTurniername = settings.cTurniername;
  druck->focus_ergebnis = [this] { Fokus_Ergebnis(); };
  mailbox = std::make_shared<kicker::Mailbox<einzel::EinzelSnapshot>>();
}

Kickerturnier_Einzel_JUV_GetDialog::~Kickerturnier_Einzel_JUV_GetDialog() { StopRefresh(); }

void Kickerturnier_Einzel_JUV_GetDialog::Def_Statics() { Def_Rangliste(settings.cTurniername); }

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
      [this] { gui::PostAppEvent(refresh_event(), plat::Value(), plat::Value(), this); });
  oAnzeige_Aktualisierung_Extra_Thread->start();
}

void Kickerturnier_Einzel_JUV_GetDialog::DropSnapshot() { (void)mailbox->Take(); }

void Kickerturnier_Einzel_JUV_GetDialog::Keyboard(int key) {
  if (key == gui::kKeyPageUp) Show_Statics();
  if (key == gui::kKeyPageDown) Show_Statics(true);
  JUVGetDialog::Keyboard(key);
}

bool Kickerturnier_Einzel_JUV_GetDialog::ApplyNewest() {
  std::optional<einzel::EinzelSnapshot> shot = mailbox->Take();
  if (!shot) return false;
  if (shot->pass > shown_pass) Apply(shot->ranking);
  return true;
}

einzel::EinzelHooks Kickerturnier_Einzel_JUV_GetDialog::Hooks() {
  return {.show_statics = [this] { Show_Statics(); },
          .focus_ergebnis = [this] { Fokus_Ergebnis(); },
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
  Spiel_Freigeben(einzel::kGamesWrite);
  return false;
}

std::string Kickerturnier_Einzel_JUV_GetDialog::Spiel_Auswahl() {
  JuvDbInfoArgs args = EinzelSpielAuswahl(this);
  return GewaehlteSpielId(JUV_DBINFO(args), einzel::kGames);
}

Kickerturnier_Einzel_JUV_GetDialog* MakeKickerEinzelForm() {
  const gui::Size size{SizeBlock(600), SizeBlock(360)};
  JUVDialog* main = MainWindowObject();
  auto* form = new Kickerturnier_Einzel_JUV_GetDialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, size);
  ZeigeTurnierFenster(form, " Kickerturnier (Einzelwertung) 1.13");
  return form;
}

}  // namespace juv
