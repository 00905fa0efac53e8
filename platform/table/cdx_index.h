#pragma once
// A compound index file (.cdx): several named tags in one file, each an
// IndexOrder of its own. The file keeps a tag directory (itself a small
// B-tree whose keys are tag names and whose values are the offsets of the
// tags' headers), and per tag a header and a B-tree of 512-byte pages with
// compressed leaves. The layout is described in cdx_format.h.
//
// Locking: in a file opened shared, every operation of a tag takes a
// waiting read (navigation) or write (change) lock on byte 0x7FFFFFFE of the
// file for its duration. The file's change mark, bytes 4-11 of its first
// header (the free-list head, little-endian, and a change count, big-endian),
// is read again under every lock, and every change of any tag moves the
// count after its pages, before the lock is given up, as other programs on
// the same files do. Cached pages of every tag are kept while the mark stands
// still; a read served entirely from them skips the lock (it then sees the
// tree as it was before any change still in progress). A file opened
// exclusively takes no locks, and its changed pages wait in memory until
// Flush or close.
//
// Crash safety: new pages are written before the pages that point at them,
// changed leaves before changed interior nodes, and a tag's header (root,
// counter) last. After a failed or interrupted change, every entry the
// change did not touch can still be found by seek and walk (a split that
// did not reach its parent is bridged by the sibling chain); the changed
// entry may or may not be there, and later inserts that would land in a
// torn spot are refused as Corruption. Rebuilding the tag repairs it. A new
// tree (AddTag, Rebuild) is complete on disk before the header points at it.
//
// Tags: Remove of an entry the tag does not hold succeeds and changes
// nothing; Insert of an entry it holds already, or into a unique tag of a key
// it holds already, as well. Descending tags are stored ascending and walked
// backwards, so equal keys come in falling record-number order.
//
// Space: pages a tree no longer uses (an emptied node, a rebuilt or deleted
// tag) go to the file's free list, a chain through each free page's first 4
// bytes (little-endian, 0 or 0xFFFFFFFF ends it) headed at byte 4 of the
// file; new pages come from its head when this handle put that page there,
// else from the end of the file as it is then: pages other programs listed
// stay on their list as it stands. Every page a seek, a step or a change
// uses lies within the parent entries that lead to it and holds its keys in
// our sequence (NotSupported otherwise, Corruption for a page out of its
// bounds); a page that takes a write has sound sibling links of its own, and
// every neighbour a change reads, splits or relinks is checked to name its
// node back before anything is written; one that cannot be a neighbour
// refuses the change as Corruption.
// Memory: a tag keeps up to about
// 64 MB of decoded pages and 32 MB read ahead.
//
// A CdxFile belongs to one work area, so to one thread; the IndexOrder
// pointers it hands out live as long as the CdxFile (a deleted tag's
// pointer dies with DeleteTag).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/status.h"
#include "platform/table/index_order.h"
#include "platform/table/table_file.h"

namespace plat::table {

struct CdxTagOptions {
  std::string name;  // up to 10 characters; stored upper case
  std::string key_expression;
  std::string for_expression;  // empty when none
  int key_length;              // 1 to 240
  bool unique = false;
  bool descending = false;
  char key_type = 'C';  // 'C' text; 'N' and 'D' as CdxNumericKey bytes
  // Built in this German sequence, the entries' keys as bytes (UsePlaces).
  const GermanSequence* german = nullptr;
};

class CdxTag;
namespace cdx {
struct Shared;
}

class CdxFile {
 public:
  ~CdxFile();
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  // A tag marked as missing a change makes the file Corruption, unless
  // `open_marked`: then the tag opens with its interruption() set, to be
  // rebuilt.
  static Result<std::unique_ptr<CdxFile>> Open(const std::filesystem::path& path, ShareMode mode,
                                               bool open_marked = false);
  // Creates (or truncates) a file without tags, opened exclusively.
  static Result<std::unique_ptr<CdxFile>> Create(const std::filesystem::path& path);

  // The tags in file order (the order of the tag directory, by name).
  std::vector<IndexOrder*> Tags();
  // nullptr when the file has no tag of that name (compared ignoring case).
  IndexOrder* Tag(std::string_view name);

  // Adds a tag filled with `entries` (any order). A tag of the same name is
  // replaced. Refused (a directory that takes no entry), the file stays as
  // it was.
  Result<IndexOrder*> AddTag(const CdxTagOptions& options, std::vector<IndexEntry> entries);
  Result<IndexOrder*> AddTagFlat(const CdxTagOptions& options, FlatEntries entries);
  // NotFound when the file has no such tag.
  Status DeleteTag(std::string_view name);
  // Writes every changed page (pages of an exclusively opened file wait in
  // memory until then or until the file is closed).
  Status Flush();
  // Flush, and the file on disk.
  Status Sync();

  // Files of other programs do not record whether a tag's keys are text or
  // binary (N and D tags); Open takes text unless this program wrote the
  // tag. The caller, which knows the type of the key expression, sets it
  // before using the tag.
  // REQUIRES: key_type is 'C', 'N' or 'D'.
  Status SetKeyType(std::string_view tag, char key_type);

  // Checks every tag's tree: order of the entries, parents against their
  // children, the sibling chains. Corruption names the first fault found
  // (after a crash in the middle of a change); rebuilding the tag repairs it.
  Status Verify();

  // Tags added or deleted by other programs after Open are not seen.

  const std::filesystem::path& path() const;

 private:
  CdxFile();
  Status LoadTags();
  // Names the directory and the tags in the shared state (cdx::Shared::trees).
  void ListTrees();
  CdxTag* FindTag(std::string_view name);
  Status DeleteTagLocked(std::string_view name);

  std::unique_ptr<cdx::Shared> shared_;
  std::unique_ptr<CdxTag> directory_;
  std::vector<std::unique_ptr<CdxTag>> tags_;  // file order: by header offset
};

// The 8-byte big-endian key of a number in CDX N and D tags (dates as their
// Julian day number): byte order equals numeric order.
std::string CdxNumericKey(double value);

}  // namespace plat::table
