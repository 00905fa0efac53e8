#include "platform/table/dbt_memo.h"

#include <cstring>
#include <string>

namespace plat::table {
namespace {

constexpr char kEnd = 0x1A;
constexpr char kDbase4Head[4] = {'\xFF', '\xFF', '\x08', '\x00'};
constexpr uint32_t kDbase4HeadSize = 8;
constexpr uint64_t kDbase4BlockSizeOffset = 20;

void PutLe32(char* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
}

uint32_t GetLe32(const unsigned char* b) {
  return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

Status WriteNextFree(TableFile& f, uint32_t next) {
  char b[4];
  PutLe32(b, next);
  return f.WriteAt(0, b, 4);
}

Result<uint32_t> ReadNextFree(const TableFile& f) {
  unsigned char b[4];
  Status s = f.ReadAt(0, b, 4);
  if (!s.ok()) return s;
  return GetLe32(b);
}

Status BlockDamage(const TableFile& f, uint32_t block, const std::string& what) {
  return Status::Corruption(f.path().string() + ": memo block " + std::to_string(block) + " " +
                            what);
}

}  // namespace

bool IsDbase4MemoVersion(uint8_t version) {
  return version == 0x8B || version == 0xCB || version == 0x7B || version == 0x8C;
}

Result<std::unique_ptr<MemoFile>> DbtMemo::Open(const std::filesystem::path& path, ShareMode mode,
                                                bool dbase4, const FirstMemoFinder& first_memo) {
  Result<TableFile> f = TableFile::Open(path, mode);
  if (!f.ok()) return f.status();
  auto memo = std::make_unique<DbtMemo>();
  memo->file_ = std::move(*f);
  memo->mode_ = mode;
  memo->dbase4_ = dbase4;
  if (!dbase4) {
    // Another program may keep a dBASE III table's memos in the dBASE IV
    // form: its header says so, and reading it as dBASE III would put the
    // memo heads and whatever follows into every memo.
    Result<bool> dbase4_form = memo->HasDbase4Form(first_memo);
    if (!dbase4_form.ok()) return dbase4_form.status();
    memo->dbase4_ = *dbase4_form;
  }
  if (memo->dbase4_) {
    Status s = memo->LoadDbase4Header();
    if (!s.ok()) return s;
  }
  return std::unique_ptr<MemoFile>(std::move(memo));
}

Result<bool> DbtMemo::HasDbase4Form(const FirstMemoFinder& first_memo) const {
  unsigned char b[2];
  Result<size_t> n = file_.ReadSomeAt(kDbase4BlockSizeOffset, b, sizeof b);
  if (!n.ok()) return n.status();
  const uint32_t block_size = *n == sizeof b ? static_cast<uint32_t>(b[0] | b[1] << 8) : 0;
  if (block_size == 0 || !first_memo) return false;
  // The memo the table points to first tells, not the first block: that
  // one may be free (its memo deleted), and a dBASE III file with stray
  // bytes at offset 20, or one without memos, stays what its table says.
  Result<uint32_t> block = first_memo();
  if (!block.ok()) return block.status();
  if (*block == 0) return false;
  const uint64_t at = uint64_t{*block} * block_size;
  if (at < kDbtHeaderSize) return false;
  unsigned char head[kDbase4HeadSize];
  n = file_.ReadSomeAt(at, head, sizeof head);
  if (!n.ok()) return n.status();
  if (*n < sizeof head || std::memcmp(head, kDbase4Head, sizeof kDbase4Head) != 0) return false;
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  const uint32_t length = GetLe32(head + 4);
  return length >= kDbase4HeadSize && at + length <= *size;
}

Result<std::unique_ptr<MemoFile>> DbtMemo::Create(const std::filesystem::path& path) {
  Result<TableFile> f = TableFile::Create(path);
  if (!f.ok()) return f.status();
  auto memo = std::make_unique<DbtMemo>();
  memo->file_ = std::move(*f);
  Status s = memo->Clear();
  if (!s.ok()) return s;
  return std::unique_ptr<MemoFile>(std::move(memo));
}

Status DbtMemo::LoadDbase4Header() {
  unsigned char b[2];
  Result<size_t> n = file_.ReadSomeAt(kDbase4BlockSizeOffset, b, sizeof b);
  if (!n.ok()) return n.status();
  block_size_ = *n == sizeof b ? static_cast<uint32_t>(b[0] | b[1] << 8) : 0;
  // Read as 512-byte blocks up to 0x1A, such a file would give wrong memos.
  if (block_size_ == 0) {
    return Status::Corruption(file_.path().string() + ": " + std::string(kDbase4NoBlockSize));
  }
  return Status::Ok();
}

Status DbtMemo::Clear() {
  if (dbase4_) {
    // The header stays as the other program wrote it, block size and all.
    std::string header(kDbtHeaderSize, '\0');
    Result<size_t> n = file_.ReadSomeAt(0, header.data(), header.size());
    if (!n.ok()) return n.status();
    PutLe32(header.data(), FirstBlock());
    Status s = file_.Truncate(0);
    if (s.ok()) s = file_.WriteAt(0, header);
    return s;
  }
  Status s = file_.Truncate(0);
  std::string header(kDbtBlockSize, '\0');
  header[0] = 1;
  if (s.ok()) s = file_.WriteAt(0, header);
  return s;
}

Result<std::string> DbtMemo::Read(uint32_t block) {
  if (block == 0) return std::string();
  return dbase4_ ? ReadDbase4(block) : ReadDbase3(block);
}

Result<std::string> DbtMemo::ReadDbase3(uint32_t block) {
  const uint64_t start = static_cast<uint64_t>(block) * kDbtBlockSize;
  uint64_t at = start;
  char buffer[16 * kDbtBlockSize];
  for (;;) {
    Result<size_t> n = file_.ReadSomeAt(at, buffer, sizeof buffer);
    if (!n.ok()) return n.status();
    if (*n == 0) {
      // A pointer past the end is damage, not an empty memo; so is a memo
      // without its end mark, which takes whatever follows up to the end.
      if (at == start) return BlockDamage(file_, block, "lies past the end of the file");
      return BlockDamage(file_, block, "runs past the end of the file (no end mark 0x1A)");
    }
    // A dBASE IV head where a dBASE III memo starts: the memo is not text
    // of this form.
    if (at == start && *n >= sizeof kDbase4Head &&
        std::memcmp(buffer, kDbase4Head, sizeof kDbase4Head) == 0) {
      return BlockDamage(file_, block, "holds a dBASE IV memo head in a dBASE III memo file");
    }
    // The first end mark ends the memo: what follows may be another memo's.
    const void* end = std::memchr(buffer, kEnd, *n);
    const uint64_t length =
        at - start + (end != nullptr ? static_cast<const char*>(end) - buffer : *n);
    if (length > kMaxMemoBytes) {
      // No end mark within the bound (a file of holes, a lost mark): named
      // without reading on to the end of the file.
      return BlockDamage(file_, block, "holds no end mark 0x1A within " + MaxMemoText());
    }
    if (end == nullptr) {
      at += *n;
      continue;
    }
    if (at == start) return std::string(buffer, length);
    // Its length known, the memo is read at once: memory holds the memo
    // and nothing more, never a buffer grown past it.
    std::string text(length, '\0');
    Status s = file_.ReadAt(start, text.data(), text.size());
    if (!s.ok()) return s;
    return text;
  }
}

Result<std::string> DbtMemo::ReadDbase4(uint32_t block) {
  const uint64_t at = static_cast<uint64_t>(block) * block_size_;
  if (at < kDbtHeaderSize) return BlockDamage(file_, block, "lies inside the file header");
  unsigned char head[kDbase4HeadSize];
  Result<size_t> n = file_.ReadSomeAt(at, head, sizeof head);
  if (!n.ok()) return n.status();
  if (*n == 0) return BlockDamage(file_, block, "lies past the end of the file");
  if (*n < sizeof head || std::memcmp(head, kDbase4Head, sizeof kDbase4Head) != 0) {
    return BlockDamage(file_, block, "does not start a dBASE IV memo");
  }
  const uint32_t length = GetLe32(head + 4);
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  if (length < kDbase4HeadSize || at + length > *size) {
    return BlockDamage(file_, block, "gives a length past the end of the file");
  }
  if (length - kDbase4HeadSize > kMaxMemoBytes) {
    return BlockDamage(file_, block,
                       "gives a length of " + std::to_string(length - kDbase4HeadSize) +
                           " bytes, more than the " + MaxMemoText() + " a memo may hold");
  }
  std::string text(length - kDbase4HeadSize, '\0');
  Status s = file_.ReadAt(at + kDbase4HeadSize, text.data(), text.size());
  if (!s.ok()) return s;
  return text;
}

Result<uint32_t> DbtMemo::Write(std::string_view text) {
  if (text.empty()) return 0u;
  if (text.size() > kMaxMemoBytes) return MemoTooLong(file_.path(), text.size());
  std::string data;
  uint32_t block_size = kDbtBlockSize;
  uint32_t first_block = 1;
  if (dbase4_) {
    if (text.size() > UINT32_MAX - kDbase4HeadSize) {
      return Status::InvalidArgument(file_.path().string() + ": memo text too long");
    }
    block_size = block_size_;
    first_block = FirstBlock();
    data.assign(kDbase4Head, sizeof kDbase4Head);
    data.resize(kDbase4HeadSize);
    PutLe32(&data[4], static_cast<uint32_t>(text.size() + kDbase4HeadSize));
    data.append(text);
  } else {
    if (text.find(kEnd) != std::string_view::npos) {
      return Status::InvalidArgument(file_.path().string() +
                                     ": a memo text holding the end mark 0x1A cannot be stored");
    }
    // Read back, it would be the other form's head: damage here, and the
    // memo that tells a file's form to whoever judges it by its memos.
    if (text.starts_with(std::string_view(kDbase4Head, sizeof kDbase4Head))) {
      return Status::InvalidArgument(
          file_.path().string() +
          ": a memo text starting with the dBASE IV memo head FF FF 08 00 cannot be stored");
    }
    // Sized by the text and one end mark, as other programs size it; the
    // second mark only where it stays inside the last block.
    data.assign(text);
    data.push_back(kEnd);
    if (data.size() % kDbtBlockSize != 0) data.push_back(kEnd);
  }
  data.resize((data.size() + block_size - 1) / block_size * block_size, '\0');
  MemoAllocationLock lock(file_, mode_);
  if (!lock.status().ok()) return lock.status();
  Result<uint32_t> next = ReadNextFree(file_);
  if (!next.ok()) return next.status();
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  Result<uint32_t> placed =
      PlaceMemo(file_.path(), *next, *size, block_size, first_block, data.size());
  if (!placed.ok()) return placed.status();
  const uint32_t block = *placed;
  const uint32_t blocks = static_cast<uint32_t>(data.size() / block_size);
  // Header first: a crash in between leaves unused blocks, and the lock
  // keeps other writers from reading the pointer until it has moved.
  Status s = WriteNextFree(file_, block + blocks);
  if (s.ok()) s = file_.WriteAt(static_cast<uint64_t>(block) * block_size, data);
  if (!s.ok()) return s;
  return block;
}

}  // namespace plat::table
