#include "platform/table/table_engine.h"

#include <gtest/gtest.h>

namespace plat::table {
namespace {

TEST(TableEngineTest, NamesMapToEngines) {
  struct NameCase {
    const char* name;
    int table_type;
    bool ok;
    TableEngine engine;
  };
  const NameCase cases[] = {
      {"DBFNTX", 1, true, TableEngine::kDbfNtx},  {"dbfntx", 2, true, TableEngine::kDbfNtx},
      {"FOXCDX", 1, true, TableEngine::kFoxCdx},  {"ADSDBE", 1, true, TableEngine::kDbfNtx},
      {"ADSDBE", 2, true, TableEngine::kFoxCdx},  {"ADSDBE", 3, false, TableEngine::kDbfNtx},
      {"DBFCDX", 1, false, TableEngine::kDbfNtx},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.table_type));
    Result<TableEngine> e = EngineByName(c.name, c.table_type);
    ASSERT_EQ(e.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*e, c.engine);
    } else {
      EXPECT_EQ(e.status().kind(), Status::Kind::kNotSupported);
    }
  }
}

// The offsets other programs on the same files look at: they must not move.
TEST(TableEngineTest, LockOffsetsFollowTheConventionalSchemes) {
  const LockScheme& ntx = LockSchemeOf(TableEngine::kDbfNtx);
  EXPECT_EQ(ntx.RecordOffset(1), 1000000001u);
  EXPECT_EQ(ntx.RecordOffset(250), 1000000250u);
  EXPECT_EQ(ntx.append_offset, 1000000000u);
  EXPECT_EQ(ntx.file_offset, 1000000001u);
  EXPECT_EQ(ntx.file_length, 1000000000u);
  const LockScheme& cdx = LockSchemeOf(TableEngine::kFoxCdx);
  EXPECT_EQ(cdx.RecordOffset(1), 0x7FFFFFFDu);
  EXPECT_EQ(cdx.RecordOffset(250), 0x7FFFFFFEu - 250);
  EXPECT_EQ(cdx.append_offset, 0x7FFFFFFEu);
  EXPECT_EQ(cdx.file_offset, 0x77FFFFFFu);
  EXPECT_EQ(cdx.file_length, 0x7FFFFFFu);
  // Both memo kinds: the next-free block is taken under a lock on byte 0.
  EXPECT_EQ(kMemoAllocationLockOffset, 0u);
  // Every record lock lies inside the file lock's range, the append byte
  // outside it.
  for (const LockScheme* s : {&ntx, &cdx}) {
    for (RecNo r : {1u, 1000u, 100000000u}) {
      EXPECT_GE(s->RecordOffset(r), s->file_offset);
      EXPECT_LT(s->RecordOffset(r), s->file_offset + s->file_length);
    }
    EXPECT_FALSE(s->append_offset >= s->file_offset &&
                 s->append_offset < s->file_offset + s->file_length);
  }
}

}  // namespace
}  // namespace plat::table
