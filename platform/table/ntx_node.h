#pragma once
// The B-tree pages of an NTX index (layout in ntx_format.h) as the tree
// code sees them: a way down (frames), the keys that bound a page, and the
// keys as big-endian words, and the page layout (PageLayout: Count, Item,
// Child, Rec, Key), through which NtxIndex reads and writes its pages;
// ntx_node.cpp validates a page as read, judges its sequence and its
// bounds, and puts items in and out of it.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/table/ntx_page_pool.h"

namespace plat::table::ntx {

struct Frame {
  uint32_t page;
  int idx;  // key index on the top frame; child index on the frames below
};

// The keys that bound a page's keys on the way down: the parent's entries
// left and right of the child pointer taken, or further up where the child
// is a page's first or last. Each is named by its page's read stamp and its
// index (0: no bound), and read from `low_page` and `high_page`.
struct Bounds {
  uint64_t low = 0, high = 0;
  const Page* low_page = nullptr;
  const Page* high_page = nullptr;
};

inline uint64_t BoundRef(const Page* page, int idx) {
  return uint64_t{page->read_stamp} << 16 | static_cast<uint16_t>(idx);
}

inline uint64_t BigEndianWord(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The layout of one file's pages: the sizes of a page's parts, from its
// header, and the page's items read and written through them. NtxIndex
// works on its pages through these.
class PageLayout {
 public:
  int Count(const uint8_t* p) const { return ntx::Get16(p); }
  uint8_t* Item(uint8_t* p, int i) const { return p + ntx::Get16(p + 2 + 2 * i); }
  const uint8_t* Item(const uint8_t* p, int i) const { return p + ntx::Get16(p + 2 + 2 * i); }
  uint32_t Child(const uint8_t* p, int i) const { return ntx::Get32(Item(p, i)); }
  uint32_t Rec(const uint8_t* p, int i) const { return ntx::Get32(Item(p, i) + 4); }
  const uint8_t* Key(const uint8_t* p, int i) const { return Item(p, i) + ntx::kItemHeader; }
  bool IsLeaf(const uint8_t* p) const { return Child(p, 0) == 0; }
  void InsertItemAt(uint8_t* p, int i, const uint8_t* item) const;
  void RemoveItemAt(uint8_t* p, int i) const;
  // Items [first, end) of page `p` in their order to `to`; returns the end
  // of what it wrote.
  uint8_t* GatherItems(const uint8_t* p, int first, int end, uint8_t* to) const;
  void FillPage(uint8_t* p, const uint8_t* items, int n, uint32_t rightmost) const;
  // The sizes of a page's parts, and page_head_ to match.
  void SetPageLayout(int key_size, int item_size, int max_items);
  // The next page of the free list named by free page `p`: the child pointer
  // of its first item, as every writer of the format keeps it; 1 (no page
  // offset) when the page does not look like a free page.
  uint32_t FreeLink(const uint8_t* p) const {
    const int o = ntx::Get16(p + 2);
    if (o < first_slot_ || o > static_cast<int>(kPageSize) - item_size_) return 1;
    return ntx::Get32(p + o);
  }

 protected:
  int key_size_ = 0;
  int item_size_ = 0;
  int max_items_ = 0;
  int half_ = 0;
  int first_slot_ = 0;
  std::vector<uint8_t> page_head_;  // a page's first first_slot_ bytes, no keys: see FillPage
};

}  // namespace plat::table::ntx
