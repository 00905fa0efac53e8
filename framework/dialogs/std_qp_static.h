#pragma once
// STD_QpStatic: the static control of every window (labels, status lines,
// message lines). A text caption is folded before it is shown: an "&" shows
// as itself, trailing blanks go, the lines of a multi-line text are shown
// on one line joined by " | ", and host paths read with "/" only
// (plat::os::OneKindOfSeparator). A picture number passes unchanged.
// Thread safety: UI thread only, like every control.

#include <string>
#include <string_view>

#include "platform/gui/controls.h"

namespace juv {

// The folding of SetCaption, on its own: host paths with "/" only, "&"
// doubled, trailing blanks removed, then the soft line break (141) and every
// CR LF, CR and LF turned into " | ". Blanks in front of a line end stay.
std::string FoldStaticCaption(std::string_view text);

class STD_QpStatic : public plat::gui::Static {
 public:
  using plat::gui::Static::Static;
  // The caption the control reports afterwards is the folded text.
  void SetCaption(const plat::Value& caption) override;
};

}  // namespace juv
