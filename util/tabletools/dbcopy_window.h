#pragma once
// The create/copy window ("Datenbank anlegen/kopieren"): two inputs (the
// table description and the source table), a display of what the
// description says (target folder, up to nine keys, number of fields) and of
// the source's number of fields, and six buttons. The work lies in
// ddf_reader.h and dbcopy_operation.h; this form collects, calls and shows.
//
// The program binds U_DBCOPY_Make to its window registry row
// "Win_U_DBCOPY" (one instance; a second call brings it to the front).
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/tabletools/ddf_reader.h"

namespace juv::dbcopy {

inline constexpr int kDbCopyWidth = 610;
inline constexpr int kDbCopyHeight = 300;
inline constexpr int kRuleAlways = 1;      // button enabled always
inline constexpr int kRuleWithFields = 0;  // only while the description has fields

class U_DBCOPY_JUVGetDialog : public JUVGetDialog {
 public:
  using JUVGetDialog::JUVGetDialog;

  // F3 in an input opens its file choice; every other key goes to the form.
  void Keyboard(int key) override;

  std::vector<JUVPushButton*> JUV_PushButtons;  // in creation order
  std::vector<int> button_rules;                // kRule... per button
  std::vector<STD_QpStatic*> JUV_Statics;       // [0] folder, then nine key name/expression pairs
  STD_QpStatic* oUeberschrift = nullptr;
  int nYpos = 208;
  int nFirstKeyStatic = 0;     // 1-based position of the first key-name label
  DdfDescription description;  // cPfad, cDatei, aFelder, aKeys
  MaskRows rows;               // row 1: description file, row 2: source table
};

// Builds the form on the main window (or on the desktop when there is none),
// shows it and returns it; nullptr when it could not be made.
U_DBCOPY_JUVGetDialog* U_DBCOPY_Make();

// The pieces of the form, for the window and its tests.
void ShowStatics(U_DBCOPY_JUVGetDialog& form);
void JUV_Enable(U_DBCOPY_JUVGetDialog& form);
bool Check_Input(U_DBCOPY_JUVGetDialog& form, int input);
bool Wahl_DDF_Datei(U_DBCOPY_JUVGetDialog& form);
bool Wahl_DBF_Datei(U_DBCOPY_JUVGetDialog& form);
void DDF_FeldInfo(U_DBCOPY_JUVGetDialog& form);
void DBF_FeldInfo(U_DBCOPY_JUVGetDialog& form);
// The text of row 1 or row 2, as the input shows it.
std::string InputText(U_DBCOPY_JUVGetDialog& form, int input);

}  // namespace juv::dbcopy
