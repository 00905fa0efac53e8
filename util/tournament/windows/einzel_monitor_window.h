#pragma once
// The monitor of a running individual tournament: the ranking of the
// active players and twenty games around the game now with the looks of
// the game now and the next one, all filled by the refresh thread's
// snapshots (MonitorDialog); one picture button shows the whole game list
// in the picker.
//
// Thread safety: UI thread only.

#include <memory>

#include "platform/gui/events.h"
#include "util/tournament/einzel_monitor.h"
#include "util/tournament/einzel_tables.h"
#include "util/tournament/windows/monitor_dialog.h"

namespace juv {

inline constexpr int kEventEinzelMonitor = plat::gui::kEventUser + 31;

class Kicker_Einzel_Monitor_JUV_Dialog : public MonitorDialog {
 public:
  Kicker_Einzel_Monitor_JUV_Dialog(plat::gui::Object* parent, plat::gui::Size size);
  ~Kicker_Einzel_Monitor_JUV_Dialog() override;

  void Def_Statics() override;
  void Apply(const einzel::EinzelMonitorSnapshot& shot);
  void Tabellen_Anzeige() override;
  void StartRefresh() override;

  int nAnzeigeZeilen = einzel::kAnzeigeZeilen;
  einzel::EinzelSettings settings{.cTurniername = "Pokal 2019"};
  std::shared_ptr<kicker::Mailbox<einzel::EinzelMonitorSnapshot>> mailbox;

 protected:
  bool ApplyNewest() override;
};

// Builds and shows the monitor and starts its thread; the registry row's
// tables must be open.
Kicker_Einzel_Monitor_JUV_Dialog* MakeKickerEinzelMonitorForm();

}  // namespace juv
