#pragma once
// JUV_DBINFO, the record picker of the whole system: shows one table between
// a first and a last key as a page of lines, lets the user page through it
// and pick one record, and answers:
//   0        nothing chosen (cancelled, closed, or no record in the range:
//            "Keine Daten gefunden!" before any window)
//   n        record n chosen ("~Auswählen", Enter, double click)
//   -n       record n chosen with the extra button or Ctrl+Enter
//   9000001  the Excel button: the caller exports its own selection
//
// The picker runs as a modal window in a nested event loop on the UI thread,
// inside a ModalWindowContext: its own work areas under the caller's aliases,
// its own settings (soft seek on) and its own database sessions, all given
// up on every way out, so the caller's work areas, record pointers, orders,
// filters and selection come back untouched. A call from another thread
// runs on the UI thread while the caller waits.
//
// The page itself (paging, marking, filters, colours) is PickerPage; the
// window JUV_DBINFO_Dialog only shows it.
//
// Thread safety: any thread (see above).

#include <string>
#include <vector>

#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/lookup/picker_page.h"
#include "framework/lookup/picker_rows.h"
#include "platform/gui/edits.h"

namespace juv {

// Runs the picker; the computed window position is written to args.position.
int JUV_DBINFO(JuvDbInfoArgs& args);

// Width in pixels of a column at size factor 1: FixFontPoints x width + 5
// with a picture, else StdFontPoints x width; at least 28.
int PickerColumnWidth(const PickerColumn& column);
// The widths of the columns at size factor 1: PickerColumnWidth, the first
// raised to a five-character fixed-pitch field, since the end marker
// "[EOF]" shows in it.
std::vector<int> PickerColumnWidths(const std::vector<PickerColumn>& columns);
// Outer size before scaling: the columns' widths; 40 + 16 x lines + 35 high,
// plus "FENSTERPLUS".
plat::gui::Size PickerDesignSize(const std::vector<PickerColumn>& columns, int lines);
// The top right corner of the main window, 10 pixels in from its right edge
// and from the lower edge of its title bar, for a picker of `picker_outer`
// size (frame and title bar included); a negative coordinate gives {1, 1}.
plat::gui::Point PickerPosition(plat::gui::Point main_position, plat::gui::Size main_size,
                                plat::gui::Size picker_outer);
// " Datenbankauskunft 3.06 [SLAND/245] " and the header and filter title;
// record counts of the open work areas in the current table context.
std::string PickerTitle(const JuvDbInfoArgs& args, std::string_view filter_title);

// The browse window over a page.
class JUV_DBINFO_Dialog : public JUVDialog {
 public:
  JUV_DBINFO_Dialog(plat::gui::Object* owner, plat::gui::Point position, plat::gui::Size size,
                    PickerPage& page);

  // Builds the grid, the headings and the buttons, shows the first page and
  // gives the focus to oPb_Focus. REQUIRES: page.Start() answered true.
  void Def_Maske();
  // Writes the page into the cells and colours them.
  void JUV_SLE_New();
  void JUV_MarkAuswahl();
  void Keyboard(int key) override;
  // A wheel turn away from the user moves the marked line up, else down.
  void Wheel(int distance);

  // The cell of a line (1 = bottom) and column, null where none exists.
  plat::gui::LineEdit* Cell(int line, int column) const;
  std::vector<JUVPushButton*> buttons;  // in the row's order, left to right
  JUVPushButton* oPb_Focus = nullptr;
  JUVPushButton* oPb_Extra = nullptr;
  JUVPushButton* oPb_Excel = nullptr;

 private:
  JUVPushButton* AddButton(int x, int width, const plat::Value& caption, const char* tip,
                           bool tab_stop, std::function<void()> action, bool pre_select = false);
  void Refresh();

  PickerPage& page_;
  std::vector<std::vector<plat::gui::LineEdit*>> cells_;  // [line - 1][column - 1]
};

}  // namespace juv
