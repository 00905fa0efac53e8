#pragma once
// The call of the record picker JUV_DBINFO: its seventeen arguments, in
// their order and under their names, and the positional rows they hold
// (columns, related tables, filter rows, colour rules) as structs.
//
// Texts in the rows ("KONTO", "RKUND->KURZ", "RECNO()") are xBase
// expressions that the picker compiles once per call over its own work
// areas; a column may instead be a C++ callable. No text becomes code.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/value.h"
#include "platform/gui/object.h"
#include "platform/table/work_area.h"

namespace juv {

inline constexpr int kPickerMaxColumns = 20;
inline constexpr int kPickerMaxLines = 50;
inline constexpr int kPickerDefaultLines = 20;
inline constexpr int kPickerExcelExport = 9000001;  // the result of the Excel button

// One column (a row of aFelder).
struct PickerColumn {
  // An expression evaluated with the browsed table selected, or a callable.
  std::variant<std::string, std::function<plat::Value()>> value;
  int start = 1;   // 1: the whole text; else the part from here
  int length = 0;  // of that part; also the width in characters
  std::string heading;
  // A picture for numbers ("@E 9999,999"); its presence selects the
  // fixed-pitch font, whatever it holds.
  std::optional<std::string> picture = std::nullopt;
  // "NICHTNULL" alone blanks the number 0; "FETT" in it makes the column bold.
  std::optional<std::string> options = std::nullopt;
};

// A related table that every line positions (a row of QDatAr).
struct PickerRelation {
  std::string alias;
  int order = 1;
  std::string key;  // names the browsed table's fields with its alias
};

// A filter row (a row of FilterAr): a field expression or "ODER" / "UND",
// the bounds; an upper bound text holding "STRTRAN" makes a contains row.
struct PickerFilterRow {
  std::string field;
  plat::Value low{};
  plat::Value high{};
};

// A colour rule (a row of aSpecialColor).
struct PickerColorRule {
  std::string expression;
  plat::Value value{};
  int color = 0;
  std::optional<std::string> comparison = std::nullopt;  // "<", ">", "ENTHÄLT"; else equality
  std::optional<int> column = std::nullopt;              // none: 1
};

// A filter on one of the picker's own work areas (argument 16).
struct PickerAreaFilter {
  std::string alias;
  plat::table::WorkArea::Filter filter;
  std::optional<std::string> title = std::nullopt;
};

struct JuvDbInfoArgs {
  std::string Datei;                      // 1 alias of the browsed table
  std::vector<PickerColumn> aFelder;      // 2 at most 20 are shown
  int KeyNr = 1;                          // 3 order of seek, range and browse
  plat::Value SKey{};                     // 4 key of the first page
  plat::Value MinKey{};                   // 5
  plat::Value MaxKey{};                   // 6
  std::vector<PickerRelation> QDatAr{};   // 7
  std::vector<PickerFilterRow> FilterAr{};  // 8
  // 9 {0, 0}: computed; the computed position is written back here.
  plat::gui::Point position{0, 0};
  int nZeilen = kPickerDefaultLines;              // 10 at most 50 are shown
  plat::gui::Object* oCallWindow = nullptr;       // 11 none: the main window
  std::string cExtraButton{};                     // 12 empty: no extra button
  std::string cKopfzeile{};                       // 13 title suffix and message title
  std::optional<std::vector<PickerColorRule>> aSpecialColor{};  // 14
  std::array<int, 2> aCursorUpDown{0, 0};          // 15 lines up, lines down
  std::optional<PickerAreaFilter> area_filter{};   // 16
  bool lButtonExcelExport = false;                 // 17
};

}  // namespace juv
