#pragma once
// The sales-order archiving window (Auftragsarchivierung_JUVGetDialog): the
// last order to archive ("bis Auftrag:", with its order date beside it),
// whether back orders go with their orders ("Vormerker:" "löschen"), the
// "~Start" button, the record counts of the live tables and their twins,
// and the progress of a run. The run itself is Start_Archivierung of
// order_archive.h; the window collects its input and shows its counters.
//
// While the window is open the main menu, the quick-start bar and the other
// windows are disabled (the base form does so for a form used alone and
// gives back what was enabled when it is destroyed).
//
// The window function (service gate, registry row "Archivierung_Vertrieb",
// the tables opened EXCLUSIVE, FormatCheck once the window stands) lives
// with the program's window registry; ArchivGate, MakeArchivForm and
// ArchivFormOpened are its pieces here.
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/sales/order_archive.h"

namespace juv {

inline constexpr char kArchivRow[] = "Archivierung_Vertrieb";
inline constexpr char kArchivFunction[] = "ARCHIVIERUNG_VERTRIEB";

// The service question before the window opens: true only after the
// special-functions key.
[[nodiscard]] bool ArchivGate();

class Auftragsarchivierung_JUVGetDialog : public JUVGetDialog {
 public:
  Auftragsarchivierung_JUVGetDialog(plat::gui::Object* parent, plat::gui::Point position,
                                    plat::gui::Size size);

  // Every key goes to the base form, so Esc closes the window.
  void Keyboard(int key) override { JUVGetDialog::Keyboard(key); }
  // The close block's first step; the base form gives back the menu and
  // the windows when it is destroyed right after.
  Auftragsarchivierung_JUVGetDialog& FensterSchliessen() { return *this; }

  void Def_Eingabe();
  void Def_Statics();
  void Def_Buttons();
  // Row 1: the number made a 7-digit order number, or the next existing
  // one; row 2: the check box state. Always true.
  bool Check_Input(int row);
  // "START": the record counts; "FORTSCHRITT": the order in work and the
  // moved records. Other modes change nothing.
  Auftragsarchivierung_JUVGetDialog& ShowStatics(std::string_view mode);
  // "vom " + the order date beside the order number, or "???".
  void FeldShow(int first, int last);
  // The "~Start" button: the run over the window's input.
  bool Start_Archivierung();

  std::vector<JUVPushButton*> JUV_PushButtons;
  std::vector<STD_QpStatic*> JUV_Statics;  // the eleven value statics
  int yStartPos = 170;
  int nFensterBreite = 500;
  ArchivStand stand;  // ARC_Counter and dStatistik_Start
  MaskRows cargo;
  JUVPushButton* start_button = nullptr;

 private:
  // The field's text into row 1's value (text typed or put in without
  // leaving the field counts as well).
  void TakeFieldText();
};

// Builds and shows the window on the main window's drawing area with the
// focus in the order field. REQUIRES: the registry row's tables are open.
Auftragsarchivierung_JUVGetDialog* MakeArchivForm();

}  // namespace juv
