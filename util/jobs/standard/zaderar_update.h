#pragma once
// ZM_UPDATE_ZADERARARTIKEL: moves the Zaderar articles of VARTIK from the
// previous supplier "1019985" to the new supplier "1024063". The Zaderar
// list "<data root>\temp\_import\ZM_Zaderar.txt" (TAB-separated, heading
// line first, at least 13 fields a line) gives the new supplier order
// number in field 1 and the old one in field 4; each article found by its
// old number gets the new number and account, and the old number goes in
// front of its note. Every list line, and every article of the previous
// supplier the list does not take over, is a row of the export table
// "C:\temp\ZM_Zaderar.dbf". The test run writes the export alone.
//
// The list is checked whole before anything is opened: a missing or empty
// file, one beyond the bounds of the tab-separated imports (size, lines), a
// line with fewer than 13 fields or an unclosed quote refuses it with its
// message, and no table or export is touched. A line is split into at most
// the imports' number of fields, the last keeping the rest of the line.
//
// Thread safety: UI thread.

#include <optional>
#include <string>
#include <vector>

#include "util/batch/job_outcome.h"

namespace juv {

// One data line of the list as the job takes it.
struct ZaderarZeile {
  std::string neu;  // new order number, 10 characters
  std::string alt;  // old order number, 10 characters
  std::string titel;
  std::string komponist;
  bool leer = false;  // fields 1, 9 and 13 all blank
};

// The data lines of the list at `path` (system path), or nullopt after the
// refusing message.
std::optional<std::vector<ZaderarZeile>> ZaderarListeLesen(const std::string& path);

JobOutcome ZM_UPDATE_ZADERARARTIKEL();

}  // namespace juv
