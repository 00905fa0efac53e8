#pragma once
// dBASE memo file (.dbt), in one of two forms the DBF's version byte tells.
//
// dBASE III (0x83 and every table that is not dBASE IV, unless the file's
// header gives a block size at offset 20 and the first memo the table
// points to starts a dBASE IV memo: then dBASE IV; the first block after
// the header does not tell, it may be on the free chain):
//   block 0   header: uint32 little-endian next free block at offset 0,
//             the rest of the 512 bytes unused
//   block n   text, then the end mark 0x1A, padded to a multiple of 512 bytes
// A memo ends at its first 0x1A (a memo that reaches the end of the file
// without one is damage, as is one that starts with the dBASE IV head), and it takes
// the blocks its text and that one byte need. Other programs write a second
// 0x1A after the first without counting it, so it may lie in the next block,
// which then belongs to another memo; this writer adds the second one only
// where it fits in the memo's own last block. A text that holds 0x1A cannot
// be stored in this form, nor one that starts with the dBASE IV head (it
// would read back as damage, and tell whoever judges the file by its first
// memo the other form): Write refuses both. No memo of either form is read
// or written past kMaxMemoBytes (memo_file.h).
//
// dBASE IV (0x8B, 0xCB, 0x7B, dBASE 7's 0x8C), little-endian:
//   0    uint32 next free block
//   20   uint16 block size; the header fills the first 512 bytes, blocks
//        are counted from the file's start
//   block n: FF FF 08 00, uint32 length of head and text, the text (any
//        bytes, 0x1A too), padding to the block size
// A block without that head, or a length past the end, is damage. The
// writer appends as in the other form; a free list the header may lead to
// (programs that reuse the blocks of changed memos) is left unused, never
// written over.

#include <cstdint>
#include <memory>

#include "platform/table/memo_file.h"

namespace plat::table {

inline constexpr int kDbtBlockSize = 512;
inline constexpr int kDbtHeaderSize = 512;

// Whether a DBF of `version` keeps its memos in the dBASE IV form.
bool IsDbase4MemoVersion(uint8_t version);

class DbtMemo : public MemoFile {
 public:
  // `dbase4`: the form of the DBF's version byte. A dBASE IV file whose
  // header gives no usable block size is refused, naming the file.
  // Otherwise a header with a block size at offset 20 and a first memo of
  // the table (`first_memo`) that starts with the dBASE IV head and a
  // length inside the file make it dBASE IV; without `first_memo` it is
  // dBASE III.
  static Result<std::unique_ptr<MemoFile>> Open(const std::filesystem::path& path, ShareMode mode,
                                                bool dbase4 = false,
                                                const FirstMemoFinder& first_memo = {});
  static Result<std::unique_ptr<MemoFile>> Create(const std::filesystem::path& path);

  Result<std::string> Read(uint32_t block) override;
  Result<uint32_t> Write(std::string_view text) override;
  Status Clear() override;

  bool dbase4() const { return dbase4_; }
  uint32_t block_size() const { return block_size_; }

 private:
  Result<bool> HasDbase4Form(const FirstMemoFinder& first_memo) const;
  Status LoadDbase4Header();
  Result<std::string> ReadDbase3(uint32_t block);
  Result<std::string> ReadDbase4(uint32_t block);
  uint32_t FirstBlock() const { return (kDbtHeaderSize + block_size_ - 1) / block_size_; }

  bool dbase4_ = false;
  uint32_t block_size_ = kDbtBlockSize;
};

}  // namespace plat::table
