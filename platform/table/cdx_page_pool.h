#pragma once
// The decoded pages of one CDX tag: each page as a Node with what has been
// judged of it, kept by page number, what the tag's pages take in memory
// against the budgets (Budgets), and the free-page handling of the
// file (pages taken from the end or from the free list this handle filled,
// pages given back to it). Reading, writing and dirty tracking are
// CdxTag's (cdx_page_pool.cpp), over these.
// A PageCache belongs to its tag, so to one thread.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/result.h"
#include "platform/table/cdx_format.h"
#include "platform/table/cdx_header.h"
#include "platform/table/cdx_node.h"

namespace plat::table::cdx {

// Decoded leaves are dropped once the cache holds about this many bytes;
// interior nodes stay.
inline constexpr size_t kCacheBudget = size_t{64} << 20;

// What a decoded node costs in memory, roughly.
inline size_t NodeBytes(const Node& n) { return n.keys.size() + n.count() * 8 + 96; }

// One page in the cache: its node, whether it is changed, and the
// judgements made of it (cdx_node.cpp).

struct CachedNode {
  Node node;
  bool dirty = false;
  bool fresh = false;  // a new page: written before the old pages that point at it
  // Whether its keys follow our sequence, judged as it is decoded: 1 they
  // do, 2 they do not (another program's collation): seeks and changes
  // through it are refused.
  mutable uint8_t sequence = 0;
  // Whether its keys lie within the parent entries `lower` (exclusive)
  // and `upper` (its last entry itself) it was last reached by: 0 not
  // judged yet, 1 they do, 2 they do not (damage). Judged again when the
  // page is reached by other entries.
  uint8_t bounds = 0;
  Bound lower, upper;
  // Whether its own sibling links can be its neighbours' (not itself, no
  // header, inside the file, the same level, naming it back): 0 not judged
  // yet, 1 they can, 2 they cannot, and it takes no write.
  uint8_t links = 0;
  // A leaf whose one change since its bytes in Budgets::blocks is the entry at
  // `changed_at`, renumbered (RenumberLocked), inserted or erased: written
  // from those bytes, the entries around it encoded, not the whole leaf.
  enum class OneChange : uint8_t { kNone, kRenumbered, kInserted, kErased };
  OneChange one_change = OneChange::kNone;
  size_t changed_at = 0;
  uint32_t stamp = 0;  // new at every read and change: see CheckAppended
  // The id of the block in Budgets::blocks whose bytes at this page are the ones
  // the node was decoded from or last written as; 0 when none.
  uint64_t image = 0;
};

// Decoded pages by page number (offset / kPageSize), in chunks of 1024
// slots allocated as pages in their range appear: a lookup is two indexes,
// and a tag whose pages lie far into a large file costs little.
class PageCache {
 public:
  CachedNode* find(uint32_t page) const {
    const size_t i = page / kPageSize;
    const size_t c = i / kChunk;
    return c < chunks_.size() && chunks_[c] ? (*chunks_[c])[i % kChunk].get() : nullptr;
  }
  CachedNode* at(uint32_t page) const { return find(page); }
  void insert(uint32_t page, std::unique_ptr<CachedNode> node) {
    const size_t i = page / kPageSize;
    const size_t c = i / kChunk;
    if (c >= chunks_.size()) chunks_.resize(c + 1);
    if (!chunks_[c]) chunks_[c] = std::make_unique<Chunk>();
    auto& slot = (*chunks_[c])[i % kChunk];
    if (!slot) ++count_;
    Recycle(std::move(slot));
    slot = std::move(node);
  }
  void erase(uint32_t page) {
    const size_t i = page / kPageSize;
    const size_t c = i / kChunk;
    if (c < chunks_.size() && chunks_[c] && (*chunks_[c])[i % kChunk]) {
      Recycle(std::move((*chunks_[c])[i % kChunk]));
      --count_;
    }
  }
  void clear() {
    for (auto& chunk : chunks_) {
      if (!chunk) continue;
      for (auto& slot : *chunk) Recycle(std::move(slot));
    }
    chunks_.clear();
    count_ = 0;
  }
  // A blank node for a page about to be read or made. Nodes the cache
  // dropped come back with their buffers: a decoded node's buffers are
  // too big for the allocator's quick sizes, and after many nodes came
  // and went it took longer to hand out one than to decode the page.
  std::unique_ptr<CachedNode> Blank() {
    if (spare_.empty()) return std::make_unique<CachedNode>();
    std::unique_ptr<CachedNode> c = std::move(spare_.back());
    spare_.pop_back();
    c->dirty = c->fresh = false;
    c->sequence = 0;
    c->bounds = 0;
    c->lower = c->upper = Bound{};
    c->links = 0;
    c->one_change = CachedNode::OneChange::kNone;
    c->image = 0;
    Node& n = c->node;
    n.attributes = cdx::kAttrLeaf;
    n.left = n.right = cdx::kNoPage;
    n.key_length = 0;
    n.keys.clear();
    n.recnos.clear();
    n.children.clear();
    n.key_bytes = -1;
    return c;
  }
  bool empty() const { return count_ == 0; }
  size_t Bytes() const {
    size_t total = 0;
    for (const auto& chunk : chunks_) {
      if (!chunk) continue;
      for (const auto& slot : *chunk) {
        if (slot) total += NodeBytes(slot->node);
      }
    }
    return total;
  }
  // Drops clean leaves, going round from where the last call stopped,
  // until `bytes` (the cache's size) is down to `target`; returns it.
  size_t EvictLeaves(size_t bytes, size_t target) {
    const size_t slots = chunks_.size() * kChunk;
    for (size_t n = 0; n < slots && bytes > target; ++n) {
      cursor_ = cursor_ + 1 < slots ? cursor_ + 1 : 0;
      const auto& chunk = chunks_[cursor_ / kChunk];
      if (!chunk) continue;
      auto& slot = (*chunk)[cursor_ % kChunk];
      if (slot && slot->node.leaf() && !slot->dirty) {
        bytes -= std::min(bytes, NodeBytes(slot->node));
        Recycle(std::move(slot));
        --count_;
      }
    }
    return bytes;
  }

 private:
  static constexpr size_t kChunk = 1024;
  static constexpr size_t kSpares = 256;
  void Recycle(std::unique_ptr<CachedNode> node) {
    if (node && spare_.size() < kSpares) spare_.push_back(std::move(node));
  }
  using Chunk = std::array<std::unique_ptr<CachedNode>, kChunk>;
  std::vector<std::unique_ptr<CachedNode>> spare_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  size_t count_ = 0;
  size_t cursor_ = 0;
};

// A block of the file read ahead (kReadBlock bytes), whose pages are the
// bytes the cached nodes were decoded from.
struct Block {
  std::unique_ptr<uint8_t[]> bytes;  // kReadBlock bytes, `size` of them read
  size_t size;
  uint64_t id;  // new whenever the bytes come from the file
};

// What a tag's pages take in memory, held to the budgets: the blocks read
// ahead, by block number, and the decoded nodes (kCacheBudget).
struct Budgets {
  uint64_t block_ids = 0;  // the last Block::id handed out
  std::unordered_map<uint64_t, Block> blocks;
  size_t cache_bytes = 0;  // decoded nodes, roughly
  size_t raw_bytes = 0;    // read-ahead blocks
  void Clear() {
    blocks.clear();
    cache_bytes = 0;
    raw_bytes = 0;
  }
};

// Hands out `count` consecutive new pages at the end of the file; returns
// the first.
Result<uint32_t> AllocPages(Shared* shared, uint32_t count);
// One page: the head of the file's free-page list when this handle put it
// there (own_free), else a new one at the end, the list left as it stands.
// REQUIRES: the write lock.
Result<uint32_t> TakePage(Shared* shared);
// The head of the free list, moved on, when this handle put it there; 0
// otherwise, and the list stays as it is: another program's list is
// neither followed nor repaired (cdx_proofs.cpp).
uint32_t TakeOwnFreePage(Shared* shared);
// Hands out `count` pages for a new tree: pages this handle freed first,
// then new ones at the end of the file.
Result<std::vector<uint32_t>> TakePages(Shared* shared, size_t count);
// Chains pages no tree uses any more into the file's free-page list (each
// page's first 4 bytes name the next, little-endian; 0 ends the list).
// The mark that publishes the new head follows with WriteMark.
Status ReleasePages(Shared* shared, std::vector<uint32_t> pages);

}  // namespace plat::table::cdx
