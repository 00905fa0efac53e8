#pragma once
// Two windows a long run puts on the screen without waiting for the user:
// the info box JUV_PERMBOX, a modeless window with a column of text lines
// that the caller creates, rewrites and destroys, and the wait window
// BITTEWARTEN, built once on the main window and shown or hidden on request.
// Neither runs an event loop; they are painted when the UI thread next reads
// its events.
//
// Thread safety: UI thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/std_qp_static.h"

namespace juv {

// The info box; `labels` stands for its cargo: the line labels in the order
// they were made, the lowest on the screen first.
class PermBox : public JUVDialog {
 public:
  using JUVDialog::JUVDialog;
  std::vector<STD_QpStatic*> labels;  // owned by the drawing area
};

// "CREATE" makes `box` (title none: " Infobox") with one label per line, the
// first line on top; "SHOW" writes the lines, trimmed, into the labels from
// the bottom up (surplus first lines are dropped, upper labels keep their
// texts) and shows the box; "DESTROY" destroys it and empties `box`. Any
// other mode, or a mode that needs a box when there is none, does nothing.
void JUV_PERMBOX(std::string_view mode, std::unique_ptr<PermBox>& box,
                 const std::vector<std::string>& lines = {},
                 std::optional<std::string> title = std::nullopt);

// Shows ("Bitte warten...") or hides the main window's wait window, which
// the first call builds, also when it hides. Without a main window: nothing.
void BITTEWARTEN(bool show);

}  // namespace juv
