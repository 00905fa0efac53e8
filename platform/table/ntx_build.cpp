// NtxIndex: the bulk build of a whole tree from sorted entries, and the
// radix sort of its records.

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/table/big_buffer.h"
#include "platform/table/bulk_sort.h"
#include "platform/table/ntx_index.h"

namespace plat::table {
namespace {

using ntx::BigEndianWord;
using ntx::Put32;

// Fewer records are sorted by the calling thread alone.
constexpr size_t kParallelSortFrom = 50000;

// Records of the bulk load are a whole number of 8-byte words (zero padded),
// so that they move and compare a word at a time; unrolled, since a loop
// over a record's few words costs five instructions a word.
inline void CopyRecord(uint8_t* to, const uint8_t* from, size_t words) {
#pragma GCC unroll 8
  for (size_t w = 0; w < words; ++w) std::memcpy(to + 8 * w, from + 8 * w, 8);
}

// Byte order of two records that agree before word `first_word`.
inline bool RecordLess(const uint8_t* a, const uint8_t* b, size_t first_word, size_t words) {
  for (size_t w = first_word; w < words; ++w) {
    const uint64_t x = BigEndianWord(a + 8 * w), y = BigEndianWord(b + 8 * w);
    if (x != y) return x < y;
  }
  return false;
}

// The first byte from `from` on where the `n` records of `data` do not all
// agree (`width` when they agree on every one); they agree on the bytes
// before `from`. Eight bytes of each record at a time: names of one stem
// agree on several bytes in a row, and a radix pass over each of them
// would find one value only.
inline size_t FirstDifference(const uint8_t* data, size_t n, size_t width, size_t from) {
  for (size_t at = from; at < width; at += 8) {
    // The last eight bytes of a record end the window: bytes before `at`
    // agree, so only those from `at` on can differ.
    const size_t window = std::min(at, width - 8);
    uint64_t first, differ = 0;
    std::memcpy(&first, data + window, 8);
    for (size_t i = 1; i < n; ++i) {
      uint64_t w;
      std::memcpy(&w, data + i * width + window, 8);
      differ |= w ^ first;
    }
    // The lowest byte in memory order differs first (little-endian load).
    if (differ != 0) return window + static_cast<size_t>(__builtin_ctzll(differ)) / 8;
  }
  return width;
}

// Sorts `n` records of `words` 8-byte words by byte value from byte `depth`
// on; the records agree on the bytes before. They are in `data`; `other` is
// as large and free to use. The result ends in `data` when `in_data`, else in
// `other`. Most-significant-byte radix passes move whole records from one
// buffer to the other, so every pass streams through memory once; small
// groups are sorted by insertion. `W`, when not 0, is `words` known at
// compile time: a record then moves in a few whole-word stores.
template <size_t W>
void SortRecordsOf(uint8_t* data, uint8_t* other, size_t n, size_t words_given, size_t depth,
                   bool in_data) {
  const size_t words = W != 0 ? W : words_given;
  const size_t width = words * 8;
  while (n > 24 && depth < width) {
    size_t counts[256] = {};
    // The byte values met: the passes over the groups cover only them.
    size_t low = 255, high = 0;
#pragma GCC unroll 4
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = data[i * width + depth];
      ++counts[b];
      low = std::min<size_t>(low, b);
      high = std::max<size_t>(high, b);
    }
    if (low == high) {  // one byte value throughout: on to the next that differs
      depth = FirstDifference(data, n, width, depth + 1);
      continue;
    }
    size_t starts[256];
    size_t fill[256];
    size_t sum = 0;
    for (size_t b = low; b <= high; ++b) {
      starts[b] = fill[b] = sum;
      sum += counts[b];
    }
#pragma GCC unroll 2
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* r = data + i * width;
      CopyRecord(other + fill[r[depth]]++ * width, r, words);
    }
    for (size_t b = low; b <= high; ++b) {
      if (counts[b] == 0) continue;
      const size_t at = starts[b] * width;
      SortRecordsOf<W>(other + at, data + at, counts[b], words, depth + 1, !in_data);
    }
    return;
  }
  if (depth < width) {
    uint8_t tmp[ntx::kMaxKeySize + 16];
    const size_t first_word = depth / 8;
    for (size_t i = 1; i < n; ++i) {
      size_t j = i;
      CopyRecord(tmp, data + i * width, words);
      while (j > 0 && RecordLess(tmp, data + (j - 1) * width, first_word, words)) {
        CopyRecord(data + j * width, data + (j - 1) * width, words);
        --j;
      }
      if (j != i) CopyRecord(data + j * width, tmp, words);
    }
  }
  if (!in_data) std::memcpy(other, data, n * width);
}

// Entry i as a record of `width` bytes at `r`: its key (inverted when
// `invert`), the big-endian record number, zero bytes. The key is taken as
// `ks` bytes, cut or padded with blanks.
inline void LayRecord(uint8_t* r, std::string_view key, size_t ks, RecNo recno, size_t width,
                      bool invert) {
  const size_t len = std::min(key.size(), ks);
  std::memcpy(r, key.data(), len);
  std::memset(r + len, ' ', ks - len);
  if (invert) {
    for (size_t b = 0; b < ks; ++b) r[b] = static_cast<uint8_t>(~r[b]);
  }
  r[ks] = static_cast<uint8_t>(recno >> 24);
  r[ks + 1] = static_cast<uint8_t>(recno >> 16);
  r[ks + 2] = static_cast<uint8_t>(recno >> 8);
  r[ks + 3] = static_cast<uint8_t>(recno);
  std::memset(r + ks + 4, 0, width - ks - 4);
}

// LayRecord for a key of exactly `ks` bytes, eight or more, in whole-word
// moves: the record is made in `W` words and stored at once. The key's
// last bytes come from the word that ends with them, so nothing past the
// key is read.
template <size_t W>
inline void LayWholeKey(uint8_t* r, const char* key, size_t ks, RecNo recno, uint64_t invert) {
  uint64_t record[W] = {};
  // `whole` is W - 1 or W - 2: the words before are all key.
  const size_t whole = ks / 8;
#pragma GCC unroll 8
  for (size_t w = 0; w + 2 < W; ++w) {
    std::memcpy(&record[w], key + 8 * w, 8);
    record[w] ^= invert;
  }
  if (whole == W - 1) {
    std::memcpy(&record[W - 2], key + 8 * (W - 2), 8);
    record[W - 2] ^= invert;
  }
  if (const size_t rest = ks % 8; rest != 0) {
    uint64_t last;
    std::memcpy(&last, key + ks - 8, 8);
    record[whole] = (last ^ invert) >> (8 * (8 - rest));  // little-endian: the low bytes
  }
  const uint32_t number = __builtin_bswap32(recno);
  std::memcpy(reinterpret_cast<uint8_t*>(record) + ks, &number, 4);
  std::memcpy(r, record, W * 8);
}

// The entries as records sorted into `data` (see RebuildLocked); `other` is
// as large and free to use. From kParallelSortFrom entries on, the records
// are laid out straight into the groups of their first distinguishing byte,
// which several threads then sort: the groups are disjoint ranges of both
// buffers, so the threads share nothing else.
template <size_t W>
void SortEntriesOf(const FlatEntries& entries, size_t ks, bool invert, uint8_t* data,
                   uint8_t* other, size_t words_given) {
  const size_t words = W != 0 ? W : words_given;
  const size_t width = words * 8;
  const size_t n = entries.size();
  const size_t kl = entries.key_length;
  const char* keys = entries.keys.data();
  const RecNo* recnos = entries.recnos.data();
  const bool whole = kl == ks && ks >= 8;
  const uint64_t inverted = invert ? ~uint64_t{0} : 0;
  auto lay = [=](size_t i, uint8_t* to) {
    if constexpr (W >= 2) {  // a key of eight bytes and its number need two words
      if (whole) return LayWholeKey<W>(to, keys + i * kl, ks, recnos[i], inverted);
    }
    LayRecord(to, std::string_view(keys + i * kl, kl), ks, recnos[i], width, invert);
  };
  auto lay_all = [&] {
    for (size_t i = 0; i < n; ++i) lay(i, data + i * width);
  };
  if (n < kParallelSortFrom || BulkSortThreads() == 1) {
    lay_all();
    SortRecordsOf<W>(data, other, n, words, 0, true);
    return;
  }
  // Byte `depth` of record i, as LayRecord makes it.
  auto byte = [=](size_t i, size_t depth) -> uint8_t {
    if (depth < ks) {
      const uint8_t b = depth < kl ? static_cast<uint8_t>(keys[i * kl + depth]) : ' ';
      return invert ? static_cast<uint8_t>(~b) : b;
    }
    if (depth < ks + 4) return static_cast<uint8_t>(recnos[i] >> (8 * (ks + 3 - depth)));
    return 0;
  };
  const bool split = SplitAndSortOnThreads(
      n, width, byte, [other, width, lay](size_t i, size_t slot) { lay(i, other + slot * width); },
      [&](size_t start, size_t count, size_t depth) {
        const size_t at = start * width;
        SortRecordsOf<W>(other + at, data + at, count, words, depth, false);
      });
  if (!split) lay_all();  // every record alike: in the entries' order
}

void SortEntries(const FlatEntries& entries, size_t ks, bool invert, uint8_t* data,
                 uint8_t* other, size_t words) {
  // Keys up to 60 bytes, most of them, at a width known at compile time.
  switch (words) {
    case 1: return SortEntriesOf<1>(entries, ks, invert, data, other, words);
    case 2: return SortEntriesOf<2>(entries, ks, invert, data, other, words);
    case 3: return SortEntriesOf<3>(entries, ks, invert, data, other, words);
    case 4: return SortEntriesOf<4>(entries, ks, invert, data, other, words);
    case 5: return SortEntriesOf<5>(entries, ks, invert, data, other, words);
    case 6: return SortEntriesOf<6>(entries, ks, invert, data, other, words);
    case 7: return SortEntriesOf<7>(entries, ks, invert, data, other, words);
    case 8: return SortEntriesOf<8>(entries, ks, invert, data, other, words);
    default: return SortEntriesOf<0>(entries, ks, invert, data, other, words);
  }
}

}  // namespace

Status NtxIndex::Rebuild(std::vector<IndexEntry> entries) {
  Operation op(this, true);
  if (!op.status().ok()) return op.status();
  return RebuildLocked(std::move(entries));
}

Status NtxIndex::RebuildFlat(FlatEntries entries) {
  rebuilding_ = true;
  Operation op(this, true);
  rebuilding_ = false;
  if (!op.status().ok()) return op.status();
  // The file's bytes as they stand, put back should the rebuild be refused
  // half-way: the file then stays as it was (a marked one stays marked).
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  std::string before(static_cast<size_t>(*size), '\0');
  Status s = file_.ReadAt(0, before.data(), before.size());
  if (!s.ok()) return s;
  s = RebuildLocked(std::move(entries));
  if (s.ok()) s = ClearDeadSlots();
  if (!s.ok()) {
    // Nothing of the new tree may reach the file later (an exclusive
    // handle writes its header when it goes): this handle is done.
    pages_.Clear();
    dirty_order_.clear();
    ++generation_;
    broken_ = s;
    if (file_.WriteAt(0, before).ok()) (void)file_.Truncate(before.size());
    return s;
  }
  interrupted_ = Status::Ok();
  return s;
}

Status NtxIndex::RebuildLocked(FlatEntries entries) {
  // Each entry becomes one record of key bytes and the big-endian record
  // number, so that plain byte order over the record is the order's order;
  // a descending order stores its keys inverted while sorting.
  const size_t ks = static_cast<size_t>(key_size_);
  const size_t words = (ks + 4 + 7) / 8;
  const size_t width = words * 8;
  const size_t n = entries.size();
  BigBuffer records(n * width);
  {
    BigBuffer scratch(records.size());
    SortEntries(entries, ks, descending_, records.data(), scratch.data(), words);
  }
  entries = {};
  size_t count = n;
  if (unique_ && n > 1) {
    // Equal keys sort by record number: keep the first of each run.
    size_t kept = 1;
    for (size_t i = 1; i < n; ++i) {
      const uint8_t* r = records.data() + i * width;
      if (std::memcmp(r, records.data() + (kept - 1) * width, ks) == 0) continue;
      if (kept != i) std::memcpy(records.data() + kept * width, r, width);
      ++kept;
    }
    count = kept;
  }
  if (descending_) {
    for (size_t i = 0; i < count; ++i) {
      uint8_t* r = records.data() + i * width;
      for (size_t b = 0; b < ks; ++b) r[b] = static_cast<uint8_t>(~r[b]);
    }
  }
  auto write_item = [&](uint8_t* it, uint32_t child, const uint8_t* record) {
    Put32(it, child);
    uint32_t number;  // big-endian in the record
    std::memcpy(&number, record + ks, 4);
    Put32(it + 4, __builtin_bswap32(number));
    std::memcpy(it + ntx::kItemHeader, record, ks);
    // Sorted in a German sequence's places, written as the bytes.
    if (places_ != nullptr) ToBytes(*places_, it + ntx::kItemHeader, ks);
  };

  // Level by level, lowest first: pages of a level hold as even a share of
  // its items as the fewest pages allow; the item between two pages moves up.
  // Pages are left an eighth empty so that later inserts seldom split them.
  const size_t fill = static_cast<size_t>(max_items_ - max_items_ / 8);
  const size_t per_page = fill + 1;
  auto pages_of = [&](size_t level_n) {
    size_t pages = (level_n + per_page) / per_page;
    if (pages > 1 && (level_n - (pages - 1)) / pages < static_cast<size_t>(half_)) {
      // Few pages: fill them fuller rather than below the fewest keys a page
      // may hold.
      pages = (level_n + max_items_ + 1) / (max_items_ + 1);
    }
    return pages;
  };
  // The size of the tree first, so that an index too big for the format is
  // refused before anything is written.
  uint64_t tree_pages = 0;
  for (size_t level_n = count;;) {
    const size_t pages = pages_of(level_n);
    tree_pages += pages;
    if (pages == 1) break;
    level_n = pages - 1;
  }
  if ((tree_pages + 2) * kPageSize > UINT32_MAX) {
    return Status::InvalidArgument(file_.path().string() + ": too many keys for one index");
  }

  // The mark stays until the clean header with the new root is written.
  BumpVersion();
  Status s = WriteHeader(true);
  // Pages go out a few megabytes at a time from one buffer that stays in
  // the processor's cache, not from one buffer of the whole tree.
  // Every page FillPage makes whole before it goes out: left uninitialised.
  constexpr size_t kWriteChunk = size_t{4} << 20;
  const std::unique_ptr<uint8_t[]> out(new uint8_t[kWriteChunk]);
  size_t used = 0;
  uint64_t written = 0;
  auto write_out = [&] {
    if (s.ok() && used > 0) s = file_.WriteAt(kPageSize + written, out.get(), used);
    written += used;
    used = 0;
  };
  uint64_t next_page = kPageSize;
  std::vector<uint32_t> level_items;  // above the leaves: indexes of the records
  std::vector<uint32_t> children;     // pages below the current level's items
  std::vector<uint8_t> items(static_cast<size_t>(max_items_ + 1) * item_size_);
  for (bool leaves = true; s.ok(); leaves = false) {
    const size_t level_n = leaves ? count : level_items.size();
    const size_t pages = pages_of(level_n);
    const size_t keys = level_n - (pages - 1);
    const size_t base = keys / pages, extra = keys % pages;
    std::vector<uint32_t> up_items, up_children;
    up_items.reserve(pages);
    up_children.reserve(pages);
    size_t pos = 0, child = 0;
    for (size_t pg = 0; pg < pages && s.ok(); ++pg) {
      const size_t page_keys = base + (pg < extra ? 1 : 0);
      for (size_t i = 0; i < page_keys; ++i, ++pos) {
        const size_t record = leaves ? pos : level_items[pos];
        write_item(items.data() + i * item_size_, leaves ? 0 : children[child++],
                   records.data() + record * width);
      }
      const uint32_t rightmost = leaves ? 0 : children[child++];
      FillPage(out.get() + used, items.data(), static_cast<int>(page_keys), rightmost);
      used += kPageSize;
      if (used == kWriteChunk) write_out();
      up_children.push_back(static_cast<uint32_t>(next_page));
      next_page += kPageSize;
      if (pg + 1 < pages)
        up_items.push_back(static_cast<uint32_t>(leaves ? pos : level_items[pos]));
      if (pg + 1 < pages) ++pos;
    }
    if (pages == 1) break;
    level_items = std::move(up_items);
    children = std::move(up_children);
  }
  write_out();
  if (s.ok()) s = file_.Truncate(next_page);
  pages_.Clear();
  dirty_order_.clear();
  ++generation_;
  stack_.clear();
  if (!s.ok()) return Fail(s);
  // The pages are read again when first asked for: the whole file at once
  // where nobody else can change it.
  read_whole_ = false;
  root_ = static_cast<uint32_t>(next_page - kPageSize);
  free_head_ = 0;
  own_free_.clear();
  foreign_free_.clear();
  foreign_read_ = true;  // no list left
  file_end_ = next_page;
  return WriteHeader(false);
}
}  // namespace plat::table
