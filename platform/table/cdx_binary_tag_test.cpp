// A numeric or date tag of a CDX keeps 8-byte binary keys. One whose header
// says another key length could never take a key of ours: it is kept as it
// stands at open, named with file and tag, the table opens for reading only,
// and a rebuild of the sound tags leaves its pages as they are.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/base/thread_settings.h"
#include "platform/table/cdx_index.h"
#include "platform/table/test_kept_orders.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct TagCase {
  const char* tag;
  const char* key;
  char type;
  int key_length;
};

const TagCase kRefused[] = {
    {"BETRAG", "BETRAG", 'N', 7},  {"DATUM", "DATUM", 'D', 7},    {"DOPPELT", "BETRAG*2", 'N', 9},
    {"FRIST", "DATUM+30", 'D', 4}, {"NR", "VAL(KONTO)", 'N', 10}, {"TAG", "DATUM", 'D', 1},
};

class CdxBinaryTagTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    ASSERT_TRUE(WorkArea::Create(
                    table_, {{"KONTO", 'C', 7, 0}, {"BETRAG", 'N', 12, 2}, {"DATUM", 'D', 8, 0}},
                    TableEngine::kFoxCdx)
                    .ok());
    Result<std::unique_ptr<WorkArea>> a = Open(ShareMode::kExclusive, false);
    ASSERT_TRUE(a.ok()) << a.status().message();
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("KONTO", Value(std::to_string(1000000 + i))).ok());
      ASSERT_TRUE((*a)->Put("BETRAG", Value(10.0 * i)).ok());
      ASSERT_TRUE((*a)->Put("DATUM", Value(Date::FromYmd(2024, 1, i))).ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
  }

  bool structural() const { return GetParam(); }
  fs::path Cdx() const { return dir_ / (structural() ? "konten.cdx" : "zahlen.cdx"); }
  Result<std::unique_ptr<WorkArea>> Open(ShareMode mode, bool with_cdx) {
    OpenOptions o{table_, "", mode, TableEngine::kFoxCdx, {}};
    if (with_cdx && !structural()) o.indexes = {Cdx()};
    o.open_structural = with_cdx;
    return WorkArea::Open(o);
  }
  // A CDX with a sound text tag and the tag of `c`, as another program
  // could leave it.
  void WriteCdx(const TagCase& c) {
    fs::remove(Cdx());
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(Cdx());
    ASSERT_TRUE(cdx.ok()) << cdx.status().message();
    ASSERT_TRUE((*cdx)->AddTag({"KONTO", "KONTO", "", 7}, {}).ok());
    CdxTagOptions tag{c.tag, c.key, "", c.key_length};
    tag.key_type = c.type;
    Result<IndexOrder*> added = (*cdx)->AddTag(tag, {});
    ASSERT_TRUE(added.ok()) << added.status().message();
    ASSERT_TRUE((*cdx)->Sync().ok());
  }

  TestTempDir dir_;
  fs::path table_ = dir_ / "konten.dbf";
};

TEST_P(CdxBinaryTagTest, TagOfAnotherKeyLengthIsKeptAtOpenNamingIt) {
  for (const TagCase& c : kRefused) {
    SCOPED_TRACE(std::string(c.tag) + " (" + c.key + ") of key length " +
                 std::to_string(c.key_length));
    WriteCdx(c);
    const std::string table_bytes = Bytes(table_), cdx_bytes = Bytes(Cdx());
    for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive, ShareMode::kReadOnly}) {
      Result<std::unique_ptr<WorkArea>> a = Open(mode, true);
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      // The sound tag (empty as written) is followed; the other one keeps
      // its place.
      ASSERT_EQ((*a)->order_count(), 2);
      const int sound = (*a)->KeptOrderAt(1) == nullptr ? 1 : 2;
      ASSERT_EQ((*a)->KeptOrderAt(sound), nullptr);
      ASSERT_NE((*a)->KeptOrderAt(3 - sound), nullptr);
      EXPECT_EQ((*a)->OrderAt(sound).index->name(), "KONTO");
      ASSERT_TRUE((*a)->SetOrder(sound).ok());
      ASSERT_TRUE((*a)->GoTop().ok());
      EXPECT_TRUE((*a)->eof());
      EXPECT_FALSE((*a)->SetOrder(c.tag).ok());
      ASSERT_EQ((*a)->KeptOrders().size(), 1u);
      if (mode == ShareMode::kReadOnly) continue;
      ExpectHeldReadOnly(**a, Cdx(), c.tag,
                         "Schlüssellänge " + std::to_string(c.key_length) + " statt 8");
      ASSERT_TRUE((*a)->Goto(2).ok());
      EXPECT_EQ((*a)->Put("BETRAG", Value(5.0)).kind(), Status::Kind::kAccessDenied);
      EXPECT_EQ((*a)->Delete().kind(), Status::Kind::kAccessDenied);
      EXPECT_EQ((*a)->Recall().kind(), Status::Kind::kAccessDenied);
      if (mode == ShareMode::kExclusive) {
        EXPECT_EQ((*a)->Pack().kind(), Status::Kind::kAccessDenied);
        EXPECT_EQ((*a)->Zap().kind(), Status::Kind::kAccessDenied);
      }
      ASSERT_TRUE((*a)->Close().ok());
    }
    EXPECT_EQ(Bytes(table_), table_bytes);
    EXPECT_EQ(Bytes(Cdx()), cdx_bytes);
    // A rebuild makes the sound tag anew and leaves the other one's pages.
    const std::string kept = TagPages(Cdx(), c.tag);
    {
      Result<std::unique_ptr<WorkArea>> a = Open(ShareMode::kExclusive, true);
      ASSERT_TRUE(a.ok()) << a.status().ToString();
      ASSERT_TRUE((*a)->Reindex().ok());
      ASSERT_TRUE((*a)->Close().ok());
    }
    EXPECT_EQ(TagPages(Cdx(), c.tag), kept);
    Result<std::unique_ptr<WorkArea>> a = Open(ShareMode::kShared, true);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    Result<bool> found = (*a)->Seek(Value("1000002"));
    ASSERT_TRUE(found.ok() && *found);
    EXPECT_EQ((*a)->recno(), 2u);
    a->reset();
    // Without its own CDX the table takes no write either, which the sound
    // tag would miss; a bag of its own left unopened is the caller's choice.
    a = Open(ShareMode::kShared, false);
    ASSERT_TRUE(a.ok()) << a.status().message();
    if (structural()) {
      const Status refused = (*a)->AppendBlank();
      EXPECT_EQ(refused.kind(), Status::Kind::kAccessDenied);
      EXPECT_NE(refused.message().find(Cdx().string()), std::string::npos) << refused.message();
    } else {
      ASSERT_TRUE((*a)->AppendBlank().ok());
      ASSERT_TRUE((*a)->Put("BETRAG", Value(99.0)).ok());
    }
    ASSERT_TRUE((*a)->Close().ok());
    EXPECT_EQ(TagPages(Cdx(), c.tag), kept);
  }
}

// Of the right key length the same tags open, and take keys.
TEST_P(CdxBinaryTagTest, TagOfEightBytesOpensAndTakesKeys) {
  for (TagCase c : kRefused) {
    SCOPED_TRACE(std::string(c.tag) + " (" + c.key + ")");
    c.key_length = 8;
    WriteCdx(c);
    Result<std::unique_ptr<WorkArea>> a = Open(ShareMode::kExclusive, true);
    ASSERT_TRUE(a.ok()) << a.status().message();
    ASSERT_EQ((*a)->order_count(), 2);
    ASSERT_TRUE((*a)->Reindex().ok());
    ASSERT_TRUE((*a)->SetOrder(c.tag).ok());
    ASSERT_TRUE((*a)->Goto(2).ok());
    ASSERT_TRUE((*a)->Put("BETRAG", Value(1.0)).ok());
    ASSERT_TRUE((*a)->Put("DATUM", Value(Date::FromYmd(2023, 1, 1))).ok());
    ASSERT_TRUE((*a)->GoTop().ok());
    EXPECT_EQ((*a)->recno(), c.type == 'N' && std::string(c.key) == "VAL(KONTO)" ? 1u : 2u);
    ASSERT_TRUE((*a)->Close().ok());
  }
}

// The tags this program makes for numbers and dates have 8-byte keys, a
// plain numeric field of another width as well, and open again.
TEST_P(CdxBinaryTagTest, TagsMadeHereHaveEightByteKeys) {
  {
    Result<std::unique_ptr<WorkArea>> a = Open(ShareMode::kExclusive, false);
    ASSERT_TRUE(a.ok()) << a.status().message();
    for (const TagCase& c : kRefused) {
      SCOPED_TRACE(c.tag);
      IndexCreateOptions o;
      if (!structural()) o.file = Cdx();
      o.tag = c.tag;
      o.key_expression = c.key;
      Result<int> made = (*a)->CreateIndex(o);
      ASSERT_TRUE(made.ok()) << made.status().message();
      EXPECT_EQ((*a)->OrderAt(*made).index->key_length(), 8);
    }
    ASSERT_TRUE((*a)->Close().ok());
  }
  Result<std::unique_ptr<WorkArea>> again = Open(ShareMode::kShared, true);
  ASSERT_TRUE(again.ok()) << again.status().message();
  EXPECT_EQ((*again)->order_count(), static_cast<int>(std::size(kRefused)));
}

INSTANTIATE_TEST_SUITE_P(Bags, CdxBinaryTagTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Structural" : "Separate");
                         });

}  // namespace
}  // namespace plat::table
