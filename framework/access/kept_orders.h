#pragma once
// The words for an order the table layer keeps as another program wrote it
// (plat::table::KeptOrder): one line naming it and why, and the lines that
// say why a table with such an order takes no write. The reasons are the
// table layer's own, German already; file names come as the system names
// them.
// Thread safety: any thread, on that thread's work areas.

#include <string>
#include <vector>

#include "platform/table/work_area.h"

namespace juv {

// "<file> (<name>): <why>", the file as SystemPath gives it.
std::string KeptOrderLine(const plat::table::KeptOrder& kept);

// Why `area` refuses every write, for the box after the failure's own line:
// "Tabelle nur zum Lesen geöffnet, Index hier nicht zu pflegen:" and the
// line of each kept order, or that the table was opened without its index.
// Empty when the area takes writes.
std::vector<std::string> WriteRefusalLines(const plat::table::WorkArea& area);

}  // namespace juv
