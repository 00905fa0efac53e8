#pragma once
// The memo file beside a DBF: DBT (dBASE III, blocks of 512 bytes, text
// ended by 0x1A 0x1A) or FPT (FoxPro, big-endian block headers). The DBF
// field holds the number of the memo's first block; 0 means no memo.
// A changed memo is always written to new blocks at the end of the file and
// the old blocks are left unused: a reader of the old record never sees a
// half-rewritten text, and a crash leaves the old text intact.
// A MemoFile belongs to one work area, so to one thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/table/table_file.h"

namespace plat::table {

enum class MemoKind { kDbt, kFpt };

class MemoFile {
 public:
  virtual ~MemoFile() = default;

  // The text starting at `block`; empty for block 0.
  virtual Result<std::string> Read(uint32_t block) = 0;
  // Stores `text` in new blocks and answers the first one (0 for an empty
  // text, which needs no block).
  virtual Result<uint32_t> Write(std::string_view text) = 0;
  // Empties the file (zap).
  virtual Status Clear() = 0;

  TableFile& file() { return file_; }

 protected:
  TableFile file_;
};

// The memo file's extension for `kind`: ".dbt" or ".fpt".
const char* MemoExtension(MemoKind kind);
Result<std::unique_ptr<MemoFile>> OpenMemo(const std::filesystem::path& path, MemoKind kind,
                                           ShareMode mode);
Result<std::unique_ptr<MemoFile>> CreateMemo(const std::filesystem::path& path, MemoKind kind);

}  // namespace plat::table
