#pragma once
// The monitor of a running team tournament: the ranking, fifteen games
// around the game now and the next one, and the estimated start of the
// final, all filled by the refresh thread's snapshots (MonitorDialog); one
// picture button shows the whole game list in the picker.
//
// Thread safety: UI thread only.

#include <memory>

#include "platform/gui/events.h"
#include "util/tournament/kicker_tables.h"
#include "util/tournament/monitor.h"
#include "util/tournament/windows/monitor_dialog.h"

namespace juv {

inline constexpr int kEventKickerMonitor = plat::gui::kEventUser + 29;

class Kicker_Monitor_JUV_Dialog : public MonitorDialog {
 public:
  Kicker_Monitor_JUV_Dialog(plat::gui::Object* parent, plat::gui::Size size);
  ~Kicker_Monitor_JUV_Dialog() override;

  void Def_Statics() override;
  void Apply(const kicker::MonitorSnapshot& shot);
  void Tabellen_Anzeige() override;
  void StartRefresh() override;

  STD_QpStatic* StaticFinalZeit = nullptr;
  kicker::KickerturnierSettings settings{.cTurniername = "Pokal 2014"};
  std::shared_ptr<kicker::Mailbox<kicker::MonitorSnapshot>> mailbox;

 protected:
  bool ApplyNewest() override;
};

// Builds and shows the monitor and starts its thread; the registry row's
// tables must be open.
Kicker_Monitor_JUV_Dialog* MakeKickerMonitorForm();

}  // namespace juv
