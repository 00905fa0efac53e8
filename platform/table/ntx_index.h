#pragma once
// One NTX index file: a B-tree of fixed-length text keys and record numbers
// (layout in ntx_format.h), offered as an IndexOrder.
//
// Keys shorter or longer than the key length are padded with blanks or cut
// by Insert, Remove and Locate (Seek takes a shorter key as a prefix). Equal
// keys stay in record-number order, in descending orders too; other programs
// add an equal key after the ones they find, and Remove and Locate find
// entries in such runs as well. A unique order holds the first record of
// each key: inserting a key it has already does nothing. Removing an entry
// the order does not hold does nothing.
//
// Sharing: opened kShared or kReadOnly, every operation takes a waiting read
// (navigation) or write (change) lock on byte 1 000 000 000 of the file and
// re-reads the header; pages cached earlier are dropped when the header's
// change counter moved. A change is written before the operation returns.
// Opened kExclusive, pages are cached and changed pages are written by
// Flush() or on destruction; only Flush() can report a failed write.
//
// Crash safety (process killed at any point): every change first writes the
// header with the bumped change counter, so no reader keeps trusting pages
// it cached before. A change of one page then writes that page: the file
// holds the old or the new tree, both whole. A change of several pages (a
// split, a merge, a bulk load, and every batch an exclusive order keeps in
// memory) writes that header with a "change in progress" mark, then the
// pages (new and changed children before their parents), then the clean
// header with the new root. A file left with the mark is refused at open and
// at the next operation with Status::Corruption, so a torn tree is never
// walked as if it were whole; creating the index anew repairs it. Flush()
// also syncs the file, which extends the promise to a power loss after it
// returns.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/table/index_order.h"
#include "platform/table/table_file.h"

namespace plat::table {

struct NtxCreateOptions {
  std::string key_expression = {}, for_expression = {};
  int key_length = 0;
  int key_decimals = 0;
  bool unique = false;
  bool descending = false;
  char key_type = 'C';  // type of the key expression's value; the file stores text keys
};

// Opens an existing NTX file. A file that does not follow the format is
// Status::Corruption with a message that names the file. So is one marked
// as missing a change, unless `open_marked`: then it opens with its
// interruption() set, to be rebuilt.
Result<std::unique_ptr<IndexOrder>> OpenNtx(const std::filesystem::path& path, ShareMode mode,
                                            bool open_marked = false);

// Creates (or replaces) an NTX file holding `entries` (any order) and returns
// it opened kExclusive; to share it, drop it and open it again with OpenNtx.
// A file other work areas or programs hold open is refused (Status::Locked).
// The new file is built beside the old one and renamed over it once whole:
// a refused creation leaves the old file byte for byte as it was.
Result<std::unique_ptr<IndexOrder>> CreateNtx(const std::filesystem::path& path,
                                              const NtxCreateOptions& options,
                                              std::vector<IndexEntry> entries);
Result<std::unique_ptr<IndexOrder>> CreateNtxFlat(const std::filesystem::path& path,
                                                  const NtxCreateOptions& options,
                                                  FlatEntries entries);

}  // namespace plat::table
