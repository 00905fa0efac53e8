#pragma once
// dBASE III memo file (.dbt). Layout:
//   block 0   header: uint32 little-endian next free block at offset 0,
//             the rest of the 512 bytes unused
//   block n   text, ended by 0x1A 0x1A, padded to a multiple of 512 bytes
// Readers stop at the first 0x1A 0x1A (or at the end of the file).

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
