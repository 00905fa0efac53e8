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

#include "framework/access/worker_thread.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/raster_picture.h"
#include "util/tournament/kicker_tables.h"
#include "util/tournament/refresh.h"
#include "util/tournament/team_verwaltung.h"
#include "util/tournament/windows/spielplan_druck.h"

namespace juv {

// The refresh thread's "a snapshot is waiting" event.
inline constexpr int kEventKickerRefresh = plat::gui::kEventUser + 28;
// "The result entry has gone": the focus goes back to oButton_Ergebnis.
inline constexpr int kEventKickerErgebnisFokus = plat::gui::kEventUser + 32;

class Kickerturnier_JUV_GetDialog : public JUVGetDialog {
 public:
  Kickerturnier_JUV_GetDialog(plat::gui::Object* parent, plat::gui::Size size);
  ~Kickerturnier_JUV_GetDialog() override;

  void Def_Statics();
  void Def_Buttons();
  void JUV_Enable();
  // The ranking from the window's own KTEAMS, at once; snapshots read
  // before it are not shown.
  void Show_Statics();
  void Apply(const kicker::RankingCells& cells);
  // Loads and draws `name` from the picture folder (warnings as the refresh
  // would give them).
  void Show_Graphic(const std::string& name);

  void StartRefresh();
  // Ends the refresh thread and waits for it with events flowing.
  void StopRefresh();
  void HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) override;
  void before_JUV_Close() override;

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

  std::vector<JUVPushButton*> JUV_PushButtons;
  JUVPushButton* oButton_Ergebnis = nullptr;
  // Set when a result entry closes: the window's next activation puts the
  // focus on oButton_Ergebnis, over the control Qt brings back with it.
  bool refocus_ergebnis = false;
  std::vector<STD_QpStatic*> JUV_Statics;  // the 90 cells, row by row
  STD_QpStatic* name_label = nullptr;
  plat::gui::PictureView* picture = nullptr;
  int yStartPos = 226;
  int nFensterBreite = 600;
  int nButtonBreite = 200;
  kicker::KickerturnierSettings settings;
  std::vector<std::string> aGrafik_Filenames;
  std::shared_ptr<kicker::Mailbox<kicker::TurnierSnapshot>> mailbox;
  std::unique_ptr<JUV_ExtraThread> oAnzeige_Aktualisierung_Extra_Thread;
  kicker::SpielplanDruck druck;
  int snapshots_applied = 0;
  // The thread's passes() when the window last read the ranking itself;
  // snapshots of passes up to it are older than what is shown.
  int shown_pass = 0;
};

// Builds and shows the form on the main window's drawing area; the
// registry row's tables must be open.
Kickerturnier_JUV_GetDialog* MakeKickerturnierForm();

}  // namespace juv
