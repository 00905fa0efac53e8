#pragma once
// What the tags of one CDX file share: the file, its change mark (bytes 4-11
// of the file's header, see cdx_format.h), the free-page list as this
// handle knows it, and the lock that serialises the tags' operations
// against other work areas and programs. The header of each tag is read
// and written by CdxTag (cdx_header.cpp).
// A Shared belongs to its CdxFile, so to one thread.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/base/status.h"
#include "platform/table/cdx_format.h"
#include "platform/table/table_file.h"

namespace plat::table {
class CdxTag;
namespace cdx {

// What the tags of one file share.
struct Shared {
  TableFile file;
  bool exclusive = false;
  bool read_only = false;
  // End of the file including pages handed out but not yet written; 0 until
  // known. Shared files ask the file again in every changing operation.
  uint64_t next_page = 0;
  // The file's size when next_page was last asked: pages from there up to
  // next_page are new, past the end of the file.
  uint64_t end_seen = UINT64_MAX;
  // The file's change mark, as last read or written: bytes 4-7 of the file
  // header, the head of the file's free-page list as it stands there (0 or
  // kNoPage: none), and bytes 8-11, a change count that every locked change
  // of any tag moves before the lock goes.
  uint32_t free_head = 0;
  uint32_t change_count = 0;
  // Moves whenever the mark was seen moved by another writer: a tag whose
  // pages were read in an earlier epoch drops them.
  uint64_t epoch = 1;
  // A read without the lock trusts a header read without it: only where no
  // client cache of a network file system can serve a stale one.
  bool optimistic_reads = false;
  // Tags with a staged change (CdxTag::Stage): while there are any, the
  // write lock is held for them, and the other tags' operations run under it.
  int staged_tags = 0;
  // The tag directory and every tag this handle knows: a neighbour link
  // into one of their headers is no neighbour.
  std::vector<const CdxTag*> trees;
  // The head as the file holds it. free_head moves on past pages taken from
  // the list in memory and goes out before the first of them is written
  // (WriteFreeHead), so that a change dropped before its writes leaves the
  // list as it was.
  uint32_t free_on_disk = 0;
  // The pages this handle put on the free list, each with the link it wrote
  // into it. Only these are taken from the list again: a free page and a
  // live one can look alike, so another program's list stays beneath ours
  // as it stands. Forgotten once another writer moved the mark (it may have
  // taken them).
  std::unordered_map<uint32_t, uint32_t> own_free;
  // The pages the list names beneath ours, as another program left it,
  // sorted; read when first needed (foreign_read) and again once the mark
  // moved. A page freed that it names already is written free with a link
  // of 0 and kept out of ours: listed twice, the list would run in a circle.
  std::vector<uint32_t> foreign_free;
  bool foreign_read = false;
};

inline bool HasFreePage(const Shared* shared) {
  return shared->free_head != 0 && shared->free_head != kNoPage;
}

// Serialises a tag's or the directory's operations against other work areas
// and programs; an exclusively opened file needs no lock.
class IndexLock {
 public:
  IndexLock(Shared* shared, bool write) : shared_(shared) {
    if (shared_->exclusive || shared_->staged_tags > 0) return;
    status_ = write ? shared_->file.LockWrite(kIndexLockOffset, 1)
                    : shared_->file.LockRead(kIndexLockOffset, 1);
    locked_ = status_.ok();
  }
  ~IndexLock() {
    if (locked_) (void)shared_->file.Unlock(kIndexLockOffset, 1);
  }
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;
  const Status& status() const { return status_; }

 private:
  Shared* shared_;
  Status status_;
  bool locked_ = false;
};

// Reads the file's change mark; moves `epoch` when it moved since the last
// look. REQUIRES: the index lock (or an exclusive file).
Status ReadMark(Shared* shared);
// Whether the mark on disk is still the one last seen; false when unreadable.
bool MarkUnchanged(Shared* shared);
// Moves the change count on and writes it with the free-list head.
// REQUIRES: the write lock, after the change's pages.
Status WriteMark(Shared* shared);
// Writes free_head when pages were taken from the list since it was last
// written. REQUIRES: the write lock, before any page taken is written.
Status WriteFreeHead(Shared* shared);

}  // namespace cdx
}  // namespace plat::table
