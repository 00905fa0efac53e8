#pragma once
// The Excel export window of a search result (JUV_EXCELEXPORT): the field
// choice (remembered per source table, excel_export.h), whether and where
// the workbook is saved, the run's display, and "~Start". The run itself is
// ExcelExportRun; the window collects, calls and shows.
//
// It uses the window registry row "WinModal_Dummy", shared with other small
// modal windows: while one of them is open, a call only brings it forward.
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/chooser.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/excel/excel_export.h"
#include "framework/excel/juv_excel_class2.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"

namespace juv {

inline constexpr std::string_view kExcelExportRow = "WinModal_Dummy";
inline constexpr int kExcelExportWidth = 500;
inline constexpr int kExcelExportHeight = 224;

class JUV_Excel_Export_JUVGetDialog : public JUVGetDialog,
                                      public JUV_Excel_Class2,
                                      public ListMembers {
 public:
  JUV_Excel_Export_JUVGetDialog(plat::gui::Object* parent, plat::gui::Point position,
                                plat::gui::Size size);

  // Builds the form: inputs, buttons, run display, frames; application-modal.
  void Build();
  // F3 in the target field chooses the file; other keys go to the form.
  void Keyboard(int key) override;
  // Closes the result table and opens the saved workbook when asked for.
  void before_JUV_Close() override;
  ItemList* ListMember(std::string_view name) override;

  void Def_Eingabe();
  void Def_Statics();
  void Def_Buttons();
  void Fill_Cargo();
  bool Check_Input(int row);
  void Show_Statics();
  void JUV_Enable();
  void Datei_Auswahl();
  void JUV_Init(std::string_view cSort, std::string_view cKey, int nKeyNr, std::string_view cQuelle);
  void Felder_Auswahl();
  void Auswahl_Schreiben_Fenster(bool lMeldung);
  void Auswahl_Laden_Fenster(bool lMeldung);
  // The run (ExcelExportRun) with this window's display; the window closes
  // itself when the run went through.
  void Aufbau_Excel();
  // "CLEAR" empties the run display; otherwise one more second has passed.
  void ShowFortschritt(std::string_view mode = {});

  std::vector<JUVPushButton*> JUV_PushButtons;   // stays empty
  JUVPushButton* oButton_DateiAuswahl = nullptr;
  std::vector<STD_QpStatic*> JUV_Statics;        // the five values of the run display
  int yStartPos = 163;
  int nFensterBreite = kExcelExportWidth;
  std::string cDBF_Sort;
  std::string cKey_Quelle;
  int nKeyNr_Quelle = 1;
  std::string cDBF_Quelle;
  std::vector<ExcelFeld> aFeldAuswahl;
  std::vector<ExcelFeld> aDBF_Struct;
  std::string cDateiName_FeldAuswahl;
  std::string cOpenExcel;
  ItemList aLinksFelder;
  ItemList aRechtsFelder;
  int nCountSeconds = 0;
  int nAnzahl_Saetze = 0;
  int nSekundenVorlauf = 0;
  MaskRows rows;  // 1: save check box, 2: target file

 private:
  std::string TargetText();
};

// Opens the export window on the result table `cDBF_Sort` (the temp
// folder's <name>.DBF with index <name>K1, read-only) for the open source
// table `cDBF_Quelle`; returns while the window stays open (nullptr when it
// was not opened, or another window of the row was brought forward).
JUV_Excel_Export_JUVGetDialog* JUV_EXCELEXPORT(std::string_view cDBF_Sort,
                                               std::string_view cKey_Quelle, int nKeyNr_Quelle,
                                               std::string_view cDBF_Quelle);

// Waits a second, then hands the workbook to the desktop.
void OPENEXCEL(std::string_view cDatei);

}  // namespace juv
