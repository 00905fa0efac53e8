// NtxIndex: opening and creating a file, flushing it, and a failed change
// that leaves the index refusing further work.

#include "platform/table/ntx_index.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat::table {
namespace {

using ntx::Get32;

Status CheckOptions(const std::filesystem::path& path, const NtxCreateOptions& options) {
  if (options.key_length < 1 || options.key_length > ntx::kMaxKeySize) {
    return Status::InvalidArgument(path.string() + ": key length " +
                                   std::to_string(options.key_length) + " out of range");
  }
  if (options.key_expression.size() >= ntx::kExpressionSize ||
      options.for_expression.size() >= ntx::kExpressionSize) {
    return Status::InvalidArgument(path.string() + ": expression too long");
  }
  return Status::Ok();
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle

// A change failed after pages in memory were touched: what is cached no
// longer matches the file, and in exclusive mode earlier unwritten changes
// are lost with it, so the index refuses further work until rebuilt.
Status NtxIndex::Fail(Status s) {
  pages_.Clear();
  dirty_order_.clear();
  ++generation_;
  ForgetOwnFree();
  if (mode_ == ShareMode::kExclusive || marked_) {
    broken_ = s;
    return s;
  }
  // Shared, nothing of the change reached the file: root and free list are
  // the file's again, not those of pages that were never written.
  root_ = Get32(header_ + ntx::kOffRoot);
  free_head_ = Get32(header_ + ntx::kOffFree);
  header_dirty_ = false;
  file_end_ = 0;
  return s;
}

Status NtxIndex::Flush() {
  if (!broken_.ok()) return broken_;
  if (file_.read_only()) return Status::Ok();
  Status s = WriteChanges(true);
  // An exclusive index's mark covers its changes in memory: it goes once
  // they are on disk.
  if (s.ok()) s = ReleaseSlot(false);
  return s;
}

Status NtxIndex::WriteOut() {
  if (!broken_.ok()) return broken_;
  if (file_.read_only()) return Status::Ok();
  Status s = WriteChanges(false);
  if (s.ok()) s = ReleaseSlot(false);
  return s;
}

// ---------------------------------------------------------------------------
// Opening and creating

Result<std::unique_ptr<IndexOrder>> OpenNtx(const std::filesystem::path& path, ShareMode mode,
                                            bool open_marked) {
  Result<TableFile> file = TableFile::Open(path, mode);
  if (!file.ok()) return file.status();
  file->ShareMap();
  auto index = std::make_unique<NtxIndex>(std::move(*file), mode, path.stem().string());
  index->AllowOptimisticReads();
  Status s = index->LoadHeader();
  if (!s.ok()) return s;
  if (!open_marked && !index->interruption().ok()) return index->interruption();
  return std::unique_ptr<IndexOrder>(std::move(index));
}

Result<std::unique_ptr<IndexOrder>> CreateNtx(const std::filesystem::path& path,
                                              const NtxCreateOptions& options,
                                              std::vector<IndexEntry> entries) {
  return CreateNtxFlat(
      path, options,
      Flatten(std::move(entries), static_cast<size_t>(std::max(options.key_length, 0)), ' '));
}

Result<std::unique_ptr<IndexOrder>> CreateNtxFlat(const std::filesystem::path& path,
                                                  const NtxCreateOptions& options,
                                                  FlatEntries entries,
                                                  const IndexOrder* replacing) {
  Status checked = CheckOptions(path, options);
  if (!checked.ok()) return checked;
  const TableFile* held = nullptr;
  if (replacing != nullptr) {
    const auto* old = dynamic_cast<const NtxIndex*>(replacing);
    if (old == nullptr) return Status::InvalidArgument(path.string() + ": not an NTX order");
    held = &old->file();
  }
  // Built beside the old file, which keeps every byte until the new one is
  // whole; a refused build leaves nothing behind.
  Result<TableFile> file = TableFile::CreateReplacement(path, held);
  if (!file.ok()) return file.status();
  auto index =
      std::make_unique<NtxIndex>(std::move(*file), ShareMode::kExclusive, path.stem().string());
  Status s = index->InitNew(options);
  if (s.ok() && options.german != nullptr) {
    ToPlaces(*options.german, entries.keys);
    s = index->UsePlaces(options.german);
  }
  if (s.ok()) s = index->RebuildLocked(std::move(entries));
  if (s.ok()) s = index->PutInPlace(options.synced);
  if (!s.ok()) return s;
  return std::unique_ptr<IndexOrder>(std::move(index));
}

}  // namespace plat::table
