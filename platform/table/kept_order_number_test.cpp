// An order this program cannot follow keeps its place in the order list:
// the orders after it keep the numbers the other engine gave them, so that a
// caller selecting order N by number reads that order's record sequence,
// never the next one's. Selecting the kept order itself, by number or name,
// fails naming it, and no read goes by it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/table_dump.h"
#include "platform/table/test_data.h"
#include "platform/table/test_kept_orders.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

std::string KeptNumberBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "seq N: ..." lines of an expected picture, by order number.
std::map<int, std::string> KeptNumberSequences(const std::string& dump) {
  std::map<int, std::string> out;
  size_t at = 0;
  while (at < dump.size()) {
    const size_t end = std::min(dump.find('\n', at), dump.size());
    if (dump.compare(at, 4, "seq ") == 0) {
      const size_t colon = dump.find(':', at);
      out[std::stoi(dump.substr(at + 4, colon - at - 4))] = dump.substr(colon + 1, end - colon - 1);
    }
    at = end + 1;
  }
  return out;
}

// The record numbers of the area's controlling order from the top, as the
// picture writes them (" 3 1 2").
std::string KeptNumberWalk(WorkArea& a) {
  std::string out;
  Status s = a.GoTop();
  EXPECT_TRUE(s.ok()) << s.ToString();
  while (s.ok() && !a.eof()) {
    out += " " + std::to_string(a.recno());
    s = a.Skip(1);
    EXPECT_TRUE(s.ok()) << s.ToString();
  }
  return out;
}

// Copies the fixture's files into `dir`, writable, with the first "STRTRAN("
// of `patched` turned into a function this program does not know: another
// program's order it cannot follow, in the place the file gives it.
void KeptNumberCopy(const fs::path& dir, const std::vector<const char*>& names,
                    const char* patched) {
  for (const char* name : names) {
    fs::copy_file(kTestData / name, dir / name);
    fs::permissions(dir / name, fs::perms::owner_write, fs::perm_options::add);
  }
  std::string bytes = KeptNumberBytes(dir / patched);
  const size_t at = bytes.find("STRTRAN(");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find("STRTRAN(", at + 1), std::string::npos);
  bytes.replace(at, 8, "STRTRAX(");
  std::ofstream(dir / patched, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct KeptNumberSettings {
  KeptNumberSettings() : saved(CurrentSettings()) { CurrentSettings().deleted_hidden = false; }
  ~KeptNumberSettings() { CurrentSettings() = saved; }
  ThreadSettings saved;
};

// Every followed order of `a` walks as the other engine's order of the same
// number (expected: its numbers in the picture), and is found by its name.
void ExpectNumbersAsTheOtherEngine(WorkArea& a, const std::map<int, std::string>& expected,
                                   const std::map<int, std::string>& names, int kept) {
  ASSERT_EQ(a.order_count(), static_cast<int>(expected.size()));
  for (const auto& [number, sequence] : expected) {
    SCOPED_TRACE("order " + std::to_string(number));
    if (number == kept) {
      ASSERT_NE(a.KeptOrderAt(number), nullptr);
      EXPECT_EQ(a.KeptOrderAt(number)->name, names.at(number));
      continue;
    }
    ASSERT_EQ(a.KeptOrderAt(number), nullptr);
    EXPECT_EQ(a.OrderAt(number).index->name(), names.at(number));
    Status s = a.SetOrder(number);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(KeptNumberWalk(a), sequence);
    ASSERT_TRUE(a.SetOrder(0).ok());
    s = a.SetOrder(names.at(number));
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(a.order(), number);
  }
}

TEST(KeptOrderNumberTest, CdxTagsAfterAKeptTagKeepTheirNumbers) {
  ASSERT_TRUE(RequireTestData({"FREMD.dbf", "FREMD.fpt", "FREMD.cdx", "FREMD.expected.txt"}));
  KeptNumberSettings settings;
  TestTempDir dir;
  KeptNumberCopy(dir.path(), {"FREMD.dbf", "FREMD.fpt", "FREMD.cdx"}, "FREMD.cdx");
  const fs::path cdx = dir / "FREMD.cdx";
  std::map<int, std::string> expected = KeptNumberSequences(ReadTestData("FREMD.expected.txt"));
  ASSERT_EQ(expected.size(), 5u);
  const std::map<int, std::string> names = {
      {1, "FREMD"}, {2, "OHNELEER"}, {3, "DOPPELT"}, {4, "LINKS"}, {5, "GESTOPFT"}};
  const std::string kept_pages = TagPages(cdx, "OHNELEER");
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(mode == ShareMode::kShared ? "shared" : "exclusive");
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({dir / "FREMD.dbf", "", mode, TableEngine::kFoxCdx, {}});
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_EQ((*a)->order(), 1);
    ExpectNumbersAsTheOtherEngine(**a, expected, names, 2);
    // Order 3 seeks in its own keys: REPLICATE("x", 2) + NR.
    ASSERT_TRUE((*a)->SetOrder(3).ok());
    Result<bool> found = (*a)->Seek(Value("xx000074"));
    ASSERT_TRUE(found.ok() && *found) << found.status().ToString();
    EXPECT_EQ((*a)->recno(), 2u);
    // The kept one is refused by number and by name, naming it, and the
    // area stays in the order it was in.
    ExpectHeldReadOnly(**a, cdx, "OHNELEER", "STRTRAX");
    EXPECT_EQ((*a)->order(), 3);
    // The rebuild keeps every number and leaves the kept tag as it was.
    if (mode == ShareMode::kExclusive) {
      ASSERT_TRUE((*a)->Reindex().ok());
      ExpectNumbersAsTheOtherEngine(**a, expected, names, 2);
    }
    ASSERT_TRUE((*a)->Close().ok());
    EXPECT_EQ(TagPages(cdx, "OHNELEER"), kept_pages);
  }
  // The picture names the kept order in its place and reads the others.
  Result<std::string> dump = DumpTable(dir / "FREMD.dbf", {});
  ASSERT_TRUE(dump.ok()) << dump.status().ToString();
  EXPECT_NE(dump->find("order 2 OHNELEER key PADR(STRTRAX(NAME, \" \", \"\"), 30) kept ("),
            std::string::npos)
      << *dump;
  const std::map<int, std::string> dumped = KeptNumberSequences(*dump);
  ASSERT_EQ(dumped.size(), 5u);
  EXPECT_EQ(dumped.at(2), " kept");
  for (int n : {1, 3, 4, 5}) EXPECT_EQ(dumped.at(n), expected.at(n)) << n;
}

// NTX files number their orders in the sequence they are opened: with the
// kept file first, the sound one is order 2, and the area opens standing on
// the first record in the natural order with every read by order 1 refused.
TEST(KeptOrderNumberTest, NtxFileAfterAKeptFileKeepsItsNumber) {
  ASSERT_TRUE(RequireTestData({"FREMDN.dbf", "FREMDN1.ntx", "FREMDN2.ntx", "FREMDN.expected.txt"}));
  KeptNumberSettings settings;
  TestTempDir dir;
  KeptNumberCopy(dir.path(), {"FREMDN.dbf", "FREMDN1.ntx", "FREMDN2.ntx"}, "FREMDN2.ntx");
  const fs::path kept = dir / "FREMDN2.ntx", sound = dir / "FREMDN1.ntx";
  const std::map<int, std::string> seen = KeptNumberSequences(ReadTestData("FREMDN.expected.txt"));
  ASSERT_EQ(seen.size(), 2u);
  // Opened the other way round: the other engine's order 1 is our order 2.
  const std::map<int, std::string> expected = {{1, seen.at(2)}, {2, seen.at(1)}};
  const std::map<int, std::string> names = {{1, "FREMDN2"}, {2, "FREMDN1"}};
  const std::string kept_bytes = KeptNumberBytes(kept);
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(mode == ShareMode::kShared ? "shared" : "exclusive");
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({dir / "FREMDN.dbf", "", mode, TableEngine::kDbfNtx, {kept, sound}});
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_EQ((*a)->order(), 1);
    EXPECT_EQ((*a)->recno(), 1u);
    EXPECT_EQ((*a)->CurrentOrder(), nullptr);
    // No read goes by the kept controlling order, nor silently by another.
    const Status refusals[] = {(*a)->GoTop(), (*a)->GoBottom(), (*a)->Skip(1),
                               (*a)->Seek(Value("Anna")).status(),
                               (*a)->SetScope(Value("A"), std::nullopt),
                               (*a)->KeyValue().status()};
    for (const Status& s : refusals) {
      EXPECT_EQ(s.kind(), Status::Kind::kNotSupported) << s.ToString();
      EXPECT_NE(s.message().find("FREMDN2"), std::string::npos) << s.message();
      EXPECT_NE(s.message().find("STRTRAX"), std::string::npos) << s.message();
    }
    EXPECT_EQ((*a)->recno(), 1u);
    ExpectNumbersAsTheOtherEngine(**a, expected, names, 1);
    ASSERT_TRUE((*a)->SetOrder(2).ok());
    Result<bool> found = (*a)->Seek(Value("Anna Berg 8"));
    ASSERT_TRUE(found.ok() && *found) << found.status().ToString();
    EXPECT_EQ((*a)->recno(), 8u);
    ExpectHeldReadOnly(**a, kept, "FREMDN2", "STRTRAX");
    // The rebuild keeps the numbers and the kept file; with order 1
    // controlling it ends on the first record in the natural order.
    ASSERT_TRUE((*a)->Reindex().ok());
    ExpectNumbersAsTheOtherEngine(**a, expected, names, 1);
    ASSERT_TRUE((*a)->Close().ok());
    EXPECT_EQ(KeptNumberBytes(kept), kept_bytes);
  }
  Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(
      {dir / "FREMDN.dbf", "", ShareMode::kExclusive, TableEngine::kDbfNtx, {kept, sound}});
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->Reindex().ok());
  EXPECT_EQ((*a)->order(), 1);
  EXPECT_EQ((*a)->recno(), 1u);
}

}  // namespace
}  // namespace plat::table
