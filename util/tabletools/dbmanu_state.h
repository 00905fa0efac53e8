#pragma once
// The manual table editor's state: the members of its window that the
// editor's functions read and write, what the window shows (value statics,
// heading, sort-order items, field grid) as plain data, and the hooks by
// which the functions reach the window. The functions (dbmanu_operation.h,
// dbmanu_fields.h, dbmanu_maintenance.h, dbmanu_search.h) know no window;
// the window (dbmanu_window.h) owns one state, fills the hooks and redraws
// from the state after each call, so a test drives the editor headless.
//
// Open mode ("CLOSE", "SHARED", "EXCLUSIVE") is the editor's state machine:
// "CLOSE" -> "SHARED"/"EXCLUSIVE" by a successful open, back by the close;
// never from one open mode to the other directly.
//
// Thread safety: UI thread only, with the thread's work areas.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv::dbmanu {

inline constexpr int kGridRows = 10;                 // field grid rows, also the page size
inline constexpr int kHistoryMax = 20;               // remembered table paths
inline constexpr int kPathLength = 80;               // the path field's width
inline constexpr const char* kProgram = "U_DBMANU";  // parameter file U_DBMANU.QPI
inline constexpr const char* kNoIndex = "- kein Index -";
// After an order another program keeps, which the editor does not follow.
inline constexpr const char* kKeptOrderMark = "  (hier nicht zu pflegen)";
// The history before the parameter file is read.
inline constexpr const char* kDefaultHistory =
    R"(E:\Z_M4\ALLGEM\DATEN\AUFSTA.DBF;E:\Z_M5\ALLGEM\DATEN\VKUND.DBF;)";

// One field of the open table: {name, type, length, decimals}.
struct Feld {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

// One row of the field grid as shown; hidden rows show nothing and their
// button is disabled.
struct GridRow {
  bool visible = false;
  std::string nr, type, length, decimals;
  std::string name;     // the row button's caption
  std::string content;  // the field's value as text
};

// What the window displays besides its inputs.
struct DbManuView {
  // Value statics: 1 keys, 2 size, 3 records, 4 fields, 5 record status, 6 key value.
  std::array<std::string, 6> statics{};
  bool status_deleted = false;  // static 5 in dark red
  std::string heading;          // oUeberschrift
  std::vector<std::string> combo_items{kNoIndex};
  std::array<GridRow, kGridRows> grid{};
};

// How the functions reach the window; every hook may be empty (headless).
struct DbManuHooks {
  std::function<void()> enable{};                  // JUV_Enable by OpenMode
  std::function<void(int row)> focus{};            // 1 path field, 2 record number
  std::function<void()> redraw{};                  // show the view and both field values
  std::function<void(std::string_view)> status{};  // the window's status line
  std::function<void(bool)> window_enabled{};      // around a modal memo window
};

// The editor's members (the window class's, in its terms).
struct DbManuState {
  std::string OpenMode = "CLOSE";
  int Datei_STD_Key = 0;                 // 0: record-number order
  int aKeyWahl = 1;                      // chosen sort item; 1 is kNoIndex
  std::vector<std::string> aDateinamen;  // history, most recent first
  const std::string cDateiAlias = "DBMANU_X";
  std::vector<std::string> aKeys;
  std::vector<Feld> aFelder;
  int nAktFirstFeld = 0;
  plat::Value xLastSearch_Item{};
  std::string cLastSearch_Feld;
  bool lREINDEX_OK = false;
  bool lPACK_OK = false;
  bool lZAP_OK = false;

  // The two input fields' values (mask rows 1 and 2, position 1).
  std::string cPfad = std::string(kPathLength, ' ');
  double nSatzNr = 0;
  // The history text the parameter file holds.
  std::string cDateinamen = kDefaultHistory;
  // The program title last set on the main window.
  std::string cMainTitle;
  // The folder and name of the open table, as the open derived them.
  std::string cFolder;
  std::string cDatei;

  DbManuView view;
  DbManuHooks hooks;
};

// Hook callers that tolerate empty hooks.
void Enable(DbManuState& s);
void Focus(DbManuState& s, int row);
void Redraw(DbManuState& s);
void Status(DbManuState& s, std::string_view text);

// Sets the main window's title; the application installs it (empty: none).
using MainTitleSetter = std::function<void(std::string_view)>;
MainTitleSetter SetMainTitleSetter(MainTitleSetter setter);
void SetMainTitle(DbManuState& s, std::string_view title);

}  // namespace juv::dbmanu
