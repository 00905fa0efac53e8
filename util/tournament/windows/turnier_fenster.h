#pragma once
// What the tournament windows of both tournaments share: the action
// buttons on the left, the tournament's name above the ranking grid on the
// right, a refresh thread whose snapshots reach the window only through a
// mailbox and an event of ours (applied here on the UI thread), and the
// focus that goes back to the result button once a result entry has gone.
// The tournaments differ in their buttons, columns and snapshots.
//
// Thread safety: UI thread only.

#include <span>
#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "util/tournament/windows/refresh_dialog.h"

namespace juv {

class TurnierFenster : public RefreshDialog {
 public:
  struct Aufbau {
    int yStartPos = 0;
    int nFensterBreite = 0;
    std::span<const Spalte> spalten;  // the ranking's, from the left
    int zeilen = 0;
    int refresh_event = 0;  // a snapshot is waiting
    int fokus_event = 0;    // the result entry has gone
  };

  TurnierFenster(plat::gui::Object* parent, plat::gui::Size size, Aufbau aufbau);

  virtual void Def_Statics() = 0;
  virtual void Def_Buttons() = 0;
  // Every button on, the focus on the result button.
  void JUV_Enable();
  void HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) override;
  // The focus on the result button, when there is one.
  void Fokus_Ergebnis();

  std::vector<JUVPushButton*> JUV_PushButtons;
  JUVPushButton* oButton_Ergebnis = nullptr;
  // Set when a result entry closes: the window's next activation puts the
  // focus on oButton_Ergebnis, over the control Qt brings back with it.
  bool refocus_ergebnis = false;
  std::vector<STD_QpStatic*> JUV_Statics;  // the ranking cells, row by row
  STD_QpStatic* name_label = nullptr;
  int nButtonBreite = 200;
  // The thread's passes() when the window last read the ranking itself;
  // snapshots of passes up to it are older than what is shown.
  int shown_pass = 0;

 protected:
  // The name label (caption `name`) and the ranking grid, its last column
  // 14 short of the window's edge.
  void Def_Rangliste(const std::string& name);
  // Shows the newest snapshot in the mailbox; false when there was none.
  virtual bool ApplyNewest() = 0;
  // The ranking from the window's own tables, at once.
  virtual void Zeige_Rangliste() = 0;
  int refresh_event() const { return aufbau_.refresh_event; }
  // Gives back the game a result entry did not open on (`alias`: the
  // games' table the lock was taken in).
  static void Spiel_Freigeben(const char* alias);

  friend void ZeigeTurnierFenster(TurnierFenster* form, const std::string& title);

 private:
  Aufbau aufbau_;
};

// Creates, lays out and shows `form` under `title`, shows its ranking and
// starts its refresh.
void ZeigeTurnierFenster(TurnierFenster* form, const std::string& title);

}  // namespace juv
