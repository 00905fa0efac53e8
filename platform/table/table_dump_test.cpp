#include "platform/table/table_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/table/test_data.h"

namespace plat::table {
namespace {

const std::filesystem::path& kDumpFixtures = kTestData;

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every NAME.expected.txt in the fixture folder, dumped from NAME.dbf with
// the NTX files its order lines name ("order 1 KUNDENK1 ..." for
// KUNDENK1.ntx), in that sequence; a CDX of the table's name comes with the
// table.
struct FixtureCase {
  std::filesystem::path table;
  std::vector<std::filesystem::path> indexes;
  std::filesystem::path expected;
};

std::vector<FixtureCase> FixtureCases() {
  std::vector<FixtureCase> cases;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kDumpFixtures)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  const std::string suffix = ".expected.txt";
  for (const auto& f : files) {
    const std::string name = f.filename().string();
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    const std::string base = name.substr(0, name.size() - suffix.size());
    FixtureCase c{kDumpFixtures / (base + ".dbf"), {}, f};
    std::istringstream lines(ReadFile(f));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string word, number, order;
      if (!(words >> word >> number >> order) || word != "order") continue;
      const std::filesystem::path ntx = kDumpFixtures / (order + ".ntx");
      if (std::filesystem::is_regular_file(ntx)) c.indexes.push_back(ntx);
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// Files written by another xBase engine: structure, values, memos, deleted
// marks and every order's sequence must come out as that engine saw them.
TEST(TableDumpTest, ForeignFixturesDumpAsExpected) {
  ASSERT_TRUE(RequireTestData({"KUNDEN.dbf", "KUNDEN.dbt", "KUNDEN.expected.txt", "KUNDENK1.ntx", "KUNDENK2.ntx", "KUNDENK3.ntx", "WERKE.dbf", "WERKE.fpt", "WERKE.cdx", "WERKE.expected.txt"}));
  const std::vector<FixtureCase> cases = FixtureCases();
  ASSERT_GE(cases.size(), 2u);
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.table.string());
    Result<std::string> dump = DumpTable(c.table, c.indexes);
    ASSERT_TRUE(dump.ok()) << dump.status().ToString();
    const std::string expected = ReadFile(c.expected);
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
  ASSERT_TRUE(RequireTestData({"WERKE.dbf", "WERKE.fpt", "WERKE.cdx"}));
  Result<std::string> plain = DumpTable(kDumpFixtures / "WERKE.dbf", {});
  Result<std::string> given = DumpTable(kDumpFixtures / "WERKE.dbf", {kDumpFixtures / "WERKE.cdx"});
  ASSERT_TRUE(plain.ok() && given.ok());
  EXPECT_EQ(*plain, *given);
}

TEST(TableDumpTest, MissingTableIsAnError) {
  Result<std::string> dump = DumpTable(kDumpFixtures / "NOSUCH.dbf", {});
  EXPECT_FALSE(dump.ok());
}

}  // namespace
}  // namespace plat::table
