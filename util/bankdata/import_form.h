#pragma once
// The two directory import windows, one twin class driven by a table of
// differences: the bank-code import (BLZ_Import_JUVGetDialog, SBLZ) and the
// postal-code import (PLZ_Import_JUVGetDialog, SPLZ). Each shows one
// file-name field with a picture button (and F3) for the file choice, a
// Start button and three progress lines; the run itself is BlzImport or
// PlzImport. While a form is open the menu, the quick-start bar and the
// other windows are disabled; its destruction gives back what was enabled.
//
// The window functions (the gate, the registry row, the table opened
// EXCLUSIVE) live with the program's window registry; ImportGate and
// MakeImportForm are their two halves here.
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/bankdata/blz_import.h"
#include "util/bankdata/plz_import.h"

namespace juv {

enum class ImportKind { kBlz, kPlz };

// One column of the table of differences.
struct ImportFormDesign {
  ImportKind kind;
  const char* function_name;  // names the window in the open-failure message
  const char* registry_row;
  const char* title;
  const char* label;
  const char* default_path;
  const char* alias;
  const char* key_field;  // value static 1: key + " " + text
  const char* text_field;
};

const ImportFormDesign& BlzImportDesign();
const ImportFormDesign& PlzImportDesign();

// The setting that holds the download address of the postal-code list
// (parameter "PLZ_DATENQUELLE"); no address is built in.
inline constexpr char kPlzQuelleParameter[] = "PLZ_DATENQUELLE";

// The service gate before the window opens: true only after the
// special-functions key.
[[nodiscard]] bool ImportGate(const ImportFormDesign& design);

class Import_JUVGetDialog : public JUVGetDialog {
 public:
  Import_JUVGetDialog(const ImportFormDesign& design, plat::gui::Object* parent,
                      plat::gui::Point position, plat::gui::Size size);

  // F3 in the file-name field opens the file choice.
  void Keyboard(int key) override;

  void Def_Eingabe();
  void Def_Buttons();
  void Def_Statics();
  bool Check_Input(int field);
  void ShowStatics();
  void FeldShow(int, int) {}
  bool Datei_Auswahl();
  // Copies the field's text into mask row position 1.
  void TakeFieldText();
  // The run; the form does nothing before or after it.
  ImportEnd Start_Import();

  const ImportFormDesign& design;
  std::vector<JUVPushButton*> JUV_PushButtons;
  std::vector<STD_QpStatic*> JUV_Statics;  // in work, lines read, records written
  int yStartPos = 70;
  int nFensterBreite = 500;
  ImportCounter Import_Counter{0, 0};
  int nIDateiNr = 0;
  bool lImport_SWIFT = false;  // bank-code form: SBLZ has SWIFT_BIC
  PlzProtocol protocol;        // postal-code form: cZielDateiName, nCSV_Handle, cTz
  MaskRows cargo;
  JUVPushButton* start_button = nullptr;
  JUVPushButton* file_button = nullptr;
};

using BLZ_Import_JUVGetDialog = Import_JUVGetDialog;
using PLZ_Import_JUVGetDialog = Import_JUVGetDialog;

// Builds and shows the form on the main window with the focus in the file
// field; the bank-code form then warns when SBLZ has no SWIFT_BIC. The
// form's table must be open.
Import_JUVGetDialog* MakeImportForm(const ImportFormDesign& design);

}  // namespace juv
