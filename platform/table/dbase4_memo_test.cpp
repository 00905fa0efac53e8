// dBASE IV tables (version 0x8B) and their DBT memo files as another
// program writes them: block size in the header, each memo a head
// FF FF 08 00 and a length, any bytes in the text.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/table/dbt_memo.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

constexpr int kMemoField = 2;  // NAME C10, NOTIZ M10
const std::string kHead("\xFF\xFF\x08\x00", 4);

std::string Le(uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}

uint32_t GetLe(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::string Dbase4FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

uint32_t FirstBlock(uint32_t block_size) { return (512 + block_size - 1) / block_size; }

// A dBASE IV memo file as the other program lays it out: the header's next
// free block, the table's name, the block size; each memo at a block
// boundary, its head, its text and padding of whatever the program left.
class Dbase4Dbt {
 public:
  Dbase4Dbt(uint32_t block_size, std::mt19937& rng) : block_size_(block_size), rng_(rng) {
    bytes_.assign(512, '\0');
    bytes_.replace(8, 8, "KUNDEN\0\0", 8);
    bytes_.replace(20, 2, Le(block_size, 2));
    bytes_.resize(FirstBlock(block_size) * block_size, '\0');
    SetNextFree();
  }

  uint32_t Add(const std::string& text) {
    const uint32_t block = static_cast<uint32_t>(bytes_.size() / block_size_);
    bytes_ += kHead + Le(static_cast<uint32_t>(text.size() + 8), 4) + text;
    while (bytes_.size() % block_size_ != 0) bytes_.push_back(static_cast<char>(rng_()));
    SetNextFree();
    return block;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  void SetNextFree() {
    bytes_.replace(0, 4, Le(static_cast<uint32_t>(bytes_.size() / block_size_), 4));
  }

  uint32_t block_size_;
  std::mt19937& rng_;
  std::string bytes_;
};

// Version 0x8B (or `version`), fields NAME C10 and NOTIZ M10, one record
// per pointer.
std::string Dbase4Dbf(const std::vector<std::string>& pointers, char version = '\x8B') {
  std::string h(32, '\0');
  h[0] = version;
  h[1] = 124;
  h[2] = 12;
  h[3] = 19;
  h.replace(4, 4, Le(static_cast<uint32_t>(pointers.size()), 4));
  h.replace(8, 2, Le(32 + 2 * 32 + 1, 2));
  h.replace(10, 2, Le(1 + 10 + 10, 2));
  for (const auto& [name, type] : {std::pair<const char*, char>{"NAME", 'C'}, {"NOTIZ", 'M'}}) {
    std::string d(32, '\0');
    d.replace(0, std::string(name).size(), name);
    d[11] = type;
    d[16] = 10;
    h += d;
  }
  h.push_back('\x0D');
  for (size_t i = 0; i < pointers.size(); ++i) {
    std::string name = "R" + std::to_string(i + 1);
    name.resize(10, ' ');
    h += " " + name + pointers[i];
  }
  h.push_back('\x1A');
  return h;
}

std::string Pointer(uint32_t block) {
  if (block == 0) return std::string(10, ' ');
  std::string digits = std::to_string(block);
  return std::string(10 - digits.size(), ' ') + digits;
}

// Random bytes, all 256 values; 0x1A often, since a DBT of the other form
// would end the memo there.
std::string RandomText(std::mt19937& rng, size_t length) {
  std::string t(length, '\0');
  for (char& c : t) c = rng() % 8 == 0 ? '\x1A' : static_cast<char>(rng());
  return t;
}

uint32_t RandomBlockSize(std::mt19937& rng) {
  static constexpr uint32_t kSizes[] = {64, 128, 512, 1024, 2048, 4096, 8192, 16384, 32768};
  if (rng() % 4 == 0) return 16 + rng() % 4000;  // sizes other programs may take
  return kSizes[rng() % std::size(kSizes)];
}

// Lengths that leave a block empty, fill it to the byte, or span blocks.
size_t RandomLength(std::mt19937& rng, uint32_t block_size) {
  switch (rng() % 4) {
    case 0:
      return rng() % 20;
    case 1: {
      const size_t blocks = 1 + rng() % 3;
      return blocks * block_size - 8 - (rng() % 2);
    }
    default:
      return rng() % (3 * block_size + 100);
  }
}

std::vector<uint32_t> Seeds() {
  const char* n = std::getenv("JUV_DBASE4_MEMO_SEEDS");
  const int count = n != nullptr ? std::max(1, std::atoi(n)) : 4;
  std::vector<uint32_t> seeds;
  for (int i = 0; i < count; ++i) seeds.push_back(std::random_device()());
  return seeds;
}

Result<std::unique_ptr<WorkArea>> OpenTable(const std::filesystem::path& dbf, ShareMode mode) {
  OpenOptions o;
  o.path = dbf;
  o.mode = mode;
  return WorkArea::Open(o);
}

// The memo of each record as the area reads it; the failure as a text.
std::vector<std::string> ReadMemos(WorkArea& area, size_t records) {
  std::vector<std::string> out;
  for (size_t r = 1; r <= records; ++r) {
    Status s = area.Goto(static_cast<RecNo>(r));
    if (!s.ok()) return {s.ToString()};
    Result<Value> v = area.Get(kMemoField);
    out.push_back(v.ok() ? v->AsString() : "FAILED " + v.status().ToString());
  }
  return out;
}

// What the other program reads from the file: the record's pointer, the
// head, the length; ASSERTs that the layout is its own.
std::string OtherProgramRead(const std::string& dbt, uint32_t block_size, uint32_t block) {
  if (block == 0) return std::string();
  const size_t at = static_cast<size_t>(block) * block_size;
  EXPECT_GE(dbt.size(), at + 8);
  if (dbt.size() < at + 8) return "(past the end)";
  EXPECT_EQ(dbt.substr(at, 4), kHead) << "block " << block;
  const uint32_t length = GetLe(dbt, at + 4, 4);
  EXPECT_GE(length, 8u);
  EXPECT_LE(at + length, dbt.size());
  if (length < 8 || at + length > dbt.size()) return "(bad length)";
  return dbt.substr(at + 8, length - 8);
}

uint32_t PointerOf(const std::filesystem::path& dbf, size_t record) {
  const std::string b = Dbase4FileBytes(dbf);
  const std::string p = b.substr(32 + 2 * 32 + 1 + (record - 1) * 21 + 11, 10);
  return static_cast<uint32_t>(std::strtoul(p.c_str(), nullptr, 10));
}

TEST(Dbase4MemoTest, MemosOfEveryBlockSizeReadAndWriteAsTheOtherProgramDoes) {
  for (const uint32_t seed : Seeds()) {
    std::mt19937 rng(seed);
    const uint32_t block_size = RandomBlockSize(rng);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", block size " + std::to_string(block_size));
    TestTempDir dir;
    Dbase4Dbt dbt(block_size, rng);
    std::vector<std::string> texts, pointers;
    const size_t records = 6 + rng() % 6;
    for (size_t r = 0; r < records; ++r) {
      const std::string text =
          r == 0 ? std::string() : RandomText(rng, RandomLength(rng, block_size));
      texts.push_back(text);
      pointers.push_back(Pointer(text.empty() ? 0 : dbt.Add(text)));
    }
    PutFile(dir / "kunden.dbf", Dbase4Dbf(pointers));
    PutFile(dir / "kunden.dbt", dbt.bytes());
    const std::string before = dbt.bytes();

    {
      Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kExclusive);
      ASSERT_TRUE(area.ok()) << area.status().ToString();
      EXPECT_EQ(ReadMemos(**area, records), texts);

      // Changed memos, 0x1A and all, go out in the file's own form.
      for (size_t r = 1; r <= records; r += 2) {
        texts[r - 1] = RandomText(rng, RandomLength(rng, block_size));
        ASSERT_TRUE((*area)->Goto(static_cast<RecNo>(r)).ok());
        Status s = (*area)->Put(kMemoField, Value::MakeMemo(texts[r - 1]));
        ASSERT_TRUE(s.ok()) << s.ToString();
      }
      ASSERT_TRUE((*area)->Close().ok());
    }
    const std::string after = Dbase4FileBytes(dir / "kunden.dbt");
    // The other memos and the header beyond the next free block stay.
    EXPECT_EQ(after.substr(4, 508), before.substr(4, 508));
    EXPECT_EQ(after.substr(512, before.size() - 512), before.substr(512));
    EXPECT_EQ(after.size() % block_size, 0u);
    EXPECT_EQ(GetLe(after, 0, 4), after.size() / block_size);
    for (size_t r = 1; r <= records; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(OtherProgramRead(after, block_size, PointerOf(dir / "kunden.dbf", r)),
                texts[r - 1]);
    }
    Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kReadOnly);
    ASSERT_TRUE(area.ok()) << area.status().ToString();
    EXPECT_EQ(ReadMemos(**area, records), texts);
  }
}

// The other program appends at the header's next free block while our
// area holds the table: neither writes over the other's memo.
TEST(Dbase4MemoTest, AnotherProgramAppendsBetweenOurWrites) {
  const uint32_t seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const uint32_t block_size = 1024;
  TestTempDir dir;
  Dbase4Dbt dbt(block_size, rng);
  const std::string first = RandomText(rng, 1016);  // fills its block to the byte
  PutFile(dir / "kunden.dbf", Dbase4Dbf({Pointer(dbt.Add(first)), Pointer(0), Pointer(0)}));
  PutFile(dir / "kunden.dbt", dbt.bytes());

  Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kShared);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  const std::string ours = RandomText(rng, 1500), theirs = RandomText(rng, 700);
  ASSERT_TRUE((*area)->Goto(2).ok());
  ASSERT_TRUE(*(*area)->LockRecord());
  ASSERT_TRUE((*area)->Put(kMemoField, Value::MakeMemo(ours)).ok());
  ASSERT_TRUE((*area)->Unlock().ok());

  const std::filesystem::path dbt_path = dir / "kunden.dbt";
  const std::filesystem::path dbf_path = dir / "kunden.dbf";
  const int child = RunChild([&] {
    std::string file = Dbase4FileBytes(dbt_path);
    const uint32_t next = GetLe(file, 0, 4);
    if (static_cast<uint64_t>(next) * block_size < file.size()) return 1;  // it would overwrite
    file.resize(static_cast<size_t>(next) * block_size, '\0');
    file += kHead + Le(static_cast<uint32_t>(theirs.size() + 8), 4) + theirs;
    file.resize((file.size() + block_size - 1) / block_size * block_size, '\0');
    file.replace(0, 4, Le(static_cast<uint32_t>(file.size() / block_size), 4));
    PutFile(dbt_path, file);
    std::string table = Dbase4FileBytes(dbf_path);
    table.replace(32 + 2 * 32 + 1 + 2 * 21 + 11, 10, Pointer(next));
    PutFile(dbf_path, table);
    return 0;
  });
  ASSERT_EQ(child, 0);

  const std::string again = RandomText(rng, 300);
  ASSERT_TRUE((*area)->Goto(1).ok());
  ASSERT_TRUE(*(*area)->LockRecord());
  ASSERT_TRUE((*area)->Put(kMemoField, Value::MakeMemo(again)).ok());
  ASSERT_TRUE((*area)->Unlock().ok());
  EXPECT_EQ(ReadMemos(**area, 3), (std::vector<std::string>{again, ours, theirs}));
  ASSERT_TRUE((*area)->Close().ok());
  const std::string file = Dbase4FileBytes(dbt_path);
  EXPECT_EQ(OtherProgramRead(file, block_size, PointerOf(dbf_path, 1)), again);
  EXPECT_EQ(OtherProgramRead(file, block_size, PointerOf(dbf_path, 2)), ours);
  EXPECT_EQ(OtherProgramRead(file, block_size, PointerOf(dbf_path, 3)), theirs);
}

// What we cannot follow is refused and names the memo file, never read as
// the other form.
TEST(Dbase4MemoTest, FilesWeCannotFollowAreNamed) {
  std::mt19937 rng(1);
  TestTempDir dir;
  Dbase4Dbt dbt(1024, rng);
  const uint32_t good = dbt.Add("gut");
  std::string bytes = dbt.bytes();
  // Block 2 has no head, block 3 a length past the end, block 4 lies past it.
  bytes += std::string(1024, 'x');
  bytes += kHead + Le(5000, 4) + std::string(1016, 'y');
  bytes.replace(0, 4, Le(4, 4));
  PutFile(dir / "kunden.dbt", bytes);
  PutFile(dir / "kunden.dbf",
          Dbase4Dbf({Pointer(good), Pointer(2), Pointer(3), Pointer(4), "    0x1   "}));
  Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kReadOnly);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  for (RecNo r = 1; r <= 5; ++r) {
    SCOPED_TRACE(r);
    ASSERT_TRUE((*area)->Goto(r).ok());
    Result<Value> v = (*area)->Get(kMemoField);
    if (r == 1) {
      ASSERT_TRUE(v.ok());
      EXPECT_EQ(v->AsString(), "gut");
      continue;
    }
    ASSERT_FALSE(v.ok()) << v->AsString().size();
    EXPECT_EQ(v.status().kind(), Status::Kind::kCorruption);
    EXPECT_NE(v.status().ToString().find("kunden.dbt"), std::string::npos) << v.status().ToString();
  }
  ASSERT_TRUE((*area)->Close().ok());

  // A header without a block size: the table is refused, naming the file.
  bytes.replace(20, 2, std::string(2, '\0'));
  PutFile(dir / "kunden.dbt", bytes);
  Result<std::unique_ptr<WorkArea>> refused = OpenTable(dir / "kunden.dbf", ShareMode::kReadOnly);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.status().ToString().find("kunden.dbt"), std::string::npos)
      << refused.status().ToString();
}

// A dBASE III table (0x83) over a memo file of the dBASE IV form: read by
// what the file's header and heads say, and written in that form. A DBT of
// the dBASE III form whose memo runs to the end without its end mark, or
// starts with the dBASE IV head, names the memo.
// At the size other programs write: a 16 MiB memo in either form reads back
// whole, a dBASE III one ending with its 0x1A at the file's last byte too.
TEST(Dbase4MemoTest, SixteenMebibyteMemosReadWholeInEitherForm) {
  std::mt19937 rng(16);
  const std::string text = RandomText(rng, size_t{16} << 20);
  {
    TestTempDir dir;
    Dbase4Dbt dbt(512, rng);
    const uint32_t block = dbt.Add(text);
    PutFile(dir / "kunden.dbt", dbt.bytes());
    PutFile(dir / "kunden.dbf", Dbase4Dbf({Pointer(block)}, '\x83'));
    Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kReadOnly);
    ASSERT_TRUE(area.ok()) << area.status().ToString();
    ASSERT_TRUE((*area)->Goto(1).ok());
    EXPECT_TRUE((*area)->Get(kMemoField).value().AsString() == text);
  }
  TestTempDir dir;
  std::string dbt(512, '\0');
  dbt[0] = 3;
  std::string plain = text;
  std::replace(plain.begin(), plain.end(), '\x1A', ' ');
  dbt += plain + '\x1A';
  PutFile(dir / "kunden.dbt", dbt);
  PutFile(dir / "kunden.dbf", Dbase4Dbf({Pointer(1)}, '\x83'));
  Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kReadOnly);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  ASSERT_TRUE((*area)->Goto(1).ok());
  Result<Value> memo = (*area)->Get(kMemoField);
  ASSERT_TRUE(memo.ok()) << memo.status().ToString();
  EXPECT_TRUE(memo->AsString() == plain);
}

TEST(Dbase4MemoTest, TheMemoFileSaysItsFormWhateverTheVersionByte) {
  for (const uint32_t block_size : {512u, 4096u}) {
    SCOPED_TRACE(block_size);
    std::mt19937 rng(block_size);
    TestTempDir dir;
    Dbase4Dbt dbt(block_size, rng);
    const std::string filled(block_size - 8, '\x1A');
    const uint32_t first = dbt.Add("erst\x1A und weiter");
    const uint32_t second = dbt.Add(filled);
    PutFile(dir / "kunden.dbt", dbt.bytes());
    PutFile(dir / "kunden.dbf", Dbase4Dbf({Pointer(first), Pointer(second)}, '\x83'));
    Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kExclusive);
    ASSERT_TRUE(area.ok()) << area.status().ToString();
    ASSERT_TRUE((*area)->Goto(1).ok());
    EXPECT_EQ((*area)->Get(kMemoField).value().AsString(), "erst\x1A und weiter");
    ASSERT_TRUE((*area)->Goto(2).ok());
    EXPECT_EQ((*area)->Get(kMemoField).value().AsString(), filled);
    ASSERT_TRUE((*area)->Put(kMemoField, Value::MakeMemo("neu")).ok());
    EXPECT_EQ((*area)->Get(kMemoField).value().AsString(), "neu");
    ASSERT_TRUE((*area)->Close().ok());
    const std::string after = Dbase4FileBytes(dir / "kunden.dbt");
    EXPECT_EQ(after.substr(after.size() - block_size, 8), kHead + Le(3 + 8, 4));
  }
  TestTempDir dir;
  std::string dbt(512, '\0');
  dbt[0] = 3;
  dbt += std::string("ganz\x1A\x1A") + std::string(506, '\0');
  dbt += kHead + Le(12, 4) + "kopf" + std::string(500, '\0');
  dbt += "ohne Ende";
  PutFile(dir / "kunden.dbt", dbt);
  PutFile(dir / "kunden.dbf", Dbase4Dbf({Pointer(1), Pointer(2), Pointer(3)}, '\x83'));
  Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kReadOnly);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  ASSERT_TRUE((*area)->Goto(1).ok());
  EXPECT_EQ((*area)->Get(kMemoField).value().AsString(), "ganz");
  for (const RecNo r : {RecNo{2}, RecNo{3}}) {
    ASSERT_TRUE((*area)->Goto(r).ok());
    const Result<Value> v = (*area)->Get(kMemoField);
    ASSERT_FALSE(v.ok()) << r;
    EXPECT_EQ(v.status().kind(), Status::Kind::kCorruption);
  }
  ASSERT_TRUE((*area)->Close().ok());
}

// Zap keeps the file the other program's: its block size and header.
TEST(Dbase4MemoTest, ZapKeepsTheHeader) {
  std::mt19937 rng(2);
  TestTempDir dir;
  Dbase4Dbt dbt(64, rng);
  const uint32_t block = dbt.Add(RandomText(rng, 200));
  PutFile(dir / "kunden.dbt", dbt.bytes());
  PutFile(dir / "kunden.dbf", Dbase4Dbf({Pointer(block)}));
  Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kExclusive);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  ASSERT_TRUE((*area)->Zap().ok());
  ASSERT_TRUE((*area)->AppendBlank().ok());
  const std::string text = RandomText(rng, 100);
  ASSERT_TRUE((*area)->Put(kMemoField, Value::MakeMemo(text)).ok());
  ASSERT_TRUE((*area)->Close().ok());
  const std::string file = Dbase4FileBytes(dir / "kunden.dbt");
  EXPECT_EQ(file.substr(4, 508), dbt.bytes().substr(4, 508));
  EXPECT_EQ(PointerOf(dir / "kunden.dbf", 1), FirstBlock(64));
  EXPECT_EQ(OtherProgramRead(file, 64, FirstBlock(64)), text);
}

// Keys read memos as every other reader does: an order on the memo text of
// a dBASE IV table finds each record by it.
TEST(Dbase4MemoTest, KeysOnMemosReadTheDbase4Form) {
  std::mt19937 rng(3);
  TestTempDir dir;
  Dbase4Dbt dbt(2048, rng);
  const std::vector<std::string> texts = {"Cello" + std::string(3000, 'c'),
                                          "Alt\x1A" + std::string(40, 'a'), "Bratsche"};
  std::vector<std::string> pointers;
  for (const std::string& t : texts) pointers.push_back(Pointer(dbt.Add(t)));
  PutFile(dir / "kunden.dbt", dbt.bytes());
  PutFile(dir / "kunden.dbf", Dbase4Dbf(pointers));
  Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kExclusive);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  IndexCreateOptions index;
  index.file = dir / "kunotiz.ntx";
  index.key_expression = "LEFT(NOTIZ, 5)";
  Result<int> made = (*area)->CreateIndex(index);
  ASSERT_TRUE(made.ok()) << made.status().ToString();
  for (RecNo r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    Result<bool> found = (*area)->Seek(Value(texts[r - 1].substr(0, 5)));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
    EXPECT_EQ((*area)->recno(), r);
  }
  ASSERT_TRUE((*area)->GoTop().ok());
  EXPECT_EQ((*area)->recno(), 2u);  // "Alt\x1A" before "Brats" and "Cello"
}

// A dBASE IV memo file under a dBASE III version byte whose first block
// after the header is free (its memo deleted, the block on the free chain):
// the memos the table points to tell the form, under 0x83 as under 0x8B; a
// pointer to a block that does not fit the form is still named, and a new
// memo goes in the file's form.
TEST(Dbase4MemoTest, TheTablesMemosTellTheFormNotTheFirstBlock) {
  for (const uint32_t seed : Seeds()) {
    std::mt19937 rng(seed);
    const uint32_t block_size = RandomBlockSize(rng);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", block size " + std::to_string(block_size));
    Dbase4Dbt dbt(block_size, rng);
    const uint32_t freed = dbt.Add(RandomText(rng, RandomLength(rng, block_size)));
    std::vector<std::string> texts;
    std::vector<std::string> pointers = {Pointer(0)};  // a record without a memo first
    texts.push_back("");
    for (int i = 1 + rng() % 6; i > 0; --i) {
      texts.push_back(RandomText(rng, 1 + RandomLength(rng, block_size)));
      pointers.push_back(Pointer(dbt.Add(texts.back())));
    }
    // The free chain's form: the next free block and the run's length.
    std::string bytes = dbt.bytes();
    bytes.replace(static_cast<size_t>(freed) * block_size, 8, Le(0, 4) + Le(1, 4));
    for (const char version : {'\x83', '\x8B'}) {
      SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(version)));
      TestTempDir dir;
      PutFile(dir / "kunden.dbt", bytes);
      std::vector<std::string> with_freed = pointers;
      with_freed.push_back(Pointer(freed));
      PutFile(dir / "kunden.dbf", Dbase4Dbf(with_freed, version));
      Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kExclusive);
      ASSERT_TRUE(area.ok()) << area.status().ToString();
      std::vector<std::string> read = ReadMemos(**area, texts.size() + 1);
      ASSERT_EQ(read.size(), texts.size() + 1);
      EXPECT_EQ(read.back().rfind("FAILED", 0), 0u) << "the free block read as a memo";
      read.pop_back();
      EXPECT_TRUE(read == texts);
      ASSERT_TRUE((*area)->Goto(1).ok());
      const std::string text = RandomText(rng, 1 + RandomLength(rng, block_size));
      ASSERT_TRUE((*area)->Put(kMemoField, Value::MakeMemo(text)).ok());
      ASSERT_TRUE((*area)->Close().ok());
      EXPECT_EQ(OtherProgramRead(Dbase4FileBytes(dir / "kunden.dbt"), block_size,
                                 PointerOf(dir / "kunden.dbf", 1)),
                text);
    }
  }
}

// A memo we write reads back as written or is refused before it is
// written: a dBASE III memo starting with the dBASE IV head would read back
// as damage, and where the file's header holds a value at byte 20 it would
// tell whoever judges the file by its memos that it is dBASE IV. The files
// stay byte for byte as they were, and the other memos keep their form.
TEST(Dbase4MemoTest, ADbase3MemoStartingWithTheDbase4HeadIsRefused) {
  const std::string head_text = kHead + std::string("\x10\x00\x00\x00 und mehr", 13);
  for (const bool header_value : {false, true}) {
    for (const ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
      SCOPED_TRACE(std::string(header_value ? "block size at byte 20" : "plain header") +
                   (mode == ShareMode::kShared ? ", shared" : ", exclusive"));
      TestTempDir dir;
      ASSERT_TRUE(WorkArea::Create(dir / "kunden.dbf",
                                   {{"NAME", 'C', 10, 0}, {"NOTIZ", 'M', 10, 0}},
                                   TableEngine::kDbfNtx)
                      .ok());
      {
        Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", mode);
        ASSERT_TRUE(area.ok()) << area.status().ToString();
        for (int i = 0; i < 2; ++i) ASSERT_TRUE((*area)->AppendBlank().ok());
        ASSERT_TRUE((*area)->Goto(2).ok());
        ASSERT_TRUE((*area)->Put(kMemoField, Value::MakeMemo("zweiter")).ok());
        ASSERT_TRUE((*area)->Close().ok());
      }
      if (header_value) {
        std::string dbt = Dbase4FileBytes(dir / "kunden.dbt");
        dbt.replace(20, 2, Le(512, 2));
        PutFile(dir / "kunden.dbt", dbt);
      }
      const std::string dbf_before = Dbase4FileBytes(dir / "kunden.dbf");
      const std::string dbt_before = Dbase4FileBytes(dir / "kunden.dbt");
      {
        Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", mode);
        ASSERT_TRUE(area.ok()) << area.status().ToString();
        ASSERT_TRUE((*area)->Goto(1).ok());
        ASSERT_TRUE((*area)->LockRecord().value_or(false));
        const Status s = (*area)->Put(kMemoField, Value::MakeMemo(head_text));
        EXPECT_EQ(s.kind(), Status::Kind::kInvalidArgument) << s.ToString();
        ASSERT_TRUE((*area)->Close().ok());
      }
      EXPECT_TRUE(Dbase4FileBytes(dir / "kunden.dbf") == dbf_before);
      EXPECT_TRUE(Dbase4FileBytes(dir / "kunden.dbt") == dbt_before);
      // The head later in the text is any other text.
      Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", mode);
      ASSERT_TRUE(area.ok()) << area.status().ToString();
      ASSERT_TRUE((*area)->Goto(1).ok());
      ASSERT_TRUE((*area)->LockRecord().value_or(false));
      ASSERT_TRUE((*area)->Put(kMemoField, Value::MakeMemo("x" + head_text)).ok());
      ASSERT_TRUE((*area)->Close().ok());
      area = OpenTable(dir / "kunden.dbf", ShareMode::kReadOnly);
      ASSERT_TRUE(area.ok()) << area.status().ToString();
      EXPECT_EQ(ReadMemos(**area, 2), (std::vector<std::string>{"x" + head_text, "zweiter"}));
      const std::string dbt = Dbase4FileBytes(dir / "kunden.dbt");
      EXPECT_NE(dbt.find("x" + head_text + "\x1A"), std::string::npos);
    }
  }
}

// One memo never switches the form of a file whose memos say otherwise: a
// dBASE III file with a block size at byte 20 whose first memo is dBASE III
// text reads as dBASE III, another program's memo there that starts with
// the dBASE IV head is named, and new memos go in the dBASE III form.
TEST(Dbase4MemoTest, OneMemoNeverSwitchesTheFormOfTheFile) {
  TestTempDir dir;
  std::string dbt(512, '\0');
  dbt.replace(0, 4, Le(4, 4));
  dbt.replace(20, 2, Le(512, 2));
  dbt += std::string("erster\x1A\x1A") + std::string(504, '\0');
  dbt += kHead + Le(12, 4) + "kopf" + std::string(500, '\0');
  dbt += std::string("dritter\x1A\x1A") + std::string(503, '\0');
  PutFile(dir / "kunden.dbt", dbt);
  PutFile(dir / "kunden.dbf", Dbase4Dbf({Pointer(1), Pointer(2), Pointer(3)}, '\x83'));
  Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "kunden.dbf", ShareMode::kExclusive);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  const std::vector<std::string> read = ReadMemos(**area, 3);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], "erster");
  EXPECT_EQ(read[1].rfind("FAILED", 0), 0u) << read[1];
  EXPECT_EQ(read[2], "dritter");
  ASSERT_TRUE((*area)->Goto(2).ok());
  ASSERT_TRUE((*area)->Put(kMemoField, Value::MakeMemo("neu")).ok());
  ASSERT_TRUE((*area)->Close().ok());
  const std::string after = Dbase4FileBytes(dir / "kunden.dbt");
  EXPECT_EQ(after.substr(after.size() - 512, 5), std::string("neu\x1A\x1A"));
}

// Memory is bounded by the memo bound, not by what a file claims: heads of
// 2^31 and 2^32 - 1 bytes over sparse files, and a dBASE III memo without
// its end mark over 2 GiB of holes, are named without reading them, in a
// process that may take no more than twice the bound beyond what it holds;
// a memo at the bound still reads there whole.
TEST(Dbase4MemoTest, HugeMemoHeadsOverSparseFilesAreNamedWithoutReadingThem) {
  struct HugeCase {
    const char* what;
    char version;
    const char* memo_name;
    uint64_t claimed;  // bytes of text the head claims, or of holes after a dBASE III text
  };
  constexpr uint64_t k2g = uint64_t{1} << 31;
  constexpr uint64_t k4g = (uint64_t{1} << 32) - 1;
  const HugeCase cases[] = {
      {"dBASE IV head of 2^31 bytes", '\x8B', "kunden.dbt", k2g},
      {"dBASE IV head of 2^32 - 1 bytes", '\x8B', "kunden.dbt", k4g},
      {"dBASE IV head of 2^32 - 1 bytes under 0x83", '\x83', "kunden.dbt", k4g},
      {"dBASE III memo without end mark over 2 GiB of holes", '\x83', "kunden.dbt", k2g},
      {"FPT length of 2^31 bytes", '\xF5', "kunden.fpt", k2g},
      {"FPT length of 2^32 - 1 bytes", '\xF5', "kunden.fpt", k4g},
      {"dBASE IV memo at the bound", '\x8B', "kunden.dbt", kMaxMemoBytes},
      {"FPT memo at the bound", '\xF5', "kunden.fpt", kMaxMemoBytes},
  };
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestTempDir dir;
    const bool fpt = c.version == '\xF5';
    const bool dbase3 = c.claimed == k2g && c.version == '\x83';
    const bool at_bound = c.claimed == kMaxMemoBytes;
    std::string head(512, '\0');
    uint64_t size = 0;
    if (fpt) {
      head[3] = 9;  // next free block
      head[7] = 64;
      head += std::string("\0\0\0\x01", 4) + std::string(1, static_cast<char>(c.claimed >> 24)) +
              static_cast<char>(c.claimed >> 16) + static_cast<char>(c.claimed >> 8) +
              static_cast<char>(c.claimed);
      size = 512 + 8 + c.claimed;
    } else if (dbase3) {
      head.replace(0, 4, Le(2, 4));
      head += "ohne Ende";
      size = 512 + c.claimed;
    } else {
      head.replace(0, 4, Le(2, 4));
      head.replace(20, 2, Le(512, 2));
      head += kHead + Le(static_cast<uint32_t>(std::min<uint64_t>(c.claimed + 8, k4g)), 4);
      size = 512 + 8 + c.claimed;
    }
    PutFile(dir / c.memo_name, head);
    std::filesystem::resize_file(dir / c.memo_name, size);  // holes: no disk
    PutFile(dir / "kunden.dbf", Dbase4Dbf({Pointer(fpt ? 8 : 1)}, c.version));
    EXPECT_EQ(RunChild([&] {
                std::ifstream statm("/proc/self/statm");
                uint64_t pages = 0;
                statm >> pages;
                const uint64_t held = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
                const rlimit limit{held + 2 * kMaxMemoBytes, held + 2 * kMaxMemoBytes};
                if (setrlimit(RLIMIT_AS, &limit) != 0) return 20;
                Result<std::unique_ptr<WorkArea>> area =
                    OpenTable(dir / "kunden.dbf", ShareMode::kReadOnly);
                if (!area.ok()) return 21;
                if (!(*area)->Goto(1).ok()) return 22;
                Result<Value> memo = (*area)->Get(kMemoField);
                if (at_bound) return memo.ok() && memo->AsString().size() == kMaxMemoBytes ? 0 : 23;
                if (memo.ok()) return 24;
                if (memo.status().kind() != Status::Kind::kCorruption) return 25;
                return memo.status().message().find("16 MiB") != std::string::npos ? 0 : 26;
              }),
              0);
  }
}

}  // namespace
}  // namespace plat::table
