#pragma once
// The country look-up: a country of SLAND by its vehicle code (order 1, KFZ)
// or its name (order 2, LAND); the chosen KFZ goes into the caller's
// variable. As the secondary look-up of a vehicle-code input it is called
// with the input's value as `kfz` and `key` and nothing else, so its own
// pre-search always opens.
//
// A caller without a SLAND work area (the global change dialogs) gets one
// opened read-only for the call: its start values and its result are read
// there, and it is closed again before the answer.
//
// Thread safety: UI thread, on that thread's work areas.

#include <optional>
#include <string>

#include "platform/gui/object.h"

namespace juv {

// 0 when nothing was chosen (`kfz` unchanged), else the SLAND record number;
// the caller's SLAND (when it has one) then stands on it and is selected.
// `recno`: a record whose fields start the pre-search; none or 0: the
// record SLAND stands on. `order` not 0: no pre-search, the picker opens at
// `key` in that order. No window: the object with the input focus.
int SLAND_AUSKUNFT(std::string& kfz, std::optional<long> recno = std::nullopt, int order = 0,
                   const std::string& key = std::string(),
                   plat::gui::Object* call_window = nullptr);

}  // namespace juv
