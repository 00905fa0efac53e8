#pragma once
// What the monitors of both tournaments share: the tournament's name, a
// grid of ranking cells and one of game cells filled by the refresh
// thread's snapshots (mailbox and an event of ours), the picture button
// that shows the whole game list in the picker, and the refresh thread's
// start and stop. The tournaments differ in their columns, their
// snapshots and their pickers.
//
// Thread safety: UI thread only.

#include <span>
#include <string>
#include <vector>

#include "util/tournament/windows/refresh_dialog.h"

namespace juv {

class MonitorDialog : public RefreshDialog {
 public:
  struct Aufbau {
    int yStartPos = 0;
    int nFensterBreite = 0;
    int zeilen = 0;  // rows of each grid
    std::span<const Spalte> ranking;
    double games_x = 0;
    std::span<const Spalte> games;
    // The tournament's name, right-aligned ending `name_right` short of the
    // window's width.
    int name_right = 0;
    int name_width = 0;
    int event = 0;  // posted by the refresh thread for each snapshot
  };

  MonitorDialog(plat::gui::Object* parent, plat::gui::Size size, Aufbau aufbau);

  // The monitor's static texts (Def_Grids and what the tournament adds).
  virtual void Def_Statics() = 0;
  void Def_Buttons();
  virtual void Tabellen_Anzeige() = 0;
  void HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) override;

  std::vector<STD_QpStatic*> JUV_Statics;  // ranking cells, then game cells
  size_t nIndex_Tabelle2_Start = 0;        // 0-based here: the first game cell

 protected:
  // Shows the newest snapshot in the mailbox; false when there was none.
  virtual bool ApplyNewest() = 0;
  // The tournament's name (the caption `name`) and both grids.
  void Def_Grids(const std::string& name);
  int monitor_event() const { return aufbau_.event; }

 private:
  Aufbau aufbau_;
};

// Creates, lays out and shows `form` under `title`, and starts its refresh.
void ZeigeMonitor(MonitorDialog* form, const std::string& title);

}  // namespace juv
