#pragma once
// The reindex window ("REINDEX aller Tonvera-Dateien"): shows the data root
// and the number of registered tables, and while its one button "Start"
// runs the rebuild (reindex_run.h), the table in work: position, name,
// record count and index count. Esc, polled after each table, asks whether
// to stop.
//
// The program binds U_REINDEX_Make to its window registry row
// "Win_U_REINDEX" (one instance; a second call brings it to the front).
//
// Thread safety: UI thread only.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "util/tabletools/reindex_run.h"

namespace juv::reindex {

inline constexpr int kReindexWidth = 410;
inline constexpr int kReindexHeight = 210;
inline constexpr int kReindexValues = 7;

class U_REINDEX_JUVGetDialog : public JUVGetDialog {
 public:
  using JUVGetDialog::JUVGetDialog;

  std::vector<JUVPushButton*> JUV_PushButtons;  // "Start"
  std::vector<STD_QpStatic*> JUV_Statics;       // the seven values, top to bottom
  STD_QpStatic* oUeberschrift = nullptr;
  std::string OpenMode = "CLOSE";
  ReindexState state;  // cDateiAlias, aKeys, nAktuell_Index, cAktuell_Datei
  int nYpos = 122;
  int nXpos = 100;
};

// The texts of the seven values for "INIT" or "DATEI"; nullopt leaves a
// value as it is. `records`: the record count of the table in work.
std::array<std::optional<std::string>, kReindexValues> ReindexValueTexts(std::string_view action,
                                                                         const ReindexState& state,
                                                                         size_t tables,
                                                                         uint32_t records);

// Builds the form on the main window (or on the desktop), shows it and
// returns it.
U_REINDEX_JUVGetDialog* U_REINDEX_Make();

void ShowStatics(U_REINDEX_JUVGetDialog& form, std::string_view action);
void JUV_Enable(U_REINDEX_JUVGetDialog& form);
// The button's action: the run over all tables, with this form's display.
int Start(U_REINDEX_JUVGetDialog& form);

}  // namespace juv::reindex
