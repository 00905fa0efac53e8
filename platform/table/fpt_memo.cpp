#include "platform/table/fpt_memo.h"

namespace plat::table {
namespace {

uint32_t GetBe32(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
         static_cast<uint32_t>(b[2]) << 8 | b[3];
}
void PutBe32(char* b, uint32_t v) {
  b[0] = static_cast<char>(v >> 24);
  b[1] = static_cast<char>(v >> 16);
  b[2] = static_cast<char>(v >> 8);
  b[3] = static_cast<char>(v);
}

}  // namespace

Result<std::unique_ptr<MemoFile>> FptMemo::Open(const std::filesystem::path& path, ShareMode mode) {
  Result<TableFile> f = TableFile::Open(path, mode);
  if (!f.ok()) return f.status();
  auto memo = std::make_unique<FptMemo>();
  memo->file_ = std::move(*f);
  memo->mode_ = mode;
  Status s = memo->LoadBlockSize();
  if (!s.ok()) return s;
  return std::unique_ptr<MemoFile>(std::move(memo));
}

Result<std::unique_ptr<MemoFile>> FptMemo::Create(const std::filesystem::path& path) {
  Result<TableFile> f = TableFile::Create(path);
  if (!f.ok()) return f.status();
  auto memo = std::make_unique<FptMemo>();
  memo->file_ = std::move(*f);
  Status s = memo->Clear();
  if (!s.ok()) return s;
  return std::unique_ptr<MemoFile>(std::move(memo));
}

Status FptMemo::LoadBlockSize() {
  unsigned char b[8];
  Status s = file_.ReadAt(0, b, sizeof b);
  if (!s.ok()) return s;
  block_size_ = static_cast<uint32_t>(b[6]) << 8 | b[7];
  if (block_size_ == 0) {
    return Status::Corruption(file_.path().string() + ": " + std::string(kFptZeroBlockSize));
  }
  return Status::Ok();
}

Status FptMemo::Clear() {
  block_size_ = kFptDefaultBlockSize;
  std::string header(kFptHeaderSize, '\0');
  PutBe32(&header[0], (kFptHeaderSize + block_size_ - 1) / block_size_);
  header[6] = static_cast<char>(block_size_ >> 8);
  header[7] = static_cast<char>(block_size_);
  Status s = file_.Truncate(0);
  if (s.ok()) s = file_.WriteAt(0, header);
  return s;
}

Result<std::string> FptMemo::Read(uint32_t block) {
  std::string text;
  if (block == 0) return text;
  const uint64_t at = static_cast<uint64_t>(block) * block_size_;
  if (at < kFptHeaderSize) {
    return Status::Corruption(file_.path().string() + ": memo block " + std::to_string(block) +
                              " lies inside the file header");
  }
  unsigned char head[8];
  Status s = file_.ReadAt(at, head, sizeof head);
  if (!s.ok()) return s;
  const uint32_t length = GetBe32(head + 4);
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  if (at + 8 + length > *size) {
    return Status::Corruption(file_.path().string() + ": memo block " + std::to_string(block) +
                              " runs past the end");
  }
  if (length > kMaxMemoBytes) {
    return Status::Corruption(file_.path().string() + ": memo block " + std::to_string(block) +
                              " gives a length of " + std::to_string(length) +
                              " bytes, more than the " + MaxMemoText() + " a memo may hold");
  }
  text.resize(length);
  s = file_.ReadAt(at + 8, text.data(), length);
  if (!s.ok()) return s;
  return text;
}

Result<uint32_t> FptMemo::Write(std::string_view text) {
  if (text.empty()) return 0u;
  if (text.size() > kMaxMemoBytes) return MemoTooLong(file_.path(), text.size());
  std::string data(8, '\0');
  PutBe32(&data[0], kFptTypeText);
  PutBe32(&data[4], static_cast<uint32_t>(text.size()));
  data.append(text);
  data.resize((data.size() + block_size_ - 1) / block_size_ * block_size_, '\0');
  const uint32_t blocks = static_cast<uint32_t>(data.size() / block_size_);

  MemoAllocationLock lock(file_, mode_);
  if (!lock.status().ok()) return lock.status();
  unsigned char head[4];
  Status s = file_.ReadAt(0, head, sizeof head);
  if (!s.ok()) return s;
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  const uint32_t first_free = (kFptHeaderSize + block_size_ - 1) / block_size_;
  Result<uint32_t> placed =
      PlaceMemo(file_.path(), GetBe32(head), *size, block_size_, first_free, data.size());
  if (!placed.ok()) return placed.status();
  const uint32_t block = *placed;
  // Data before the header: a crash in between leaves unused blocks, never a
  // next-free pointer into someone's text.
  s = file_.WriteAt(static_cast<uint64_t>(block) * block_size_, data);
  char next[4];
  PutBe32(next, block + blocks);
  if (s.ok()) s = file_.WriteAt(0, next, 4);
  if (!s.ok()) return s;
  return block;
}

}  // namespace plat::table
