#pragma once
// The converter window, one form for three service tools that walk every
// registered table: the table-to-text export, the text-to-table import and
// the memo soft-line-break cleaner. It shows the data root, the number of
// tables, the table in work and a record counter, offers two exclusive
// code-page boxes "-> ANSI " and "-> OEM  " (the export ticks the other code
// page than the tables', the import the way back) and one "Start" button, which
// runs the tool (text_export.h, text_import.h, memo_cleaner.h); Esc is
// polled between two tables. The variants differ only in the texts and
// defaults of ConverterVariantTexts.
//
// The program binds ConverterMake to its window registry rows
// ("Win_DBF_to_TXT" for the export and the cleaner, "Win_TXT_to_DBF" for the
// import) after the service gate (ConverterGate).
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/convert/convert_run.h"
#include "util/convert/table_text_format.h"

namespace juv::convert {

enum class ConverterVariant { kExport, kImport, kMemoCleaner };

struct ConverterVariantTexts {
  const char* function;           // the window function, named in the failure message
  const char* row;                // window registry row
  std::vector<std::string> gate;  // lines 1 and 2 of the service gate
  std::string title;
  const char* heading;
  const char* start_tip;
};
// The export folder in them is named as the user finds it on disk.
ConverterVariantTexts TextsOf(ConverterVariant variant);

inline constexpr int kConverterWidth = 410;
inline constexpr int kConverterHeight = 227;

class ConverterForm : public JUVGetDialog {
 public:
  using JUVGetDialog::JUVGetDialog;

  ConverterVariant variant = ConverterVariant::kExport;
  std::vector<JUVPushButton*> JUV_PushButtons;  // "Start"
  std::vector<STD_QpStatic*> JUV_Statics;       // the seven values, top to bottom
  STD_QpStatic* oUeberschrift = nullptr;
  std::string cDateiAlias = "CONVDAT";
  int nYpos = 139;
  int nXpos = 100;
  ConvertState state;  // nAktuell_Index, cAktuell_Datei
  MaskRows cargo;      // row 1 "-> ANSI ", row 2 "-> OEM  "
};

// The service gate: the four lines of the variant; true only for the
// special-functions key. "OK" is answered with kConverterNeedsServiceKey.
inline constexpr char kConverterNeedsServiceKey[] =
    "Start nur mit Alt+Y und dem Passwort für Sonderfunktionen!";
[[nodiscard]] bool ConverterGate(ConverterVariant variant);

// Builds the form on the main window (or on the desktop), shows it and returns it.
ConverterForm* ConverterMake(ConverterVariant variant);

// Keeps the two boxes exclusive: `field` 1 or 2 was clicked.
bool Check_Input(ConverterForm& form, int field);
// The code page the boxes ask for.
CodePage CodePageOf(const ConverterForm& form);
// The display of the form for the per-table steps.
ConvertDisplay DisplayOf(ConverterForm& form);
// The "Start" button's action: the variant's run.
RunCounts Start(ConverterForm& form);

}  // namespace juv::convert
