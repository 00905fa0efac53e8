#pragma once
// The memo file beside a DBF: DBT (dBASE III, blocks of 512 bytes, text
// ended by 0x1A 0x1A, or dBASE IV, block size and length heads) or FPT
// (FoxPro, big-endian block headers). The DBF field holds the number of the
// memo's first block; 0 means no memo.
// A changed memo is always written to new blocks at the end of the file and
// the old blocks are left unused: a reader of the old record never sees a
// half-rewritten text, and a crash leaves the old text intact.
// A MemoFile belongs to one work area, so to one thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/table/table_file.h"

namespace plat::table {

class DbfFile;

enum class MemoKind { kDbt, kFpt };

// The longest memo text read or written: a memo file's heads and pointers
// are another program's, so a length is not trusted as an allocation. A
// longer memo is damage, named without reading it; one memo costs at most
// this much memory (and its copy), whatever the file claims.
inline constexpr uint64_t kMaxMemoBytes = uint64_t{16} << 20;
// "16 MiB", for messages.
std::string MaxMemoText();
// The refusal of a memo text of `bytes` to be written to `path`.
Status MemoTooLong(const std::filesystem::path& path, uint64_t bytes);

// Writers of a shared memo file hold a waiting write lock on this byte while
// they read and advance the header's next-free block, so that two of them
// are never handed the same blocks.
inline constexpr uint64_t kMemoAllocationLockOffset = 0;

class MemoFile {
 public:
  virtual ~MemoFile() = default;

  // The text starting at `block`; empty for block 0. Corruption naming the
  // file when the block lies outside the file's memo blocks.
  virtual Result<std::string> Read(uint32_t block) = 0;
  // Stores `text` in new blocks and answers the first one (0 for an empty
  // text, which needs no block).
  virtual Result<uint32_t> Write(std::string_view text) = 0;
  // Empties the file (zap).
  virtual Status Clear() = 0;

  TableFile& file() { return file_; }

 protected:
  TableFile file_;
  ShareMode mode_ = ShareMode::kExclusive;  // as opened; created files are exclusive
};

// Holds the allocation lock of a memo file for its lifetime; a file opened
// exclusively needs none.
class MemoAllocationLock {
 public:
  MemoAllocationLock(TableFile& f, ShareMode mode)
      : file_(f), held_(mode != ShareMode::kExclusive) {
    if (held_) status_ = file_.LockWrite(kMemoAllocationLockOffset, 1);
    held_ = held_ && status_.ok();
  }
  ~MemoAllocationLock() {
    if (held_) (void)file_.Unlock(kMemoAllocationLockOffset, 1);
  }
  MemoAllocationLock(const MemoAllocationLock&) = delete;
  MemoAllocationLock& operator=(const MemoAllocationLock&) = delete;
  const Status& status() const { return status_; }

 private:
  TableFile& file_;
  bool held_;
  Status status_;
};

// Where a new memo of `bytes` (whole blocks) goes: the header's next free
// block, or the file's end when that lies further (the header of a crashed
// or foreign writer may lag behind), never before `first_block`. A next free
// block far past the end, or one that would run the memo past the 32-bit
// block numbers, is damage: Corruption naming `path`, so that nothing is
// written at a wild offset or over the start of the file after a wrap.
Result<uint32_t> PlaceMemo(const std::filesystem::path& path, uint32_t next_free,
                           uint64_t file_size, uint32_t block_size, uint32_t first_block,
                           uint64_t bytes);

// Why a memo file did not open, as OpenMemo's status tells it, so that the
// message naming the file can say it in words.
enum class MemoOpenFault {
  kOther,
  kNoBlockSize,    // dBASE IV form, no block size at offset 20
  kZeroBlockSize,  // FPT, block size 0 in its header
};
inline constexpr std::string_view kDbase4NoBlockSize =
    "dBASE IV memo file without a block size in its header";
inline constexpr std::string_view kFptZeroBlockSize = "FPT memo file with block size 0";
MemoOpenFault MemoOpenFaultOf(const Status& status);

// The memo file's extension for `kind`: ".dbt" or ".fpt".
const char* MemoExtension(MemoKind kind);

// The kind of memo file a DBF of `version` reads, as other xBase programs
// read it: FoxPro versions (0x30, 0x31, 0x32, 0xF5) an FPT, dBASE versions
// with a memo (0x83, 0x8B, 0xCB, 0x7B, 0x8C) a DBT; nullopt for a version
// that names no memo file (0x03 and the like with M fields).
std::optional<MemoKind> MemoKindOfVersion(uint8_t version);

// The memo file of `kind` beside the DBF `dbf`, found as the table itself
// is found (plat::os::FindInFolder): the DBF's name with the memo extension
// in the case of the DBF's extension, else any case variant on disk. When
// none exists, the name a new file gets: the extension in lower case.
std::filesystem::path MemoPathOf(const std::filesystem::path& dbf, MemoKind kind);

// The memo file a table reads: the kind its version byte names, whatever
// stands beside it (a stale file of the other kind is never read). For a
// version that names none, `engine_kind`, or the other kind when only that
// file exists.
struct TableMemo {
  std::filesystem::path path;
  MemoKind kind;
};
TableMemo TableMemoOf(const std::filesystem::path& dbf, uint8_t version, MemoKind engine_kind);
// The first memo block the table's records point to, in record order (0
// when none does): it tells the form of a DBT whose version byte does not.
using FirstMemoFinder = std::function<Result<uint32_t>()>;
FirstMemoFinder FirstMemoOf(DbfFile& dbf);

// `dbf_version`: the DBF's version byte, which tells a DBT's form;
// `first_memo` where it does not (see dbt_memo.h).
Result<std::unique_ptr<MemoFile>> OpenMemo(const std::filesystem::path& path, MemoKind kind,
                                           ShareMode mode, uint8_t dbf_version = 0,
                                           const FirstMemoFinder& first_memo = {});
Result<std::unique_ptr<MemoFile>> CreateMemo(const std::filesystem::path& path, MemoKind kind);

}  // namespace plat::table
