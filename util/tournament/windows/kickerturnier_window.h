#pragma once
// The team league's tournament window: the action buttons on the left with
// the tournament picture below them, the tournament name above the ranking
// grid (15 rows of place, team, games, points, goals, difference) on the
// right. A refresh thread reads the ranking and moves the picture on every
// nIntervall_Anzeige seconds; its snapshots reach the window only through
// the mailbox and an event of ours, applied here on the UI thread.
//
// The window function with its registry row lives with the program's other
// windows (util/app); MakeKickerturnierForm is its half here.
//
// Thread safety: UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/raster_picture.h"
#include "util/tournament/kicker_tables.h"
#include "util/tournament/refresh.h"
#include "util/tournament/team_verwaltung.h"
#include "util/tournament/windows/spielplan_druck.h"
#include "util/tournament/windows/turnier_fenster.h"

namespace juv {

// The refresh thread's "a snapshot is waiting" event.
inline constexpr int kEventKickerRefresh = plat::gui::kEventUser + 28;
// "The result entry has gone": the focus goes back to oButton_Ergebnis.
inline constexpr int kEventKickerErgebnisFokus = plat::gui::kEventUser + 32;

class Kickerturnier_JUV_GetDialog : public TurnierFenster {
 public:
  Kickerturnier_JUV_GetDialog(plat::gui::Object* parent, plat::gui::Size size);
  ~Kickerturnier_JUV_GetDialog() override;

  void Def_Statics() override;
  void Def_Buttons() override;
  // The ranking from the window's own KTEAMS, at once; snapshots read
  // before it are not shown.
  void Show_Statics();
  void Apply(const kicker::RankingCells& cells);
  // Loads and draws `name` from the picture folder (warnings as the refresh
  // would give them).
  void Show_Graphic(const std::string& name);

  void StartRefresh() override;

  // The actions behind the buttons.
  void Turnier_Neu();
  void Team_Neu();
  void Team_Name_Aendern();
  void Team_Loeschen();
  void Spielplan_Schreiben();
  void Druck_Spielplan();
  // Picks the game (or takes `spiel_id`), locks it and opens the result
  // entry; false when nothing opened (the lock is given back).
  bool Ergebnis_Eintragen(std::optional<std::string> spiel_id = std::nullopt);
  std::string Team_Auswahl();
  std::string Spiel_Auswahl();
  kicker::AdminHooks Hooks();

  // How the result entry opens (set by the program; tests put their own).
  std::function<bool(Kickerturnier_JUV_GetDialog*)> open_result_entry;

  plat::gui::PictureView* picture = nullptr;
  kicker::KickerturnierSettings settings;
  std::vector<std::string> aGrafik_Filenames;
  std::shared_ptr<kicker::Mailbox<kicker::TurnierSnapshot>> mailbox;
  kicker::SpielplanDruck druck;

 protected:
  bool ApplyNewest() override;
  void DropSnapshot() override;
  void Zeige_Rangliste() override { Show_Statics(); }
};

// Builds and shows the form on the main window's drawing area; the
// registry row's tables must be open.
Kickerturnier_JUV_GetDialog* MakeKickerturnierForm();

}  // namespace juv
