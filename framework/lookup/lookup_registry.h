#pragma once
// The look-ups an input field of the pre-search dialog may offer on F3 and
// its binoculars button. A caller names one by the text of a code block of
// the original runtime; two forms are recognised:
//   { |xVar| SLAND_Auskunft(@xVar,,, xVar) }
//   { |xVar| STEXTE_Wahl("KDA", @xVar) }          (any kind in the quotes)
// and each calls a look-up registered under its name (SLAND_Auskunft,
// STEXTE_Wahl) by the module that owns it. The text never becomes code:
// any other text is refused.
//
// A look-up gets the field's value to change and the kind ("" for the first
// form) and answers 0 when nothing was chosen, otherwise the chosen record
// number, after storing the chosen value.
//
// Thread safety: register at start-up; look up from the UI thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace juv {

using LookupFn = std::function<int(plat::Value& value, const std::string& kind)>;
// A compiled look-up expression: the field's value by reference.
using LookupBlock = std::function<int(plat::Value& value)>;

// Registers (or replaces, or with an empty function removes) a look-up.
void RegisterLookup(std::string_view name, LookupFn lookup);

// The block for one of the two forms whose look-up is registered; nullopt
// for any other text or a look-up nobody registered.
std::optional<LookupBlock> CompileLookup(std::string_view text);

}  // namespace juv
