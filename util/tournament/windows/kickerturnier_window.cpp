#include "util/tournament/windows/kickerturnier_window.h"

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/anzeige.h"
#include "util/tournament/ergebnis_eintrag.h"
#include "util/tournament/spielplan.h"
#include "util/tournament/windows/spiel_auswahl.h"

namespace juv {
namespace {

namespace gui = plat::gui;
namespace xb = plat::xbase;

constexpr int kKickerturnierWindowButtonHeight = 17;
constexpr int kKickerturnierWindowPictureDocumentArrow = 2037;
constexpr int kKickerturnierWindowPictureDesigner = 2069;

// Place, team, games, points, goals, difference.
constexpr RefreshDialog::Spalte kKickerturnierWindowColumns[6] = {
    {"Platz", 30, gui::kTextRight | gui::kTextVCenter},
    {"Team", 100, gui::kTextVCenter},
    {"Sp", 26, gui::kTextRight | gui::kTextVCenter},
    {"Pkt", 26, gui::kTextRight | gui::kTextVCenter},
    {"Tore", 44, gui::kTextCenter | gui::kTextVCenter},
    {"Diff.", 26, gui::kTextRight | gui::kTextVCenter}};

}  // namespace

Kickerturnier_JUV_GetDialog::Kickerturnier_JUV_GetDialog(gui::Object* parent, gui::Size size)
    : TurnierFenster(parent, size,
                     {.yStartPos = 226,
                      .nFensterBreite = 600,
                      .spalten = kKickerturnierWindowColumns,
                      .zeilen = kicker::kRankingRows,
                      .refresh_event = kEventKickerRefresh,
                      .fokus_event = kEventKickerErgebnisFokus}) {
  settings.cGrafik_Pfad = PublicVars().Tonvera + "\\Allgem\\Grafik\\";
  kicker::LoadKickerturnierSettings(settings, {"cTurniername", "cGrafik_Pfad", "cGrafik_Filename",
                                               "cGrafik_Filenames", "nIntervall_Anzeige"});
  settings.cGrafik_Pfad = kicker::PrepareGrafikPfad(settings.cGrafik_Pfad, PublicVars().Tonvera);
  aGrafik_Filenames = kicker::SplitGrafikFilenames(settings.cGrafik_Filenames);
  druck.cTurniername = settings.cTurniername;
  mailbox = std::make_shared<kicker::Mailbox<kicker::TurnierSnapshot>>();
}

Kickerturnier_JUV_GetDialog::~Kickerturnier_JUV_GetDialog() { StopRefresh(); }

void Kickerturnier_JUV_GetDialog::Def_Statics() {
  Def_Rangliste(settings.cTurniername);
  const kicker::Box box = kicker::kPictureBox;
  picture =
      new gui::PictureView(drawing_area(), nullptr, {SizeBlock(box.left), SizeBlock(box.bottom)},
                           {SizeBlock(box.width), SizeBlock(box.height)});
  picture->Create();
  picture->Hide();
}

void Kickerturnier_JUV_GetDialog::Def_Buttons() {
  const PublicVariables& pv = PublicVars();
  const auto button = [this](double x, double y, double w, const plat::Value& caption,
                             const char* tip, bool tab_stop, std::function<void()> action) {
    auto* b =
        new JUVPushButton(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                          {SizeBlock(w), SizeBlock(w < 30 ? w : kKickerturnierWindowButtonHeight)});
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
  (void)button(10, yStartPos + 21, 20,
               plat::Value(kKickerturnierWindowPictureDesigner + pv.IconPlus), "Formulardesigner",
               false, [this] { druck.Layout(); });
  const double w = nButtonBreite;
  JUV_PushButtons.push_back(button(10, yStartPos, w, plat::Value("Neues ~Turnier"),
                                   "Aktuelle Turnierdaten löschen - neues Turnier starten", false,
                                   [this] { Turnier_Neu(); }));
  JUV_PushButtons.push_back(button(10, yStartPos - kKickerturnierWindowButtonHeight, w,
                                   plat::Value("~Neues Team eintragen"), "", false,
                                   [this] { Team_Neu(); }));
  JUV_PushButtons.push_back(button(10, yStartPos - 2 * kKickerturnierWindowButtonHeight, w,
                                   plat::Value("Teamn~ame ändern"), "", false,
                                   [this] { Team_Name_Aendern(); }));
  JUV_PushButtons.push_back(button(10, yStartPos - 3 * kKickerturnierWindowButtonHeight, w,
                                   plat::Value("Spielplan Dr~ucken"), "", true,
                                   [this] { Druck_Spielplan(); }));
  JUV_PushButtons.push_back(
      button(10 + nButtonBreite, yStartPos - 3 * kKickerturnierWindowButtonHeight, 17,
             plat::Value(kKickerturnierWindowPictureDocumentArrow + pv.IconPlus),
             "Spielplan (erneut) berechnen", false, [this] { Spielplan_Schreiben(); }));
  oButton_Ergebnis =
      button(10, yStartPos - 4 * kKickerturnierWindowButtonHeight, w,
             plat::Value("~Ergebnis eintragen"), "", true, [this] { (void)Ergebnis_Eintragen(); });
  JUV_PushButtons.push_back(oButton_Ergebnis);
  JUV_PushButtons.push_back(button(10, yStartPos - 7 * kKickerturnierWindowButtonHeight, w,
                                   plat::Value("Team ~Löschen"), "", false,
                                   [this] { Team_Loeschen(); }));
}

void Kickerturnier_JUV_GetDialog::Apply(const kicker::RankingCells& cells) {
  for (int row = 0; row < kicker::kRankingRows; ++row) {
    for (int c = 0; c < 6; ++c) {
      const size_t i = static_cast<size_t>(row * 6 + c);
      if (i < JUV_Statics.size()) JUV_Statics[i]->SetCaption(cells[row][c]);
    }
  }
}

void Kickerturnier_JUV_GetDialog::Show_Statics() {
  // A snapshot its thread read before now must not bring the old ranking back.
  if (oAnzeige_Aktualisierung_Extra_Thread) {
    shown_pass = oAnzeige_Aktualisierung_Extra_Thread->passes();
  }
  Apply(kicker::RankingCaptions());
}

void Kickerturnier_JUV_GetDialog::Show_Graphic(const std::string& name) {
  settings.cGrafik_Filename = name;
  const std::string file = settings.cGrafik_Pfad + name;
  if (!plat::os::FileExists(file)) {
    MELDUNG({.lines = {"Grafik nicht gefunden:", file}, .picture = kPictureWarning});
    return;
  }
  if (picture == nullptr) return;
  if (!kicker::IsDrawablePicture(name)) {
    picture->Hide();
    return;
  }
  plat::os::OsResult<std::string> bytes = plat::os::ReadWholeFile(file);
  std::optional<gui::RasterPicture> decoded =
      bytes.ok() ? gui::RasterPicture::Decode(*bytes) : std::nullopt;
  if (!decoded) {
    picture->Hide();
    return;
  }
  const gui::Size size = decoded->size();
  const kicker::Box box = kicker::FitPicture(size.width, size.height);
  picture->SetPosition({SizeBlock(box.left), SizeBlock(box.bottom)});
  picture->SetSize({SizeBlock(box.width), SizeBlock(box.height)});
  picture->SetPicture(std::move(*decoded));
  picture->Show();
}

void Kickerturnier_JUV_GetDialog::StartRefresh() {
  shown_pass = 0;  // a new thread counts its passes from 0
  oAnzeige_Aktualisierung_Extra_Thread = kicker::MakeTurnierRefresh(
      settings.nIntervall_Anzeige, aGrafik_Filenames, settings.cGrafik_Filename, mailbox,
      [this] { gui::PostAppEvent(refresh_event(), plat::Value(), plat::Value(), this); });
  oAnzeige_Aktualisierung_Extra_Thread->start();
}

void Kickerturnier_JUV_GetDialog::DropSnapshot() { (void)mailbox->Take(); }

bool Kickerturnier_JUV_GetDialog::ApplyNewest() {
  std::optional<kicker::TurnierSnapshot> shot = mailbox->Take();
  if (!shot) return false;
  if (shot->pass > shown_pass) Apply(shot->ranking);
  if (shot->picture != settings.cGrafik_Filename || picture == nullptr || !picture->picture()) {
    Show_Graphic(shot->picture);
  }
  return true;
}

kicker::AdminHooks Kickerturnier_JUV_GetDialog::Hooks() {
  return {.plan = {.show_statics = [this] { Show_Statics(); },
                   .druck_spielplan = [this] { Druck_Spielplan(); },
                   .focus_ergebnis = [this] { Fokus_Ergebnis(); }},
          .team_auswahl = [this] { return Team_Auswahl(); },
          .stop_refresh = [this] { StopRefresh(); },
          .start_refresh = [this] { StartRefresh(); }};
}

void Kickerturnier_JUV_GetDialog::Turnier_Neu() { (void)kicker::Turnier_Neu(Hooks()); }
void Kickerturnier_JUV_GetDialog::Team_Neu() { (void)kicker::Team_Neu(Hooks()); }
void Kickerturnier_JUV_GetDialog::Team_Name_Aendern() { (void)kicker::Team_Name_Aendern(Hooks()); }
void Kickerturnier_JUV_GetDialog::Team_Loeschen() { (void)kicker::Team_Loeschen(Hooks()); }
void Kickerturnier_JUV_GetDialog::Spielplan_Schreiben() {
  (void)kicker::Spielplan_Schreiben(Hooks().plan);
}

void Kickerturnier_JUV_GetDialog::Druck_Spielplan() {
  druck.cTurniername = settings.cTurniername;
  (void)druck.Druck_Spielplan();
  Fokus_Ergebnis();
}

bool Kickerturnier_JUV_GetDialog::Ergebnis_Eintragen(std::optional<std::string> spiel_id) {
  const std::string id = spiel_id ? *spiel_id : Spiel_Auswahl();
  if (!kicker::Spiel_Sperren(id)) return false;
  if (open_result_entry && open_result_entry(this)) return true;
  // No window: the game goes back.
  Spiel_Freigeben(kicker::kSpieleWrite);
  return false;
}

std::string Kickerturnier_JUV_GetDialog::Team_Auswahl() {
  JuvDbInfoArgs args;
  args.Datei = kicker::kTeams;
  args.aFelder = {{std::string("TEAM_ID"), 1, 2, "Id", "fix"},
                  {std::string("TEAM_NAME"), 1, 30, "Team-Name"},
                  {std::string("PUNKTE"), 1, 3, "Punkte", "@E 999", "fix"},
                  {std::string("TOR_DIFF"), 1, 4, "Diff.", "@E 9999", "fix"}};
  args.KeyNr = 1;
  args.SKey = plat::Value("00");
  args.MinKey = plat::Value("00");
  args.MaxKey = plat::Value("99");
  args.nZeilen = 12;
  args.oCallWindow = this;
  const int recno = JUV_DBINFO(args);
  if (recno == 0) return std::string();
  plat::table::WorkArea* teams = plat::table::CurrentTableContext().Find(kicker::kTeams);
  if (teams == nullptr || !teams->Goto(static_cast<plat::table::RecNo>(std::abs(recno))).ok()) {
    return std::string();
  }
  plat::Result<plat::Value> id = teams->Get("TEAM_ID");
  return id.ok() ? id->AsString() : std::string();
}

std::string Kickerturnier_JUV_GetDialog::Spiel_Auswahl() {
  JuvDbInfoArgs args = KickerSpielAuswahl(this);
  return GewaehlteSpielId(JUV_DBINFO(args), kicker::kSpiele);
}

Kickerturnier_JUV_GetDialog* MakeKickerturnierForm() {
  const gui::Size size{SizeBlock(600), SizeBlock(290)};
  JUVDialog* main = MainWindowObject();
  auto* form = new Kickerturnier_JUV_GetDialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, size);
  ZeigeTurnierFenster(form, " Kickerturnier 3.0");
  return form;
}

}  // namespace juv
