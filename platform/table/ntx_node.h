#pragma once
// The B-tree pages of an NTX index (layout in ntx_format.h) as the tree
// code sees them: a way down (frames), the keys that bound a page, and the
// keys as big-endian words. NtxIndex reads and writes the page layout
// through small inline members (Count, Item, Child, Rec, Key: ntx_index.h);
// ntx_node.cpp validates a page as read, judges its sequence and its
// bounds, and puts items in and out of it.

#include <cstdint>
#include <cstring>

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

}  // namespace plat::table::ntx
