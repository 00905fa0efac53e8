// Tables, memos and indexes damaged on disk or made by a hostile program:
// each fault is refused as Corruption naming the file, never a crash, an
// endless walk or a write outside the file's data.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/cdx_node.h"
#include "platform/table/dbf_file.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_file.h"
#include "platform/table/test_kept_orders.h"
#include "platform/table/test_orders_check.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path, uint64_t offset, size_t size) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

void PatchFile(const fs::path& path, uint64_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string DamagedLe32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
  return b;
}

uint32_t GetLe32(const std::string& b, size_t at = 0) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

void ExpectCorruptionNaming(const Status& s, const fs::path& file) {
  EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
  EXPECT_NE(s.message().find(file.filename().string()), std::string::npos) << s.message();
}

// ---------------------------------------------------------------------------
// DBF header

struct RawField {
  const char* name;
  char type;
  uint8_t length;
  uint8_t decimals;
};

// A DBF with `fields` exactly as given (no checks) and one blank record.
void WriteRawDbf(const fs::path& path, uint8_t version, const std::vector<RawField>& fields) {
  int record_length = 1;
  for (const RawField& f : fields) record_length += f.length;
  const int header_length = 32 + 32 * static_cast<int>(fields.size()) + 1;
  std::string b(static_cast<size_t>(header_length), '\0');
  b[0] = static_cast<char>(version);
  b[1] = 124;
  b[2] = 1;
  b[3] = 1;
  b.replace(4, 4, DamagedLe32(1));
  b[8] = static_cast<char>(header_length & 0xFF);
  b[9] = static_cast<char>(header_length >> 8);
  b[10] = static_cast<char>(record_length & 0xFF);
  b[11] = static_cast<char>(record_length >> 8);
  size_t at = 32;
  for (const RawField& f : fields) {
    std::memcpy(&b[at], f.name, std::strlen(f.name));
    b[at + 11] = f.type;
    b[at + 16] = static_cast<char>(f.length);
    b[at + 17] = static_cast<char>(f.decimals);
    at += 32;
  }
  b[at] = kDbfHeaderEnd;
  b.append(static_cast<size_t>(record_length), '\0');
  b[static_cast<size_t>(header_length)] = ' ';
  b.push_back(kDbfEndOfFile);
  std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

TEST(DamagedDbfTest, FieldWidthsTheTypeCannotHaveAreRefusedAtOpen) {
  struct FieldCase {
    const char* what;
    RawField field;
    bool refused;
  };
  const FieldCase kCases[] = {
      {"logical changed to timestamp", {"AKTIV", 'T', 1, 0}, true},
      {"double of 5 bytes at the record's end", {"WERT", 'B', 5, 0}, true},
      {"logical of width 0", {"AKTIV", 'L', 0, 0}, true},
      {"memo narrower than a block number", {"INFO", 'M', 3, 0}, true},
      {"memo of 9 digits", {"INFO", 'M', 9, 0}, true},
      {"date of 4 bytes", {"DATUM", 'D', 4, 0}, true},
      {"integer of 2 bytes", {"ZAHL", 'I', 2, 0}, true},
      {"number with more decimals than digits", {"BETRAG", 'N', 5, 9}, true},
      {"number of width 0", {"BETRAG", 'N', 0, 0}, true},
      {"number of width 200", {"BETRAG", 'N', 200, 0}, true},
      {"unknown type of width 0", {"X", 'Q', 0, 0}, true},
      {"sound logical", {"AKTIV", 'L', 1, 0}, false},
      {"sound 4-byte memo", {"INFO", 'M', 4, 0}, false},
      {"sound number", {"BETRAG", 'N', 12, 2}, false},
      {"unknown type read as text", {"X", 'Q', 3, 0}, false},
  };
  for (const FieldCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TestTempDir dir;
    const fs::path path = dir / "damaged.dbf";
    WriteRawDbf(path, kDbfVersionVisualFox, {{"KONTO", 'C', 7, 0}, c.field});
    Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(path, ShareMode::kShared);
    if (c.refused) {
      ASSERT_FALSE(dbf.ok());
      ExpectCorruptionNaming(dbf.status(), path);
    } else {
      EXPECT_TRUE(dbf.ok()) << dbf.status().ToString();
    }
  }
}

TEST(DamagedDbfTest, FieldsPastTheRecordLengthAreRefused) {
  TestTempDir dir;
  const fs::path path = dir / "short.dbf";
  WriteRawDbf(path, kDbfVersionDbase3, {{"KONTO", 'C', 7, 0}, {"NAME", 'C', 20, 0}});
  PatchFile(path, 10, std::string("\x09\x00", 2));  // record length 9: NAME lies outside
  Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(path, ShareMode::kShared);
  ASSERT_FALSE(dbf.ok());
  ExpectCorruptionNaming(dbf.status(), path);
}

// ---------------------------------------------------------------------------
// Memo files

class DamagedMemoTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    ASSERT_TRUE(
        WorkArea::Create(table_, {{"KONTO", 'C', 7, 0}, {"NOTIZ", 'M', 10, 0}}, GetParam()).ok());
    auto area = Open();
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put("NOTIZ", Value(std::string("erste Notiz"))).ok());
    ASSERT_TRUE(area->Close().ok());
  }
  std::unique_ptr<WorkArea> Open() {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table_, "", ShareMode::kShared, GetParam(), {}});
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }
  fs::path Memo() const {
    return dir_ / (GetParam() == TableEngine::kFoxCdx ? "notizen.fpt" : "notizen.dbt");
  }
  // The header's next free block, in the file's byte order.
  void SetNextFree(uint32_t block) {
    std::string b = DamagedLe32(block);
    if (GetParam() == TableEngine::kFoxCdx) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    PatchFile(Memo(), 0, b);
  }

  TestTempDir dir_;
  fs::path table_ = dir_ / "notizen.dbf";
};

TEST_P(DamagedMemoTest, NextFreeBlockFarPastTheEndIsRefused) {
  for (uint32_t next_free : {0xFFFFFFFFu, 0x00FFFFFFu}) {
    SCOPED_TRACE(next_free);
    SetNextFree(next_free);
    const uintmax_t size = fs::file_size(Memo());
    auto area = Open();
    ASSERT_TRUE(area->LockRecord(1).value_or(false));
    const Status s = area->Put("NOTIZ", Value(std::string("zweite Notiz")));
    ExpectCorruptionNaming(s, Memo());
    EXPECT_EQ(fs::file_size(Memo()), size);  // nothing written anywhere
    EXPECT_EQ(area->Get("NOTIZ").value_or(Value()).AsString(), "erste Notiz");
  }
}

TEST_P(DamagedMemoTest, NextFreeBlockALittlePastTheEndIsTakenAsItStands) {
  // What a writer leaves that moved the header and then crashed.
  const uint32_t block_size = GetParam() == TableEngine::kFoxCdx ? 64 : 512;
  SetNextFree(static_cast<uint32_t>(fs::file_size(Memo()) / block_size + 4));
  auto area = Open();
  ASSERT_TRUE(area->LockRecord(1).value_or(false));
  ASSERT_TRUE(area->Put("NOTIZ", Value(std::string("zweite Notiz"))).ok());
  ASSERT_TRUE(area->Close().ok());
  area = Open();
  EXPECT_EQ(area->Get("NOTIZ").value_or(Value()).AsString(), "zweite Notiz");
}

TEST_P(DamagedMemoTest, MemoBlockOutsideTheFileIsRefused) {
  const bool fox = GetParam() == TableEngine::kFoxCdx;
  const uint32_t block_size = fox ? 64 : 512;
  const uint32_t past_end = static_cast<uint32_t>(fs::file_size(Memo()) / block_size + 2);
  struct BlockCase {
    const char* what;
    uint64_t block;
  };
  std::vector<BlockCase> cases = {{"past the end", past_end},
                                  {"far past the end", 999999999},
                                  {"beyond 32 bits, 2^32 + 1", 4294967297}};
  if (fox) cases.push_back({"inside the header", 1});
  // The memo pointer of record 1: NOTIZ follows the flag and KONTO.
  const uint32_t header_length = GetLe32(ReadBytes(table_, 8, 4)) & 0xFFFF;
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string digits = std::to_string(c.block);
    PatchFile(table_, header_length + 8, std::string(10 - digits.size(), ' ') + digits);
    auto area = Open();
    ASSERT_NE(area, nullptr);
    ExpectCorruptionNaming(area->Get("NOTIZ").status(), Memo());
  }
}

// A record's memo pointer names the block where the next memo goes, past
// the end of the file: the memo cannot be read, and the order holds the
// record under the key of an empty memo. Its new memo goes to that very
// block, so the old pointer reads the new text from then on: the change
// still takes the record's old entry out, found by its number, and the
// order holds the record under its new key alone.
TEST_P(DamagedMemoTest, MemoNamingTheBlockTheNextMemoTakesIsReplacedWithItsOrderWhole) {
  const bool fox = GetParam() == TableEngine::kFoxCdx;
  const uint32_t block_size = fox ? 64 : 512;
  for (const ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    const bool shared = mode == ShareMode::kShared;
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    const fs::path folder = dir_ / (shared ? "shared" : "exclusive");
    fs::create_directories(folder);
    const fs::path table = folder / "notizen.dbf";
    const fs::path memo = folder / (fox ? "notizen.fpt" : "notizen.dbt");
    const fs::path index = folder / "notiz.ntx";
    ASSERT_TRUE(
        WorkArea::Create(table, {{"KONTO", 'C', 7, 0}, {"NOTIZ", 'M', 10, 0}}, GetParam()).ok());
    {
      auto a = WorkArea::Open({table, "", ShareMode::kExclusive, GetParam(), {}});
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      for (const char* notiz : {"erste Notiz", "", "dritte Notiz"}) {
        ASSERT_TRUE((*a)->AppendBlank().ok());
        ASSERT_TRUE((*a)->Put("NOTIZ", Value(std::string(notiz))).ok());
      }
      IndexCreateOptions o;
      if (!fox) o.file = index;
      o.tag = "NOTIZ";
      o.key_expression = "LEFT(NOTIZ, 20)";
      ASSERT_TRUE((*a)->CreateIndex(o).ok());
      ASSERT_TRUE((*a)->Close().ok());
    }
    const uint32_t end_block =
        static_cast<uint32_t>((fs::file_size(memo) + block_size - 1) / block_size);
    const uint32_t header_length = GetLe32(ReadBytes(table, 8, 4)) & 0xFFFF;
    const uint32_t record_length = GetLe32(ReadBytes(table, 10, 4)) & 0xFFFF;
    const std::string digits = std::to_string(end_block);
    PatchFile(table, header_length + record_length + 8,
              std::string(10 - digits.size(), ' ') + digits);

    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(
        {table, "", mode, GetParam(), fox ? std::vector<fs::path>{} : std::vector{index}});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    WorkArea& a = **opened;
    ASSERT_TRUE(a.Goto(2).ok());
    ExpectCorruptionNaming(a.Get("NOTIZ").status(), memo);
    if (shared) {
      ASSERT_TRUE(a.LockRecord().value_or(false));
    }
    ASSERT_TRUE(a.Put("NOTIZ", Value(std::string("zweite Notiz"))).ok());
    const Status s = shared ? a.Unlock() : a.Commit();
    ASSERT_TRUE(s.ok()) << s.ToString();
    ASSERT_TRUE(a.Goto(2).ok());
    EXPECT_EQ(a.Get("NOTIZ").value_or(Value()).AsString(), "zweite Notiz");
    const Status whole = CheckOrdersWhole(a);
    EXPECT_TRUE(whole.ok()) << whole.ToString();
    ASSERT_TRUE(a.Close().ok());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DamagedMemoTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx));

// ---------------------------------------------------------------------------
// NTX

constexpr uint32_t kNtxPage = ntx::kPageSize;

// An NTX of `n` keys "00001".. with record numbers 1..n.
fs::path MakeNtx(const TestTempDir& dir, int n) {
  const fs::path path = dir / "damaged.ntx";
  std::vector<IndexEntry> entries;
  for (int i = 1; i <= n; ++i) {
    char key[12];
    std::snprintf(key, sizeof key, "%05d", i);
    entries.push_back({key, static_cast<RecNo>(i)});
  }
  Result<std::unique_ptr<IndexOrder>> created =
      CreateNtx(path, {.key_expression = "K", .key_length = 5}, std::move(entries));
  EXPECT_TRUE(created.ok()) << created.status().ToString();
  return path;
}

uint32_t NtxRoot(const fs::path& path) { return GetLe32(ReadBytes(path, ntx::kOffRoot, 4)); }

// Walks forward at most `limit` steps; the status of the walk's end.
Status WalkAtMost(IndexOrder& order, int limit) {
  Result<RecNo> r = order.First();
  for (int steps = 0; r.ok() && *r != 0; ++steps) {
    if (steps > limit) return Status::IoError("the walk did not end");
    r = order.Next();
  }
  return r.status();
}

TEST(DamagedNtxTest, FreeItemSlotOutsideThePageIsRefused) {
  TestTempDir dir;
  const fs::path path = MakeNtx(dir, 3);
  const uint32_t root = NtxRoot(path);
  // Slot n + 1 (n = 3) is where the next insert would write its item.
  PatchFile(path, root + 2 + 2 * 4, std::string("\xF8\x03", 2));
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, mode);
    ASSERT_FALSE(order.ok());
    ExpectCorruptionNaming(order.status(), path);
  }
}

TEST(DamagedNtxTest, ChildPointingBackToTheRootEndsTheWalk) {
  TestTempDir dir;
  const fs::path path = MakeNtx(dir, 300);
  const uint32_t root = NtxRoot(path);
  const std::string page = ReadBytes(path, root, kNtxPage);
  const int n = static_cast<uint8_t>(page[0]) | static_cast<uint8_t>(page[1]) << 8;
  ASSERT_GT(n, 1);  // two levels
  const int last_slot =
      static_cast<uint8_t>(page[2 + 2 * n]) | static_cast<uint8_t>(page[3 + 2 * n]) << 8;
  PatchFile(path, root + last_slot, DamagedLe32(root));  // the rightmost child is the root itself
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, mode);
    ASSERT_TRUE(order.ok()) << order.status().ToString();
    const Status walked = WalkAtMost(**order, 100000);
    ExpectCorruptionNaming(walked, path);
  }
}

TEST(DamagedNtxTest, KeyWithoutARecordIsRefused) {
  TestTempDir dir;
  const fs::path path = MakeNtx(dir, 3);
  const uint32_t root = NtxRoot(path);  // a leaf: three keys
  const std::string page = ReadBytes(path, root, kNtxPage);
  const int item = static_cast<uint8_t>(page[4]) | static_cast<uint8_t>(page[5]) << 8;
  PatchFile(path, root + item + 4, DamagedLe32(0));  // the second key's record number
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, mode);
    if (!order.ok()) {
      ExpectCorruptionNaming(order.status(), path);
      continue;
    }
    ExpectCorruptionNaming(WalkAtMost(**order, 100000), path);
  }
}

// ---------------------------------------------------------------------------
// Key expressions

// An index whose key asks for more memory than any text can have: the table
// opens for reading only, the index kept as it is and named, never the
// program's end.
class HostileKeyTest : public ::testing::TestWithParam<TableEngine> {};

TEST_P(HostileKeyTest, TableWithTheIndexIsHeldReadOnlyNamingIt) {
  const char* const kKeys[] = {
      "PADR(PLZ,1000000000000000000)",                  // refused when compiled
      "PADR(PLZ,2000000000)",                           //
      "PADR(SUBSTR(PLZ,2,6),222+2222222220+22222226)",  //
      "PADR(PLZ,LEN(PLZ)*400000000)",                   // refused when evaluated
      "PADL(PLZ,VAL(\"1000000000000000000\"))",         //
      "DTOS(DATUM+2203333333333333333333333333333)",    // no key, no crash
  };
  const bool ntx = GetParam() == TableEngine::kDbfNtx;
  for (const char* key : kKeys) {
    SCOPED_TRACE(key);
    TestTempDir dir;
    const fs::path table = dir / "kunden.dbf";
    ASSERT_TRUE(
        WorkArea::Create(table, {{"PLZ", 'C', 5, 0}, {"DATUM", 'D', 8, 0}}, GetParam()).ok());
    const fs::path index = dir / (ntx ? "kunden.ntx" : "plz.cdx");
    if (ntx) {
      ASSERT_TRUE(CreateNtx(index, {.key_expression = key, .key_length = 8}, {}).ok());
    } else {
      Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(index);
      ASSERT_TRUE(cdx.ok());
      ASSERT_TRUE(
          (*cdx)
              ->AddTag(
                  {.name = "PLZ", .key_expression = key, .for_expression = "", .key_length = 8}, {})
              .ok());
    }
    Result<std::unique_ptr<WorkArea>> area =
        WorkArea::Open({table, "", ShareMode::kShared, GetParam(), {index}});
    if (std::string(key).starts_with("DTOS")) {
      EXPECT_TRUE(area.ok()) << area.status().ToString();  // an empty date's key
      continue;
    }
    ASSERT_TRUE(area.ok()) << area.status().ToString();
    EXPECT_EQ((*area)->order_count(), 1);  // the kept one's place
    ExpectHeldReadOnly(**area, index, ntx ? "kunden" : "PLZ", "");
    area->reset();

    // Making such an index is refused the same way, before any file is written.
    area = WorkArea::Open({table, "", ShareMode::kExclusive, GetParam(), {}});
    ASSERT_TRUE(area.ok()) << area.status().ToString();
    const fs::path fresh = dir / (ntx ? "neu.ntx" : "neu.cdx");
    Result<int> made = (*area)->CreateIndex({.file = fresh, .tag = "NEU", .key_expression = key});
    EXPECT_FALSE(made.ok());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileKeyTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx));

// ---------------------------------------------------------------------------
// CDX

// A CDX with one tag "K" of `n` keys; answers the tag header's offset.
uint32_t MakeCdx(const fs::path& path, int n) {
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
  EXPECT_TRUE(cdx.ok());
  std::vector<IndexEntry> entries;
  for (int i = 1; i <= n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%05d", i);
    entries.push_back({key, static_cast<RecNo>(i)});
  }
  EXPECT_TRUE(
      (*cdx)
          ->AddTag({.name = "K", .key_expression = "K", .for_expression = "", .key_length = 5},
                   std::move(entries))
          .ok());
  cdx.value().reset();
  // The directory's root is a leaf holding the one tag.
  const uint32_t directory_root = GetLe32(ReadBytes(path, 0, 4));
  const std::string page = ReadBytes(path, directory_root, cdx::kPageSize);
  cdx::Node node;
  EXPECT_TRUE(cdx::DecodeNode(reinterpret_cast<const uint8_t*>(page.data()),
                              cdx::kDirectoryKeyLength, ' ', &node)
                  .ok());
  return node.count() == 1 ? node.recnos[0] : 0;
}

TEST(DamagedCdxTest, DirectoryLeafPointingToItselfIsRefusedAtOpen) {
  TestTempDir dir;
  const fs::path path = dir / "damaged.cdx";
  ASSERT_NE(MakeCdx(path, 3), 0u);
  const uint32_t directory_root = GetLe32(ReadBytes(path, 0, 4));
  PatchFile(path, directory_root + 8, DamagedLe32(directory_root));  // right sibling: itself
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_FALSE(cdx.ok());
  ExpectCorruptionNaming(cdx.status(), path);
}

TEST(DamagedCdxTest, TagHeaderOutsideItsOwnPlaceIsRefusedAtOpen) {
  struct HeaderCase {
    const char* what;
    bool second_on_first;  // else the first tag's header inside the file's own
  };
  for (const HeaderCase& c : {HeaderCase{"two tags on one header", true},
                              HeaderCase{"a tag header inside the file header", false}}) {
    SCOPED_TRACE(c.what);
    TestTempDir dir;
    const fs::path path = dir / "damaged.cdx";
    {
      Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
      ASSERT_TRUE(cdx.ok());
      for (const char* name : {"K", "L"}) {
        ASSERT_TRUE(
            (*cdx)
                ->AddTag(
                    {.name = name, .key_expression = "K", .for_expression = "", .key_length = 5},
                    {{"00001", 1}})
                .ok());
      }
    }
    const uint32_t directory_root = GetLe32(ReadBytes(path, 0, 4));
    std::string page = ReadBytes(path, directory_root, cdx::kPageSize);
    cdx::Node node;
    ASSERT_TRUE(cdx::DecodeNode(reinterpret_cast<const uint8_t*>(page.data()),
                                cdx::kDirectoryKeyLength, ' ', &node)
                    .ok());
    ASSERT_EQ(node.count(), 2u);
    if (c.second_on_first) {
      node.recnos[1] = node.recnos[0];
    } else {
      node.recnos[0] = cdx::kPageSize;
    }
    cdx::EncodeNode(node, ' ', reinterpret_cast<uint8_t*>(page.data()));
    PatchFile(path, directory_root, page);
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
    ASSERT_FALSE(cdx.ok());
    ExpectCorruptionNaming(cdx.status(), path);
  }
}

TEST(DamagedCdxTest, LeafPointingToItselfEndsTheWalk) {
  TestTempDir dir;
  const fs::path path = dir / "damaged.cdx";
  const uint32_t tag = MakeCdx(path, 3);
  ASSERT_NE(tag, 0u);
  const uint32_t root = GetLe32(ReadBytes(path, tag, 4));  // a leaf: three keys
  PatchFile(path, root + 8, DamagedLe32(root));
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, mode);
    ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
    ExpectCorruptionNaming(WalkAtMost(*(*cdx)->Tag("K"), 100000), path);
  }
}

TEST(DamagedCdxTest, LeafEntryWithoutARecordIsRefused) {
  TestTempDir dir;
  const fs::path path = dir / "damaged.cdx";
  const uint32_t tag = MakeCdx(path, 3);
  ASSERT_NE(tag, 0u);
  const uint32_t root = GetLe32(ReadBytes(path, tag, 4));  // a leaf: three keys
  std::string page = ReadBytes(path, root, cdx::kPageSize);
  const uint32_t mask = GetLe32(page, 14);
  const size_t entry_bytes = static_cast<uint8_t>(page[23]);
  const size_t second = cdx::kLeafHeaderSize + entry_bytes;
  uint64_t v = 0;
  for (size_t b = entry_bytes; b-- > 0;) v = v << 8 | static_cast<uint8_t>(page[second + b]);
  v &= ~uint64_t{mask};  // record number 0
  for (size_t b = 0; b < entry_bytes; ++b) page[second + b] = static_cast<char>(v >> (8 * b));
  PatchFile(path, root, page);
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, mode);
    ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
    ExpectCorruptionNaming(WalkAtMost(*(*cdx)->Tag("K"), 100000), path);
  }
}

// The root is the page the tag header names, whatever its flags say: a root
// that lost its flag still splits into a new root, and a leaf below the root
// that carries the flag splits into its parent; no entry is lost either way.
TEST(DamagedCdxTest, RootFlagsDoNotDecideWhereASplitGoes) {
  struct Case {
    const char* what;
    int keys;       // in the tag as made
    bool in_child;  // flag set on the first leaf, else taken from the root
  };
  for (const Case& c : {Case{"a root without its flag", 3, false},
                        Case{"a leaf with the root's flag", 300, true}}) {
    SCOPED_TRACE(c.what);
    TestTempDir dir;
    const fs::path path = dir / "damaged.cdx";
    const uint32_t tag = MakeCdx(path, c.keys);
    ASSERT_NE(tag, 0u);
    uint32_t page = GetLe32(ReadBytes(path, tag, 4));
    if (c.in_child) {
      const std::string root = ReadBytes(path, page, cdx::kPageSize);
      cdx::Node node;
      ASSERT_TRUE(
          cdx::DecodeNode(reinterpret_cast<const uint8_t*>(root.data()), 5, ' ', &node).ok());
      ASSERT_FALSE(node.leaf());
      page = node.children[0];
    }
    PatchFile(path, page,
              std::string(1, static_cast<char>(c.in_child ? cdx::kAttrLeaf | cdx::kAttrRoot
                                                          : cdx::kAttrLeaf)));
    // Keys that all go to the damaged page, more than one page holds.
    const int total = c.keys + 300;
    {
      Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kExclusive);
      ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
      IndexOrder& order = *(*cdx)->Tag("K");
      for (int i = c.keys + 1; i <= total; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "0000%c", c.in_child ? '0' : '9');
        ASSERT_TRUE(order.Insert(key, static_cast<RecNo>(i)).ok()) << i;
      }
      ASSERT_TRUE((*cdx)->Flush().ok());
    }
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
    ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
    IndexOrder& order = *(*cdx)->Tag("K");
    std::vector<RecNo> seen;
    for (Result<RecNo> r = order.First(); r.ok() && *r != 0; r = order.Next()) {
      seen.push_back(*r);
      ASSERT_LE(seen.size(), static_cast<size_t>(total));
    }
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) EXPECT_EQ(seen[i], static_cast<RecNo>(i + 1));
    // The walk follows the leaves; a seek needs the tree above them whole.
    for (int i = 1; i <= c.keys; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "%05d", i);
      Result<SeekResult> found = order.Seek(key, false);
      ASSERT_TRUE(found.ok()) << found.status().ToString();
      EXPECT_TRUE(found->found && found->recno == static_cast<RecNo>(i)) << key;
    }
  }
}

TEST(DamagedCdxTest, LeafWhoseBitCountsFillTheWholeEntryIsRefused) {
  uint8_t page[cdx::kPageSize] = {};
  page[0] = cdx::kAttrLeaf | cdx::kAttrRoot;
  page[2] = 1;                     // one entry
  std::memset(page + 4, 0xFF, 8);  // no siblings
  page[12] = 0;
  std::memset(page + 14, 0xFF, 4);
  page[18] = 0xFF;
  page[19] = 0xFF;
  page[20] = 32;  // record bits
  page[21] = 32;  // duplicate bits: the trailing count would be shifted by 64
  page[22] = 8;
  page[23] = 8;  // entry bytes
  cdx::Node node;
  const Status s = cdx::DecodeNode(page, 10, ' ', &node);
  EXPECT_EQ(s.kind(), Status::Kind::kCorruption) << s.ToString();
}

TEST(DamagedCdxTest, StaleMarkRefusesTheNextOpenUntilRebuilt) {
  TestTempDir dir;
  const fs::path path = dir / "stale.cdx";
  ASSERT_NE(MakeCdx(path, 3), 0u);
  {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
    ASSERT_TRUE(cdx.ok());
    ASSERT_TRUE((*cdx)->Tag("K")->MarkStale().ok());
    EXPECT_EQ((*cdx)->Tag("K")->Insert("00009", 9).kind(), Status::Kind::kCorruption);
  }
  Result<std::unique_ptr<CdxFile>> again = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_FALSE(again.ok());
  ExpectCorruptionNaming(again.status(), path);
}

TEST(DamagedNtxTest, StaleMarkRefusesTheNextOpen) {
  TestTempDir dir;
  const fs::path path = MakeNtx(dir, 3);
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    {
      Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, mode);
      ASSERT_TRUE(order.ok()) << order.status().ToString();
      ASSERT_TRUE((*order)->Insert("00004", 4).ok());  // exclusive: still in memory
      ASSERT_TRUE((*order)->MarkStale().ok());
      EXPECT_EQ((*order)->Insert("00005", 5).kind(), Status::Kind::kCorruption);
    }
    Result<std::unique_ptr<IndexOrder>> again = OpenNtx(path, ShareMode::kShared);
    ASSERT_FALSE(again.ok());
    ExpectCorruptionNaming(again.status(), path);
    ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 5}, {}).ok());
  }
}

// ---------------------------------------------------------------------------
// Error paths of the work area

class FailedWriteTest : public ::testing::TestWithParam<TableEngine> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    ASSERT_TRUE(
        WorkArea::Create(table_, {{"KONTO", 'C', 7, 0}, {"BETRAG", 'N', 3, 0}}, GetParam()).ok());
    auto area = Open();
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put("KONTO", Value(std::string("1000001"))).ok());
    ASSERT_TRUE(area->Close().ok());
  }
  void TearDown() override { TableFile::FailNthWrite(0); }
  std::unique_ptr<WorkArea> Open(const fs::path& table, std::vector<fs::path> indexes = {}) {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table, "", ShareMode::kShared, GetParam(), std::move(indexes)});
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }
  std::unique_ptr<WorkArea> Open() { return Open(table_); }

  TestTempDir dir_;
  fs::path table_ = dir_ / "konten.dbf";
};

TEST_P(FailedWriteTest, UnlockKeepsTheLockWhenThePendingRecordCannotBeWritten) {
  auto mine = Open();
  auto other = Open();
  ASSERT_TRUE(mine->LockRecord(1).value_or(false));
  ASSERT_TRUE(mine->Put("KONTO", Value(std::string("1000002"))).ok());
  TableFile::FailNthWrite(1);
  EXPECT_FALSE(mine->Unlock().ok());
  TableFile::FailNthWrite(0);
  EXPECT_TRUE(mine->record_locked(1));
  EXPECT_FALSE(other->LockRecord(1).value_or(true));  // still ours
  ASSERT_TRUE(mine->Unlock().ok());                   // now it goes out, then the lock
  ASSERT_TRUE(other->LockRecord(1).value_or(false));
  EXPECT_EQ(other->Get("KONTO").value_or(Value()).AsString(), "1000002");
}

// A commit whose index pages a full disk refuses after the record went
// out: the refusal says the record stands in the table and the orders stay
// marked, and the next open keys the record in every order.
TEST_P(FailedWriteTest, CommitCutOffInTheIndexSaysWhereTheRecordStands) {
  const bool ntx = GetParam() == TableEngine::kDbfNtx;
  const fs::path index = dir_ / (ntx ? "konto.ntx" : "konten.cdx");
  {
    auto a = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->CreateIndex({.file = ntx ? index : fs::path(), .tag = "KONTO",
                                .key_expression = "KONTO"})
                    .ok());
    ASSERT_TRUE(a->Close().ok());
  }
  const std::vector<fs::path> indexes = ntx ? std::vector<fs::path>{index} : std::vector<fs::path>{};
  int cut = 0;
  for (int nth = 1; nth <= 8; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    const std::string konto = "20000" + std::to_string(10 + nth);
    {
      auto mine = Open(table_, indexes);
      ASSERT_NE(mine, nullptr);
      ASSERT_TRUE(mine->LockRecord(1).value_or(false));
      ASSERT_TRUE(mine->Put("KONTO", Value(konto)).ok());
      TableFile::FailNthWrite(nth);
      const Status s = mine->Unlock();
      TableFile::FailNthWrite(0);
      // What the table file holds now, before anything goes out again.
      Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(table_, ShareMode::kReadOnly);
      ASSERT_TRUE(dbf.ok());
      std::string record;
      ASSERT_TRUE((*dbf)->ReadRecord(1, record).ok());
      const bool stands = record.substr(1, konto.size()) == konto;
      dbf->reset();
      (void)mine->Unlock();
      if (!s.ok() && stands) {
        ++cut;
        EXPECT_NE(s.message().find("Satz 1 steht in konten.dbf"), std::string::npos)
            << s.message();
      }
      (void)mine->Close();
    }
    Result<std::unique_ptr<WorkArea>> again =
        WorkArea::Open({table_, "", ShareMode::kExclusive, GetParam(), indexes});
    ASSERT_TRUE(again.ok()) << again.status().ToString();
    ExpectOrdersWhole(**again, 1);
    ASSERT_TRUE((*again)->Close().ok());
  }
  EXPECT_GT(cut, 0) << "no write cut the commit off after the record";
}

TEST_P(FailedWriteTest, AppendFromUndoesTheHalfFilledRecordAndUnlocks) {
  const fs::path source_path = dir_ / "quelle.dbf";
  ASSERT_TRUE(
      WorkArea::Create(source_path, {{"KONTO", 'C', 7, 0}, {"BETRAG", 'N', 10, 0}}, GetParam())
          .ok());
  {
    auto source = Open(source_path);
    ASSERT_TRUE(source->AppendBlank().ok());
    ASSERT_TRUE(source->Put("KONTO", Value(std::string("2000001"))).ok());
    ASSERT_TRUE(source->Put("BETRAG", Value(12345.0)).ok());  // does not fit N(3)
    ASSERT_TRUE(source->Close().ok());
  }
  auto source = Open(source_path);
  auto mine = Open();
  EXPECT_EQ(mine->AppendFrom(*source).kind(), Status::Kind::kInvalidArgument);
  EXPECT_FALSE(mine->record_locked(2));
  ASSERT_TRUE(mine->Close().ok());
  auto other = Open();
  EXPECT_TRUE(other->LockFile().value_or(false));  // no lock of the append left behind
  ASSERT_TRUE(other->Goto(2).ok());
  EXPECT_TRUE(other->deleted());
}

TEST(FailedIndexUpdateTest, DamagedPageRefusesTheChangeWithNothingWritten) {
  CurrentSettings() = ThreadSettings();
  TestTempDir dir;
  const fs::path table = dir / "konten.dbf";
  ASSERT_TRUE(WorkArea::Create(table, {{"KONTO", 'C', 7, 0}}, TableEngine::kDbfNtx).ok());
  const std::vector<fs::path> files = {dir / "konto1.ntx", dir / "konto2.ntx"};
  {
    Result<std::unique_ptr<WorkArea>> area =
        WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->AppendBlank().ok());
    ASSERT_TRUE((*area)->Put("KONTO", Value(std::string("1000001"))).ok());
    for (const fs::path& file : files) {
      IndexCreateOptions o;
      o.file = file;
      o.key_expression = "KONTO";
      ASSERT_TRUE((*area)->CreateIndex(o).ok());
    }
  }
  Result<std::unique_ptr<WorkArea>> area =
      WorkArea::Open({table, "", ShareMode::kShared, TableEngine::kDbfNtx, files});
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  ASSERT_TRUE((*area)->LockRecord(1).value_or(false));
  // Another program damages the first order's root and moves its counter.
  const uint32_t root = NtxRoot(files[0]);
  const std::string count = ReadBytes(files[0], root, 2);
  PatchFile(files[0], root, std::string("\xFF\x00", 2));
  PatchFile(files[0], ntx::kOffVersion, std::string("\x77\x00", 2));
  const std::string dbf_before = ReadBytes(table, 0, 4096);
  const std::string first_before = ReadBytes(files[0], 0, 4096);
  const std::string second_before = ReadBytes(files[1], 0, 4096);
  ASSERT_TRUE((*area)->Put("KONTO", Value(std::string("1000009"))).ok());
  const Status refused = (*area)->Unlock();
  EXPECT_EQ(refused.kind(), Status::Kind::kCorruption) << refused.ToString();
  ExpectCorruptionNaming(refused, files[0]);
  // Found before the record was written: nothing is, in no file.
  EXPECT_EQ(ReadBytes(table, 0, 4096), dbf_before);
  EXPECT_EQ(ReadBytes(files[0], 0, 4096), first_before);
  EXPECT_EQ(ReadBytes(files[1], 0, 4096), second_before);
  EXPECT_EQ((*area)->Get("KONTO")->AsString(), "1000001");
  area->reset();
  Result<std::unique_ptr<IndexOrder>> second = OpenNtx(files[1], ShareMode::kShared);
  ASSERT_TRUE(second.ok()) << second.status().ToString();
  EXPECT_TRUE((*second)->Seek("1000001", false).value_or(SeekResult{}).found);
  EXPECT_FALSE((*second)->Seek("1000009", false).value_or(SeekResult{}).found);
  PatchFile(files[0], root, count);  // the page repaired, the order is whole
  Result<std::unique_ptr<IndexOrder>> first = OpenNtx(files[0], ShareMode::kShared);
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_TRUE((*first)->Seek("1000001", false).value_or(SeekResult{}).found);
}

INSTANTIATE_TEST_SUITE_P(Engines, FailedWriteTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx));

TEST(SkipTest, SkipByTheMostNegativeCountStopsAtTheTop) {
  TestTempDir dir;
  const fs::path table = dir / "t.dbf";
  ASSERT_TRUE(WorkArea::Create(table, {{"A", 'C', 1, 0}}, TableEngine::kDbfNtx).ok());
  Result<std::unique_ptr<WorkArea>> area =
      WorkArea::Open({table, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
  ASSERT_TRUE(area.ok());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE((*area)->AppendBlank().ok());
  ASSERT_TRUE((*area)->Goto(3).ok());
  ASSERT_TRUE((*area)->Skip(LONG_MIN).ok());
  EXPECT_TRUE((*area)->bof());
  EXPECT_EQ((*area)->recno(), 1u);
}

}  // namespace
}  // namespace plat::table
