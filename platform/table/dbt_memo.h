#pragma once
// dBASE III memo file (.dbt). Layout:
//   block 0   header: uint32 little-endian next free block at offset 0,
//             the rest of the 512 bytes unused
//   block n   text, then the end mark 0x1A, padded to a multiple of 512 bytes
// A memo ends at its first 0x1A (or at the end of the file), and it takes
// the blocks its text and that one byte need. Other programs write a second
// 0x1A after the first without counting it, so it may lie in the next block,
// which then belongs to another memo; this writer adds the second one only
// where it fits in the memo's own last block. A text that holds 0x1A cannot
// be stored in a DBT: Write refuses it.

#include <memory>

#include "platform/table/memo_file.h"

namespace plat::table {

inline constexpr int kDbtBlockSize = 512;

class DbtMemo : public MemoFile {
 public:
  static Result<std::unique_ptr<MemoFile>> Open(const std::filesystem::path& path, ShareMode mode);
  static Result<std::unique_ptr<MemoFile>> Create(const std::filesystem::path& path);

  Result<std::string> Read(uint32_t block) override;
  Result<uint32_t> Write(std::string_view text) override;
  Status Clear() override;
};

}  // namespace plat::table
