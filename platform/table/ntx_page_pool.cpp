// NtxIndex: pages read into the pool, taken for a split, freed by a merge,
// and written out, children before parents.

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/table/ntx_index.h"

namespace plat::table {
namespace {

using ntx::Page;

}  // namespace

Result<Page*> NtxIndex::ReadPage(uint32_t offset) {
  if (optimistic_) {
    missed_ = true;
    return Status::Locked("index page not cached");
  }
  if (offset < kPageSize || offset % kPageSize != 0) {
    return Corrupt("bad page offset " + std::to_string(offset));
  }
  // Read ahead: the whole file once when nobody else can change it (one
  // read instead of one per page and seek), else the neighbouring pages.
  uint64_t first = offset, last = uint64_t{offset} + kPageSize;
  if (mode_ == ShareMode::kExclusive && !read_whole_) {
    read_whole_ = true;
    Result<uint64_t> size = file_.Size();
    if (size.ok() && *size / kPageSize <= kCacheLimit / 2) {
      first = kPageSize;
      last = std::max<uint64_t>(last, *size / kPageSize * kPageSize);
    }
  } else if (mode_ != ShareMode::kExclusive) {
    // From the map, a large block costs little more than a page.
    const uint64_t ahead = file_.map_shared() ? kMappedReadAhead : kReadAhead;
    first = std::max<uint64_t>(kPageSize, offset / (ahead * kPageSize) * ahead * kPageSize);
    last = std::max<uint64_t>(last, first + ahead * kPageSize);
  }
  if (mode_ == ShareMode::kExclusive) {
    Status s = ReadStraight(offset, first, last);
    if (!s.ok()) return s;
  } else {
    std::vector<uint8_t>& buffer = read_buffer_;
    for (uint64_t at = first; at < last;) {
      const uint64_t chunk = std::min<uint64_t>(last - at, uint64_t{256} * kPageSize);
      buffer.resize(chunk);
      Result<size_t> got = file_.ReadSomeAt(at, buffer.data(), chunk);
      if (!got.ok()) return got.status();
      for (size_t done = 0; done + kPageSize <= *got; done += kPageSize) {
        const uint32_t page_offset = static_cast<uint32_t>(at + done);
        if (pages_.Find(page_offset) != nullptr) continue;
        // Neighbours that are no tree pages (free pages) are skipped; the page
        // asked for must be one.
        Status s = ValidatePage(page_offset, buffer.data() + done);
        if (!s.ok()) {
          if (page_offset == offset) return s;
          continue;
        }
        Page* taken = pages_.Take(page_offset);
        std::memcpy(taken->data, buffer.data() + done, kPageSize);
        if (places_ != nullptr) MapPageKeys(taken->data, places_->place);
        taken->stamp = taken->read_stamp = ++stamps_;
      }
      if (*got < chunk) break;
      at += chunk;
    }
  }
  if (Page* read = pages_.Find(offset)) return read;
  return Corrupt("page " + std::to_string(offset) + " beyond the end of the file");
}

// The pages of [first, last) that are not cached, read straight into pages
// of the cache, one read a run of 256: an exclusive file has no map to read
// from, and a copy through one buffer moved every byte twice. A page that
// is no tree page goes back unused (an error when it is `offset`'s).
Status NtxIndex::ReadStraight(uint32_t offset, uint64_t first, uint64_t last) {
  constexpr uint64_t kRun = 256;
  std::vector<iovec>& parts = run_parts_;
  std::vector<Page*>& loose = loose_pages_;
  read_buffer_.resize(kPageSize);  // what is cached already is read over this
  Status result;
  for (uint64_t at = first; at < last && result.ok();) {
    const uint64_t chunk = std::min<uint64_t>(last - at, kRun * kPageSize);
    parts.clear();
    loose.clear();
    for (uint64_t done = 0; done < chunk; done += kPageSize) {
      Page* cached = pages_.Find(static_cast<uint32_t>(at + done));
      Page* page = cached == nullptr ? pages_.Loose() : nullptr;
      loose.push_back(page);
      parts.push_back({page != nullptr ? page->data : read_buffer_.data(), kPageSize});
    }
    Result<size_t> got = file_.ReadScattered(at, parts);
    for (size_t k = 0; k < loose.size(); ++k) {
      Page* page = loose[k];
      if (page == nullptr) continue;
      const uint32_t page_offset = static_cast<uint32_t>(at + k * kPageSize);
      if (!got.ok() || !result.ok() || (k + 1) * kPageSize > *got) {
        pages_.GiveBack(page);
        continue;
      }
      // Neighbours that are no tree pages (free pages) are skipped; the page
      // asked for must be one.
      Status s = ValidatePage(page_offset, page->data);
      if (!s.ok()) {
        pages_.GiveBack(page);
        if (page_offset == offset) result = s;
        continue;
      }
      pages_.Put(page_offset, page);
      if (places_ != nullptr) MapPageKeys(page->data, places_->place);
      page->stamp = page->read_stamp = ++stamps_;
    }
    if (!got.ok()) return got.status();
    if (*got < chunk) break;
    at += chunk;
  }
  return result;
}

// Only a page this open freed is taken again: a page another program's
// free list names may be a live page all the same (a free page and an inner
// page without keys are alike byte for byte), and the list itself may lead
// anywhere. That list stays beneath ours as it was found, byte for byte:
// the first page we free links to its head.
Result<uint32_t> NtxIndex::AllocPage(Page** out) {
  uint32_t offset = TakeOwnFreePage();
  if (offset == 0) {
    if (file_end_ == 0) {
      Result<uint64_t> size = file_.Size();
      if (!size.ok()) return size.status();
      file_end_ = std::max<uint64_t>((*size + kPageSize - 1) / kPageSize * kPageSize, kPageSize);
      if (mode_ != ShareMode::kExclusive) grown_from_ = *size;
    }
    Status s = ReadForeignFree();
    if (!s.ok()) return s;
    // A page past the end that the other list names is passed over: taken
    // by us, it would be live and listed as free at once.
    while (!foreign_free_.empty() && ForeignListed(static_cast<uint32_t>(file_end_))) {
      file_end_ += kPageSize;
    }
    if (file_end_ + kPageSize > UINT32_MAX) return Corrupt("index file too large");
    offset = static_cast<uint32_t>(file_end_);
    file_end_ += kPageSize;
  }
  header_dirty_ = true;
  Page* raw = pages_.Take(offset);
  raw->read_stamp = ++stamps_;
  MarkDirty(offset, raw);
  *out = raw;
  return offset;
}

Status NtxIndex::FreePage(uint32_t offset) {
  Status s = ReadForeignFree();
  if (!s.ok()) return s;
  Page* page = pages_.Take(offset);
  std::memset(page->data, 0, kPageSize);
  page->read_stamp = ++stamps_;
  if (ForeignListed(offset)) {
    // Listed by the other program already (its list named a live page):
    // listed by us too it would make a cycle. It stays out of ours, and
    // ends the other list there rather than lead it on into live pages.
    FillPage(page->data, page->data, 0, 0);
    MarkDirty(offset, page);
    return Status::Ok();
  }
  FillPage(page->data, page->data, 0, free_head_);  // no keys: the link is item 0's child
  own_free_.push_back({offset, free_head_});
  free_head_ = offset;
  header_dirty_ = true;
  MarkDirty(offset, page);
  return Status::Ok();
}

// ---------------------------------------------------------------------------
// Writing out

Status NtxIndex::WriteChanges(bool sync) {
  if (dirty_order_.empty() && !header_dirty_ && !marked_) {
    return sync ? file_.Sync() : Status::Ok();
  }
  Status s;
  if (dirty_order_.size() > 1 || header_dirty_) {
    if (!marked_) {
      BumpVersion();
      s = WriteHeader(true);
    }
  } else if (!marked_) {
    // One page: counter first, so that whoever reads next drops the old copy;
    // a crash in between leaves the old, whole tree.
    BumpVersion();
    s = WriteHeader(false);
  }
  if (s.ok()) s = WritePages();
  // Synced, the pages reach the disk before the header that clears the mark.
  if (s.ok() && sync && marked_) s = file_.Sync();
  if (s.ok() && marked_) s = WriteHeader(false);
  if (s.ok()) dirty_order_.clear();
  if (s.ok() && sync) s = file_.Sync();
  if (!s.ok()) return Fail(s);
  return s;
}

// Writes the changed pages. A handful go out one by one in the order they
// changed, children first; a large batch (exclusive use, under the mark) goes
// out sorted, neighbouring pages in one write.
// Page offsets ascending, each once. Through a bitmap of page numbers: a
// batch of appends changes thousands of pages, whose sort cost more than
// the rest of writing them.
std::vector<uint32_t> NtxIndex::InFileOrder(const std::vector<uint32_t>& pages) {
  uint32_t last = 0;
  for (uint32_t offset : pages) last = std::max(last, offset);
  std::vector<uint64_t> seen(last / kPageSize / 64 + 1);
  for (uint32_t offset : pages) {
    const uint32_t n = offset / kPageSize;
    seen[n / 64] |= uint64_t{1} << (n % 64);
  }
  std::vector<uint32_t> out;
  out.reserve(pages.size());
  for (size_t w = 0; w < seen.size(); ++w) {
    for (uint64_t bits = seen[w]; bits != 0; bits &= bits - 1) {
      out.push_back(static_cast<uint32_t>((w * 64 + static_cast<size_t>(std::countr_zero(bits))) *
                                          kPageSize));
    }
  }
  return out;
}

void NtxIndex::MapPageKeys(uint8_t* p, const std::array<uint8_t, 256>& to) const {
  uint64_t seen[kPageSize / 64] = {};
  for (int k = 0; k <= max_items_; ++k) {
    const int o = ntx::Get16(p + 2 + 2 * k);
    if (o < first_slot_ || o > static_cast<int>(kPageSize) - item_size_) continue;
    if ((seen[o / 64] >> (o % 64)) & 1) continue;
    seen[o / 64] |= uint64_t{1} << (o % 64);
    uint8_t* key = p + o + ntx::kItemHeader;
    for (int i = 0; i < key_size_; ++i) key[i] = to[key[i]];
  }
}

Status NtxIndex::WritePageAt(uint32_t offset, const Page* page) {
  if (places_ == nullptr) return file_.WriteAt(offset, page->data, kPageSize);
  uint8_t bytes[kPageSize];
  std::memcpy(bytes, page->data, kPageSize);
  MapPageKeys(bytes, places_->byte);
  return file_.WriteAt(offset, bytes, kPageSize);
}

Status NtxIndex::WritePages() {
  if (dirty_order_.size() <= 16 || !marked_ || places_ != nullptr) {
    for (uint32_t offset : dirty_order_) {
      Page* page = pages_.Find(offset);
      if (page == nullptr || !page->dirty) continue;
      Status s = WritePageAt(offset, page);
      if (!s.ok()) return s;
      page->dirty = false;
    }
    return Status::Ok();
  }
  std::vector<uint32_t> offsets = InFileOrder(dirty_order_);
  constexpr size_t kRunPages = 256;
  constexpr size_t kGapPages = 4;
  // A run of pages one after another in the file goes out in one write,
  // each page from where the cache keeps it.
  std::vector<iovec>& run = run_parts_;
  run.clear();
  uint32_t run_start = 0;
  uint64_t written_back = offsets.front();
  const auto run_bytes = [&] { return static_cast<uint32_t>(run.size() * kPageSize); };
  const auto add = [&](const Page* page) {
    run.push_back({const_cast<uint8_t*>(page->data), kPageSize});
  };
  auto flush_run = [&]() -> Status {
    if (run.empty()) return Status::Ok();
    const uint64_t end = run_start + uint64_t{run_bytes()};
    Status s = file_.WriteGathered(run_start, run);
    run.clear();
    // The disk starts on what is written while the rest is copied, and the
    // sync after the batch waits for the tail only.
    if (s.ok() && mode_ == ShareMode::kExclusive && end >= written_back + kWriteBackBytes) {
      file_.StartWriteBack(written_back, end - written_back);
      written_back = end;
    }
    return s;
  };
  for (uint32_t offset : offsets) {
    Page* page = pages_.Find(offset);
    if (page == nullptr || !page->dirty) continue;
    if (!run.empty() && mode_ == ShareMode::kExclusive && offset > run_start + run_bytes() &&
        offset - (run_start + run_bytes()) <= kGapPages * kPageSize &&
        offset - run_start + kPageSize <= kRunPages * kPageSize) {
      // A few unchanged pages between two changed ones go out with them: the
      // file is ours alone and holds what the cache holds, and every write
      // into the page cache's large folios costs a walk over the folio.
      for (uint32_t gap = run_start + run_bytes(); gap < offset; gap += kPageSize) {
        const Page* clean = pages_.Find(gap);
        if (clean == nullptr || clean->dirty) break;
        add(clean);
      }
    }
    if (!run.empty() && (offset != run_start + run_bytes() || run.size() >= kRunPages)) {
      Status s = flush_run();
      if (!s.ok()) return s;
    }
    if (run.empty()) run_start = offset;
    add(page);
    page->dirty = false;
  }
  return flush_run();
}
}  // namespace plat::table
