// A record whose key (or FOR result) cannot be made: the change that would
// write it is refused whole before anything is written, and a rebuild, at
// open or by Reindex, leaves such a record out, names it and builds the rest.
// The table stays usable throughout, in this process and in a new one.
// PADR() past the longest text an expression may make fails only when the
// record asks for it (its KONTO gives the width).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/table/test_child_process.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

constexpr const char* kUnkeyable = "0070000";  // PADR() width beyond what a text may hold

struct UnkeyableCase {
  TableEngine engine;
  ShareMode mode;
  const char* key;
  const char* condition;
  const char* name;
};

std::string UnkeyableFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class UnkeyableRecordTest : public ::testing::TestWithParam<UnkeyableCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        WorkArea::Create(Table(), {{"KONTO", 'C', 7, 0}, {"NAME", 'C', 20, 0}}, engine()).ok());
    auto a = WorkArea::Open({Table(), "", ShareMode::kExclusive, engine(), {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put(1, Value("000000" + std::to_string(i))).ok());
      ASSERT_TRUE((*a)->Put(2, Value("name " + std::to_string(i))).ok());
    }
    IndexCreateOptions options;
    if (engine() == TableEngine::kDbfNtx) {
      options.file = dir_ / "name.ntx";
      indexes_.push_back(options.file);
    }
    options.tag = "NAME";
    options.key_expression = GetParam().key;
    options.for_expression = GetParam().condition;
    Result<int> made = (*a)->CreateIndex(options);
    ASSERT_TRUE(made.ok()) << made.status().message();
    ASSERT_TRUE((*a)->Close().ok());
  }

  TableEngine engine() const { return GetParam().engine; }
  ShareMode mode() const { return GetParam().mode; }
  bool shared() const { return mode() == ShareMode::kShared; }
  std::filesystem::path Table() const { return dir_ / "konten.dbf"; }
  OpenOptions Options(ShareMode mode) const { return {Table(), "", mode, engine(), indexes_}; }

  // Another program's write of record `recno`'s KONTO, straight into the file.
  void PlantKonto(RecNo recno, const std::string& konto) {
    std::fstream f(Table(), std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes = UnkeyableFileBytes(Table());
    const uint16_t header = static_cast<uint8_t>(bytes[8]) | (static_cast<uint8_t>(bytes[9]) << 8);
    const uint16_t length =
        static_cast<uint8_t>(bytes[10]) | (static_cast<uint8_t>(bytes[11]) << 8);
    f.seekp(header + (recno - 1) * length + 1);
    f.write(konto.data(), static_cast<std::streamsize>(konto.size()));
  }

  // Every record but those in `left_out` sits in the order under its key.
  void ExpectOrderHoldsAllBut(WorkArea& a, std::set<RecNo> left_out) {
    IndexOrder& index = *a.OrderAt(1).index;
    Result<uint32_t> count = a.RecordCount();
    ASSERT_TRUE(count.ok());
    std::set<RecNo> walked;
    for (Result<RecNo> r = index.First(); r.ok() && *r != 0; r = index.Next()) walked.insert(*r);
    for (RecNo recno = 1; recno <= *count; ++recno) {
      EXPECT_EQ(walked.count(recno), left_out.count(recno) ? 0u : 1u) << "record " << recno;
    }
  }

  TestTempDir dir_;
  std::vector<std::filesystem::path> indexes_;
};

TEST_P(UnkeyableRecordTest, ChangeThatCannotBeKeyedIsRefusedWhole) {
  {
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(mode()));
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    WorkArea& a = **opened;
    const std::string before = UnkeyableFileBytes(Table());
    // A replace of record 2.
    ASSERT_TRUE(a.Goto(2).ok());
    if (shared()) {
      ASSERT_TRUE(a.LockRecord().value_or(false));
    }
    ASSERT_TRUE(a.Put(1, Value(std::string(kUnkeyable))).ok());
    ASSERT_TRUE(a.Put(2, Value(std::string("changed"))).ok());
    Status s = a.Commit();
    EXPECT_EQ(s.kind(), Status::Kind::kInvalidArgument) << s.message();
    EXPECT_NE(s.message().find("record 2"), std::string::npos) << s.message();
    EXPECT_EQ(UnkeyableFileBytes(Table()), before) << "the DBF was written";
    EXPECT_EQ(a.Get(1)->AsString(), "0000002");  // as the file holds it
    ASSERT_TRUE(a.Unlock().ok());
    // The next append works.
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put(1, Value(std::string("0000004"))).ok());
    ASSERT_TRUE(a.Put(2, Value(std::string("name 4"))).ok());
    ASSERT_TRUE(a.Commit().ok());
    // An appended record filled so: it stays as appended, blank, and its
    // blank keys are in the orders. Shared, the refusal comes from the next
    // append, which is refused with it.
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put(1, Value(std::string(kUnkeyable))).ok());
    s = shared() ? a.AppendBlank() : a.Commit();
    EXPECT_EQ(s.kind(), Status::Kind::kInvalidArgument) << s.message();
    EXPECT_NE(s.message().find("record 5"), std::string::npos) << s.message();
    EXPECT_EQ(a.RecordCount().value_or(0), 5u);
    EXPECT_EQ(a.Get(1)->AsString(), "       ");
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put(1, Value(std::string("0000006"))).ok());
    ASSERT_TRUE(a.Unlock().ok());
    ASSERT_TRUE(a.Commit().ok());
    ExpectOrdersWhole(a);
    ASSERT_TRUE(a.Close().ok());
  }
  // No order was marked: a read-only open, which repairs nothing, takes them.
  EXPECT_EQ(RunChild([&] {
              Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kReadOnly));
              if (!a.ok()) return 1;
              return (*a)->RecordCount().value_or(0) == 6 ? 0 : 2;
            }),
            0);
}

TEST_P(UnkeyableRecordTest, RebuildsLeaveSuchARecordOutAndNameIt) {
  PlantKonto(1, kUnkeyable);
  {
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(mode()));
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    WorkArea& a = **opened;
    Status s = a.Reindex();
    ASSERT_TRUE(s.ok()) << s.message();
    const std::vector<std::string> left_out = a.LeftOut();
    ASSERT_EQ(left_out.size(), 1u);
    EXPECT_NE(left_out[0].find("konten.dbf record 1 "), std::string::npos) << left_out[0];
    ExpectOrderHoldsAllBut(a, {1});
    // A record that has no key can still be changed; given one, it is back.
    ASSERT_TRUE(a.Goto(1).ok());
    if (shared()) {
      ASSERT_TRUE(a.LockRecord().value_or(false));
    }
    ASSERT_TRUE(a.Put(2, Value(std::string("still none"))).ok());
    ASSERT_TRUE(a.Commit().ok());
    ExpectOrderHoldsAllBut(a, {1});
    ASSERT_TRUE(a.Put(1, Value(std::string("0000001"))).ok());
    ASSERT_TRUE(a.Unlock().ok());
    ASSERT_TRUE(a.Commit().ok());
    ExpectOrdersWhole(a);
    ASSERT_TRUE(a.Close().ok());
  }
  // A writer killed inside an append leaves every order marked; the next
  // open, in a new process, rebuilds them past the record with no key.
  PlantKonto(2, kUnkeyable);
  ASSERT_EQ(RunChild([&] {
              Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(mode()));
              if (!a.ok() || !(*a)->AppendBlank().ok()) return 1;
              raise(SIGKILL);
              return 2;
            }),
            100);
  EXPECT_EQ(RunChild([&] {
              Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(mode()));
              if (!a.ok()) return 1;
              const std::vector<std::string> left_out = (*a)->LeftOut();
              if (left_out.size() != 1) return 2;
              if (left_out[0].find("record 2 ") == std::string::npos) return 3;
              return (*a)->Reindex().ok() && (*a)->LeftOut().size() == 1 ? 0 : 4;
            }),
            0);
  Result<std::unique_ptr<WorkArea>> again = WorkArea::Open(Options(ShareMode::kReadOnly));
  ASSERT_TRUE(again.ok()) << again.status().message();
  ExpectOrderHoldsAllBut(**again, {2});
}

constexpr const char* kKey = "LEFT(PADR(NAME, 10 + VAL(KONTO)), 10)";
constexpr const char* kFor = "LEN(PADR(NAME, VAL(KONTO))) >= 0";

INSTANTIATE_TEST_SUITE_P(
    Engines, UnkeyableRecordTest,
    ::testing::Values(
        UnkeyableCase{TableEngine::kDbfNtx, ShareMode::kShared, kKey, "", "NtxSharedKey"},
        UnkeyableCase{TableEngine::kDbfNtx, ShareMode::kExclusive, kKey, "", "NtxExclusiveKey"},
        UnkeyableCase{TableEngine::kDbfNtx, ShareMode::kShared, "KONTO", kFor, "NtxSharedFor"},
        UnkeyableCase{TableEngine::kFoxCdx, ShareMode::kShared, kKey, "", "CdxSharedKey"},
        UnkeyableCase{TableEngine::kFoxCdx, ShareMode::kExclusive, kKey, "", "CdxExclusiveKey"},
        UnkeyableCase{TableEngine::kFoxCdx, ShareMode::kExclusive, "KONTO", kFor,
                      "CdxExclusiveFor"}),
    [](const ::testing::TestParamInfo<UnkeyableCase>& info) { return info.param.name; });

}  // namespace
}  // namespace plat::table
