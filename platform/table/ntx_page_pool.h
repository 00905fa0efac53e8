#pragma once
// The pages of one NTX index in memory: a page as read or changed, and the
// pool they come from and go back to. The pool only keeps pages; NtxIndex
// reads them (ReadPage), marks them changed (MarkDirty), takes and frees
// them (AllocPage, FreePage) and writes them out (WriteChanges), in
// ntx_page_pool.cpp. One pool belongs to one NtxIndex, so to one thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/table/big_buffer.h"
#include "platform/table/ntx_format.h"

namespace plat::table::ntx {

struct Page {
  uint8_t data[kPageSize];
  bool dirty = false;
  // Whether its keys follow our sequence, judged once, when a change would
  // first write into it after it was read: 0 not yet, 1 they do, 2 they do
  // not (another program's collation), and the change is refused. Reads
  // never pay for it.
  mutable uint8_t sequence = 0;
  // Whether its first and last keys lie within the bounds judged_low and
  // judged_high name (see Bounds), judged once per page and bounds.
  bool bounded = false;
  uint32_t stamp = 0;  // new at every read and change: see CheckAppended
  // New at every read and new page, not at a change: our own changes keep
  // every page within the bounds its parent gives.
  uint32_t read_stamp = 0;
  uint64_t judged_low = 0, judged_high = 0;
  // The inner page (as read at parent_stamp) and child place it was last
  // judged under: a page that another place leads to while that one still
  // does is damage.
  const Page* parent = nullptr;
  uint32_t parent_stamp = 0;
  int child = 0;
};

// Cached pages by page number: a lookup is one index, not a hash. Pages
// come from blocks of the cache's own and go back to it, not to the heap: a
// page is bigger than the allocator's small sizes, and asking it for one on
// every page read or split cost more than the page's work. Past the first
// block, which a small index never outgrows, blocks come from huge pages:
// a large tree then costs one fault per 2 MiB, not one per 4 kB, and fewer
// misses of the address cache while it is searched.
class PageCache {
 public:
  Page* Find(uint32_t offset) const {
    const size_t i = offset / kPageSize;
    return i < slots_.size() ? slots_[i] : nullptr;
  }
  // A page for `offset` with undefined bytes, not dirty, in place of any
  // cached one (whose pointer is no longer valid).
  Page* Take(uint32_t offset) {
    const size_t i = offset / kPageSize;
    if (i >= slots_.size()) slots_.resize(i + 1 + i / 4, nullptr);
    Page* page = NewPage();
    if (slots_[i] != nullptr) {
      Retire(slots_[i]);
      ++epoch_;
    } else {
      ++count_;
    }
    page->dirty = false;
    page->sequence = 0;
    page->bounded = false;
    page->parent = nullptr;
    slots_[i] = page;
    return page;
  }
  // A page not in the cache yet, for bytes about to be read into it: Put
  // puts it in, at an offset where none is cached, or GiveBack returns it.
  Page* Loose() { return NewPage(); }
  void Put(uint32_t offset, Page* page) {
    const size_t i = offset / kPageSize;
    if (i >= slots_.size()) slots_.resize(i + 1 + i / 4, nullptr);
    page->dirty = false;
    page->sequence = 0;
    page->bounded = false;
    page->parent = nullptr;
    slots_[i] = page;
    ++count_;
  }
  void GiveBack(Page* page) { Retire(page); }
  void Clear() {
    ++epoch_;
    for (Page*& p : slots_) {
      if (p != nullptr) Retire(p);
      p = nullptr;
    }
    count_ = 0;
  }
  void DropClean() {
    ++epoch_;
    for (Page*& p : slots_) {
      if (p != nullptr && !p->dirty) {
        Retire(p);
        p = nullptr;
        --count_;
      }
    }
  }
  size_t size() const { return count_; }
  // A page that leaves the cache: its stamp no longer names what it held,
  // for the children that noted it as their parent.
  void Retire(Page* page) {
    page->read_stamp = 0;
    free_.push_back(page);
  }
  // Moves whenever a page found before may have left the cache, so that a
  // page pointer kept since is no longer valid.
  uint64_t epoch() const { return epoch_; }

 private:
  static constexpr size_t kFirstBlockPages = 256;
  static constexpr size_t kBigBlockBytes = size_t{2} << 20;
  Page* NewPage() {
    if (!free_.empty()) {
      Page* p = free_.back();
      free_.pop_back();
      return p;
    }
    if (block_used_ == block_pages_) {
      if (first_block_ == nullptr) {
        first_block_ = std::make_unique_for_overwrite<Page[]>(kFirstBlockPages);
        block_ = first_block_.get();
        block_pages_ = kFirstBlockPages;
      } else {
        big_blocks_.push_back(std::make_unique<BigBuffer>(kBigBlockBytes));
        block_ = reinterpret_cast<Page*>(big_blocks_.back()->data());
        block_pages_ = kBigBlockBytes / sizeof(Page);
      }
      block_used_ = 0;
    }
    return new (&block_[block_used_++]) Page;
  }
  std::vector<Page*> slots_;
  std::unique_ptr<Page[]> first_block_;
  std::vector<std::unique_ptr<BigBuffer>> big_blocks_;
  Page* block_ = nullptr;
  size_t block_pages_ = 0;
  std::vector<Page*> free_;
  size_t block_used_ = 0;
  size_t count_ = 0;
  uint64_t epoch_ = 0;
};

// PrefetchBytes (prefetch.h) of a page, in a loop of its own: GCC builds
// the descents around this form with about 30 instructions a seek fewer.
inline void PrefetchPage(const uint8_t* page) {
#pragma GCC unroll 16
  for (size_t at = 0; at < kPageSize; at += 64) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(page[at]));
#else
    __builtin_prefetch(page + at);
#endif
  }
}

}  // namespace plat::table::ntx
