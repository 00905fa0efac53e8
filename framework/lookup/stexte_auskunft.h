#pragma once
// The code-list look-ups: the codes of one kind of STEXTE in the record
// picker. STEXTE_AUSKUNFT answers the chosen record number and leaves the
// caller's work areas alone; STEXTE_WAHL, the secondary look-up of a
// pre-search input, also writes the chosen code into the caller's variable
// and leaves the caller's STEXTE selected on the chosen record.
//
// STEXTE's order 1 is ART + KZ, so the codes of a kind are one key range:
// kind + three blanks to kind + two bytes 255.
//
// Thread safety: UI thread, on that thread's work areas.

#include <string>
#include <string_view>

#include "platform/gui/object.h"

namespace juv {

// 0 when the pre-search was cancelled or nothing was chosen, else the
// STEXTE record number. `start_code` (1 to 3 characters) sets the length of
// the code searched and shown; with `pre_search` the pre-search dialog asks
// for the code first. No window: the main window owns the picker.
int STEXTE_AUSKUNFT(std::string_view kind, bool pre_search, std::string_view start_code,
                    plat::gui::Object* call_window = nullptr, bool second_text = false);

// The picker starts at `code`; on a choice `code` receives the chosen KZ
// (from position length(kind) - 2, length(kind) long) and the caller's
// STEXTE stands on the record. REQUIRES: STEXTE open in the calling thread.
int STEXTE_WAHL(std::string_view kind, std::string& code, plat::gui::Object* call_window = nullptr);

}  // namespace juv
