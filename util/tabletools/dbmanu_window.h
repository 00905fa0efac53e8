#pragma once
// The manual table editor's window ("Manuelle Tabellenbearbeitung 2.01"):
// the path and record-number fields, the table and record figures, the
// ten-row field grid, 25 buttons and the sort-order box. The work lies in
// dbmanu_operation.h, dbmanu_fields.h, dbmanu_maintenance.h and
// dbmanu_search.h on the window's DbManuState; this form passes the
// fields' values in, calls, and redraws from the state.
//
// Buttons are switched by the open mode: each has three flags, for
// "CLOSE", "SHARED" and "EXCLUSIVE".
//
// The program binds U_DBMANU_Make to its window registry row
// "Win_U_DBMANU" (one instance; a second call brings it to the front).
//
// Thread safety: UI thread only.

#include <array>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "framework/input/linked_controls.h"
#include "util/tabletools/dbmanu_state.h"

namespace juv::dbmanu {

inline constexpr int kDbManuWidth = 610;
inline constexpr int kDbManuHeight = 360;

class U_DBMANU_JUVGetDialog : public JUVGetDialog {
 public:
  using JUVGetDialog::JUVGetDialog;

  // F3, F4 and the Alt moves; every other key goes to the form.
  void Keyboard(int key) override;
  // The table closes before the window goes.
  void before_JUV_Close() override;
  // The table description on the clipboard.
  void Dateibeschreibung();

  std::vector<JUVPushButton*> JUV_PushButtons;   // in creation order, 25
  std::vector<std::array<int, 3>> button_flags;  // per button: CLOSE, SHARED, EXCLUSIVE
  JUVPushButton* oButtonAuskunft = nullptr;
  std::vector<JUVPushButton*> aFeldButtons;  // the grid's row buttons
  std::vector<STD_QpStatic*> JUV_Statics;    // six value statics, then the grid's
  STD_QpStatic* oUeberschrift = nullptr;
  JUV_ComboBox* oSortierung = nullptr;  // JUV_DivObjects[1]
  int nFirstFeldStatic = 0;
  int nYpos = 275;
  int nXposFeldScrollButtons = 0;
  MaskRows rows;  // row 1: path, row 2: record number
  DbManuState state;
};

// Builds the form on the main window, shows it and returns it.
U_DBMANU_JUVGetDialog* U_DBMANU_Make();

// The pieces of the form, for the window and its tests.
void JUV_Enable(U_DBMANU_JUVGetDialog& form);
// Takes both fields' values into the state.
void TakeInputs(U_DBMANU_JUVGetDialog& form);
// Shows the state: fields, statics, heading, sort order, grid.
void ShowState(U_DBMANU_JUVGetDialog& form);

}  // namespace juv::dbmanu
