#pragma once
// The AKM statement supplement window: one folder field (F3 and a picture
// button choose the folder), the file count and size of that folder, the
// progress of a run and the Start button that runs AKM_Abr_Import over the
// files listed when the folder was last validated. Two disabled check boxes
// show that the text report is always written and no Excel report exists.
//
// The window function (registry row "AKM_AbrechnungsImport", GIDATA SHARED,
// STEXTE READONLY) lives with the program's window registry;
// MakeAkmImportForm is its half here.
//
// Thread safety: UI thread only.

#include <optional>
#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/jobs/quistar_zivo/akm_supplement.h"

namespace juv {

// The folder used when the typed one has no "\" at all.
inline constexpr char kAkmStandardOrdner[] = R"(C:\_AKM_Import\)";

// The folder of a typed folder value: up to and including its last "\" or
// "/" (a host path comes back with "/" only), else kAkmStandardOrdner.
std::string AkmOrdner(std::string_view typed);

class AKM_Abr_Import_JUVGetDialog : public JUVGetDialog {
 public:
  // No `position`: centred in the main window's area.
  AKM_Abr_Import_JUVGetDialog(plat::gui::Object* parent,
                              std::optional<plat::gui::Point> position, plat::gui::Size size);

  // F3 in the folder field opens the folder choice.
  void Keyboard(int key) override;

  void Def_Eingabe();
  void Def_Buttons();
  void Def_Statics();
  bool Check_Input(int field);
  void Show_Statics(bool read_folder);
  bool Verzeichnis_Auswahl();
  // The run over the files listed last.
  void Datei_Massen_Import();

  // The folder field's text, copied into mask row 1.
  void TakeFieldText();

  std::vector<JUVPushButton*> JUV_PushButtons;
  std::vector<STD_QpStatic*> JUV_Statics;  // values 1 to 7
  int yStartPos = 143;
  int nFensterBreite = 630;
  int nMaxLenInputQuellverzeichnis = 300;
  MaskRows cargo;
  JUVPushButton* folder_button = nullptr;
  AKM_Abr_Import run;  // the run's members: counters, files, report
};

// Checks the record kinds in STEXTE ("PAR"/"SA" + kind, one message per
// missing one), then builds and shows the form with the focus in the folder
// field. GIDATA and STEXTE must be open.
AKM_Abr_Import_JUVGetDialog* MakeAkmImportForm();

}  // namespace juv
