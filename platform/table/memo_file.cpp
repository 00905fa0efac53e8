#include "platform/table/memo_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/path_map.h"
#include "platform/table/dbf_file.h"
#include "platform/table/dbf_header.h"
#include "platform/table/dbt_memo.h"
#include "platform/table/field_class.h"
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

std::string MaxMemoText() { return std::to_string(kMaxMemoBytes >> 20) + " MiB"; }

Status MemoTooLong(const std::filesystem::path& path, uint64_t bytes) {
  return Status::InvalidArgument(path.string() + ": a memo text of " + std::to_string(bytes) +
                                 " bytes is longer than the " + MaxMemoText() + " a memo may hold");
}

MemoOpenFault MemoOpenFaultOf(const Status& status) {
  if (status.kind() != Status::Kind::kCorruption) return MemoOpenFault::kOther;
  const std::string& message = status.message();
  if (message.ends_with(kDbase4NoBlockSize)) return MemoOpenFault::kNoBlockSize;
  if (message.ends_with(kFptZeroBlockSize)) return MemoOpenFault::kZeroBlockSize;
  return MemoOpenFault::kOther;
}

const char* MemoExtension(MemoKind kind) { return kind == MemoKind::kDbt ? ".dbt" : ".fpt"; }

std::optional<MemoKind> MemoKindOfVersion(uint8_t version) {
  if (version == kDbfVersionVisualFox || version == kDbfVersionFoxMemo || version == 0x31 ||
      version == 0x32) {
    return MemoKind::kFpt;
  }
  if (version == kDbfVersionDbase3Memo || IsDbase4MemoVersion(version)) return MemoKind::kDbt;
  return std::nullopt;
}

std::filesystem::path MemoPathOf(const std::filesystem::path& dbf, MemoKind kind) {
  const std::string lower = dbf.stem().string() + MemoExtension(kind);
  std::string wanted = lower;
  const std::string dbf_extension = dbf.extension().string();
  if (dbf_extension.size() > 1 && dbf_extension[1] >= 'A' && dbf_extension[1] <= 'Z') {
    for (size_t i = wanted.size() - 3; i < wanted.size(); ++i) {
      wanted[i] = static_cast<char>(wanted[i] - 32);
    }
  }
  // The two usual spellings by a stat each; the folder is read only for
  // another case.
  std::error_code ec;
  for (const std::string* name : {static_cast<const std::string*>(&wanted), &lower}) {
    std::filesystem::path path = dbf.parent_path() / *name;
    if (std::filesystem::exists(path, ec)) return path;
  }
  const std::optional<std::string> found = os::FindInFolder(dbf.parent_path(), wanted);
  return dbf.parent_path() / (found ? *found : lower);
}

TableMemo TableMemoOf(const std::filesystem::path& dbf, uint8_t version, MemoKind engine_kind) {
  if (const std::optional<MemoKind> own = MemoKindOfVersion(version)) {
    return {MemoPathOf(dbf, *own), *own};
  }
  const MemoKind other = engine_kind == MemoKind::kDbt ? MemoKind::kFpt : MemoKind::kDbt;
  std::filesystem::path path = MemoPathOf(dbf, engine_kind);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::path other_path = MemoPathOf(dbf, other);
    if (std::filesystem::exists(other_path, ec)) return {std::move(other_path), other};
  }
  return {std::move(path), engine_kind};
}

FirstMemoFinder FirstMemoOf(DbfFile& dbf) {
  return [&dbf]() -> Result<uint32_t> {
    std::vector<const FieldDescriptor*> memos;
    for (const FieldDescriptor& f : dbf.header().fields) {
      if (f.type == 'M') memos.push_back(&f);
    }
    constexpr uint32_t kBatch = 1024;
    std::string records;
    const uint32_t count = dbf.record_count();
    const size_t length = dbf.header().record_length;
    for (RecNo first = 1; first <= count && !memos.empty(); first += kBatch) {
      const uint32_t n = std::min<uint32_t>(kBatch, count - first + 1);
      Status s = dbf.ReadRecords(first, n, records);
      if (!s.ok()) return s;
      for (size_t r = 0; r < n; ++r) {
        for (const FieldDescriptor* f : memos) {
          const MemoPointer pointer = ClassifyMemoPointer(
              *f, std::string_view(records.data() + r * length + f->offset, f->length));
          if (pointer.cls == FieldClass::kValue && pointer.block != 0) return pointer.block;
        }
      }
    }
    return 0u;
  };
}

Result<std::unique_ptr<MemoFile>> OpenMemo(const std::filesystem::path& path, MemoKind kind,
                                           ShareMode mode, uint8_t dbf_version,
                                           const FirstMemoFinder& first_memo) {
  return kind == MemoKind::kDbt
             ? DbtMemo::Open(path, mode, IsDbase4MemoVersion(dbf_version), first_memo)
             : FptMemo::Open(path, mode);
}

Result<std::unique_ptr<MemoFile>> CreateMemo(const std::filesystem::path& path, MemoKind kind) {
  return kind == MemoKind::kDbt ? DbtMemo::Create(path) : FptMemo::Create(path);
}

}  // namespace plat::table
