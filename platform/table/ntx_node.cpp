// NtxIndex: one B-tree page: validated as read, its keys judged for our
// sequence and within the bounds its parent gives, items put in and taken out.

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/table/ntx_index.h"

namespace plat::table {
namespace {

using ntx::BigEndianWord;
using ntx::Bounds;
using ntx::Frame;
using ntx::Get16;
using ntx::Page;
using ntx::Put16;
using ntx::Put32;

}  // namespace

Status NtxIndex::ValidatePage(uint32_t offset, const uint8_t* p) const {
  const int n = Count(p);
  if (n > max_items_) return Corrupt("page " + std::to_string(offset) + " holds too many keys");
  const int last_slot = static_cast<int>(kPageSize) - item_size_;
  // Every slot, the free ones too: an insert takes the slot after the last
  // key, a split or merge rewrites them all.
  // No two slots share bytes either: an insert into a free slot that is a
  // live item's bytes would overwrite that entry. Slots where every writer
  // puts them, one per item place, are told apart by their place alone.
  uint64_t places[2] = {0, 0};  // items of 9 bytes at least: fewer than 128 places
  bool on_places = true;
  for (int i = 0; i <= max_items_; ++i) {
    const int o = Get16(p + 2 + 2 * i);
    if (o < first_slot_ || o > last_slot) {
      return Corrupt("page " + std::to_string(offset) + " has a bad item offset");
    }
    const int d = o - first_slot_;
    const int place = d / item_size_;
    if (place * item_size_ != d) {
      on_places = false;
      continue;
    }
    uint64_t& word = places[place >> 6];
    const uint64_t bit = uint64_t{1} << (place & 63);
    if ((word & bit) != 0)
      return Corrupt("page " + std::to_string(offset) + " has items that overlap");
    word |= bit;
  }
  if (!on_places) {
    uint16_t slots[kPageSize / (ntx::kItemHeader + 1)];
    for (int i = 0; i <= max_items_; ++i) slots[i] = Get16(p + 2 + 2 * i);
    std::sort(slots, slots + max_items_ + 1);
    for (int i = 0; i < max_items_; ++i) {
      if (slots[i + 1] - slots[i] < item_size_) {
        return Corrupt("page " + std::to_string(offset) + " has items that overlap");
      }
    }
  }
  const bool leaf = Child(p, 0) == 0;
  for (int i = 0; i <= n; ++i) {
    const uint32_t c = Child(p, i);
    if ((c == 0) != leaf || c % kPageSize != 0) {
      return Corrupt("page " + std::to_string(offset) + " has a bad child offset");
    }
    // Record number 0 is the walk's end: taken as an entry, it would cut
    // every walk short there without a word.
    if (i < n && Rec(p, i) == 0) {
      return Corrupt("page " + std::to_string(offset) + " has a key without a record");
    }
  }
  return Status::Ok();
}

namespace {

// Keys of sixteen bytes and more, neighbours told apart by their first two
// words where they can be, the direction fixed: names of one stem agree in
// their first eight bytes.
template <bool kDescending, typename KeyAt>
bool InSequenceByWords(int n, size_t size, KeyAt key_at) {
  const uint8_t* before = key_at(0);
  uint64_t b0 = BigEndianWord(before), b1 = BigEndianWord(before + 8);
  for (int i = 1; i < n; ++i) {
    const uint8_t* key = key_at(i);
    const uint64_t w0 = BigEndianWord(key), w1 = BigEndianWord(key + 8);
    if (w0 != b0) {
      if (kDescending ? w0 > b0 : w0 < b0) return false;
    } else if (w1 != b1) {
      if (kDescending ? w1 > b1 : w1 < b1) return false;
    } else {
      const int c = CompareKeyBytes(before + 16, key + 16, size - 16);
      if (kDescending ? c < 0 : c > 0) return false;
    }
    before = key;
    b0 = w0;
    b1 = w1;
  }
  return true;
}

}  // namespace

bool NtxIndex::InSequence(const uint8_t* p) const {
  const int n = Count(p);
  const size_t size = static_cast<size_t>(key_size_);
  if (size >= 16 && n > 0) {
    const auto key_at = [&](int i) { return Key(p, i); };
    return descending_ ? InSequenceByWords<true>(n, size, key_at)
                       : InSequenceByWords<false>(n, size, key_at);
  }
  if (size >= 8) {
    // Every seek pays for this once per page read: the first eight bytes
    // of two keys as one number tell most neighbours apart.
    uint64_t before = BigEndianWord(Key(p, 0));
    for (int i = 1; i < n; ++i) {
      const uint8_t* key = Key(p, i);
      const uint64_t word = BigEndianWord(key);
      if (word != before) {
        if (descending_ ? word > before : word < before) return false;
      } else {
        const int c = CompareKeyBytes(Key(p, i - 1) + 8, key + 8, size - 8);
        if (descending_ ? c < 0 : c > 0) return false;
      }
      before = word;
    }
    return true;
  }
  for (int i = 1; i < n; ++i) {
    const int c = CompareKeyBytes(Key(p, i - 1), Key(p, i), size);
    if (descending_ ? c < 0 : c > 0) return false;
  }
  return true;
}

Status NtxIndex::PageSequence(uint32_t offset) const {
  const Page* page = pages_.Find(offset);
  if (page == nullptr) return Status::Ok();
  if (page->sequence == 0) page->sequence = InSequence(page->data) ? 1 : 2;
  if (page->sequence == 1) return Status::Ok();
  return Status::NotSupported(file_.path().string() + ": page " + std::to_string(offset) +
                              " holds keys out of sequence");
}

namespace {

// Blanks, digits and letters of one case stand in the bytes' order in every
// code page's sorting rule; umlauts, signs, and upper case beside lower case
// do not.
bool SortedAlikeEverywhere(uint8_t a, uint8_t b) {
  const auto rank = [](uint8_t c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return 1;
    if (c >= 'A' && c <= 'Z') return 2;
    if (c >= 'a' && c <= 'z') return 3;
    return -1;
  };
  const int x = rank(a), y = rank(b);
  return x >= 0 && y >= 0 && x + y != 5;
}

}  // namespace

Bounds NtxIndex::PathBounds(const std::vector<Frame>& path, size_t level) const {
  Bounds b;
  for (size_t i = 0; i < level; ++i) {
    const Page* page = pages_.Find(path[i].page);
    if (page == nullptr) return Bounds{};
    b = ChildBounds(b, path[i].page, page, path[i].idx);
  }
  return b;
}

Status NtxIndex::JudgeBounds(uint32_t offset, Page* page, const Bounds& b) {
  const uint8_t* p = page->data;
  // The inner page whose child place led here: the one of the two bounds
  // that names this page there.
  const Page* parent = nullptr;
  int child = 0;
  if (b.high_page != nullptr && Child(b.high_page->data, static_cast<int>(b.high & 0xFFFF)) == offset) {
    parent = b.high_page;
    child = static_cast<int>(b.high & 0xFFFF);
  } else if (b.low_page != nullptr &&
             Child(b.low_page->data, static_cast<int>(b.low & 0xFFFF) + 1) == offset) {
    parent = b.low_page;
    child = static_cast<int>(b.low & 0xFFFF) + 1;
  }
  if (parent != nullptr) {
    // One page, one parent entry: the places beside the one the way took,
    // or the place it was judged under before, leading to it too, it stands
    // in two, met twice by every walk and changed through either.
    const int n = Count(parent->data);
    bool twice = (child > 0 && Child(parent->data, child - 1) == offset) ||
                 (child < n && Child(parent->data, child + 1) == offset);
    const Page* was = page->parent;
    if (!twice && was != nullptr && (was != parent || page->child != child) &&
        was->read_stamp == page->parent_stamp) {
      twice = !IsLeaf(was->data) && page->child <= Count(was->data) &&
              Child(was->data, page->child) == offset;
    }
    if (twice) {
      return Status::Corruption(file_.path().string() + ": page " + std::to_string(offset) +
                                " stands under two parent entries");
    }
    page->parent = parent;
    page->parent_stamp = parent->read_stamp;
    page->child = child;
  }
  const int n = Count(p);
  const size_t size = static_cast<size_t>(key_size_);
  const uint8_t* outside = nullptr;
  const uint8_t* bound = nullptr;
  if (n > 0 && b.low != 0) {
    const uint8_t* low = Key(b.low_page->data, static_cast<int>(b.low & 0xFFFF));
    const int c = CompareKeyBytes(Key(p, 0), low, size);
    if (descending_ ? c > 0 : c < 0) outside = Key(p, 0), bound = low;
  }
  if (outside == nullptr && n > 0 && b.high != 0) {
    const uint8_t* high = Key(b.high_page->data, static_cast<int>(b.high & 0xFFFF));
    const int c = CompareKeyBytes(Key(p, n - 1), high, size);
    if (descending_ ? c < 0 : c > 0) outside = Key(p, n - 1), bound = high;
  }
  if (outside == nullptr) {
    page->bounded = true;
    page->judged_low = b.low;
    page->judged_high = b.high;
    return Status::Ok();
  }
  // Out of the bounds by our byte order. Where the first byte that differs
  // sorts alike in every rule, no program's sequence puts it there: the
  // tree is damaged. Otherwise it may be another program's sequence.
  size_t at = 0;
  while (at < size && outside[at] == bound[at]) ++at;
  const std::string where = file_.path().string() + ": page " + std::to_string(offset) +
                            " holds keys outside the bounds its parent gives";
  if (at < size && !SortedAlikeEverywhere(outside[at], bound[at])) {
    return Status::NotSupported(where + " (keys out of sequence)");
  }
  return Status::Corruption(where);
}

bool NtxIndex::ChildrenDistinct(const uint8_t* p) const {
  const int n = std::min(Count(p), max_items_);
  uint32_t children[kPageSize / (ntx::kItemHeader + 1) + 1];
  for (int i = 0; i <= n; ++i) children[i] = Child(p, i);
  std::sort(children, children + n + 1);
  return std::adjacent_find(children, children + n + 1) == children + n + 1;
}

void ntx::PageLayout::InsertItemAt(uint8_t* p, int i, const uint8_t* item) const {
  const int n = Count(p);
  uint8_t* offs = p + 2;
  const uint16_t slot = Get16(offs + 2 * (n + 1));
  std::memmove(offs + 2 * (i + 1), offs + 2 * i, 2 * (n + 1 - i));
  Put16(offs + 2 * i, slot);
  std::memcpy(p + slot, item, item_size_);
  Put16(p, static_cast<uint16_t>(n + 1));
}

uint8_t* ntx::PageLayout::GatherItems(const uint8_t* p, int first, int end, uint8_t* to) const {
  const unsigned size = static_cast<unsigned>(item_size_);
  const uint8_t* offsets = p + 2;
  for (int i = first; i < end;) {
    // Items in slots one after the other, as a page is laid out, in one copy.
    const unsigned start = Get16(offsets + 2 * i);
    unsigned expect = start + size;
    int next = i + 1;
    while (next < end && Get16(offsets + 2 * next) == expect) {
      ++next;
      expect += size;
    }
    const size_t bytes = expect - start;
    std::memcpy(to, p + start, bytes);
    to += bytes;
    i = next;
  }
  return to;
}

void ntx::PageLayout::RemoveItemAt(uint8_t* p, int i) const {
  const int n = Count(p);
  uint8_t* offs = p + 2;
  const uint16_t slot = Get16(offs + 2 * i);
  std::memmove(offs + 2 * i, offs + 2 * (i + 1), 2 * (n - i));
  Put16(offs + 2 * n, slot);
  Put16(p, static_cast<uint16_t>(n - 1));
}

void ntx::PageLayout::SetPageLayout(int key_size, int item_size, int max_items) {
  key_size_ = key_size;
  item_size_ = item_size;
  max_items_ = max_items;
  half_ = max_items / 2;
  first_slot_ = ntx::FirstSlotOffset(max_items);
  page_head_.assign(static_cast<size_t>(first_slot_), 0);
  for (int k = 0; k <= max_items_; ++k) {
    Put16(page_head_.data() + 2 + 2 * k, static_cast<uint16_t>(first_slot_ + k * item_size_));
  }
}

void ntx::PageLayout::FillPage(uint8_t* p, const uint8_t* items, int n, uint32_t rightmost) const {
  // Every byte of the page: the slots' offsets, the items, the link and
  // zeros after it.
  std::memcpy(p, page_head_.data(), static_cast<size_t>(first_slot_));
  Put16(p, static_cast<uint16_t>(n));
  const size_t used = static_cast<size_t>(first_slot_) + static_cast<size_t>(n) * item_size_;
  if (n > 0) std::memcpy(p + first_slot_, items, used - static_cast<size_t>(first_slot_));
  Put32(p + used, rightmost);
  std::memset(p + used + 4, 0, kPageSize - used - 4);
}

std::string NtxIndex::NormalizeKey(std::string_view key) const {
  std::string k(key.substr(0, static_cast<size_t>(key_size_)));
  k.resize(static_cast<size_t>(key_size_), ' ');
  return k;
}
}  // namespace plat::table
