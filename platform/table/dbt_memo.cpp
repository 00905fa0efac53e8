#include "platform/table/dbt_memo.h"

#include <cstring>
#include <string>

namespace plat::table {
namespace {

constexpr char kEnd = 0x1A;

Status WriteNextFree(TableFile& f, uint32_t next) {
  char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(next >> (8 * i));
  return f.WriteAt(0, b, 4);
}

Result<uint32_t> ReadNextFree(const TableFile& f) {
  unsigned char b[4];
  Status s = f.ReadAt(0, b, 4);
  if (!s.ok()) return s;
  return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace

Result<std::unique_ptr<MemoFile>> DbtMemo::Open(const std::filesystem::path& path, ShareMode mode) {
  Result<TableFile> f = TableFile::Open(path, mode);
  if (!f.ok()) return f.status();
  auto memo = std::make_unique<DbtMemo>();
  memo->file_ = std::move(*f);
  memo->mode_ = mode;
  return std::unique_ptr<MemoFile>(std::move(memo));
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

Status DbtMemo::Clear() {
  Status s = file_.Truncate(0);
  std::string header(kDbtBlockSize, '\0');
  header[0] = 1;
  if (s.ok()) s = file_.WriteAt(0, header);
  return s;
}

Result<std::string> DbtMemo::Read(uint32_t block) {
  std::string text;
  if (block == 0) return text;
  uint64_t at = static_cast<uint64_t>(block) * kDbtBlockSize;
  char buffer[kDbtBlockSize];
  for (;;) {
    Result<size_t> n = file_.ReadSomeAt(at, buffer, sizeof buffer);
    if (!n.ok()) return n.status();
    if (*n == 0) {
      // A pointer past the end is damage, not an empty memo.
      if (at == static_cast<uint64_t>(block) * kDbtBlockSize) {
        return Status::Corruption(file_.path().string() + ": memo block " + std::to_string(block) +
                                  " lies past the end of the file");
      }
      return text;
    }
    // The first end mark ends the memo: what follows may be another memo's.
    if (const void* end = std::memchr(buffer, kEnd, *n)) {
      text.append(buffer, static_cast<size_t>(static_cast<const char*>(end) - buffer));
      return text;
    }
    text.append(buffer, *n);
    at += *n;
  }
}

Result<uint32_t> DbtMemo::Write(std::string_view text) {
  if (text.empty()) return 0u;
  if (text.find(kEnd) != std::string_view::npos) {
    return Status::InvalidArgument(file_.path().string() +
                                   ": a memo text holding the end mark 0x1A cannot be stored");
  }
  MemoAllocationLock lock(file_, mode_);
  if (!lock.status().ok()) return lock.status();
  Result<uint32_t> next = ReadNextFree(file_);
  if (!next.ok()) return next.status();
  Result<uint64_t> size = file_.Size();
  if (!size.ok()) return size.status();
  // Sized by the text and one end mark, as other programs size it; the
  // second mark only where it stays inside the last block.
  std::string data(text);
  data.push_back(kEnd);
  if (data.size() % kDbtBlockSize != 0) data.push_back(kEnd);
  data.resize((data.size() + kDbtBlockSize - 1) / kDbtBlockSize * kDbtBlockSize, '\0');
  Result<uint32_t> placed = PlaceMemo(file_.path(), *next, *size, kDbtBlockSize, 1, data.size());
  if (!placed.ok()) return placed.status();
  const uint32_t block = *placed;
  const uint32_t blocks = static_cast<uint32_t>(data.size() / kDbtBlockSize);
  // Header first: a crash in between leaves unused blocks, and the lock
  // keeps other writers from reading the pointer until it has moved.
  Status s = WriteNextFree(file_, block + blocks);
  if (s.ok()) s = file_.WriteAt(static_cast<uint64_t>(block) * kDbtBlockSize, data);
  if (!s.ok()) return s;
  return block;
}

}  // namespace plat::table
