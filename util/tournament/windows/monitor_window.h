#pragma once
// The monitor of a running team tournament: the ranking, fifteen games
// around the game now and the next one, and the estimated start of the
// final, all filled by the refresh thread's snapshots (mailbox and an event
// of ours); one picture button shows the whole game list in the picker.
//
// Thread safety: UI thread only.

#include <memory>
#include <vector>

#include "framework/access/worker_thread.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "platform/gui/events.h"
#include "util/tournament/kicker_tables.h"
#include "util/tournament/monitor.h"

namespace juv {

inline constexpr int kEventKickerMonitor = plat::gui::kEventUser + 29;

class Kicker_Monitor_JUV_Dialog : public JUVGetDialog {
 public:
  Kicker_Monitor_JUV_Dialog(plat::gui::Object* parent, plat::gui::Size size);
  ~Kicker_Monitor_JUV_Dialog() override;

  void Def_Statics();
  void Def_Buttons();
  void Apply(const kicker::MonitorSnapshot& shot);
  void Tabellen_Anzeige();
  void StartRefresh();
  void StopRefresh();
  void HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) override;
  void before_JUV_Close() override;

  std::vector<STD_QpStatic*> JUV_Statics;  // 90 ranking cells, then 60 game cells
  size_t nIndex_Tabelle2_Start = 0;        // 0-based here: the first game cell
  STD_QpStatic* StaticFinalZeit = nullptr;
  int yStartPos = 226;
  int nFensterBreite = 600;
  kicker::KickerturnierSettings settings{.cTurniername = "Pokal 2014"};
  std::shared_ptr<kicker::Mailbox<kicker::MonitorSnapshot>> mailbox;
  std::unique_ptr<JUV_ExtraThread> oAnzeige_Aktualisierung_Extra_Thread;
  int snapshots_applied = 0;
};

// Builds and shows the monitor and starts its thread; the registry row's
// tables must be open.
Kicker_Monitor_JUV_Dialog* MakeKickerMonitorForm();

}  // namespace juv
