// A seek through a CDX tag judges every page on its way down, inner pages
// and the leaf it lands in, for our sequence: where another program sorted
// the keys by its own rule (testdata/foreign-keys-3, SORTGR: a German code
// page's order), a seek by bytes would miss records it holds. It is refused
// as another sequence instead, never answered "not found"; tags in our
// sequence seek as ever, and nothing is written.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/table/cdx_index.h"
#include "platform/table/dbf_file.h"
#include "platform/table/test_data.h"
#include "platform/table/test_file_bytes.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

const fs::path kSeekJudgeSet = kTestData / "foreign-keys-3";

// SORTGR: NR C6, NAME C30; record bytes after the deleted flag.
constexpr size_t kSortgrNrAt = 1, kSortgrNameAt = 7, kSortgrNameLength = 30;

class CdxSeekJudgeTest : public ::testing::TestWithParam<ShareMode> {
 protected:
  void SetUp() override {
    for (const char* name : {"SORTGR.dbf", "SORTGR.cdx"}) {
      ASSERT_TRUE(fs::is_regular_file(kSeekJudgeSet / name)) << name;
      fs::copy_file(kSeekJudgeSet / name, dir_ / name);
      fs::permissions(dir_ / name, fs::perms::owner_read | fs::perms::owner_write);
    }
    Result<std::unique_ptr<DbfFile>> dbf = DbfFile::Open(dir_ / "SORTGR.dbf", ShareMode::kReadOnly);
    ASSERT_TRUE(dbf.ok()) << dbf.status().ToString();
    std::string record;
    for (RecNo r = 1; r <= (*dbf)->record_count(); ++r) {
      ASSERT_TRUE((*dbf)->ReadRecord(r, record).ok());
      names_.push_back(record.substr(kSortgrNameAt, kSortgrNameLength));
      numbers_.push_back(record.substr(kSortgrNrAt, 6));
    }
    ASSERT_EQ(names_.size(), 3000u);
    before_ = {test_bytes::FileBytes(dir_ / "SORTGR.dbf"),
               test_bytes::FileBytes(dir_ / "SORTGR.cdx")};
  }

  void ExpectFilesAsBefore() {
    EXPECT_TRUE(test_bytes::FileBytes(dir_ / "SORTGR.dbf") == before_[0]) << "the table changed";
    EXPECT_TRUE(test_bytes::FileBytes(dir_ / "SORTGR.cdx") == before_[1]) << "the index changed";
  }

  TestTempDir dir_;
  std::vector<std::string> names_, numbers_;
  std::vector<std::string> before_;
};

// Every record's own name, sought in NAME: found on a record of that name,
// or refused as another sequence. The first seek of the open is refused
// already: the root's separators are out of our sequence.
TEST_P(CdxSeekJudgeTest, SeekThroughAnotherSequenceIsRefusedNeverNotFound) {
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(dir_ / "SORTGR.cdx", GetParam());
  ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
  IndexOrder* name = (*cdx)->Tag("NAME");
  ASSERT_NE(name, nullptr);
  size_t refused = 0;
  for (size_t i = 0; i < names_.size(); ++i) {
    Result<SeekResult> r = name->Seek(names_[i], false);
    if (!r.ok()) {
      EXPECT_EQ(r.status().kind(), Status::Kind::kNotSupported) << r.status().ToString();
      EXPECT_NE(r.status().message().find("NAME"), std::string::npos) << r.status().message();
      ++refused;
      continue;
    }
    EXPECT_TRUE(r->found) << "record " << i + 1 << " not found under its own name";
  }
  EXPECT_EQ(refused, names_.size());
  // What a first write or an incremental search reads is refused the same way.
  EXPECT_EQ(name->EntriesNear(names_[0], 12).status().kind(), Status::Kind::kNotSupported);
  EXPECT_EQ(name->Seek(names_[0].substr(0, 1), true).status().kind(), Status::Kind::kNotSupported);
  // NR is in our sequence: every number is found on its record.
  IndexOrder* nr = (*cdx)->Tag("NR");
  ASSERT_NE(nr, nullptr);
  for (size_t i = 0; i < numbers_.size(); ++i) {
    Result<SeekResult> r = nr->Seek(numbers_[i], false);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_TRUE(r->found && r->recno == i + 1) << numbers_[i];
  }
  cdx->reset();
  ExpectFilesAsBefore();
}

// Through the work area: the order's entries show the German sequence,
// which the seek then follows; nothing is kept, and the other order seeks
// on.
TEST_P(CdxSeekJudgeTest, WorkAreaFollowsTheOrdersOwnSequence) {
  Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(
      {dir_ / "SORTGR.dbf", "", GetParam(), TableEngine::kFoxCdx, {}});  // its own CDX
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->SetOrder("NAME").ok());
  Result<bool> found = (*a)->Seek(Value(names_[41]));
  ASSERT_TRUE(found.ok()) << found.status().ToString();
  EXPECT_TRUE(*found);
  EXPECT_EQ((*a)->Get("NAME")->AsString(), names_[41]);
  EXPECT_TRUE((*a)->KeptOrders().empty());
  ASSERT_TRUE((*a)->SetOrder("NR").ok());
  found = (*a)->Seek(Value(numbers_[41]));
  ASSERT_TRUE(found.ok()) << found.status().ToString();
  EXPECT_TRUE(*found);
  EXPECT_EQ((*a)->recno(), 42u);
  ASSERT_TRUE((*a)->Close().ok());
  ExpectFilesAsBefore();
}

// Tags we make hold any bytes in our sequence: whatever the keys (every
// byte value, full width, duplicates), every seek finds its entry, after
// the tag was built and after it was changed, and none is refused.
TEST_P(CdxSeekJudgeTest, OurOwnTagsOfAnyBytesSeekEveryEntry) {
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const fs::path path = dir_ / "RANDOM.CDX";
  for (int round = 0; round < 3; ++round) {
    const int length = 1 + static_cast<int>(rng() % 40);
    const size_t count = 500 + rng() % 3000;
    std::vector<IndexEntry> entries;
    for (RecNo r = 1; r <= count; ++r) {
      std::string key(static_cast<size_t>(length), ' ');
      for (char& c : key) c = static_cast<char>(rng() % 4 == 0 ? 'A' + rng() % 3 : rng() % 256);
      if (r > 1 && rng() % 5 == 0) key = entries[rng() % entries.size()].key;  // duplicates
      entries.push_back({key, r});
    }
    {
      Result<std::unique_ptr<CdxFile>> created = CdxFile::Create(path);
      ASSERT_TRUE(created.ok());
      ASSERT_TRUE(
          (*created)
              ->AddTag(
                  {.name = "K", .key_expression = "K", .for_expression = "", .key_length = length},
                  entries)
              .ok());
    }
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, GetParam());
    ASSERT_TRUE(cdx.ok());
    IndexOrder* tag = (*cdx)->Tag("K");
    // Half the entries move to new keys, so that pages split and empty.
    for (size_t i = 0; i < entries.size(); i += 2) {
      std::string moved = entries[i].key;
      moved[rng() % moved.size()] = static_cast<char>(rng() % 256);
      ASSERT_TRUE(tag->Replace(entries[i].key, moved, entries[i].recno).ok());
      entries[i].key = moved;
    }
    for (const IndexEntry& e : entries) {
      Result<bool> at = tag->Locate(e.key, e.recno);
      ASSERT_TRUE(at.ok()) << at.status().ToString();
      EXPECT_TRUE(*at) << "record " << e.recno;
      Result<SeekResult> r = tag->Seek(e.key, false);
      ASSERT_TRUE(r.ok()) << r.status().ToString();
      EXPECT_TRUE(r->found);
    }
    EXPECT_EQ(tag->Count().value_or(0), entries.size());
    EXPECT_TRUE((*cdx)->Verify().ok());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CdxSeekJudgeTest,
                         ::testing::Values(ShareMode::kShared, ShareMode::kExclusive),
                         [](const ::testing::TestParamInfo<ShareMode>& info) {
                           return std::string(info.param == ShareMode::kShared ? "Shared"
                                                                               : "Exclusive");
                         });

}  // namespace
}  // namespace plat::table
