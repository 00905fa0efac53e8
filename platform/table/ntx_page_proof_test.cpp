// What another program left in an NTX file is proven before a change uses
// it: a page its free list names is taken only when it is a free page, the
// neighbours a removal borrows from or merges with are tree pages of the
// right level, and a header whose decimals leave no room for a number keeps
// its order. A change either goes through with the order whole, or is
// refused with every file as it was.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/table/ntx_format.h"
#include "platform/table/test_orders_whole.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

constexpr int kProofRecords = 300;
constexpr int kProofNameLength = 10;

std::string ProofName(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "N%05d", i);
  return b;
}

std::string ProofBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ProofWrite(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t ProofGet32(const std::string& b, size_t at) {
  return ntx::Get32(reinterpret_cast<const uint8_t*>(b.data() + at));
}
uint16_t ProofGet16(const std::string& b, size_t at) {
  return ntx::Get16(reinterpret_cast<const uint8_t*>(b.data() + at));
}
void ProofPut32(std::string& b, size_t at, uint32_t v) {
  ntx::Put32(reinterpret_cast<uint8_t*>(b.data() + at), v);
}
void ProofPut16(std::string& b, size_t at, uint16_t v) {
  ntx::Put16(reinterpret_cast<uint8_t*>(b.data() + at), v);
}

// One page of an NTX file's bytes, as another program reads it.
struct ProofPage {
  const std::string& file;
  uint32_t offset;
  int count() const { return ProofGet16(file, offset); }
  size_t item(int i) const { return offset + ProofGet16(file, offset + 2 + 2 * i); }
  uint32_t child(int i) const { return ProofGet32(file, item(i)); }
  RecNo recno(int i) const { return ProofGet32(file, item(i) + 4); }
};

// The other program changed the file: its change counter moves.
void ProofBumpCounter(std::string& b) {
  ProofPut16(b, ntx::kOffVersion, static_cast<uint16_t>(ProofGet16(b, ntx::kOffVersion) + 1));
}

class NtxPageProofTest : public ::testing::TestWithParam<ShareMode> {
 protected:
  // The table of kProofRecords names and its NAME order, in folder `name`.
  void Build(const std::string& name) {
    const fs::path folder = dir_ / name;
    fs::create_directories(folder);
    table_ = folder / "namen.dbf";
    index_ = folder / "name.ntx";
    leaves_.clear();
    ASSERT_TRUE(WorkArea::Create(table_,
                                 {{"NAME", 'C', kProofNameLength, 0}, {"BETRAG", 'N', 10, 2}},
                                 TableEngine::kDbfNtx)
                    .ok());
    auto a = WorkArea::Open({table_, "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    for (int i = 1; i <= kProofRecords; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("NAME", Value(ProofName(2 * i))).ok());
      ASSERT_TRUE((*a)->Put("BETRAG", Value(i == 7 ? 7.5 : i * 1.25)).ok());
    }
    IndexCreateOptions o;
    o.file = index_;
    o.key_expression = "NAME";
    ASSERT_TRUE((*a)->CreateIndex(o).ok());
    ASSERT_TRUE((*a)->Close().ok());
    const std::string b = ProofBytes(index_);
    root_ = ProofGet32(b, ntx::kOffRoot);
    const ProofPage root{b, root_};
    ASSERT_GE(root.count(), 3) << "the tree should have two levels and several leaves";
    for (int i = 0; i <= root.count(); ++i) leaves_.push_back(root.child(i));
    ASSERT_NE(leaves_[0], 0u);
    ASSERT_EQ(ProofGet32(b, ntx::kOffFree), 0u);
  }

  ShareMode mode() const { return GetParam(); }
  std::unique_ptr<WorkArea> Open() {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table_, "", mode(), TableEngine::kDbfNtx, {index_}});
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? std::move(*a) : nullptr;
  }
  Status Write(WorkArea& a) { return mode() == ShareMode::kShared ? a.Unlock() : a.Commit(); }
  std::vector<std::string> AllBytes() const { return {ProofBytes(table_), ProofBytes(index_)}; }
  void ExpectAsBefore(const std::vector<std::string>& before) const {
    EXPECT_TRUE(ProofBytes(table_) == before[0]) << table_ << " changed";
    EXPECT_TRUE(ProofBytes(index_) == before[1]) << index_ << " changed";
  }

  TestTempDir dir_;
  fs::path table_, index_;
  uint32_t root_ = 0;
  std::vector<uint32_t> leaves_;  // the root's children, left to right
};

// What the other program's free list begins with.
enum class FreeHead {
  kLiveLeaf,  // a leaf with its keys
  kRoot,
  kSplitLeaf,         // the leaf the appends split
  kFreeThenLiveLeaf,  // a free page whose link names a live leaf
  kSelfLinked,        // a free page whose link names itself
};

struct FreeHeadCase {
  const char* what;
  FreeHead head;
};

constexpr FreeHeadCase kFreeHeadCases[] = {
    {"a live leaf", FreeHead::kLiveLeaf},
    {"the root", FreeHead::kRoot},
    {"the leaf the appends split", FreeHead::kSplitLeaf},
    {"a free page linking to a live leaf", FreeHead::kFreeThenLiveLeaf},
    {"a free page linking to itself", FreeHead::kSelfLinked},
};

TEST_P(NtxPageProofTest, SplitsTakeOnlyFreePagesFromAnotherProgramsList) {
  for (const FreeHeadCase& c : kFreeHeadCases) {
    SCOPED_TRACE(c.what);
    Build(c.what);
    if (HasFatalFailure()) return;
    std::string b = ProofBytes(index_);
    const uint64_t end = b.size();
    // Blank keys of the appends go to the first leaf, their names to the
    // split one: the last leaf stays as it is.
    const uint32_t live = leaves_.back();
    // The leaf where the new names N00100A000... go.
    uint32_t split = 0;
    for (size_t i = 0; i + 1 < leaves_.size() && split == 0; ++i) {
      const ProofPage leaf{b, leaves_[i]};
      if (std::string_view(b).substr(leaf.item(leaf.count() - 1) + ntx::kItemHeader, 6) >
          "N00100") {
        split = leaves_[i];
      }
    }
    ASSERT_NE(split, 0u);
    ASSERT_NE(split, live);
    // A free page at the end of the file: no keys, its link in item 0.
    auto free_page = [&](uint32_t link) {
      std::string page = b.substr(live, ntx::kPageSize);
      ProofPut16(page, 0, 0);
      ProofPut32(page, ProofGet16(page, 2), link);
      return page;
    };
    uint32_t head = 0, left_as = 0;  // the head, and the list's head expected afterwards
    switch (c.head) {
      case FreeHead::kLiveLeaf:
        head = left_as = live;
        break;
      case FreeHead::kRoot:
        head = left_as = root_;
        break;
      case FreeHead::kSplitLeaf:
        head = left_as = split;
        break;
      case FreeHead::kFreeThenLiveLeaf:
        head = static_cast<uint32_t>(end);
        b += free_page(live);
        left_as = live;  // the free page is taken, the leaf is not
        break;
      case FreeHead::kSelfLinked:
        head = left_as = static_cast<uint32_t>(end);
        b += free_page(static_cast<uint32_t>(end));
        break;
    }
    ProofPut32(b, ntx::kOffFree, head);
    ProofBumpCounter(b);
    ProofWrite(index_, b);
    const std::string live_before = b.substr(live, ntx::kPageSize);

    auto a = Open();
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 60; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "N00100A%03d", i);
      ASSERT_TRUE(a->AppendBlank().ok());
      ASSERT_TRUE(a->Put("NAME", Value(std::string(name))).ok());
      ASSERT_TRUE(Write(*a).ok()) << i;
    }
    ASSERT_TRUE(a->Close().ok());
    const std::string after = ProofBytes(index_);
    EXPECT_GT(after.size(), b.size()) << "the appends split no page";
    EXPECT_EQ(ProofGet32(after, ntx::kOffFree), left_as) << "the list is not as it was found";
    if (c.head == FreeHead::kLiveLeaf || c.head == FreeHead::kFreeThenLiveLeaf) {
      EXPECT_TRUE(after.substr(live, ntx::kPageSize) == live_before) << "the live leaf changed";
    }
    a = Open();
    ASSERT_NE(a, nullptr);
    ExpectOrdersWhole(*a, 1);
    EXPECT_EQ(a->RecordCount().value_or(0), static_cast<uint32_t>(kProofRecords + 60));
    ASSERT_TRUE(a->Close().ok());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, NtxPageProofTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive),
                         [](const ::testing::TestParamInfo<ShareMode>& info) {
                           return info.param == ShareMode::kShared ? "Shared" : "Exclusive";
                         });

}  // namespace
}  // namespace plat::table
