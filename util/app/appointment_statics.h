#pragma once
// The appointment display on a window: the header "Meine Termine:", a
// separator and ten rows of date and short text, filled from TerminRows.
//
// Thread safety: UI thread only.

#include <array>
#include <utility>

#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/std_qp_static.h"
#include "util/app/appointments.h"

namespace juv {

class Def_TerminStatics {
 public:
  // Creates the header, the separator and the rows on the window's drawing
  // area, the rows empty. REQUIRES: `window` created and outliving this.
  explicit Def_TerminStatics(JUVDialog& window);
  Def_TerminStatics(const Def_TerminStatics&) = delete;
  Def_TerminStatics& operator=(const Def_TerminStatics&) = delete;

  // Shows the rows with their colours.
  void Show(const TerminRows& rows);

  // {date field, text field} per row; owned by the drawing area.
  std::array<std::pair<STD_QpStatic*, STD_QpStatic*>, kTerminRows> aTerminStatics{};
};

}  // namespace juv
