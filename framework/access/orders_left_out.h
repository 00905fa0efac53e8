#pragma once
// Records a rebuild of a work area's orders left out (Reindex, Pack, the
// repair at open): their key cannot be made, so the table layer builds the
// order without them and names them (WorkArea::LeftOut). Whoever ran the
// rebuild says so, or other programs and the next seek miss the record
// without a word: each record goes to the error log, the run counts them as
// left out (NoteLeftOut, so that it ends with kLeftOutExitStatus), and the
// caller shows the answered lines in its closing box or protocol.
//
// The index files take no mark of it: the only marks other programs read
// would make them refuse the file, and a mark of our own would rebuild it
// at every open, with the same records left out again.
//
// Thread safety: the thread that owns the work area.

#include <string>
#include <string_view>
#include <vector>

#include "platform/table/work_area.h"

namespace juv {

// The left-out records of `area` since the last look, for table `table`:
// logged and counted as above. Answers "Sätze ohne bildbaren Schlüssel
// sind nicht im Index:", "Datei: " + table, then one line per record (the
// first of each order, then how many more); empty when none.
std::vector<std::string> NoteOrdersLeftOut(plat::table::WorkArea& area, std::string_view table);
// The same for what was taken from an area before (an area closed since).
std::vector<std::string> NoteOrdersLeftOut(const plat::table::TableOrders::LeftOutRecords& left_out,
                                           std::string_view table);

// The orders of `area` kept as they stand (another program's, which the
// table layer cannot build, or found by a rebuild to hold keys in another
// form, with the count of such records): the run left them unbuilt, so
// they go to the error log and count as left out, as above. Answers
// "Indizes unverändert behalten, hier nicht aufzubauen:", "Datei: " + table,
// then one line per order (index file, order: why); empty when none.
std::vector<std::string> NoteOrdersKept(const plat::table::WorkArea& area, std::string_view table);
// The same lines, neither logged nor counted: for a box that repeats them.
std::vector<std::string> KeptOrdersLines(const plat::table::WorkArea& area, std::string_view table);

}  // namespace juv
