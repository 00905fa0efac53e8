#pragma once
// One decoded CDX node (see cdx_format.h): its entries in memory, with every
// leaf key expanded to its full length, and the codec between that and the
// 512-byte page. cdx_node.cpp also holds the judgement of a page a walk of
// a tag reaches (CdxTag::Judge, JudgeStep, OurSequence): its keys in our
// sequence and within the parent entries that lead to it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"
#include "platform/table/cdx_format.h"
#include "platform/table/index_key.h"
#include "platform/table/index_order.h"

namespace plat::table::cdx {

// The key bytes of decoded nodes come from blocks of a few sizes kept for
// reuse, carved from huge pages. The heap took up to tens of microseconds to
// hand out a block of these sizes once many had come and gone, and every
// fresh 4 kB of it cost a page fault. The blocks stay with the process.
void* AllocateKeyBytes(size_t bytes);
void FreeKeyBytes(void* p, size_t bytes);

template <typename T>
struct KeyAllocator {
  using value_type = T;
  KeyAllocator() = default;
  template <typename U>
  KeyAllocator(const KeyAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateKeyBytes(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreeKeyBytes(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const KeyAllocator<U>&) const {
    return true;
  }
};
using NodeKeys = std::basic_string<char, std::char_traits<char>, KeyAllocator<char>>;

struct Node {
  uint16_t attributes = kAttrLeaf;
  uint32_t left = kNoPage;
  uint32_t right = kNoPage;
  int key_length = 0;
  NodeKeys keys;  // count() keys of key_length bytes, back to back
  std::vector<RecNo> recnos;
  std::vector<uint32_t> children;  // interior nodes only
  // Leaves: the key bytes the page stores after compression; -1 unknown.
  // Kept up to date by InsertLeafEntry and EraseLeafEntry, worked out again
  // by NodeFits after other changes.
  mutable int key_bytes = -1;
  // Whether DecodeNode found the keys ascending by byte, as every tag
  // stores them: false where another program sorted them by another rule.
  bool ascending = true;

  bool leaf() const { return (attributes & kAttrLeaf) != 0; }
  bool root() const { return (attributes & kAttrRoot) != 0; }
  size_t count() const { return recnos.size(); }
  std::string_view key(size_t i) const {
    return std::string_view(keys).substr(i * key_length, key_length);
  }
  // key(i) without the bounds check, for the searches.
  // REQUIRES: i < count().
  std::string_view key_within(size_t i) const {
    return std::string_view(keys.data() + i * static_cast<size_t>(key_length),
                            static_cast<size_t>(key_length));
  }
  void Insert(size_t i, std::string_view key, RecNo recno, uint32_t child);
  void Erase(size_t i);
  // Moves the entries from `i` on into `to` (appended).
  void MoveTail(size_t i, Node* to);
};

// Compares an entry's key with a sought key over the sought key's length
// (prefix match); a sought key longer than the entry's sorts after it.
inline int ComparePrefix(std::string_view entry, std::string_view key) {
  const size_t n = std::min(entry.size(), key.size());
  const int c = CompareKeyBytes(reinterpret_cast<const uint8_t*>(entry.data()),
                                reinterpret_cast<const uint8_t*>(key.data()), n);
  if (c != 0) return c;
  return key.size() > entry.size() ? -1 : 0;
}

inline int CompareEntry(std::string_view a_key, RecNo a_rec, std::string_view b_key, RecNo b_rec) {
  const int c = CompareKeyBytes(reinterpret_cast<const uint8_t*>(a_key.data()),
                                reinterpret_cast<const uint8_t*>(b_key.data()),
                                std::min(a_key.size(), b_key.size()));
  if (c != 0) return c;
  if (a_rec != b_rec) return a_rec < b_rec ? -1 : 1;
  return 0;
}

// A parent entry that bounds a page's keys, by its page and place;
// kNoPage: none (the root's). A page is judged within the entries it was
// reached by (CdxTag::Judge): its last entry is `upper`, its first after
// `lower`.
struct Bound {
  uint32_t page = kNoPage;
  uint32_t index = 0;
  bool operator==(const Bound&) const = default;
};

// Decodes `page` (kPageSize bytes). `fill` is the byte that trailing counts
// stand for. A page that breaks the layout is Corruption, and so is a leaf
// whose header disagrees with its entries: a mask that is not its bit
// count's, bit counts that do not fit the entry bytes or that a count of
// the key length cannot need, a free space other than what the entry table
// and the key bytes leave. Such a page is never changed from its old bytes.
// Without `judge`, whether a leaf's keys ascend is left unjudged (ascending
// stays true): the caller judges it when it needs to.
Status DecodeNode(const uint8_t* page, int key_length, char fill, Node* node, bool judge = true);

// Whether the node's entries fit into one page; RangeFits asks the same of the
// entries [begin, end) alone and, of a leaf, puts the key bytes they store
// (what key_bytes of a leaf holding just them would be) into `*key_bytes`
// when that is not nullptr.
bool NodeFits(const Node& node, char fill);
bool RangeFits(const Node& node, size_t begin, size_t end, char fill, size_t* key_bytes = nullptr);

// RangeFits of the leaf's entries from `at` on, where `head_bytes` is the
// key bytes of those before `at` (from RangeFits): without a pass over the
// keys when the leaf knows its own.
bool TailFits(const Node& leaf, size_t at, size_t head_bytes, char fill, size_t* key_bytes);

// Whether one more entry, of any key and with record number `recno`, fits
// into the leaf for sure, so that inserting it splits nothing. With
// `greatest`, no record number of the leaf is above `recno`.
bool LeafHasRoomFor(const Node& leaf, RecNo recno, bool greatest, char fill);

// Insert into and erase from a leaf, keeping key_bytes without a pass over
// the whole leaf.
void InsertLeafEntry(Node* leaf, size_t i, std::string_view key, RecNo recno, char fill);
void EraseLeafEntry(Node* leaf, size_t i, char fill);

// Writes to `out` the leaf page `page` (kPageSize bytes, `count` entries
// of keys of `key_length` bytes) with entry `i`'s record number changed to
// `recno`: the one change of a renumbered entry, without encoding the leaf
// anew. False, with `out` undefined, when `page` is no such leaf, one that
// DecodeNode refuses, or its record bits cannot hold `recno`.
// `sound`: `page` holds bytes DecodeNode accepted or EncodeNode wrote, as
// the leaf of `count` entries, and its entries need no second look.
bool RenumberLeafEntry(const uint8_t* page, int key_length, size_t count, size_t i, RecNo recno,
                       uint8_t* out, bool sound = false);

// Writes to `out` the leaf `leaf` from `page`, the leaf before entry `i`
// was inserted into it: the entries around the new one are encoded, the
// others copied with their key bytes. What EncodeNode writes when the
// layout of `page` is the one it picks. False, with `out` undefined, when
// `page` is no such leaf, one that DecodeNode refuses, or its layout cannot
// hold the new entry. `sound` as for RenumberLeafEntry.
bool InsertIntoLeafImage(const uint8_t* page, const Node& leaf, size_t i, char fill, uint8_t* out,
                         bool sound = false);

// Writes to `out` the leaf `leaf` from `page`, the leaf before its entry `i`
// was erased: the entry after it is encoded again, the others copied with
// their key bytes. What EncodeNode writes; false, with `out` undefined,
// when `page` is no such leaf, one that DecodeNode refuses, or EncodeNode
// would pick another layout for `leaf`. `sound` as for RenumberLeafEntry.
bool EraseFromLeafImage(const uint8_t* page, const Node& leaf, size_t i, char fill, uint8_t* out,
                        bool sound = false);

// Encodes the node into `page` (kPageSize bytes).
// REQUIRES: NodeFits(node, fill).
void EncodeNode(const Node& node, char fill, uint8_t* page);

// Each key's trailing fill and the bytes it shares with the key before it
// (at most its length less the fill), worked out by whoever has them at hand.
struct LeafCounts {
  const uint16_t* trail;
  const uint16_t* shared;  // [0] unused: a leaf's first key shares nothing
};

// Writes `count` leaf entries (keys back to back) into a page whose first
// 12 bytes (attributes, siblings) the caller sets; the count is written here.
// Without `counts` it works them out itself.
void EncodeLeafEntries(const char* keys, const RecNo* recnos, size_t count, int key_length,
                       char fill, uint8_t* page, const LeafCounts* counts = nullptr);

// Leaf sizing, shared with the bulk loader.
int CountBits(uint64_t value);
int TrailingFill(std::string_view key, char fill);
int SharedPrefix(std::string_view a, std::string_view b);
// Bytes per entry in a leaf of this key length whose greatest record number is
// `max_recno`.
int LeafEntryBytes(int key_length, RecNo max_recno);

}  // namespace plat::table::cdx
