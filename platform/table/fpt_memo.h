#pragma once
// FoxPro memo file (.fpt). Layout (big-endian):
//   0   uint32 next free block
//   6   uint16 block size (64 when we create the file)
//   the header fills 512 bytes; blocks are counted from the file's start
//   block n: uint32 type (1 text, 0 picture), uint32 length, data, padding
//   to the block size
// Allocation holds a waiting write lock on byte 0 while it reads and
// advances the next-free block, so writers in other work areas and
// programs never share blocks.

#include <memory>

#include "platform/table/memo_file.h"

namespace plat::table {

inline constexpr int kFptHeaderSize = 512;
inline constexpr int kFptDefaultBlockSize = 64;
inline constexpr uint32_t kFptTypeText = 1;

class FptMemo : public MemoFile {
 public:
  static Result<std::unique_ptr<MemoFile>> Open(const std::filesystem::path& path, ShareMode mode);
  static Result<std::unique_ptr<MemoFile>> Create(const std::filesystem::path& path);

  Result<std::string> Read(uint32_t block) override;
  Result<uint32_t> Write(std::string_view text) override;
  Status Clear() override;

 private:
  Status LoadBlockSize();
  uint32_t block_size_ = kFptDefaultBlockSize;
};

}  // namespace plat::table
