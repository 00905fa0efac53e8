// Creating an NTX index over an existing file: the new index is built beside
// it and renamed into place once whole. A creation refused on the way (a
// failed write, a holder of the old file) leaves the old file byte for byte,
// at its name, and no file of its own behind; so does a refused rebuild of
// an index at open.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "platform/table/ntx_index.h"
#include "platform/table/table_file.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kCreateRefusedRecords = 300;

std::string CreateRefusedBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> CreateRefusedNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

ino_t CreateRefusedInode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class NtxCreateRefusedTest : public ::testing::TestWithParam<ShareMode> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WorkArea::Create(table_, {{"KONTO", 'C', 7, 0}}, TableEngine::kDbfNtx).ok());
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 0; i < kCreateRefusedRecords; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put(1, Value(std::to_string(1000001 + i))).ok());
    }
    IndexCreateOptions o;
    o.file = index_;
    o.key_expression = "KONTO";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    ASSERT_TRUE((*a)->Close().ok());
    before_ = CreateRefusedBytes(index_);
    names_ = CreateRefusedNames(dir_.path());
  }
  void TearDown() override { TableFile::FailNthWrite(0); }

  // The index made anew in another sequence, so that its bytes differ.
  IndexCreateOptions Descending() const {
    IndexCreateOptions o;
    o.file = index_;
    o.key_expression = "KONTO";
    o.descending = true;
    return o;
  }

  TestTempDir dir_;
  const fs::path table_ = dir_ / "t.dbf";
  const fs::path index_ = dir_ / "k.ntx";
  std::string before_;
  std::set<std::string> names_;
};

// Every write of the build refused in turn, the index open in the area or
// not: the old file stays; the first creation that goes through replaces it.
TEST_P(NtxCreateRefusedTest, EveryFailedWriteLeavesTheOldFile) {
  for (const bool open_in_area : {false, true}) {
    SCOPED_TRACE(open_in_area ? "index open in the area" : "index not open");
    bool created = false;
    int refused = 0;
    for (int n = 1; n <= 64 && !created; ++n) {
      SCOPED_TRACE("write " + std::to_string(n) + " fails");
      std::vector<fs::path> indexes;
      if (open_in_area) indexes.push_back(index_);
      auto a = WorkArea::Open({table_, "", GetParam(), TableEngine::kDbfNtx, indexes});
      ASSERT_TRUE(a.ok()) << a.status().message();
      TableFile::FailNthWrite(n);
      Result<int> made = (*a)->CreateIndex(Descending());
      TableFile::FailNthWrite(0);
      if (made.ok()) {
        a->reset();
        created = true;
        break;
      }
      ++refused;
      ASSERT_TRUE(CreateRefusedBytes(index_) == before_);
      ASSERT_EQ(CreateRefusedNames(dir_.path()), names_);
      if (open_in_area) {
        // The area still follows the old file: a change reaches it.
        ASSERT_EQ((*a)->order_count(), 1);
        ASSERT_TRUE((*a)->Goto(1).ok());
        if (GetParam() == ShareMode::kShared) {
          ASSERT_TRUE((*a)->LockRecord().value_or(false));
        }
        ASSERT_TRUE((*a)->Put(1, Value(std::string("0000001"))).ok());
        ASSERT_TRUE(((GetParam() == ShareMode::kShared) ? (*a)->Unlock() : (*a)->Commit()).ok());
        ASSERT_TRUE((*a)->Close().ok());
        Result<std::unique_ptr<IndexOrder>> old = OpenNtx(index_, ShareMode::kShared);
        ASSERT_TRUE(old.ok()) << old.status().ToString();
        EXPECT_TRUE((*old)->Locate("0000001", 1).value_or(false)) << "the change missed the order";
        old->reset();
        // As it was, for the next round.
        auto put_back = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx,
                                        {index_}});
        ASSERT_TRUE(put_back.ok());
        ASSERT_TRUE((*put_back)->Goto(1).ok());
        ASSERT_TRUE((*put_back)->Put(1, Value(std::string("1000001"))).ok());
        ASSERT_TRUE((*put_back)->Close().ok());
        before_ = CreateRefusedBytes(index_);
      }
      a->reset();
    }
    ASSERT_TRUE(created);
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(CreateRefusedBytes(index_) != before_);
    EXPECT_EQ(CreateRefusedNames(dir_.path()), names_);
    Result<std::unique_ptr<IndexOrder>> ntx = OpenNtx(index_, ShareMode::kShared);
    ASSERT_TRUE(ntx.ok()) << ntx.status().message();
    EXPECT_TRUE((*ntx)->descending());
    EXPECT_EQ((*ntx)->Count().value_or(0), static_cast<uint64_t>(kCreateRefusedRecords));
    // Back to the first form for the second round.
    ntx->reset();
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    IndexCreateOptions o = Descending();
    o.descending = false;
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    a->reset();
    before_ = CreateRefusedBytes(index_);
  }
}

// Another work area or program holds the old file: refused before anything
// is made, and the holder keeps the file at the name.
TEST_P(NtxCreateRefusedTest, FileHeldByAnotherIsRefusedAndKept) {
  const ino_t inode = CreateRefusedInode(index_);
  Result<std::unique_ptr<IndexOrder>> holder = OpenNtx(index_, ShareMode::kShared);
  ASSERT_TRUE(holder.ok());
  auto a = WorkArea::Open({table_, "", GetParam(), TableEngine::kDbfNtx, {}});
  ASSERT_TRUE(a.ok());
  Result<int> made = (*a)->CreateIndex(Descending());
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.status().kind(), Status::Kind::kLocked) << made.status().message();
  EXPECT_TRUE(CreateRefusedBytes(index_) == before_);
  EXPECT_EQ(CreateRefusedInode(index_), inode);
  EXPECT_EQ(CreateRefusedNames(dir_.path()), names_);
  EXPECT_EQ((*holder)->Count().value_or(0), static_cast<uint64_t>(kCreateRefusedRecords));
}

// What a killed creation left beside the index goes with the next one; a
// file of that form a live writer holds locked stays.
TEST_P(NtxCreateRefusedTest, LeftoverOfAKilledCreationGoes) {
  const fs::path leftover = dir_ / ".k.ntx.0123456789abcdef.tmp";
  const fs::path live = dir_ / ".k.ntx.fedcba9876543210.tmp";
  std::ofstream(leftover) << "half an index";
  std::ofstream(live) << "being written";
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(leftover, long_ago);
  fs::last_write_time(live, long_ago);
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  auto a = WorkArea::Open({table_, "", GetParam(), TableEngine::kDbfNtx, {}});
  ASSERT_TRUE(a.ok());
  EXPECT_TRUE((*a)->CreateIndex(Descending()).ok());
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(live));
  ::close(held);
}

// An index left with the "change in progress" mark is rebuilt at open; a
// rebuild refused by a failed write leaves both files as they were, and the
// open refused. Each write fails once, in turn, until the open goes through.
TEST_P(NtxCreateRefusedTest, RefusedRepairAtOpenLeavesTheFiles) {
  {
    std::fstream f(index_, std::ios::in | std::ios::out | std::ios::binary);
    char counter[2];
    f.seekg(2);
    f.read(counter, 2);
    f.seekp(1016);
    f.write("JUV!", 4);
    f.write(counter, 2);
  }
  const std::string marked = CreateRefusedBytes(index_);
  const std::string table = CreateRefusedBytes(table_);
  bool opened = false;
  int refused = 0;
  for (int n = 1; n <= 64 && !opened; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    TableFile::FailNthWriteOnce(n);
    auto a = WorkArea::Open({table_, "", GetParam(), TableEngine::kDbfNtx, {index_}});
    TableFile::FailNthWrite(0);
    if (a.ok()) {
      opened = true;
      EXPECT_TRUE((*a)->Seek(Value(std::string("1000150"))).value_or(false));
      break;
    }
    ++refused;
    ASSERT_TRUE(CreateRefusedBytes(index_) == marked) << a.status().message();
    ASSERT_TRUE(CreateRefusedBytes(table_) == table);
    ASSERT_EQ(CreateRefusedNames(dir_.path()), names_);
  }
  EXPECT_TRUE(opened);
  EXPECT_GT(refused, 0);
  Result<std::unique_ptr<IndexOrder>> ntx = OpenNtx(index_, ShareMode::kShared);
  ASSERT_TRUE(ntx.ok()) << ntx.status().message();
  EXPECT_EQ((*ntx)->Count().value_or(0), static_cast<uint64_t>(kCreateRefusedRecords));
}

INSTANTIATE_TEST_SUITE_P(Modes, NtxCreateRefusedTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive),
                         [](const auto& info) {
                           return std::string(info.param == ShareMode::kShared ? "Shared"
                                                                               : "Exclusive");
                         });

}  // namespace
}  // namespace plat::table
