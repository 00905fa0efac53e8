#include "platform/table/cdx_page_pool.h"

// The pages of a tag: read ahead in blocks and decoded into the cache,
// new ones made, changed ones written back children first, and the pages
// of the file handed out and given back.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/table/cdx_tag.h"

namespace plat::table {

namespace cdx {

Result<uint32_t> AllocPages(Shared* shared, uint32_t count) {
  if (shared->next_page == 0) {
    Result<uint64_t> size = shared->file.Size();
    if (!size.ok()) return size.status();
    shared->next_page = (*size + kPageSize - 1) / kPageSize * kPageSize;
    shared->end_seen = *size;
  }
  const uint64_t page = shared->next_page;
  if (page + uint64_t{count} * kPageSize > 0xFFFFFE00u) {
    return Status::IoError(shared->file.path().string() + ": index file full");
  }
  shared->next_page += uint64_t{count} * kPageSize;
  return static_cast<uint32_t>(page);
}

Result<uint32_t> TakePage(Shared* shared) {
  const uint32_t page = TakeOwnFreePage(shared);
  if (page != 0) return page;
  return AllocPages(shared, 1);
}

namespace {

// The pages of the free list beneath those this handle put there, each
// once: a list that loops, leaves the file or names no page ends there.
Status ReadForeignFree(Shared* shared) {
  if (shared->foreign_read) return Status::Ok();
  Result<uint64_t> size = shared->file.Size();
  if (!size.ok()) return size.status();
  std::vector<uint32_t>& listed = shared->foreign_free;
  listed.clear();
  uint32_t at = shared->free_head;
  for (size_t own = 0; own <= shared->own_free.size(); ++own) {
    const auto next = shared->own_free.find(at);
    if (next == shared->own_free.end()) break;
    at = next->second;
  }
  const uint64_t pages = std::max<uint64_t>(*size, shared->next_page) / kPageSize;
  for (uint64_t n = 0; n <= pages && at != 0 && at != kNoPage && at % kPageSize == 0; ++n) {
    const auto place = std::lower_bound(listed.begin(), listed.end(), at);
    if (place != listed.end() && *place == at) break;
    listed.insert(place, at);
    uint8_t link[4];
    if (uint64_t{at} + sizeof link > *size) break;  // past the end: it names no further page
    Status s = shared->file.ReadAt(at, link, sizeof link);
    if (!s.ok()) return s;
    at = Get32(link);
  }
  shared->foreign_read = true;
  return Status::Ok();
}

}  // namespace

Status ReleasePages(Shared* shared, std::vector<uint32_t> pages) {
  if (Status s = ReadForeignFree(shared); !s.ok()) return s;
  // Highest first, so that the list hands them out in ascending order.
  std::sort(pages.begin(), pages.end(), std::greater<>());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  for (uint32_t page : pages) {
    // A whole page: one handed out and freed before it was ever written may
    // lie past the end of the file.
    uint8_t bytes[kPageSize] = {};
    const bool listed = std::binary_search(shared->foreign_free.begin(),
                                           shared->foreign_free.end(), page);
    // A page the other list names already ends that list here, free.
    const uint32_t link = listed ? 0 : shared->free_head;
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(link >> (8 * i));
    Status s = shared->file.WriteAt(page, bytes, sizeof bytes);
    if (!s.ok()) return s;
    if (listed) continue;
    shared->own_free[page] = shared->free_head;
    shared->free_head = page;
  }
  return Status::Ok();
}

// Hands out `count` pages for a new tree: pages this handle freed first,
// then new ones at the end of the file.
Result<std::vector<uint32_t>> TakePages(cdx::Shared* shared, size_t count) {
  std::vector<uint32_t> pages;
  pages.reserve(count);
  while (pages.size() < count) {
    const uint32_t page = cdx::TakeOwnFreePage(shared);
    if (page == 0) break;
    pages.push_back(page);
  }
  if (count > pages.size()) {
    const size_t rest = count - pages.size();
    Result<uint32_t> first = cdx::AllocPages(shared, static_cast<uint32_t>(rest));
    if (!first.ok()) return first.status();
    for (size_t i = 0; i < rest; ++i)
      pages.push_back(*first + static_cast<uint32_t>(i * cdx::kPageSize));
  }
  return pages;
}

}  // namespace cdx

namespace {

constexpr uint64_t kReadBlock = 32768;
constexpr size_t kReadBudget = size_t{32} << 20;

}  // namespace

// Clean leaves only, a quarter of the cache at a time: they are most of the
// cache and cheap to read again.
// Positions stay valid, since the tree did not change.
void CdxTag::EvictLeaves() {
  budgets_.cache_bytes = cache_.EvictLeaves(cache_.Bytes(), cdx::kCacheBudget / 4 * 3);
}

Result<CdxTag::Node*> CdxTag::Fetch(uint32_t page) {
  if (CachedNode* hit = cache_.find(page)) return &hit->node;
  Result<CachedNode*> c = FetchCached(page);
  if (!c.ok()) return c.status();
  return &(*c)->node;
}

Result<CdxTag::CachedNode*> CdxTag::ReadPage(uint32_t page) {
  if (page == 0 || page % cdx::kPageSize != 0 || page == kNoPage) {
    return Status::Corruption(shared_->file.path().string() + ": bad index page pointer");
  }
  // Pages come from blocks read ahead: neighbouring pages are usually
  // needed soon (scans, the next seek), and one read is cheaper than many.
  const uint64_t block = page / kReadBlock;
  const size_t in_block = page % kReadBlock;
  auto raw = budgets_.blocks.find(block);
  if (raw == budgets_.blocks.end() || raw->second.size < in_block + cdx::kPageSize) {
    if (optimistic_) {
      missed_ = true;
      return Status::Locked("index page not cached");
    }
    if (budgets_.raw_bytes + kReadBlock > kReadBudget) {
      budgets_.blocks.clear();  // changed pages live on in the decoded cache
      budgets_.raw_bytes = 0;
    }
    Block data{std::make_unique_for_overwrite<uint8_t[]>(kReadBlock), 0, ++budgets_.block_ids};
    Result<size_t> got = shared_->file.ReadSomeAt(block * kReadBlock, data.bytes.get(), kReadBlock);
    if (!got.ok()) return got.status();
    if (*got < in_block + cdx::kPageSize) {
      return Status::Corruption(shared_->file.path().string() + ": index page past the end");
    }
    data.size = *got;
    budgets_.raw_bytes += kReadBlock;
    raw = budgets_.blocks.insert_or_assign(block, std::move(data)).first;
  }
  const uint8_t* buffer = raw->second.bytes.get() + in_block;
  std::unique_ptr<CachedNode> cached = cache_.Blank();
  Status s = cdx::DecodeNode(buffer, key_length_, fill_, &cached->node,
                             judge_leaves_ && places_ == nullptr);
  if (!s.ok()) {
    return Status::Corruption(shared_->file.path().string() + ": " + s.message());
  }
  if (places_ != nullptr) {
    // Keys in a German sequence's places, judged in them.
    cdx::Node& n = cached->node;
    ToPlaces(*places_, reinterpret_cast<uint8_t*>(n.keys.data()), n.keys.size());
    n.ascending = true;
    if (judge_leaves_ || !n.leaf()) {
      const size_t length = static_cast<size_t>(n.key_length);
      const uint8_t* keys = reinterpret_cast<const uint8_t*>(n.keys.data());
      for (size_t i = 1, count = n.count(); i < count && n.ascending; ++i, keys += length) {
        n.ascending = CompareKeyBytes(keys, keys + length, length) <= 0;
      }
    }
  }
  budgets_.cache_bytes += cdx::NodeBytes(cached->node);
  cached->sequence = !judge_leaves_ && cached->node.leaf() ? 0 : cached->node.ascending ? 1 : 2;
  cached->stamp = ++stamps_;
  cached->image = raw->second.id;
  CachedNode* node = cached.get();
  cache_.insert(page, std::move(cached));
  return node;
}

Result<uint32_t> CdxTag::NewNode(uint16_t attributes, Node** node) {
  Result<uint32_t> page = cdx::TakePage(shared_);
  if (!page.ok()) return page;
  std::unique_ptr<CachedNode> cached = cache_.Blank();
  cached->node.attributes = attributes;
  cached->node.key_length = key_length_;
  cached->fresh = true;
  cached->sequence = 1;
  cached->links = 1;  // set by the change that makes it
  cached->stamp = ++stamps_;
  *node = &cached->node;
  budgets_.cache_bytes += 2 * cdx::NodeBytes(cached->node) + cdx::kPageSize;
  cache_.insert(*page, std::move(cached));
  return page;
}

void CdxTag::MarkDirty(uint32_t page) {
  CachedNode& c = *cache_.at(page);
  c.stamp = ++stamps_;
  c.one_change = CachedNode::OneChange::kNone;
  if (!c.dirty) {
    c.dirty = true;
    dirty_.push_back(page);
  }
}

void CdxTag::KeepPageBytes(uint32_t page, const uint8_t* bytes) {
  auto raw = budgets_.blocks.find(page / kReadBlock);
  if (raw == budgets_.blocks.end() && page % kReadBlock == 0 &&
      budgets_.raw_bytes + kReadBlock <= kReadBudget) {
    // The first page of a block not read yet, most likely a new one at the
    // end of the file: its bytes start the block.
    raw =
        budgets_.blocks
            .emplace(page / kReadBlock, Block{std::make_unique_for_overwrite<uint8_t[]>(kReadBlock),
                                              0, ++budgets_.block_ids})
            .first;
    budgets_.raw_bytes += kReadBlock;
  }
  if (raw == budgets_.blocks.end()) return;
  if (raw->second.size >= page % kReadBlock) {
    // A page right after the bytes read grows the block: the next change of
    // that page starts from these bytes.
    std::memcpy(raw->second.bytes.get() + page % kReadBlock, bytes, cdx::kPageSize);
    raw->second.size = std::max<size_t>(raw->second.size, page % kReadBlock + cdx::kPageSize);
    if (CachedNode* c = cache_.find(page)) c->image = raw->second.id;
  } else {
    budgets_.raw_bytes -= std::min<size_t>(budgets_.raw_bytes, kReadBlock);
    budgets_.blocks.erase(raw);
  }
}

void CdxTag::Encode(const Node& node, uint8_t* bytes) const {
  if (places_ == nullptr) {
    cdx::EncodeNode(node, fill_, bytes);
    return;
  }
  Node as_bytes = node;
  ToBytes(*places_, reinterpret_cast<uint8_t*>(as_bytes.keys.data()), as_bytes.keys.size());
  cdx::EncodeNode(as_bytes, fill_, bytes);
}

bool CdxTag::WriteNewPage(uint32_t page) {
  if (shared_->next_page == 0 || page < shared_->end_seen || page >= shared_->next_page) {
    return false;
  }
  CachedNode& c = *cache_.at(page);
  if (!c.dirty) return false;
  uint8_t bytes[cdx::kPageSize];
  Encode(c.node, bytes);
  if (!shared_->file.WriteAt(page, bytes, cdx::kPageSize).ok()) return false;
  KeepPageBytes(page, bytes);
  c.dirty = false;
  c.fresh = false;
  c.one_change = CachedNode::OneChange::kNone;
  written_early_ = true;
  return true;
}

// Children before parents: new pages first, then changed leaves, then
// changed interior nodes, the header last. A crash in between leaves the old
// tree reachable, or a tree that a rebuild of the tag repairs.
Status CdxTag::WriteBack() {
  if (dirty_.empty() && !header_dirty_ && freed_.empty() && !written_early_) return Status::Ok();
  auto rank = [this](uint32_t page) {
    const CachedNode& c = *cache_.at(page);
    return (c.node.leaf() ? 0 : 2) + (c.fresh ? 0 : 1);
  };
  // By rank, and by offset within a rank, so that neighbouring pages go out
  // in one write.
  std::sort(dirty_.begin(), dirty_.end(), [&](uint32_t a, uint32_t b) {
    const int ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : a < b;
  });
  std::vector<int>& ranks = write_ranks_;
  ranks.resize(dirty_.size());
  for (size_t i = 0; i < dirty_.size(); ++i) ranks[i] = rank(dirty_[i]);
  std::vector<uint8_t>& buffer = write_buffer_;
  buffer.resize(dirty_.size() * cdx::kPageSize);
  for (size_t i = 0; i < dirty_.size(); ++i) {
    const uint32_t page = dirty_[i];
    CachedNode& c = *cache_.at(page);
    uint8_t* bytes = buffer.data() + i * cdx::kPageSize;
    auto raw = budgets_.blocks.find(page / kReadBlock);
    const uint8_t* before =
        raw != budgets_.blocks.end() && raw->second.size >= page % kReadBlock + cdx::kPageSize
            ? raw->second.bytes.get() + page % kReadBlock
            : nullptr;
    bool written = false;
    // Bytes this tag decoded or wrote itself need no second look.
    const bool sound = before != nullptr && c.image == raw->second.id;
    if (places_ != nullptr && c.one_change != CachedNode::OneChange::kRenumbered) {
      // The image edits take keys from the node, which holds places.
    } else if (before != nullptr && c.one_change == CachedNode::OneChange::kRenumbered) {
      written = cdx::RenumberLeafEntry(before, key_length_, c.node.count(), c.changed_at,
                                       c.node.recnos[c.changed_at], bytes, sound);
    } else if (before != nullptr && c.one_change == CachedNode::OneChange::kInserted) {
      written = cdx::InsertIntoLeafImage(before, c.node, c.changed_at, fill_, bytes, sound);
    } else if (before != nullptr && c.one_change == CachedNode::OneChange::kErased) {
      written = cdx::EraseFromLeafImage(before, c.node, c.changed_at, fill_, bytes, sound);
    }
    if (!written) Encode(c.node, bytes);
    c.one_change = CachedNode::OneChange::kNone;
    KeepPageBytes(page, bytes);
    c.dirty = false;
    c.fresh = false;
  }
  Status s = cdx::WriteFreeHead(shared_);
  for (size_t run = 0; run < dirty_.size() && s.ok();) {
    size_t end = run + 1;
    while (end < dirty_.size() && dirty_[end] == dirty_[end - 1] + cdx::kPageSize &&
           ranks[end] == ranks[run]) {
      ++end;
    }
    s = shared_->file.WriteAt(dirty_[run], buffer.data() + run * cdx::kPageSize,
                              (end - run) * cdx::kPageSize);
    run = end;
  }
  const bool wrote = !dirty_.empty() || header_dirty_ || !freed_.empty() || written_early_;
  written_early_ = false;
  dirty_.clear();
  if (s.ok() && header_dirty_) {
    if (header_offset_ == 0) {
      // The directory's header is the file's: only its root is the tag's.
      uint8_t h[4];
      cdx::Put32(h, root_);
      s = shared_->file.WriteAt(0, h, sizeof h);
    } else {
      ++counter_;
      uint8_t h[12];
      cdx::Put32(h, root_);
      cdx::Put32(h + 4, free_list_);
      cdx::Put32(h + 8, counter_);
      s = shared_->file.WriteAt(header_offset_, h, sizeof h);
    }
    header_dirty_ = false;
  }
  // Pages leave the tree only now that nothing on disk points at them.
  if (s.ok() && !freed_.empty()) s = cdx::ReleasePages(shared_, std::move(freed_));
  freed_.clear();
  // The mark moves even after a failed write: others must not trust what
  // they cached of pages this change may have touched.
  if (wrote) {
    Status m = cdx::WriteMark(shared_);
    if (s.ok()) s = m;
  }
  if (!s.ok()) {
    // What is on disk is unknown now: read it again, from the root the
    // header still names.
    DropCache();
    uint8_t h[4];
    if (shared_->file.ReadAt(header_offset_, h, sizeof h).ok()) root_ = cdx::Get32(h);
    seen_epoch_ = 0;
    header_dirty_ = false;
    if (!shared_->exclusive) shared_->next_page = 0;
  }
  return s;
}

std::vector<uint32_t> CdxTag::TreePages() {
  std::vector<uint32_t> pages{root_};
  std::vector<uint32_t> level{root_};
  // A tree has fewer pages than the file: more means children that point
  // back up, and the levels would grow without end.
  Result<uint64_t> size = shared_->file.Size();
  const uint64_t limit =
      std::max<uint64_t>(size.ok() ? *size : 0, shared_->next_page) / cdx::kPageSize;
  while (!level.empty()) {
    std::vector<uint32_t> below;
    for (uint32_t page : level) {
      Result<Node*> n = Fetch(page);
      if (!n.ok()) return {};
      if ((*n)->leaf()) break;  // a level holds only leaves or only interior nodes
      below.insert(below.end(), (*n)->children.begin(), (*n)->children.end());
      if (pages.size() + below.size() > limit) return {};
    }
    if (below.empty()) break;
    Result<Node*> first = Fetch(below.front());
    if (!first.ok()) return {};
    pages.insert(pages.end(), below.begin(), below.end());
    if ((*first)->leaf()) break;
    level = std::move(below);
  }
  std::sort(pages.begin(), pages.end());
  if (std::adjacent_find(pages.begin(), pages.end()) != pages.end()) return {};
  return pages;
}

}  // namespace plat::table
