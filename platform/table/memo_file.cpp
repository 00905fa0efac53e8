#include "platform/table/memo_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/table/dbt_memo.h"
#include "platform/table/fpt_memo.h"

namespace plat::table {
namespace {

// A writer that moves the header before its text and then crashes leaves the
// next free block past the end by one memo; real memos stay far below this.
constexpr uint64_t kMaxMemoGap = uint64_t{16} << 20;

}  // namespace

Result<uint32_t> PlaceMemo(const std::filesystem::path& path, uint32_t next_free,
                           uint64_t file_size, uint32_t block_size, uint32_t first_block,
                           uint64_t bytes) {
  const uint64_t end_block = (file_size + block_size - 1) / block_size;
  if (uint64_t{next_free} * block_size > file_size + kMaxMemoGap) {
    return Status::Corruption(path.string() + ": next free memo block " +
                              std::to_string(next_free) + " lies far past the end of the file");
  }
  const uint64_t block = std::max<uint64_t>({next_free, end_block, first_block});
  if (block + (bytes + block_size - 1) / block_size > UINT32_MAX) {
    return Status::Corruption(path.string() + ": memo file full (block numbers run out)");
  }
  return static_cast<uint32_t>(block);
}

MemoOpenFault MemoOpenFaultOf(const Status& status) {
  if (status.kind() != Status::Kind::kCorruption) return MemoOpenFault::kOther;
  const std::string& message = status.message();
  if (message.ends_with(kDbase4NoBlockSize)) return MemoOpenFault::kNoBlockSize;
  if (message.ends_with(kFptZeroBlockSize)) return MemoOpenFault::kZeroBlockSize;
  return MemoOpenFault::kOther;
}

const char* MemoExtension(MemoKind kind) { return kind == MemoKind::kDbt ? ".dbt" : ".fpt"; }

Result<std::unique_ptr<MemoFile>> OpenMemo(const std::filesystem::path& path, MemoKind kind,
                                           ShareMode mode, uint8_t dbf_version) {
  return kind == MemoKind::kDbt ? DbtMemo::Open(path, mode, IsDbase4MemoVersion(dbf_version))
                                : FptMemo::Open(path, mode);
}

Result<std::unique_ptr<MemoFile>> CreateMemo(const std::filesystem::path& path, MemoKind kind) {
  return kind == MemoKind::kDbt ? DbtMemo::Create(path) : FptMemo::Create(path);
}

}  // namespace plat::table
