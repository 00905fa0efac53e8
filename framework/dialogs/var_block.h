#pragma once
// VARBLOCK: the data link of a data control, bound to one variable. Called
// with a value it stores the value and answers it; called without one it
// answers the variable's value, and when the variable held text at the time
// the link was made, every soft line break (141, 10) reads as one blank.
// Reading never changes the variable.
//
// The by-reference form reads and writes the caller's variable, which must
// outlive the link; the by-value form keeps its own copy inside the link.
// Thread safety: none of its own; the control's thread uses it.

#include <string>
#include <string_view>

#include "platform/base/value.h"
#include "platform/gui/data_ref.h"

namespace juv {

// `text` with every soft line break replaced by one blank.
std::string SoftBreaksAsBlanks(std::string_view text);

plat::gui::DataLink VARBLOCK(plat::Value& variable);
plat::gui::DataLink VARBLOCK_Copy(plat::Value value);

}  // namespace juv
