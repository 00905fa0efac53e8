#include "platform/os/directory.h"

#include <gtest/gtest.h>

#include "platform/os/file_ops.h"
#include "platform/os/os_test_fixture.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

class DirectoryTest : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    for (const char* name :
         {"RBET.DBF", "rbetk1.ntx", "K01.NTX", "K1.NTX", "KAB.NTX", "readme", "a.b.c", ".hidden",
          "Gr\xC3\xB6\xC3\x9F"
          "e.TXT"}) {
      MakeHostFile(std::string("F/DATEN/") + name, "12345");
    }
    fs::create_directories(root_ / "F/DATEN/SUB");
    fs::create_directories(root_ / "F/DATEN/.git");
  }

  std::vector<std::string> Names(std::string_view mask, std::string_view attributes = {}) {
    OsResult<std::vector<DirEntry>> rows = ListDirectory(mask, attributes);
    EXPECT_TRUE(rows.ok()) << rows.status().message();
    std::vector<std::string> names;
    if (rows.ok()) {
      for (const DirEntry& row : *rows) names.push_back(row.name);
    }
    return names;
  }
};

TEST_F(DirectoryTest, MasksMatchRegardlessOfCase) {
  using Names_ = std::vector<std::string>;
  struct Case {
    const char* mask;
    const char* attributes;
    Names_ names;
  };
  const Case kCases[] = {
      {R"(F:\DATEN\*.DBF)", "", {"RBET.DBF"}},
      {R"(f:\daten\*.dbf)", "", {"RBET.DBF"}},
      {R"(F:\DATEN\K??.NTX)", "", {"K01.NTX", "KAB.NTX"}},
      {R"(F:\DATEN\RBET*.*)", "", {"RBET.DBF", "rbetk1.ntx"}},
      {R"(F:\DATEN\rbet.dbf)", "", {"RBET.DBF"}},  // no wildcard: the one file
      {R"(F:\DATEN\*.*)",
       "",
       {"a.b.c",
        "Gr\xF6\xDF"
        "e.TXT",
        "K01.NTX", "K1.NTX", "KAB.NTX", "RBET.DBF", "rbetk1.ntx", "readme"}},
      {R"(F:\DATEN\*)",
       "",
       {"a.b.c",
        "Gr\xF6\xDF"
        "e.TXT",
        "K01.NTX", "K1.NTX", "KAB.NTX", "RBET.DBF", "rbetk1.ntx", "readme"}},
      {R"(F:\DATEN\gr*)",
       "",
       {"Gr\xF6\xDF"
        "e.TXT"}},
      {R"(F:\DATEN\S*)", "D", {"SUB"}},
      {R"(F:\DATEN\.*)", "dh", {".git", ".hidden"}},
      {R"(F:\DATEN\.*)", "D", {}},
      {R"(F:\DATEN\*.XLS)", "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.attributes);
    EXPECT_EQ(Names(c.mask, c.attributes), c.names);
  }
}

TEST_F(DirectoryTest, RowsCarrySizeTimeAndAttributes) {
  ASSERT_TRUE(
      SetFileTime(R"(F:\DATEN\RBET.DBF)", {plat::Date::FromYmd(2024, 3, 15), 10, 15, 42, 0}).ok());
  fs::permissions(root_ / "F/DATEN/K1.NTX", fs::perms::owner_read | fs::perms::group_read);
  OsResult<std::vector<DirEntry>> rows = ListDirectory(R"(F:\DATEN\*.*)", "DH");
  ASSERT_TRUE(rows.ok());
  std::map<std::string, DirEntry> by_name;
  for (const DirEntry& row : *rows) by_name[row.name] = row;

  const DirEntry& table = by_name.at("RBET.DBF");
  EXPECT_EQ(table.size, 5);
  EXPECT_EQ(table.date, plat::Date::FromYmd(2024, 3, 15));
  EXPECT_EQ(table.time, "10:15:42");
  EXPECT_EQ(table.attributes, "");
  EXPECT_EQ(by_name.at("K1.NTX").attributes, "R");
  EXPECT_EQ(by_name.at("SUB").attributes, "D");
  EXPECT_EQ(by_name.at("SUB").size, 0);
  EXPECT_EQ(by_name.at(".git").attributes, "DH");
  EXPECT_EQ(by_name.at(".hidden").attributes, "H");
  EXPECT_EQ(by_name.count("."), 0u);
  EXPECT_EQ(by_name.count(".."), 0u);
}

TEST_F(DirectoryTest, MissingFolderIsAPathError) {
  EXPECT_EQ(ListDirectory(R"(F:\FEHLT\*.*)").code(), kPathNotFound);
  EXPECT_EQ(ListDirectory(R"(F:\DATEN\RBET.DBF\*.*)").code(), kPathNotFound);
}

TEST(MatchesMaskTest, Wildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  constexpr Case kCases[] = {
      {"*.*", "README", true},
      {"*.*", ".profile", true},
      {"*.DBF", "rbet.dbf", true},
      {"*.DBF", "rbet.dbf.bak", false},
      {"K??.NTX", "K01.NTX", true},
      {"K??.NTX", "K1.NTX", false},
      {"K??.NTX", "K001.NTX", false},
      {"*K*1*.NTX", "RBETK1.NTX", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"\xC4*", "\xE4rger.txt", true},  // Ä matches ä
      {"", "", true},
      {"*", "", true},
      {"?", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(MatchesMask(c.pattern, c.name), c.match);
  }
}

}  // namespace
}  // namespace plat::os
