#pragma once
// The window of the one-value input box (JUV_CD_INPUT, meldung.h): the
// explanation lines at the top, a label and one input field for a text, a
// date or a number, one to three buttons at the bottom and, with proposals,
// a picture button beside the field that offers them in the choice list.
// The GUI responder shows it; the layout is computed on its own.
//
// Thread safety: UI thread only.

#include <optional>
#include <vector>

#include "framework/base/responder.h"
#include "platform/base/value.h"

namespace juv {

class QpGet;

// Sizes before scaling. REQUIRES: the defaults of JUV_CD_INPUT applied.
struct CdInputLayout {
  int design_width = 0;
  int design_height = 0;
  std::vector<int> button_x;  // left edges, left to right
  int field_length = 0;       // characters
  int field_width = 0;
};
CdInputLayout LayoutCdInput(const CdInputArgs& args, double std_font_points,
                            double fix_font_points, std::optional<double> fensterplus);

// Shows the box and answers the button and the value. A value that is no
// text, date or number is a programming error: a plain message and the end
// of the program. REQUIRES: the defaults of JUV_CD_INPUT applied.
CdInputAnswer RunCdInputWindow(const CdInputArgs& args);

// The proposal button's action: the proposals in the choice list (at most 15
// rows), the chosen one cut or padded to the value's length into `value`, the
// field shows it and gets the focus. A value that is no text: a message, and
// nothing changes.
void JUV_CD_INPUT_UEBERNAHME_VORSCHLAG(QpGet* field, const std::vector<std::string>& proposals,
                                       plat::Value& value);

}  // namespace juv
