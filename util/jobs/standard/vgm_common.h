#pragma once
// Small helpers the VGM and Zinfonia jobs share: field values read as text
// or number, the index files a table is opened with, and the counter
// picture of the closing messages.
//
// Thread safety: the thread that owns the work areas.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace plat::table {
class WorkArea;
}

namespace juv::vgm {

// The field as text ("" when the table has no such field or it is no text).
std::string Text(plat::table::WorkArea& area, std::string_view field);
// The field as number (0 when the table has no such field or it is no number).
double Number(plat::table::WorkArea& area, std::string_view field);

// The index files of `table`: every one the installation's table registry
// lists for it, else TABLEK1 to TABLEK<count>. A table is always opened
// with all its orders, so a shared write keeps every index in step.
std::vector<std::string> IndexFiles(std::string_view table, int count);

// The count in the picture "@E 999,999" (2500: "  2.500").
std::string Pic(long count);

// The record lock of a change: SATZSPERRE on `alias` until it is granted;
// each refusal shows `lines` with "~OK" (try again) and "~Abbruch". False
// when the user chose "~Abbruch": the caller leaves the record unchanged.
[[nodiscard]] bool SperreMitRueckfrage(std::string_view alias,
                                       const std::vector<std::string>& lines);

}  // namespace juv::vgm
