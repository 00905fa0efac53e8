#pragma once
// The monitor of a running individual tournament: the ranking of the
// active players and twenty games around the game now with the looks of
// the game now and the next one, all filled by the refresh thread's
// snapshots (mailbox and an event of ours); one picture button shows the
// whole game list in the picker.
//
// Thread safety: UI thread only.

#include <memory>
#include <vector>

#include "framework/access/worker_thread.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "platform/gui/events.h"
#include "util/tournament/einzel_monitor.h"
#include "util/tournament/einzel_tables.h"

namespace juv {

inline constexpr int kEventEinzelMonitor = plat::gui::kEventUser + 31;

class Kicker_Einzel_Monitor_JUV_Dialog : public JUVGetDialog {
 public:
  Kicker_Einzel_Monitor_JUV_Dialog(plat::gui::Object* parent, plat::gui::Size size);
  ~Kicker_Einzel_Monitor_JUV_Dialog() override;

  void Def_Statics();
  void Def_Buttons();
  void Apply(const einzel::EinzelMonitorSnapshot& shot);
  void Tabellen_Anzeige();
  void StartRefresh();
  void StopRefresh();
  void HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) override;
  void before_JUV_Close() override;

  std::vector<STD_QpStatic*> JUV_Statics;  // ranking cells, then game cells
  size_t nIndex_Tabelle2_Start = 0;        // 0-based here: the first game cell
  int yStartPos = 296;
  int nFensterBreite = 640;
  int nAnzeigeZeilen = einzel::kAnzeigeZeilen;
  einzel::EinzelSettings settings{.cTurniername = "Pokal 2019"};
  std::shared_ptr<kicker::Mailbox<einzel::EinzelMonitorSnapshot>> mailbox;
  std::unique_ptr<JUV_ExtraThread> oAnzeige_Aktualisierung_Extra_Thread;
  int snapshots_applied = 0;
};

// Builds and shows the monitor and starts its thread; the registry row's
// tables must be open.
Kicker_Einzel_Monitor_JUV_Dialog* MakeKickerEinzelMonitorForm();

}  // namespace juv
