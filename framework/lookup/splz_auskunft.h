#pragma once
// The postal-code look-up of address forms: a record of SPLZ by postal code
// (order 1) or town (order 2); PLZ and ORT of the chosen record go into the
// caller's two texts, each padded or cut to the length it had on entry.
//
// Thread safety: UI thread, on that thread's work areas.

#include <string>

#include "platform/gui/object.h"

namespace juv {

// 0 when nothing was chosen (both texts unchanged), else the SPLZ record
// number; the caller's SPLZ is then selected and stands on it. The first 5
// characters of `plz` and the upper-case first 10 of `ort` start the
// pre-search. REQUIRES: SPLZ open in the calling thread.
int SPLZ_AUSKUNFT(std::string& plz, std::string& ort, plat::gui::Object* call_window = nullptr);

}  // namespace juv
