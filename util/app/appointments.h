#pragma once
// The appointment display of a main window: the header "Meine Termine:" and
// ten rows of date and short text from the appointment table TERMIN, read in
// the order of its first index (by date, past ones first). Past appointments
// fold into row 1 as a count; today's rows are dark red.
//
// Init_Terminkalender finds the table (workstation home, else the
// environment variable HTERMIN, else the parameter HTERMIN) and switches the
// display on; ReadTerminRows fills the rows; the window shows them through
// a TerminDisplay.
//
// Thread safety: the UI thread; the table is opened read-only in a work area
// of its own and closed before the call returns.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace juv {

inline constexpr int kTerminRows = 10;
inline constexpr int kColourBlack = -1;
inline constexpr int kColourDarkRed = 10;  // standard palette

struct TerminRow {
  std::string date;  // the date as the thread's date format writes it; "" for none
  std::string text;
  int date_colour = kColourBlack;
  int text_colour = kColourBlack;
  bool operator==(const TerminRow&) const = default;
};
using TerminRows = std::array<TerminRow, kTerminRows>;

// The folder of the appointment table, ending with "\".
std::string TerminFolder();

// Switches the display on when the folder holds TERMIN.DBF: sets
// lTerminkalender and cTerminDatei and adds the table to aZusatzDateien
// under the aliases TERMIN and TERMIN_S. False when there is no table.
[[nodiscard]] bool Init_Terminkalender();

// The rows from the table `path` (…\TERMIN.DBF) as of `today`; nullopt
// when it cannot be opened.
std::optional<TerminRows> ReadTerminRows(std::string_view path, plat::Date today);

// Receives the rows to show.
using TerminDisplay = std::function<void(const TerminRows& rows)>;

// Reads cTerminDatei and hands the rows to `display`. A table that cannot
// be opened ends the program after a message.
void Set_TerminStatics(const TerminDisplay& display);

}  // namespace juv
