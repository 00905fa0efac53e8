#include "platform/table/cdx_node.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/big_buffer.h"
#include "platform/table/cdx_tag.h"
#include "platform/table/index_key.h"

namespace plat::table::cdx {

namespace {

constexpr size_t kInsertRoom = 8;

// Key blocks: sizes in steps of kKeyStep up to kKeyClasses steps; larger
// ones come from the heap.
constexpr size_t kKeyStep = 256;
constexpr size_t kKeyClasses = 64;
constexpr size_t kKeySlab = size_t{2} << 20;

// One pool for the process, made on first use and never destroyed, so that
// nodes freed late in the process's end still find it; its blocks are
// never given back to the system.
struct KeyPool {
  std::mutex mutex;
  std::vector<void*> free[kKeyClasses + 1];
  std::vector<std::unique_ptr<BigBuffer>> slabs;
  uint8_t* next = nullptr;
  size_t left = 0;
};
KeyPool& Pool() {
  static KeyPool* pool = new KeyPool;
  return *pool;
}

// Smallest entry size whose record bits hold `max_recno`; never below 3 bytes,
// the size other writers use for small files.
struct LeafLayout {
  int count_bits;  // duplicate and trailing counts each
  int recno_bits;
  int entry_bytes;
};

LeafLayout LayoutFor(int key_length, RecNo max_recno) {
  LeafLayout l;
  l.count_bits = CountBits(static_cast<uint64_t>(key_length));
  const int need = CountBits(max_recno) + 2 * l.count_bits;
  l.entry_bytes = std::max(3, (need + 7) / 8);
  l.recno_bits = std::min(32, l.entry_bytes * 8 - 2 * l.count_bits);
  return l;
}

// Key bytes a leaf stores for `key` after `prev` (nullptr: the first entry).
int StoredBytes(std::string_view key, const std::string_view* prev, int key_length, char fill) {
  const int trail = TrailingFill(key, fill);
  const int dup = prev == nullptr ? 0 : std::min(SharedPrefix(*prev, key), key_length - trail);
  return key_length - dup - trail;
}

size_t KeyBytes(const Node& node, size_t begin, size_t end, char fill) {
  size_t total = 0;
  std::string_view prev;
  for (size_t i = begin; i < end; ++i) {
    const std::string_view k = node.key(i);
    total +=
        static_cast<size_t>(StoredBytes(k, i == begin ? nullptr : &prev, node.key_length, fill));
    prev = k;
  }
  return total;
}

size_t EntryTableBytes(const Node& node, size_t begin, size_t end) {
  RecNo max_recno = 0;
  for (size_t i = begin; i < end; ++i) max_recno = std::max(max_recno, node.recnos[i]);
  return (end - begin) * static_cast<size_t>(LayoutFor(node.key_length, max_recno).entry_bytes);
}

uint32_t LowBits(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// The layout fields of a leaf's header (bytes 14-23).
struct LeafFields {
  uint32_t recno_mask;
  int recno_bits, dup_bits, trail_bits;
  int entry_bytes;
};

// The layout fields of the leaf `page` with `count` entries of keys of
// `key_length` bytes, when they agree with each other: each mask is the low
// bits its bit count names, a count has no more bits than the key length
// needs, the three fields fit the entry, and the entry table fits the page.
// Nothing else would let a page be changed from its old bytes: a wider mask
// there clears another field, a narrower one loses record bits.
std::optional<LeafFields> ReadLeafFields(const uint8_t* page, int key_length, size_t count) {
  LeafFields f;
  f.recno_mask = Get32(page + 14);
  const uint8_t dup_mask = page[18], trail_mask = page[19];
  f.recno_bits = page[20];
  f.dup_bits = page[21];
  f.trail_bits = page[22];
  f.entry_bytes = page[23];
  // A count never needs more bits than the key length (at most 240) takes;
  // this also keeps every shift below 64.
  const int count_bits = CountBits(static_cast<uint64_t>(key_length));
  const int used = f.recno_bits + f.dup_bits + f.trail_bits;
  if (f.entry_bytes < 1 || f.entry_bytes > 8 || f.recno_bits > 32 || f.dup_bits > count_bits ||
      f.trail_bits > count_bits || used > f.entry_bytes * 8 ||
      f.recno_mask != LowBits(f.recno_bits) || dup_mask != LowBits(f.dup_bits) ||
      trail_mask != LowBits(f.trail_bits) ||
      count * static_cast<size_t>(f.entry_bytes) > kLeafSpace) {
    return std::nullopt;
  }
  return f;
}

// A few bytes, most often fewer than sixteen: in line, a word at a time,
// where a call would cost more than the copy.
// The two ranges must not overlap; the last word may overlap the one before
// it, which writes those bytes twice with the same values.
[[gnu::always_inline]] inline void CopyFew(char* to, const char* from, size_t n) {
  if (n >= 8) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(to + i, from + i, 8);
    if (i < n) std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    to[0] = from[0];
  }
}

// Entry `j` of a leaf page whose entries are `entry_bytes` long.
[[gnu::always_inline]] inline uint64_t ReadEntry(const uint8_t* page, size_t j, int entry_bytes) {
  const uint8_t* e = page + kLeafHeaderSize + j * entry_bytes;
  uint64_t v = 0;
  if (e + 8 <= page + kPageSize) {
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(&v, e, 8);  // one load; the bytes past the entry are masked off
    return entry_bytes >= 8 ? v : v & ((uint64_t{1} << (8 * entry_bytes)) - 1);
  }
  for (int b = entry_bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
  return v;
}

// The key bytes the `count` entries of `page` store, when each entry's
// counts fit the key length and the free space field agrees with them:
// a page changed from its old bytes puts new key bytes where that field
// says. `*before` gets those of the entries before entry `i`.
std::optional<size_t> StoredKeyBytes(const uint8_t* page, const LeafFields& f, int key_length,
                                     size_t count, size_t i, size_t* before) {
  // Run at every change written from a leaf's old bytes: one pass without
  // branches sums what the entries leave out, and the checks follow it.
  const uint32_t dup_mask = LowBits(f.dup_bits), trail_mask = LowBits(f.trail_bits);
  const int dup_shift = f.recno_bits, trail_shift = f.recno_bits + f.dup_bits;
  const size_t klen = static_cast<size_t>(key_length);
  const size_t entry_bytes = static_cast<size_t>(f.entry_bytes);
  const uint64_t entry_mask =
      entry_bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * entry_bytes)) - 1;
  // Entries whose 8-byte load stays inside the page; the rest one by one.
  const size_t loadable = std::min(count, (kPageSize - kLeafHeaderSize - 8) / entry_bytes + 1);
  const uint8_t* table = page + kLeafHeaderSize;
  size_t left_out = 0, left_out_before = 0;
  size_t too_long = 0;
  for (size_t j = 0; j < count; ++j) {
    if (j == i) left_out_before = left_out;
    uint64_t v;
    if (j < loadable) {
      static_assert(std::endian::native == std::endian::little);
      std::memcpy(&v, table + j * entry_bytes, 8);
      v &= entry_mask;
    } else {
      v = ReadEntry(page, j, f.entry_bytes);
    }
    const size_t out = ((v >> dup_shift) & dup_mask) + ((v >> trail_shift) & trail_mask);
    too_long |= static_cast<size_t>(out > klen);
    left_out += out;
  }
  if (i >= count) left_out_before = left_out;
  const bool first_shares =
      count > 0 && ((ReadEntry(page, 0, f.entry_bytes) >> dup_shift) & dup_mask) != 0;
  if (too_long != 0 || first_shares) return std::nullopt;
  const size_t total = count * klen - left_out;
  *before = std::min(i, count) * klen - left_out_before;
  const size_t table_end = kLeafHeaderSize + count * entry_bytes;
  if (table_end + total > kPageSize || Get16(page + 12) != kPageSize - table_end - total) {
    return std::nullopt;
  }
  return total;
}

// The key bytes the entries before entry `i` of a sound leaf store.
size_t KeyBytesBefore(const uint8_t* page, const LeafFields& f, int key_length, size_t i) {
  const uint32_t dup_mask = LowBits(f.dup_bits), trail_mask = LowBits(f.trail_bits);
  const int dup_shift = f.recno_bits, trail_shift = f.recno_bits + f.dup_bits;
  const size_t entry_bytes = static_cast<size_t>(f.entry_bytes);
  const uint64_t entry_mask =
      entry_bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * entry_bytes)) - 1;
  const size_t loadable = std::min(i, (kPageSize - kLeafHeaderSize - 8) / entry_bytes + 1);
  const uint8_t* table = page + kLeafHeaderSize;
  size_t left_out = 0;
  for (size_t j = 0; j < loadable; ++j) {
    uint64_t v;
    std::memcpy(&v, table + j * entry_bytes, 8);
    v &= entry_mask;
    left_out += ((v >> dup_shift) & dup_mask) + ((v >> trail_shift) & trail_mask);
  }
  for (size_t j = loadable; j < i; ++j) {
    const uint64_t v = ReadEntry(page, j, f.entry_bytes);
    left_out += ((v >> dup_shift) & dup_mask) + ((v >> trail_shift) & trail_mask);
  }
  return i * static_cast<size_t>(key_length) - left_out;
}

// Whether a leaf whose record field is `recno_bits` wide holds record
// number `recno`.
bool RecnoFits(RecNo recno, int recno_bits) {
  return recno != 0 && (recno_bits >= 32 || (recno >> recno_bits) == 0);
}

}  // namespace

int CountBits(uint64_t value) {
  int bits = 0;
  while (value != 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

int TrailingFill(std::string_view key, char fill) {
  // Eight bytes at a time: keys are often mostly padding.
  const uint64_t pattern = 0x0101010101010101ull * static_cast<uint8_t>(fill);
  size_t n = key.size();
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + n - 8, 8);
    if (word != pattern) break;
    n -= 8;
  }
  while (n > 0 && key[n - 1] == fill) --n;
  return static_cast<int>(key.size() - n);
}

int SharedPrefix(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) {
      static_assert(std::endian::native == std::endian::little);
      return static_cast<int>(i + std::countr_zero(x ^ y) / 8);
    }
    i += 8;
  }
  while (i < n && a[i] == b[i]) ++i;
  return static_cast<int>(i);
}

int LeafEntryBytes(int key_length, RecNo max_recno) {
  return LayoutFor(key_length, max_recno).entry_bytes;
}

void* AllocateKeyBytes(size_t bytes) {
  const size_t cls = (bytes + kKeyStep - 1) / kKeyStep;
  if (cls > kKeyClasses) return ::operator new(bytes);
  KeyPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  std::vector<void*>& free = pool.free[cls];
  if (!free.empty()) {
    void* p = free.back();
    free.pop_back();
    return p;
  }
  const size_t size = cls * kKeyStep;
  if (pool.left < size) {
    pool.slabs.push_back(std::make_unique<BigBuffer>(kKeySlab));
    pool.next = pool.slabs.back()->data();
    pool.left = kKeySlab;
  }
  void* p = pool.next;
  pool.next += size;
  pool.left -= size;
  return p;
}

void FreeKeyBytes(void* p, size_t bytes) {
  if (p == nullptr) return;
  const size_t cls = (bytes + kKeyStep - 1) / kKeyStep;
  if (cls > kKeyClasses) {
    ::operator delete(p);
    return;
  }
  KeyPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.free[cls].push_back(p);
}

void Node::Insert(size_t i, std::string_view key, RecNo recno, uint32_t child) {
  key_bytes = -1;
  keys.insert(i * key_length, key.data(), key_length);
  recnos.insert(recnos.begin() + static_cast<ptrdiff_t>(i), recno);
  if (!leaf()) children.insert(children.begin() + static_cast<ptrdiff_t>(i), child);
}

void Node::Erase(size_t i) {
  key_bytes = -1;
  keys.erase(i * key_length, key_length);
  recnos.erase(recnos.begin() + static_cast<ptrdiff_t>(i));
  if (!leaf()) children.erase(children.begin() + static_cast<ptrdiff_t>(i));
}

void Node::MoveTail(size_t i, Node* to) {
  key_bytes = -1;
  to->key_bytes = -1;
  // Room for a few inserts, as a decoded node has.
  const size_t moved = count() - i;
  to->keys.reserve(to->keys.size() + (moved + kInsertRoom) * static_cast<size_t>(key_length));
  to->recnos.reserve(to->recnos.size() + moved + kInsertRoom);
  to->keys.append(keys, i * key_length, std::string::npos);
  keys.resize(i * key_length);
  to->recnos.insert(to->recnos.end(), recnos.begin() + static_cast<ptrdiff_t>(i), recnos.end());
  recnos.resize(i);
  if (!leaf()) {
    to->children.insert(to->children.end(), children.begin() + static_cast<ptrdiff_t>(i),
                        children.end());
    children.resize(i);
  }
}

// What DecodeNode answers for a page it refuses: the node is left empty,
// not half decoded.
[[gnu::cold, gnu::noinline]] Status Refuse(Node* node, const char* what) {
  node->keys.clear();
  node->recnos.clear();
  node->children.clear();
  return Status::Corruption(what);
}

template <bool kJudge>
Status DecodeNodeAs(const uint8_t* page, int key_length, char fill, Node* node) {
  node->attributes = Get16(page);
  const size_t count = Get16(page + 2);
  node->left = Get32(page + 4);
  node->right = Get32(page + 8);
  node->key_length = key_length;
  // The count is judged against the page before anything is made of it: a
  // count no page can hold would have the keys take megabytes first.
  const size_t most = (node->attributes & kAttrLeaf) != 0
                          ? size_t{kLeafSpace}
                          : kInteriorSpace / (static_cast<size_t>(key_length) + 8);
  if (count > most) return Refuse(node, "index node holds more keys than a page can");
  // Room for a few inserts: growing the keys later would copy them into a
  // new block, and blocks this size are slow to get from the allocator.
  node->keys.reserve((count + kInsertRoom) * key_length);
  // Filled beforehand: the trailing counts of the leaf entries stand for
  // these bytes, which then need no store of their own.
  node->keys.assign(count * key_length, fill);
  node->recnos.reserve(count + kInsertRoom);
  node->recnos.resize(count);
  node->children.clear();
  if (node->attributes > (kAttrLeaf | kAttrRoot)) {
    return Refuse(node, "index node with unknown attributes");
  }
  const size_t klen = static_cast<size_t>(key_length);
  if (!node->leaf()) {
    const size_t entry = klen + 8;
    if (count * entry > kInteriorSpace) return Refuse(node, "index node overfull");
    node->children.resize(count);
    node->ascending = true;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = page + kNodeHeaderSize + i * entry;
      if (i > 0 && CompareKeyBytes(e - entry, e, klen) > 0) node->ascending = false;
      std::memcpy(node->keys.data() + i * klen, e, klen);
      node->recnos[i] = Get32Big(e + klen);
      node->children[i] = Get32Big(e + klen + 4);
      if (node->children[i] % kPageSize != 0 || node->children[i] == 0) {
        return Refuse(node, "index node with a bad child page");
      }
    }
    return Status::Ok();
  }
  const std::optional<LeafFields> fields = ReadLeafFields(page, key_length, count);
  if (!fields) return Refuse(node, "index leaf with a bad layout");
  const uint64_t recno_mask = fields->recno_mask;
  const size_t dup_mask = LowBits(fields->dup_bits);
  const size_t trail_mask = LowBits(fields->trail_bits);
  const int dup_shift = fields->recno_bits;
  const int trail_shift = fields->recno_bits + fields->dup_bits;
  const size_t entry_bytes = static_cast<size_t>(fields->entry_bytes);
  const uint64_t entry_mask =
      entry_bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * entry_bytes)) - 1;
  // Entries whose 8-byte load stays inside the page; the rest one by one.
  const size_t loadable = std::min(count, (kPageSize - kLeafHeaderSize - 8) / entry_bytes + 1);
  const uint8_t* table = page + kLeafHeaderSize;
  // The key bytes grow downwards from the page's end towards the entry
  // table (which ReadLeafFields found inside the page).
  const size_t room = kPageSize - (kLeafHeaderSize + count * entry_bytes);
  const char* const page_end = reinterpret_cast<const char*>(page) + kPageSize;
  RecNo* const recnos = node->recnos.data();
  char* k = node->keys.data();
  // A leaf's first key has none before it to share bytes with.
  if (count > 0 && ((ReadEntry(page, 0, fields->entry_bytes) >> dup_shift) & dup_mask) != 0) {
    return Refuse(node, "index leaf entry with bad counts");
  }
  size_t used = 0;  // key bytes of the entries so far
  bool ascending = true;
  size_t before_end = 0;  // where the key before this one has only fill left
  for (size_t i = 0; i < count; ++i, k += klen) {
    uint64_t v;
    if (i < loadable) [[likely]] {
      static_assert(std::endian::native == std::endian::little);
      std::memcpy(&v, table + i * entry_bytes, 8);
      v &= entry_mask;
    } else {
      v = ReadEntry(page, i, fields->entry_bytes);
    }
    const size_t dup = (v >> dup_shift) & dup_mask;
    const size_t trail = (v >> trail_shift) & trail_mask;
    const RecNo recno = static_cast<RecNo>(v & recno_mask);
    const size_t stored = klen - dup - trail;  // wraps where the counts do not fit
    used += stored;
    // Record number 0 is the walk's end: taken as an entry, it would cut
    // every walk short there without a word.
    if (dup + trail > klen || recno == 0 || used > room) [[unlikely]] {
      if (dup + trail > klen) return Refuse(node, "index leaf entry with bad counts");
      if (recno == 0) return Refuse(node, "index leaf entry without a record");
      return Refuse(node, "index leaf keys overlap");
    }
    recnos[i] = recno;
    CopyFew(k, k - klen, dup);
    CopyFew(k + dup, page_end - used, stored);
    // The keys agree on their first `dup` bytes, and past both their stored
    // bytes lies fill: the sequence shows in between, as a rule at once.
    if constexpr (!kJudge) continue;
    const size_t end = klen - trail;
    const size_t upto = std::max(end, before_end);
    if (i > 0 && dup < upto) {
      const uint8_t now = static_cast<uint8_t>(k[dup]), before = static_cast<uint8_t>((k - klen)[dup]);
      if (now < before ||
          (now == before && CompareKeyBytes(reinterpret_cast<const uint8_t*>(k - klen + dup + 1),
                                            reinterpret_cast<const uint8_t*>(k + dup + 1),
                                            upto - dup - 1) > 0)) {
        ascending = false;
      }
    }
    before_end = end;
  }
  node->ascending = ascending;
  // The free space is where a change of the page puts new key bytes: one
  // that disagrees with the entries would have it overwrite keys or leave
  // holes.
  if (Get16(page + 12) != room - used) {
    return Refuse(node, "index leaf whose free space disagrees with its keys");
  }
  node->key_bytes = static_cast<int>(used);
  return Status::Ok();
}

Status DecodeNode(const uint8_t* page, int key_length, char fill, Node* node, bool judge) {
  return judge ? DecodeNodeAs<true>(page, key_length, fill, node)
               : DecodeNodeAs<false>(page, key_length, fill, node);
}

bool NodeFits(const Node& node, char fill) {
  if (node.leaf()) {
    if (node.key_bytes < 0)
      node.key_bytes = static_cast<int>(KeyBytes(node, 0, node.count(), fill));
    const size_t keys = static_cast<size_t>(node.key_bytes);
    // Most leaves fit with the widest entries: their record numbers need no look.
    static const std::array<uint8_t, kMaxKeyLength + 1> kWidest = [] {
      std::array<uint8_t, kMaxKeyLength + 1> w{};
      for (int k = 1; k <= kMaxKeyLength; ++k) {
        w[k] = static_cast<uint8_t>(LayoutFor(k, ~RecNo{0}).entry_bytes);
      }
      return w;
    }();
    const size_t widest =
        node.key_length >= 1 && node.key_length <= kMaxKeyLength
            ? kWidest[static_cast<size_t>(node.key_length)]
            : static_cast<size_t>(LayoutFor(node.key_length, ~RecNo{0}).entry_bytes);
    if (node.count() * widest + keys <= kLeafSpace) return true;
    return EntryTableBytes(node, 0, node.count()) + keys <= kLeafSpace;
  }
  return RangeFits(node, 0, node.count(), fill);
}

bool RangeFits(const Node& node, size_t begin, size_t end, char fill, size_t* key_bytes) {
  if (!node.leaf()) {
    return (end - begin) * (static_cast<size_t>(node.key_length) + 8) <= kInteriorSpace;
  }
  const size_t bytes = KeyBytes(node, begin, end, fill);
  if (key_bytes != nullptr) *key_bytes = bytes;
  return EntryTableBytes(node, begin, end) + bytes <= kLeafSpace;
}

bool TailFits(const Node& leaf, size_t at, size_t head_bytes, char fill, size_t* key_bytes) {
  if (leaf.key_bytes < 0 || at == 0 || at >= leaf.count()) {
    return RangeFits(leaf, at, leaf.count(), fill, key_bytes);
  }
  // The tail's first key stores what it shared with the one before it.
  const std::string_view first = leaf.key(at), before = leaf.key(at - 1);
  const size_t bytes = static_cast<size_t>(leaf.key_bytes) - head_bytes -
                       static_cast<size_t>(StoredBytes(first, &before, leaf.key_length, fill)) +
                       static_cast<size_t>(StoredBytes(first, nullptr, leaf.key_length, fill));
  *key_bytes = bytes;
  return EntryTableBytes(leaf, at, leaf.count()) + bytes <= kLeafSpace;
}

bool LeafHasRoomFor(const Node& leaf, RecNo recno, bool greatest, char fill) {
  if (leaf.key_bytes < 0) leaf.key_bytes = static_cast<int>(KeyBytes(leaf, 0, leaf.count(), fill));
  // The new key stores at most its whole length; the key after it, sharing
  // at least as much with the new key as with the one before, no more.
  const size_t keys = static_cast<size_t>(leaf.key_bytes) + static_cast<size_t>(leaf.key_length);
  auto fits = [&](RecNo max_recno) {
    const int entry_bytes = LayoutFor(leaf.key_length, max_recno).entry_bytes;
    return (leaf.count() + 1) * static_cast<size_t>(entry_bytes) + keys <= kLeafSpace;
  };
  // Most leaves have room for the widest entries; only a full one needs
  // its greatest record number.
  if (greatest) return fits(recno);
  if (fits(~RecNo{0})) return true;
  RecNo max_recno = recno;
  for (RecNo r : leaf.recnos) max_recno = std::max(max_recno, r);
  return fits(max_recno);
}

void InsertLeafEntry(Node* leaf, size_t i, std::string_view key, RecNo recno, char fill) {
  int bytes = leaf->key_bytes;
  if (bytes >= 0) {
    const int klen = leaf->key_length;
    std::string_view prev, next;
    if (i > 0) prev = leaf->key(i - 1);
    const std::string_view* before = i > 0 ? &prev : nullptr;
    bytes += StoredBytes(key, before, klen, fill);
    if (i < leaf->count()) {
      next = leaf->key(i);
      bytes += StoredBytes(next, &key, klen, fill) - StoredBytes(next, before, klen, fill);
    }
  }
  leaf->Insert(i, key, recno, 0);
  leaf->key_bytes = bytes;
}

void EraseLeafEntry(Node* leaf, size_t i, char fill) {
  int bytes = leaf->key_bytes;
  if (bytes >= 0) {
    const int klen = leaf->key_length;
    std::string_view prev, next;
    const std::string_view gone = leaf->key(i);
    if (i > 0) prev = leaf->key(i - 1);
    const std::string_view* before = i > 0 ? &prev : nullptr;
    bytes -= StoredBytes(gone, before, klen, fill);
    if (i + 1 < leaf->count()) {
      next = leaf->key(i + 1);
      bytes += StoredBytes(next, before, klen, fill) - StoredBytes(next, &gone, klen, fill);
    }
  }
  leaf->Erase(i);
  leaf->key_bytes = bytes;
}

bool RenumberLeafEntry(const uint8_t* page, int key_length, size_t count, size_t i, RecNo recno,
                       uint8_t* out, bool sound) {
  if ((Get16(page) & kAttrLeaf) == 0 || Get16(page + 2) != count || i >= count)
    return false;
  const std::optional<LeafFields> fields = ReadLeafFields(page, key_length, count);
  size_t before = 0;
  if (!fields || !RecnoFits(recno, fields->recno_bits) ||
      (!sound && !StoredKeyBytes(page, *fields, key_length, count, i, &before))) {
    return false;
  }
  const int entry_bytes = fields->entry_bytes;
  std::memcpy(out, page, kPageSize);
  uint8_t* e = out + kLeafHeaderSize + i * entry_bytes;
  uint64_t v = 0;
  for (int b = entry_bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
  v = (v & ~uint64_t{fields->recno_mask}) | recno;
  for (int b = 0; b < entry_bytes; ++b) e[b] = static_cast<uint8_t>(v >> (8 * b));
  return true;
}

bool InsertIntoLeafImage(const uint8_t* page, const Node& leaf, size_t i, char fill, uint8_t* out,
                         bool sound) {
  const size_t count = leaf.count();  // entries after the insert
  if (!leaf.leaf() || (Get16(page) & kAttrLeaf) == 0 ||
      Get16(page + 2) + size_t{1} != count || i >= count) {
    return false;
  }
  const int klen = leaf.key_length;
  const std::optional<LeafFields> fields = ReadLeafFields(page, klen, count - 1);
  if (!fields || !RecnoFits(leaf.recnos[i], fields->recno_bits)) return false;
  const uint32_t dup_mask = LowBits(fields->dup_bits), trail_mask = LowBits(fields->trail_bits);
  const int recno_bits = fields->recno_bits, dup_bits = fields->dup_bits;
  const int entry_bytes = fields->entry_bytes;
  auto stored_of = [&](uint64_t v) {
    const int dup = static_cast<int>((v >> recno_bits) & dup_mask);
    const int trail = static_cast<int>((v >> (recno_bits + dup_bits)) & trail_mask);
    return klen - dup - trail;
  };
  // Key bytes of the entries before the new one, which keep their place.
  const size_t old_count = count - 1;
  size_t above = 0;
  const size_t old_table_end = kLeafHeaderSize + old_count * entry_bytes;
  std::optional<size_t> old_keys;
  if (sound) {
    // The free space agrees with the entries: the keys fill the rest.
    const size_t free_bytes = Get16(page + 12);
    if (old_table_end + free_bytes > kPageSize) return false;
    old_keys = kPageSize - old_table_end - free_bytes;
    above = KeyBytesBefore(page, *fields, klen, i);
  } else {
    old_keys = StoredKeyBytes(page, *fields, klen, old_count, i, &above);
  }
  if (!old_keys) return false;
  const size_t old_key_end = kPageSize - *old_keys;
  // The new entry and the one after it, whose shared prefix may change.
  auto encode = [&](size_t j, int* stored) -> std::optional<uint64_t> {
    const std::string_view k = leaf.key(j);
    const int trail = TrailingFill(k, fill);
    const int dup = j == 0 ? 0 : std::min(SharedPrefix(leaf.key(j - 1), k), klen - trail);
    if (static_cast<uint32_t>(dup) > dup_mask || static_cast<uint32_t>(trail) > trail_mask) {
      return std::nullopt;
    }
    *stored = klen - dup - trail;
    return static_cast<uint64_t>(leaf.recnos[j]) | (static_cast<uint64_t>(dup) << recno_bits) |
           (static_cast<uint64_t>(trail) << (recno_bits + dup_bits));
  };
  int new_stored = 0, next_stored = 0, next_old_stored = 0;
  const std::optional<uint64_t> new_entry = encode(i, &new_stored);
  if (!new_entry) return false;
  std::optional<uint64_t> next_entry;
  if (i + 1 < count) {
    next_old_stored = stored_of(ReadEntry(page, i, entry_bytes));
    next_entry = encode(i + 1, &next_stored);
    if (!next_entry) return false;
  }
  if (kPageSize - old_key_end < above + static_cast<size_t>(next_old_stored)) return false;
  // Key bytes of the entries after those two, which move down as a block.
  const size_t moved_keys = kPageSize - above - next_old_stored - old_key_end;
  const size_t table_end = old_table_end + entry_bytes;
  const size_t shrink = static_cast<size_t>(new_stored + next_stored);
  if (old_key_end + next_old_stored < table_end + shrink) return false;  // does not fit
  const size_t key_end = old_key_end + next_old_stored - shrink;
  std::memcpy(out, page, kLeafHeaderSize);
  Put16(out, leaf.attributes);
  Put16(out + 2, static_cast<uint16_t>(count));
  Put32(out + 4, leaf.left);
  Put32(out + 8, leaf.right);
  Put16(out + 12, static_cast<uint16_t>(key_end - table_end));
  uint8_t* entries = out + kLeafHeaderSize;
  std::memcpy(entries, page + kLeafHeaderSize, i * entry_bytes);
  auto put_entry = [&](size_t j, uint64_t v) {
    for (int b = 0; b < entry_bytes; ++b)
      entries[j * entry_bytes + b] = static_cast<uint8_t>(v >> (8 * b));
  };
  put_entry(i, *new_entry);
  if (next_entry) {
    put_entry(i + 1, *next_entry);
    std::memcpy(entries + (i + 2) * entry_bytes, page + kLeafHeaderSize + (i + 1) * entry_bytes,
                (old_count - i - 1) * entry_bytes);
  }
  std::memset(out + table_end, 0, key_end - table_end);
  // Key bytes grow downwards: those of the entries before, the new one's,
  // the next one's, then the rest as they were.
  size_t at = kPageSize - above;
  std::memcpy(out + at, page + at, above);
  const std::string_view k = leaf.key(i);
  at -= new_stored;
  std::memcpy(out + at, k.data() + (klen - new_stored - TrailingFill(k, fill)), new_stored);
  if (next_entry) {
    const std::string_view n = leaf.key(i + 1);
    at -= next_stored;
    std::memcpy(out + at, n.data() + (klen - next_stored - TrailingFill(n, fill)), next_stored);
    std::memcpy(out + key_end, page + old_key_end, moved_keys);
  }
  return true;
}

bool EraseFromLeafImage(const uint8_t* page, const Node& leaf, size_t i, char fill, uint8_t* out,
                        bool sound) {
  const size_t count = leaf.count();  // entries after the erase
  const size_t old_count = count + 1;
  if (!leaf.leaf() || count == 0 || (Get16(page) & kAttrLeaf) == 0 ||
      Get16(page + 2) != old_count || i > count) {
    return false;
  }
  const int klen = leaf.key_length;
  const std::optional<LeafFields> fields = ReadLeafFields(page, klen, old_count);
  if (!fields) return false;
  // The layout EncodeNode picks for what is left: often the old one.
  RecNo max_recno = 0;
  for (RecNo r : leaf.recnos) max_recno = std::max(max_recno, r);
  const LeafLayout l = LayoutFor(klen, max_recno);
  if (l.entry_bytes != fields->entry_bytes || l.recno_bits != fields->recno_bits ||
      l.count_bits != fields->dup_bits || l.count_bits != fields->trail_bits) {
    return false;
  }
  const uint32_t dup_mask = LowBits(fields->dup_bits), trail_mask = LowBits(fields->trail_bits);
  const int recno_bits = fields->recno_bits, dup_bits = fields->dup_bits;
  const size_t entry_bytes = static_cast<size_t>(fields->entry_bytes);
  auto stored_of = [&](uint64_t v) {
    const size_t dup = (v >> recno_bits) & dup_mask;
    const size_t trail = (v >> (recno_bits + dup_bits)) & trail_mask;
    return static_cast<size_t>(klen) - dup - trail;
  };
  const size_t old_table_end = kLeafHeaderSize + old_count * entry_bytes;
  size_t above = 0;  // key bytes of the entries before the erased one
  std::optional<size_t> old_keys;
  if (sound) {
    const size_t free_bytes = Get16(page + 12);
    if (old_table_end + free_bytes > kPageSize) return false;
    old_keys = kPageSize - old_table_end - free_bytes;
    above = KeyBytesBefore(page, *fields, klen, i);
  } else {
    old_keys = StoredKeyBytes(page, *fields, klen, old_count, i, &above);
  }
  if (!old_keys) return false;
  const size_t old_key_end = kPageSize - *old_keys;
  const size_t erased_stored = stored_of(ReadEntry(page, i, fields->entry_bytes));
  // The entry after the erased one follows the one before it now.
  size_t next_old_stored = 0, next_stored = 0;
  uint64_t next_entry = 0;
  if (i < count) {
    next_old_stored = stored_of(ReadEntry(page, i + 1, fields->entry_bytes));
    const std::string_view k = leaf.key(i);
    const int trail = TrailingFill(k, fill);
    const int dup = i == 0 ? 0 : std::min(SharedPrefix(leaf.key(i - 1), k), klen - trail);
    next_stored = static_cast<size_t>(klen - dup - trail);
    next_entry = static_cast<uint64_t>(leaf.recnos[i]) |
                 (static_cast<uint64_t>(dup) << recno_bits) |
                 (static_cast<uint64_t>(trail) << (recno_bits + dup_bits));
  }
  if (above + erased_stored + next_old_stored > *old_keys) return false;
  const size_t moved_keys = *old_keys - above - erased_stored - next_old_stored;
  const size_t table_end = old_table_end - entry_bytes;
  const size_t key_end = old_key_end + erased_stored + next_old_stored - next_stored;
  if (key_end < table_end || key_end > kPageSize) return false;
  std::memcpy(out, page, kLeafHeaderSize);
  Put16(out, leaf.attributes);
  Put16(out + 2, static_cast<uint16_t>(count));
  Put32(out + 4, leaf.left);
  Put32(out + 8, leaf.right);
  Put16(out + 12, static_cast<uint16_t>(key_end - table_end));
  uint8_t* entries = out + kLeafHeaderSize;
  const uint8_t* old_entries = page + kLeafHeaderSize;
  std::memcpy(entries, old_entries, i * entry_bytes);
  if (i < count) {
    for (size_t b = 0; b < entry_bytes; ++b) {
      entries[i * entry_bytes + b] = static_cast<uint8_t>(next_entry >> (8 * b));
    }
    std::memcpy(entries + (i + 1) * entry_bytes, old_entries + (i + 2) * entry_bytes,
                (count - i - 1) * entry_bytes);
  }
  std::memset(out + table_end, 0, key_end - table_end);
  // Key bytes grow downwards: those of the entries before, the next one's,
  // then the rest as they were.
  size_t at = kPageSize - above;
  std::memcpy(out + at, page + at, above);
  if (i < count) {
    const std::string_view k = leaf.key(i);
    at -= next_stored;
    std::memcpy(out + at, k.data() + (klen - next_stored - TrailingFill(k, fill)), next_stored);
  }
  std::memcpy(out + key_end, page + old_key_end, moved_keys);
  return true;
}

void EncodeNode(const Node& node, char fill, uint8_t* page) {
  std::memset(page, 0, kPageSize);
  Put16(page, node.attributes);
  Put16(page + 2, static_cast<uint16_t>(node.count()));
  Put32(page + 4, node.left);
  Put32(page + 8, node.right);
  const size_t klen = static_cast<size_t>(node.key_length);
  if (!node.leaf()) {
    for (size_t i = 0; i < node.count(); ++i) {
      uint8_t* e = page + kNodeHeaderSize + i * (klen + 8);
      std::memcpy(e, node.key(i).data(), klen);
      Put32Big(e + klen, node.recnos[i]);
      Put32Big(e + klen + 4, node.children[i]);
    }
    return;
  }
  EncodeLeafEntries(node.keys.data(), node.recnos.data(), node.count(), node.key_length, fill,
                    page);
}

void EncodeLeafEntries(const char* keys, const RecNo* recnos, size_t count, int key_length,
                       char fill, uint8_t* page, const LeafCounts* counts) {
  const size_t klen = static_cast<size_t>(key_length);
  RecNo max_recno = 0;
  for (size_t i = 0; i < count; ++i) max_recno = std::max(max_recno, recnos[i]);
  const LeafLayout l = LayoutFor(key_length, max_recno);
  Put16(page + 2, static_cast<uint16_t>(count));
  Put32(page + 14, l.recno_bits >= 32 ? 0xFFFFFFFFu : (1u << l.recno_bits) - 1);
  page[18] = static_cast<uint8_t>((1u << l.count_bits) - 1);
  page[19] = page[18];
  page[20] = static_cast<uint8_t>(l.recno_bits);
  page[21] = static_cast<uint8_t>(l.count_bits);
  page[22] = static_cast<uint8_t>(l.count_bits);
  page[23] = static_cast<uint8_t>(l.entry_bytes);
  size_t key_end = kPageSize;
  std::string_view prev;
  const size_t table_end = kLeafHeaderSize + count * l.entry_bytes;
  // Entries whose 8-byte store ends inside the table: the bytes past the
  // entry are the next entries', written after it.
  const size_t stored_whole =
      table_end >= kLeafHeaderSize + 8 ? (table_end - kLeafHeaderSize - 8) / l.entry_bytes + 1 : 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view k(keys + i * klen, klen);
    int trail, dup;
    if (counts != nullptr) {
      trail = counts->trail[i];
      dup = i == 0 ? 0 : counts->shared[i];
    } else {
      trail = TrailingFill(k, fill);
      dup = i == 0 ? 0 : std::min(SharedPrefix(prev, k), key_length - trail);
    }
    const size_t stored = klen - dup - trail;
    key_end -= stored;
    std::memcpy(page + key_end, k.data() + dup, stored);
    const uint64_t v = static_cast<uint64_t>(recnos[i]) |
                       (static_cast<uint64_t>(dup) << l.recno_bits) |
                       (static_cast<uint64_t>(trail) << (l.recno_bits + l.count_bits));
    uint8_t* e = page + kLeafHeaderSize + i * l.entry_bytes;
    if (i < stored_whole) {
      static_assert(std::endian::native == std::endian::little);
      std::memcpy(e, &v, 8);
    } else {
      for (int b = 0; b < l.entry_bytes; ++b) e[b] = static_cast<uint8_t>(v >> (8 * b));
    }
    prev = k;
  }
  Put16(page + 12, static_cast<uint16_t>(key_end - table_end));
}

}  // namespace plat::table::cdx

namespace plat::table {

// The judgements of a page a walk reaches, kept with the cached page:
// whether its keys follow our sequence, and whether they lie within the
// parent entries it was reached by.

Status CdxTag::OurSequence(uint32_t page) const {
  const CachedNode* c = cache_.find(page);
  if (c == nullptr || c->sequence == 1) return Status::Ok();
  if (c->sequence == 0) {
    // A leaf a seek read without judging: every tag stores its keys
    // ascending, a descending one too.
    c->sequence = 1;
    const Node& node = c->node;
    const size_t length = static_cast<size_t>(node.key_length);
    const uint8_t* keys = reinterpret_cast<const uint8_t*>(node.keys.data());
    for (size_t i = 1, n = node.count(); i < n; ++i, keys += length) {
      if (CompareKeyBytes(keys, keys + length, length) > 0) {
        c->sequence = 2;
        break;
      }
    }
    if (c->sequence == 1) return Status::Ok();
  }
  return Status::NotSupported(shared_->file.path().string() + " Tag " + name_ +
                              ": Schlüssel außer der Reihe");
}

Status CdxTag::JudgeAnew(uint32_t page, CachedNode* c, Bound lower, Bound upper) {
  // A seek judges the leaf it lands in for our sequence only where it finds
  // nothing (SeekLocked): a key found there is the record's.
  if (judge_leaves_ || c->sequence != 0) {
    Status s = OurSequence(page);
    if (!s.ok()) return s;
  }
  if (c->bounds == 0 || !(c->upper == upper) || !(c->lower == lower)) {
    const Node& n = c->node;
    bool within = true;
    if (n.count() == 0) {
      // Only the root of an empty tag holds nothing: a parent entry names
      // its child's last entry.
      within = upper.page == kNoPage;
    } else {
      if (upper.page != kNoPage) {
        const Node& parent = cache_.at(upper.page)->node;
        within = n.recnos.back() == parent.recnos[upper.index] &&
                 n.key(n.count() - 1) == parent.key(upper.index);
      }
      if (within && lower.page != kNoPage) {
        const Node& parent = cache_.at(lower.page)->node;
        within = cdx::CompareEntry(n.key(0), n.recnos[0], parent.key(lower.index),
                                   parent.recnos[lower.index]) > 0;
      }
    }
    c->bounds = within ? 1 : 2;
    c->lower = lower;
    c->upper = upper;
  }
  if (c->bounds == 1) return Status::Ok();
  // Out of its bounds because out of our sequence: another program's order.
  if (Status s = OurSequence(page); !s.ok()) return s;
  return Status::Corruption(shared_->file.path().string() + " Tag " + name_ +
                            ": Seite außerhalb der Schlüssel ihres Elternknotens");
}

Status CdxTag::Skipped() const {
  return Status::Corruption(shared_->file.path().string() + " Tag " + name_ +
                            ": Seitenkette verlässt ihre Ebene");
}

Status CdxTag::JudgeStep(uint32_t from, uint32_t to, bool forward) {
  Result<CachedNode*> next = FetchCached(to);
  if (!next.ok()) return next.status();
  CachedNode* c = *next;
  const CachedNode* was = cache_.find(from);
  // Pages in another program's sequence: its chain is walked as it stands
  // (a seek through them is refused).
  if (was == nullptr) return Status::Ok();
  if (judge_leaves_) {
    (void)OurSequence(to);
    (void)OurSequence(from);
  }
  if (c->sequence == 2 || was->sequence == 2) return Status::Ok();
  const Node& n = c->node;
  bool placed = false;
  if (was->bounds == 1 && was->upper.page != kNoPage) {
    const CachedNode* parent = cache_.find(was->upper.page);
    const size_t i = was->upper.index;
    if (parent != nullptr && !parent->node.leaf()) {
      if (parent->sequence == 2) return Status::Ok();
      const std::vector<uint32_t>& children = parent->node.children;
      Status s;
      // Below the same parent the neighbour is the parent's next child and
      // no other page.
      if (forward && i + 1 < children.size()) {
        if (children[i + 1] != to) return Skipped();
        s = Judge(to, c, Bound{was->upper.page, static_cast<uint32_t>(i)},
                  Bound{was->upper.page, static_cast<uint32_t>(i + 1)});
        placed = true;
      } else if (!forward && i > 0) {
        if (children[i - 1] != to) return Skipped();
        if (i >= 2 || parent->bounds == 1) {
          const Bound lower =
              i >= 2 ? Bound{was->upper.page, static_cast<uint32_t>(i - 2)} : parent->lower;
          s = Judge(to, c, lower, Bound{was->upper.page, static_cast<uint32_t>(i - 1)});
          placed = true;
        }
      }
      if (!s.ok()) return s;
    }
  }
  if (!placed) {
    if (n.count() == 0) {
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    }
    // The neighbour lies below another parent: the way down to its last
    // entry must lead to it.
    const std::string last(n.key(n.count() - 1));
    const RecNo last_recno = n.recnos.back();
    const size_t count = n.count();
    Status s = DescendJudged(last, last_recno, Target::kEntryLower, &step_path_);
    if (s.kind() == Status::Kind::kNotSupported) return Status::Ok();
    if (!s.ok()) return s;
    if (step_path_.back().page != to || step_path_.back().index != count - 1) {
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    }
    // And it is the very next page: the parent entry just before the later
    // page's is the earlier page's last entry, or the link passes pages over.
    if (!forward && was->bounds != 1) {
      // The page stepped from was never judged: go down to it first.
      const Node& w = was->node;
      if (w.count() == 0) return Skipped();
      const std::string key(w.key(w.count() - 1));
      s = DescendJudged(key, w.recnos.back(), Target::kEntryLower, &step_path_);
      if (s.kind() == Status::Kind::kNotSupported) return Status::Ok();
      if (!s.ok()) return s;
      if (step_path_.back().page != from) return Skipped();
    }
    const CachedNode* later = forward ? c : was;
    const Node& earlier = forward ? was->node : n;
    if (earlier.count() == 0 || later->bounds != 1 || later->lower.page == kNoPage) {
      return Skipped();
    }
    const CachedNode* holder = cache_.find(later->lower.page);
    const uint32_t at = later->lower.index;
    if (holder == nullptr || holder->node.leaf() || at >= holder->node.count() ||
        holder->node.recnos[at] != earlier.recnos.back() ||
        holder->node.key(at) != earlier.key(earlier.count() - 1)) {
      return Skipped();
    }
  }
  // A step the right way: the keys rise from one page to the next.
  const Node& w = was->node;
  if (w.count() > 0 && n.count() > 0) {
    const int order =
        forward ? cdx::CompareEntry(n.key(0), n.recnos[0], w.key(w.count() - 1), w.recnos.back())
                : cdx::CompareEntry(w.key(0), w.recnos[0], n.key(n.count() - 1), n.recnos.back());
    if (order <= 0) {
      return Status::Corruption(shared_->file.path().string() + ": Nachbarseite ungültig");
    }
  }
  return Status::Ok();
}

}  // namespace plat::table
