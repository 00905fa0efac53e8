#pragma once
// The manual table editor's own work area, which its table operations,
// field grid, search, check and pack all reach: found and selected by the
// editor's alias, closed, and the lines of the box about a write it refused.
//
// Thread safety: UI thread only, with the thread's work areas.

#include <string>
#include <vector>

#include "platform/base/status.h"
#include "platform/table/work_area.h"
#include "util/tabletools/dbmanu_state.h"

namespace juv::dbmanu {

// The editor's work area; nullptr while none is open.
plat::table::WorkArea* Area(const DbManuState& s);
// Selects the editor's work area.
void SelectArea(const DbManuState& s);
// Closes the editor's table, if one is open.
void Close_Dateien(DbManuState& s);

// A refused write's box: `first`, then why in the users' words: the orders
// of another program that keep the table from writes (each named and why),
// else the failure's reason.
std::vector<std::string> WriteFailureLines(std::string first, const plat::table::WorkArea* area,
                                           const plat::Status& status);

}  // namespace juv::dbmanu
