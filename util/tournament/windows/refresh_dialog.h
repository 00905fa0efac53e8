#pragma once
// What the tournament windows and the monitors of both tournaments share:
// a window filled by a refresh thread, whose snapshots reach it only
// through a mailbox and an event of ours, laid out in columns of static
// texts.
//
// Thread safety: UI thread only.

#include <memory>

#include "framework/access/worker_thread.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"

namespace juv {

class RefreshDialog : public JUVGetDialog {
 public:
  // A column of a grid of static texts.
  struct Spalte {
    const char* heading;
    int width;
    int options;
  };

  RefreshDialog(plat::gui::Object* parent, plat::gui::Size size, int yStartPos, int nFensterBreite);
  ~RefreshDialog() override;

  virtual void StartRefresh() = 0;
  // Ends the refresh thread and waits for it with events flowing.
  void StopRefresh();
  void before_JUV_Close() override;

  int yStartPos = 0;
  int nFensterBreite = 0;
  std::unique_ptr<JUV_ExtraThread> oAnzeige_Aktualisierung_Extra_Thread;
  int snapshots_applied = 0;

 protected:
  // A static text of the drawing area, shown.
  STD_QpStatic* MakeStatic(double x, double y, double w, double h, int options);
  // Takes what the last pass left in the mailbox once its thread has ended.
  virtual void DropSnapshot() {}
};

}  // namespace juv
