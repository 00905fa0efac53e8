// The edge-value generator: a seed gives one root, and the root holds the
// edges the export and converter tests rely on meeting.
#include "util/sqlexport/testing/edge_root.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/table/work_area.h"

namespace juv::sqlexport::testing {
namespace {

class EdgeRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/juvedge.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path MakeRoot(const std::string& name, uint64_t seed) {
    const std::filesystem::path root = dir_ / name;
    EXPECT_TRUE(
        CopyDemoRoot(JUV_MAKE_DEMO_ROOT, std::string(JUV_SOURCE_DIR) + "/resources/ddf", root));
    const EdgeRootSummary made = MakeEdgeRoot(root, {.seed = seed, .largest_memo = 123456});
    EXPECT_EQ(made.error, "");
    summary_ = made;
    return root;
  }

  // Every DBF below `root` by its path inside, with its bytes.
  static std::map<std::string, std::string> Tables(const std::filesystem::path& root) {
    std::map<std::string, std::string> tables;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".DBF" && entry.path().extension() != ".dbf") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      tables[std::filesystem::relative(entry.path(), root).string()] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
    return tables;
  }

  std::filesystem::path dir_;
  EdgeRootSummary summary_;
};

TEST_F(EdgeRootTest, ASeedGivesOneRootAndAnotherSeedAnother) {
  const auto first = Tables(MakeRoot("a", 7));
  const auto again = Tables(MakeRoot("b", 7));
  const auto other = Tables(MakeRoot("c", 8));
  ASSERT_FALSE(first.empty());
  // The header's date of change is the day of the run; the rest is equal.
  auto body = [](const std::map<std::string, std::string>& tables) {
    std::map<std::string, std::string> out;
    for (const auto& [name, bytes] : tables) out[name] = bytes.size() > 4 ? bytes.substr(4) : "";
    return out;
  };
  EXPECT_EQ(body(first), body(again));
  EXPECT_NE(body(first), body(other));
}

TEST_F(EdgeRootTest, TheRootHoldsTheEdgesOfEveryType) {
  const std::filesystem::path root = MakeRoot("a", 1);
  ASSERT_FALSE(summary_.empty_table.empty());
  EXPECT_GT(summary_.tables, 100);
  EXPECT_GT(summary_.deleted, 0);
  std::set<std::string> seen;
  size_t largest = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".DBF") continue;
    plat::table::OpenOptions options;
    options.path = entry.path();
    options.alias = "EDGE_T";
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << entry.path();
    if (entry.path().stem() == summary_.empty_table) {
      EXPECT_EQ((*area)->RecordCount().value(), 0u);
    }
    for (plat::Status s = (*area)->GoTop(); s.ok() && !(*area)->eof(); s = (*area)->Skip(1)) {
      for (int pos = 1; pos <= (*area)->field_count(); ++pos) {
        const plat::table::FieldDescriptor& f = (*area)->header().fields[pos - 1];
        const std::string bytes((*area)->FieldBytes(pos));
        const std::string trimmed = bytes.substr(bytes.find_first_not_of(' ') == std::string::npos
                                                     ? bytes.size()
                                                     : bytes.find_first_not_of(' '));
        if (f.type == 'C') {
          if (bytes.find('\x0B') != std::string::npos && bytes.back() != ' ') {
            seen.insert("full text with vertical tab");
          }
          if (bytes.size() > 2 && bytes.front() == ' ' && trimmed.find(' ') != std::string::npos) {
            seen.insert("blanks at both ends");
          }
          if (bytes.find('\0') != std::string::npos) seen.insert("NUL in text");
          if (bytes.find('\x80') != std::string::npos) seen.insert("euro sign");
        } else if (f.type == 'N') {
          if (bytes == std::string(bytes.size(), '*')) seen.insert("overflow stars");
          if (trimmed == "nan") seen.insert("nan");
          if (trimmed == "1e99") seen.insert("1e99");
          if (bytes.find_first_not_of("9") == std::string::npos) seen.insert("full width");
        } else if (f.type == 'D') {
          if (bytes == "20230231") seen.insert("impossible date");
          if (bytes == "00000000") seen.insert("zero date");
        } else if (f.type == 'M') {
          const std::string memo = (*area)->Get(pos).value().AsString();
          largest = std::max(largest, memo.size());
          if (memo.find('\0') != std::string::npos) seen.insert("binary memo");
        }
      }
    }
    (void)(*area)->Close();
  }
  EXPECT_EQ(largest, 123456u);
  EXPECT_EQ(seen,
            (std::set<std::string>{"full text with vertical tab", "blanks at both ends",
                                   "NUL in text", "euro sign", "overflow stars", "nan", "1e99",
                                   "full width", "impossible date", "zero date", "binary memo"}));
}

}  // namespace
}  // namespace juv::sqlexport::testing
