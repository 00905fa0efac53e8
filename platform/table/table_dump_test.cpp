#include "platform/table/table_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace plat::table {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(JUV_FIXTURES_DIR) / "xbase";

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct FixtureCase {
  const char* table;
  std::vector<const char*> indexes;
  const char* expected;
};

// Files written by another xBase engine: structure, values, memos, deleted
// marks and every order's sequence must come out as that engine saw them.
TEST(TableDumpTest, ForeignFixturesDumpAsExpected) {
  const FixtureCase cases[] = {
      {"KUNDEN.dbf", {"KUNDENK1.ntx", "KUNDENK2.ntx", "KUNDENK3.ntx"}, "KUNDEN.expected.txt"},
      {"WERKE.dbf", {}, "WERKE.expected.txt"},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.table);
    std::vector<std::filesystem::path> indexes;
    for (const char* i : c.indexes) indexes.push_back(kFixtures / i);
    Result<std::string> dump = DumpTable(kFixtures / c.table, indexes);
    ASSERT_TRUE(dump.ok()) << dump.status().ToString();
    const std::string expected = ReadFile(kFixtures / c.expected);
    ASSERT_FALSE(expected.empty());
    if (*dump != expected) {
      // Name the first differing line instead of printing 100 kB.
      std::istringstream a(*dump), b(expected);
      std::string la, lb;
      int line = 0;
      while (std::getline(a, la) && std::getline(b, lb)) {
        ++line;
        if (la != lb) break;
      }
      FAIL() << "first difference at line " << line << "\n got: " << la.substr(0, 200)
             << "\nwant: " << lb.substr(0, 200);
    }
  }
}

TEST(TableDumpTest, GivingTheOwnCdxDoesNotDoubleItsTags) {
  Result<std::string> plain = DumpTable(kFixtures / "WERKE.dbf", {});
  Result<std::string> given = DumpTable(kFixtures / "WERKE.dbf", {kFixtures / "WERKE.cdx"});
  ASSERT_TRUE(plain.ok() && given.ok());
  EXPECT_EQ(*plain, *given);
}

TEST(TableDumpTest, MissingTableIsAnError) {
  Result<std::string> dump = DumpTable(kFixtures / "NOSUCH.dbf", {});
  EXPECT_FALSE(dump.ok());
}

}  // namespace
}  // namespace plat::table
