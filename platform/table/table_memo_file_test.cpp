// Which memo file a table reads: the kind its version byte names, found
// whatever the case of its name, never a stale file of the other kind that
// stands beside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/table/memo_file.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

std::string MemoFileTestBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void MemoFileTestPut(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Memo texts of this form, any byte but the dBASE III end mark, some empty,
// some over several blocks.
std::vector<std::string> RandomMemos(std::mt19937& rng, size_t count) {
  std::vector<std::string> memos;
  for (size_t i = 0; i < count; ++i) {
    std::string t(rng() % 4 == 0 ? 0 : 1 + rng() % 1500, '\0');
    for (char& c : t) {
      do c = static_cast<char>(rng());
      while (c == '\x1A');
    }
    if (t.size() >= 4 && t.compare(0, 4, "\xFF\xFF\x08\x00", 4) == 0) t[0] = 'x';
    memos.push_back(t);
  }
  return memos;
}

Result<std::unique_ptr<WorkArea>> OpenTable(const std::filesystem::path& dbf, TableEngine engine,
                                            ShareMode mode = ShareMode::kShared) {
  OpenOptions o;
  o.path = dbf;
  o.engine = engine;
  o.mode = mode;
  o.open_structural = false;
  return WorkArea::Open(o);
}

void MakeTable(const std::filesystem::path& dbf, TableEngine engine,
               const std::vector<std::string>& memos) {
  ASSERT_TRUE(WorkArea::Create(dbf, {{"NAME", 'C', 10, 0}, {"NOTIZ", 'M', 10, 0}}, engine).ok());
  Result<std::unique_ptr<WorkArea>> area = OpenTable(dbf, engine, ShareMode::kExclusive);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  for (const std::string& memo : memos) {
    ASSERT_TRUE((*area)->AppendBlank().ok());
    ASSERT_TRUE((*area)->Put("NOTIZ", Value::MakeMemo(memo)).ok());
  }
  ASSERT_TRUE((*area)->Close().ok());
}

// Each record's memo, or the failure as a text.
std::vector<std::string> ReadMemos(const std::filesystem::path& dbf, TableEngine engine) {
  Result<std::unique_ptr<WorkArea>> area = OpenTable(dbf, engine, ShareMode::kReadOnly);
  if (!area.ok()) return {"OPEN " + area.status().ToString()};
  std::vector<std::string> out;
  const uint32_t count = (*area)->RecordCount().value_or(0);
  for (RecNo r = 1; r <= count; ++r) {
    if (!(*area)->Goto(r).ok()) return {"GOTO"};
    Result<Value> v = (*area)->Get("NOTIZ");
    out.push_back(v.ok() ? v->AsString() : "FAILED " + v.status().ToString());
  }
  return out;
}

// A memo file of the other kind, as a former table of the same name left
// it: dBASE III blocks of 512 bytes holding other texts, or only a header.
std::string StaleDbt(bool longer) {
  std::string dbt(512, '\0');
  if (!longer) {
    dbt[0] = 1;
    return dbt;
  }
  for (int block = 1; block < 400; ++block) {
    std::string text = "alter Text " + std::to_string(block) + "\x1A\x1A";
    text.resize(512, '\0');
    dbt += text;
  }
  dbt[0] = static_cast<char>(400 & 0xFF);
  dbt[1] = static_cast<char>(400 >> 8);
  return dbt;
}

// An FPT of another table: block size 64, texts at every block.
std::string StaleFpt(bool longer) {
  std::string fpt(512, '\0');
  fpt[7] = 64;
  const int blocks = longer ? 400 : 8;
  for (int block = 8; block < blocks; ++block) {
    std::string text = "altes FPT " + std::to_string(block);
    std::string b(8, '\0');
    b[3] = 1;
    b[7] = static_cast<char>(text.size());
    b += text;
    b.resize(64, '\0');
    fpt += b;
  }
  fpt[3] = static_cast<char>(blocks & 0xFF);
  fpt[2] = static_cast<char>(blocks >> 8);
  return fpt;
}

// A FoxPro table (0xF5) with a stale DBT beside its FPT, and a dBASE table
// (0x83) with a stale FPT beside its DBT, longer or shorter than its own:
// opened through either engine, every memo comes from its own file, and a
// changed memo goes there too; the stale file stays as it was.
TEST(TableMemoFileTest, TheVersionByteNamesTheMemoFileWhateverStandsBeside) {
  const uint32_t seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (const TableEngine made_by : {TableEngine::kFoxCdx, TableEngine::kDbfNtx}) {
    for (const bool longer : {true, false}) {
      for (const TableEngine read_by : {TableEngine::kFoxCdx, TableEngine::kDbfNtx}) {
        SCOPED_TRACE(std::string(EngineName(made_by)) + (longer ? " longer" : " shorter") +
                     " read by " + EngineName(read_by));
        TestTempDir dir;
        const std::vector<std::string> memos = RandomMemos(rng, 2 + rng() % 40);
        MakeTable(dir / "KUNDEN.DBF", made_by, memos);
        const bool fox = made_by == TableEngine::kFoxCdx;
        const std::filesystem::path stale = dir / (fox ? "KUNDEN.DBT" : "KUNDEN.FPT");
        MemoFileTestPut(stale, fox ? StaleDbt(longer) : StaleFpt(longer));
        const std::string stale_bytes = MemoFileTestBytes(stale);
        EXPECT_EQ(ReadMemos(dir / "KUNDEN.DBF", read_by), memos);
        {
          Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "KUNDEN.DBF", read_by);
          ASSERT_TRUE(area.ok()) << area.status().ToString();
          ASSERT_TRUE((*area)->Goto(1).ok());
          ASSERT_TRUE((*area)->LockRecord().value_or(false));
          ASSERT_TRUE((*area)->Put("NOTIZ", Value::MakeMemo("geändert")).ok());
          ASSERT_TRUE((*area)->Close().ok());
        }
        std::vector<std::string> changed = memos;
        changed[0] = "geändert";
        EXPECT_EQ(ReadMemos(dir / "KUNDEN.DBF", read_by), changed);
        EXPECT_TRUE(MemoFileTestBytes(stale) == stale_bytes);
      }
    }
  }
}

// A table whose own memo file is missing does not open, naming that file,
// even with a file of the other kind beside it.
TEST(TableMemoFileTest, AMissingOwnMemoFileIsNamedNotReplacedByTheOtherKind) {
  for (const TableEngine made_by : {TableEngine::kFoxCdx, TableEngine::kDbfNtx}) {
    SCOPED_TRACE(EngineName(made_by));
    TestTempDir dir;
    MakeTable(dir / "KUNDEN.DBF", made_by, {"eins", "zwei"});
    const bool fox = made_by == TableEngine::kFoxCdx;
    ASSERT_TRUE(std::filesystem::remove(
        MemoPathOf(dir / "KUNDEN.DBF", fox ? MemoKind::kFpt : MemoKind::kDbt)));
    MemoFileTestPut(dir / (fox ? "KUNDEN.DBT" : "KUNDEN.FPT"),
                    fox ? StaleDbt(true) : StaleFpt(true));
    for (const TableEngine read_by : {TableEngine::kFoxCdx, TableEngine::kDbfNtx}) {
      Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / "KUNDEN.DBF", read_by);
      ASSERT_FALSE(area.ok());
      EXPECT_EQ(area.status().kind(), Status::Kind::kNotFound) << area.status().ToString();
      EXPECT_NE(area.status().message().find(fox ? "KUNDEN.fpt" : "KUNDEN.dbt"), std::string::npos)
          << area.status().message();
    }
  }
}

// A version byte that names no memo file (0x03 with an M field) takes the
// engine's kind, or the other where only that one is there.
TEST(TableMemoFileTest, AVersionThatNamesNoMemoFileTakesTheOneThere) {
  TestTempDir dir;
  MakeTable(dir / "KUNDEN.DBF", TableEngine::kDbfNtx, {"eins"});
  std::string dbf = MemoFileTestBytes(dir / "KUNDEN.DBF");
  dbf[0] = 0x03;
  MemoFileTestPut(dir / "KUNDEN.DBF", dbf);
  EXPECT_EQ(ReadMemos(dir / "KUNDEN.DBF", TableEngine::kFoxCdx), std::vector<std::string>{"eins"});
  EXPECT_EQ(TableMemoOf(dir / "KUNDEN.DBF", 0x03, MemoKind::kFpt).kind, MemoKind::kDbt);
}

struct CaseNames {
  const char* dbf;
  const char* memo;  // as it stands on disk
};
constexpr CaseNames kCaseNames[] = {
    {"H10CASE.DBF", "h10case.dbt"}, {"H10CAS2.DBF", "H10CAS2.Dbt"}, {"h10cas3.dbf", "H10CAS3.DBT"},
    {"FOXCASE.DBF", "foxcase.fpt"}, {"foxcas2.dbf", "FoxCas2.FPT"},
};

// The memo file is found as the table is, whatever the case of its name;
// a changed memo goes into that file, and no second file is made.
TEST(TableMemoFileTest, TheMemoFileIsFoundWhateverItsCase) {
  const uint32_t seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (const CaseNames& c : kCaseNames) {
    SCOPED_TRACE(c.memo);
    TestTempDir dir;
    const std::string memo_name = c.memo;
    const bool fox = memo_name.ends_with("pt") || memo_name.ends_with("PT");
    const TableEngine engine = fox ? TableEngine::kFoxCdx : TableEngine::kDbfNtx;
    const std::vector<std::string> memos = RandomMemos(rng, 1 + rng() % 20);
    MakeTable(dir / "MADE.DBF", engine, memos);
    std::filesystem::rename(dir / "MADE.DBF", dir / c.dbf);
    std::filesystem::rename(MemoPathOf(dir / "MADE.DBF", fox ? MemoKind::kFpt : MemoKind::kDbt),
                            dir / c.memo);
    EXPECT_EQ(ReadMemos(dir / c.dbf, engine), memos);
    {
      Result<std::unique_ptr<WorkArea>> area = OpenTable(dir / c.dbf, engine);
      ASSERT_TRUE(area.ok()) << area.status().ToString();
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put("NOTIZ", Value::MakeMemo("neu")).ok());
      ASSERT_TRUE((*area)->Close().ok());
    }
    std::vector<std::string> after = memos;
    after.push_back("neu");
    EXPECT_EQ(ReadMemos(dir / c.dbf, engine), after);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u);
  }
}

}  // namespace
}  // namespace plat::table
