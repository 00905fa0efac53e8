#pragma once
// What the result entries of both tournaments share: the two goal inputs
// with plus and minus picture buttons beside them, "Speichern" and undo,
// the heading, and the way back to the tournament window that opened it.
// `Entry` is the result entry without widgets (the running score written
// into the game record at every accepted change, its locks), `Caller` the
// tournament window; the two tournaments differ in their texts and in how
// their figures are recomputed. Every way out gives back the game's lock
// and that of the game now.
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"

namespace juv {

template <class Entry, class Caller>
class ErgebnisDialog : public JUVGetDialog {
 public:
  struct Texte {
    std::string heading;
    double heading_font = 1.5;
    // Posted to the caller once the entry has gone (the focus goes back to
    // its result button).
    int focus_event = 0;
  };

  ErgebnisDialog(plat::gui::Object* parent, plat::gui::Size size, Caller* caller, Texte texte);

  void Def_Eingabe();
  void Def_Statics();
  void Def_Buttons();
  void JUV_Enable();
  bool Check_Input(int team);
  void Ergebnis_PlusMinus(int team, int change);
  void Ergebnis_Undo();
  void Ergebnis_Speichern();
  void before_JUV_Close() override;
  // Shows the counts the entry holds.
  void ShowCounts();

  Caller* oCallWindow = nullptr;
  Entry entry;
  MaskRows cargo;
  std::vector<JUVPushButton*> JUV_PushButtons;
  int yStartPos = 35;
  int nFensterBreite = 410;

 protected:
  // The tournament's figures after a save.
  virtual void Team_Punkte_Berechnen() = 0;
  // The goals of the opening written back, and whatever the tournament
  // recomputes with them.
  virtual void Ergebnis_Zuruecksetzen() = 0;

 private:
  Texte texte_;
};

// Builds and shows `Dialog` (an ErgebnisDialog) on the current, locked game,
// with the focus in the first goal input, and writes the game now and next.
template <class Dialog, class Caller>
Dialog* MakeErgebnisDialog(Caller* caller);

}  // namespace juv
