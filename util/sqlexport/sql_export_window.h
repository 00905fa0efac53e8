#pragma once
// The SQL export window "DBF Export nach SQL": the database name, the two
// code-page boxes and "Start", which writes the whole database as one MySQL
// script (sql_export.h), with the table in work shown while it runs; Esc,
// polled between two tables, asks whether to stop.
//
// WIN_DBF_TO_SQL asks "~Alle" or "~Teil" first, then opens every table of
// the registry SHARED under its own name (any number of tables: the window
// opens them itself rather than through its registry row) and keeps them
// open until the window closes; its destructor closes them.
//
// Thread safety: UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/sqlexport/sql_export.h"

namespace juv::sqlexport {

inline constexpr int kSqlWindowWidth = 410;
inline constexpr int kSqlWindowHeight = 240;
// The window's title, naming the folder of the script as the user finds it
// on disk.
std::string SqlWindowTitle(const SqlExport& run);

class U_DBF_To_SQL_JUVGetDialog : public JUVGetDialog {
 public:
  using JUVGetDialog::JUVGetDialog;
  ~U_DBF_To_SQL_JUVGetDialog() override;
  // Closes the tables the window opened, then the window.
  void Destroy() override;

  std::vector<JUVPushButton*> JUV_PushButtons;  // "Start"
  std::vector<STD_QpStatic*> JUV_Statics;       // the six values, top to bottom
  STD_QpStatic* oUeberschrift = nullptr;
  int nYpos = 139;
  int nXpos = 100;
  MaskRows rows;  // 1 "Datenbank:", 2 "-> ANSI ", 3 "-> OEM  "
  SqlExport run;
  std::vector<std::string> opened;  // aliases the window function opened
};

// The window function of the menu item "~5 !2! DBF zu SQL Konverter".
void WIN_DBF_TO_SQL();

// The default database name: the first pair {customer code, name} of
// `names` whose code occurs in the upper-cased data root, else "Tonvera".
// The pairs come from the parameter "SQL_DB_NAMEN" ("CODE=name;CODE=name").
std::string Get_DB_Name(const std::vector<std::pair<std::string, std::string>>& names);
std::vector<std::pair<std::string, std::string>> ConfiguredDbNames();

// The pieces of the form, for the window function and its tests.
U_DBF_To_SQL_JUVGetDialog* U_DBF_To_SQL_Make(bool all_tables);
bool Check_Input(U_DBF_To_SQL_JUVGetDialog& form, int input);
void ShowStatics(U_DBF_To_SQL_JUVGetDialog& form, std::string_view mode);
// The action of "Start".
void Convert_to_SQL(U_DBF_To_SQL_JUVGetDialog& form);

}  // namespace juv::sqlexport
