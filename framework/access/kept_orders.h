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

// A read `area` refused through its controlling order, which the table
// layer keeps (another sequence, other keys, a damaged page) or names: a box
// with one line naming the table and the order, "Tabelle <alias>, Index
// <file> (<name>): <why>". In a run without a user the run then ends with
// that line (status 1), never going on with "not found". Returns whether
// `s` was such a refusal (NotSupported or Corruption); nothing is shown
// otherwise.
bool ShowReadRefusal(const plat::table::WorkArea& area, const plat::Status& s);

}  // namespace juv
