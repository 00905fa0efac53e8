#pragma once
// The individual ranking's main window: the action buttons on the left,
// the tournament name above the ranking grid (20 rows of place, player,
// games, win percentage, goals, difference) on the right; Page Down shows
// the ranking from the sixteenth active player, Page Up from the first. A
// refresh thread reads the first page every nIntervall_Anzeige seconds; its
// snapshots reach the window only through the mailbox and an event of
// ours, applied here on the UI thread.
//
// The window function with its registry row lives with the program's
// other windows (util/app); MakeKickerEinzelForm is its half here.
//
// Thread safety: UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/chooser.h"
#include "platform/gui/events.h"
#include "util/tournament/einzel_anzeige.h"
#include "util/tournament/einzel_plan.h"
#include "util/tournament/einzel_tables.h"
#include "util/tournament/refresh.h"
#include "util/tournament/windows/einzel_druck.h"
#include "util/tournament/windows/turnier_fenster.h"

namespace juv {

// The refresh thread's "a snapshot is waiting" event.
inline constexpr int kEventEinzelRefresh = plat::gui::kEventUser + 30;
// "The result entry has gone": the focus goes back to oButton_Ergebnis.
inline constexpr int kEventEinzelErgebnisFokus = plat::gui::kEventUser + 33;

class Kickerturnier_Einzel_JUV_GetDialog : public TurnierFenster, public ListMembers {
 public:
  Kickerturnier_Einzel_JUV_GetDialog(plat::gui::Object* parent, plat::gui::Size size);
  ~Kickerturnier_Einzel_JUV_GetDialog() override;

  void Def_Statics() override;
  void Def_Buttons() override;
  // The ranking from the window's own ETRANK, at once ("WEITER": from the
  // sixteenth active player); snapshots read before it are not shown.
  void Show_Statics(bool weiter = false);
  void Apply(const std::vector<einzel::RankingRow>& rows);

  void StartRefresh() override;
  void Keyboard(int key) override;
  ItemList* ListMember(std::string_view name) override;

  // Picks the game (or takes `spiel_id`), locks it and opens the result
  // entry; false when nothing opened (the lock is given back).
  bool Ergebnis_Eintragen(std::optional<std::string> spiel_id = std::nullopt);
  std::string Spiel_Auswahl();
  einzel::EinzelHooks Hooks();

  // How the result entry opens (set by the program; tests put their own).
  std::function<bool(Kickerturnier_Einzel_JUV_GetDialog*)> open_result_entry;

  // The two lists of the player chooser.
  ItemList aSpieler_Aktiv;
  ItemList aSpieler_Inaktiv;
  int nAnzeigeZeilen = einzel::kAnzeigeZeilen;
  einzel::EinzelSettings settings;
  std::unique_ptr<einzel::EinzelTurnier> turnier;
  std::shared_ptr<kicker::Mailbox<einzel::EinzelSnapshot>> mailbox;
  std::unique_ptr<einzel::EinzelDruck> druck;

 protected:
  bool ApplyNewest() override;
  void DropSnapshot() override;
  void Zeige_Rangliste() override { Show_Statics(); }
};

// Builds and shows the form on the main window's drawing area; the
// registry row's tables must be open.
Kickerturnier_Einzel_JUV_GetDialog* MakeKickerEinzelForm();

}  // namespace juv
