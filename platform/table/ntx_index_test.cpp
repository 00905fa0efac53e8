#include "platform/table/ntx_index.h"

#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "platform/table/ntx_format.h"
#include "platform/table/test_data.h"
#include "platform/table/test_temp_dir.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;
using Entry = std::pair<std::string, RecNo>;

const fs::path& kNtxFixtures = kTestData;

using TempDir = TestTempDir;

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "seq N:" record order of each order in the reference dump.
std::vector<RecNo> ExpectedRecordSequence(int order) {
  const std::string prefix = "seq " + std::to_string(order) + ":";
  for (const std::string& line : ReadLines(kNtxFixtures / "KUNDEN.expected.txt")) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream in(line.substr(prefix.size()));
    return {std::istream_iterator<RecNo>(in), std::istream_iterator<RecNo>()};
  }
  return {};
}

// KONTO of every record, from the reference dump: the key of KUNDENK1.
std::vector<Entry> KontoEntries() {
  std::vector<Entry> entries;
  for (const std::string& line : ReadLines(kNtxFixtures / "KUNDEN.expected.txt")) {
    if (line.rfind("rec ", 0) != 0) continue;
    const RecNo recno = static_cast<RecNo>(std::stoul(line.substr(4)));
    const size_t quote = line.find('"');
    entries.emplace_back(line.substr(quote + 1, 7), recno);
  }
  return entries;
}

std::unique_ptr<IndexOrder> MustOpen(const fs::path& path, ShareMode mode) {
  Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, mode);
  EXPECT_TRUE(order.ok()) << order.status().ToString();
  return order.ok() ? std::move(*order) : nullptr;
}

std::vector<RecNo> WalkForward(IndexOrder& order) {
  std::vector<RecNo> out;
  Result<RecNo> r = order.First();
  while (r.ok() && *r != 0) {
    out.push_back(*r);
    r = order.Next();
  }
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  return out;
}

std::vector<RecNo> WalkBackward(IndexOrder& order) {
  std::vector<RecNo> out;
  Result<RecNo> r = order.Last();
  while (r.ok() && *r != 0) {
    out.push_back(*r);
    r = order.Prev();
  }
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  return out;
}

// The model's sequence: keys by byte value (greatest first when descending),
// equal keys by record number.
std::vector<Entry> Sorted(std::vector<Entry> entries, bool descending) {
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.first != b.first) return descending ? a.first > b.first : a.first < b.first;
    return a.second < b.second;
  });
  return entries;
}

std::vector<RecNo> RecNos(const std::vector<Entry>& entries) {
  std::vector<RecNo> out;
  for (const Entry& e : entries) out.push_back(e.second);
  return out;
}

std::vector<IndexEntry> ToIndexEntries(const std::vector<Entry>& entries) {
  std::vector<IndexEntry> out;
  for (const Entry& e : entries) out.push_back({e.first, e.second});
  return out;
}

// A plain reader of the file's bytes, apart from the index code: walks the
// tree in key order and checks what every reader relies on (page size,
// offsets inside the page, leaves all at one depth, no more keys than the
// header allows) and what every writer keeps (pages below the root at least
// half full). Fails the test on a breach.
struct RawTree {
  std::vector<RecNo> recnos;
  int depth = -1;
};

void RawWalk(const std::string& file, uint32_t offset, int depth, RawTree* tree) {
  ASSERT_EQ(offset % ntx::kPageSize, 0u);
  ASSERT_LE(offset + ntx::kPageSize, file.size());
  const auto* h = reinterpret_cast<const uint8_t*>(file.data());
  const int item_size = ntx::Get16(h + ntx::kOffItemSize);
  const int max_items = ntx::Get16(h + ntx::kOffMaxItems);
  const uint8_t* p = h + offset;
  const int n = ntx::Get16(p);
  ASSERT_LE(n, max_items);
  auto item = [&](int i) {
    const int o = ntx::Get16(p + 2 + 2 * i);
    EXPECT_GE(o, ntx::FirstSlotOffset(max_items));
    EXPECT_LE(o + item_size, static_cast<int>(ntx::kPageSize));
    return p + o;
  };
  if (depth > 0) {
    EXPECT_GE(n, max_items / 2) << "page " << offset << " below half full";
  }
  const bool leaf = ntx::Get32(item(0)) == 0;
  if (leaf) {
    if (tree->depth < 0) tree->depth = depth;
    ASSERT_EQ(tree->depth, depth) << "leaves at different depths";
  }
  for (int i = 0; i <= n; ++i) {
    const uint32_t child = ntx::Get32(item(i));
    ASSERT_EQ(child == 0, leaf);
    if (!leaf) RawWalk(file, child, depth + 1, tree);
    if (i < n) tree->recnos.push_back(ntx::Get32(item(i) + 4));
  }
}

RawTree ReadRawTree(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  RawTree tree;
  if (file.size() < 2 * ntx::kPageSize) {
    ADD_FAILURE() << "file too short";
    return tree;
  }
  RawWalk(file, ntx::Get32(reinterpret_cast<const uint8_t*>(file.data()) + ntx::kOffRoot), 0,
          &tree);
  return tree;
}

TEST(NtxFixtureTest, OrdersWalkInTheReferenceSequence) {
  ASSERT_TRUE(RequireTestData({"KUNDEN.expected.txt", "KUNDENK1.ntx", "KUNDENK2.ntx", "KUNDENK3.ntx"}));
  const char* kExpressions[] = {"KONTO", "UPPER(NAME)+DTOS(DATUM)", "STR(BETRAG,12,2)"};
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(order);
    const std::string name = "KUNDENK" + std::to_string(order);
    auto index = MustOpen(kNtxFixtures / (name + ".ntx"), ShareMode::kReadOnly);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->name(), name);
    EXPECT_EQ(index->key_expression(), kExpressions[order - 1]);
    EXPECT_EQ(index->for_expression(), "");
    EXPECT_FALSE(index->descending());
    const std::vector<RecNo> expected = ExpectedRecordSequence(order);
    ASSERT_EQ(expected.size(), 250u);
    EXPECT_EQ(WalkForward(*index), expected);
    EXPECT_EQ(WalkBackward(*index), std::vector<RecNo>(expected.rbegin(), expected.rend()));
    EXPECT_EQ(index->Count().value_or(0), 250u);
    EXPECT_EQ(ReadRawTree(kNtxFixtures / (name + ".ntx")).recnos,
              expected);  // the plain reader agrees
  }
}

TEST(NtxFixtureTest, SeekExactPrefixSoftAndLast) {
  ASSERT_TRUE(RequireTestData({"KUNDENK1.ntx"}));
  auto index = MustOpen(kNtxFixtures / "KUNDENK1.ntx", ShareMode::kReadOnly);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->key_length(), 7);
  const std::vector<Entry> model = Sorted(KontoEntries(), false);
  // Oracle: first (or last) entry whose key starts with `key`; else the first
  // entry after it.
  auto expect = [&](const std::string& key, bool last) {
    auto starts = [&](const Entry& e) { return e.first.compare(0, key.size(), key) == 0; };
    auto lb = std::find_if(model.begin(), model.end(),
                           [&](const Entry& e) { return e.first.compare(0, key.size(), key) >= 0; });
    SeekResult r;
    if (lb != model.end() && starts(*lb)) {
      auto it = lb;
      if (last) {
        while (std::next(it) != model.end() && starts(*std::next(it))) ++it;
      }
      r.found = true;
      r.recno = it->second;
    } else {
      r.recno = lb == model.end() ? 0 : lb->second;
    }
    return r;
  };
  struct SeekCase {
    const char* key;
    bool last;
  };
  const SeekCase kCases[] = {
      {"5000037", false}, {"5000037", true}, {"500003", false}, {"500003", true},
      {"50001", true},    {"5000038", false}, {"4", false},     {"9", false},
      {"5000999", true},  {"", false},        {"", true},       {"50009999", false},
  };
  for (const SeekCase& c : kCases) {
    SCOPED_TRACE(std::string(c.key) + (c.last ? " last" : ""));
    Result<SeekResult> got = index->Seek(c.key, c.last);
    ASSERT_TRUE(got.ok());
    const SeekResult want = expect(std::string(c.key).substr(0, 7), c.last);
    EXPECT_EQ(got->found, want.found);
    EXPECT_EQ(got->recno, want.recno);
  }
  // Fixed points: an exact key, a duplicate-free prefix run, and what follows.
  Result<SeekResult> exact = index->Seek("5000037", false);
  EXPECT_TRUE(exact->found);
  EXPECT_EQ(exact->recno, 1u);
  Result<SeekResult> soft = index->Seek("5000038", false);
  EXPECT_FALSE(soft->found);
  EXPECT_EQ(soft->recno, 245u);  // no 5000038..5000064: 5000065 follows
  EXPECT_EQ(index->Seek("9", false)->recno, 0u);
  EXPECT_EQ(index->Insert("5000000", 251).kind(), Status::Kind::kAccessDenied);
  // Navigation continues from a seek.
  ASSERT_TRUE(index->Seek("500003", true)->found);
  const auto it = std::find_if(model.begin(), model.end(),
                               [](const Entry& e) { return e.first > "500003~"; });
  ASSERT_NE(it, model.end());
  EXPECT_EQ(index->Next().value_or(0), it->second);
  EXPECT_EQ(index->Prev().value_or(0), std::prev(it)->second);
}

// Duplicate key prefixes: KUNDENK2 holds UPPER(NAME)+DTOS(DATUM), where many
// names start alike. Expected positions come from the reference sequence and
// the names of the records, not from the index.
TEST(NtxFixtureTest, SeekFirstAndLastOfARunOfEqualPrefixes) {
  ASSERT_TRUE(RequireTestData({"KUNDEN.expected.txt", "KUNDENK2.ntx"}));
  std::map<RecNo, std::string> upper_names;
  for (const std::string& line : ReadLines(kNtxFixtures / "KUNDEN.expected.txt")) {
    if (line.rfind("rec ", 0) != 0) continue;
    const size_t first_quote = line.find('"', line.find('"') + 1);
    std::string name = line.substr(line.find('"', first_quote + 1) + 1, 30);
    for (char& ch : name) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    upper_names[static_cast<RecNo>(std::stoul(line.substr(4)))] = name;
  }
  const std::vector<RecNo> seq = ExpectedRecordSequence(2);
  auto index = MustOpen(kNtxFixtures / "KUNDENK2.ntx", ShareMode::kReadOnly);
  ASSERT_NE(index, nullptr);
  struct PrefixCase {
    std::string prefix;
    bool found;
  };
  const PrefixCase kCases[] = {{"MAIER", true}, {"ZEBRA 2", true}, {"MAIERZ", false}, {"A", true}};
  for (const PrefixCase& c : kCases) {
    SCOPED_TRACE(c.prefix);
    auto head = [&](RecNo r) { return upper_names[r].substr(0, c.prefix.size()); };
    std::vector<RecNo> run;
    for (RecNo r : seq) {
      if (head(r) == c.prefix) run.push_back(r);
    }
    ASSERT_EQ(!run.empty(), c.found);
    Result<SeekResult> first = index->Seek(c.prefix, false);
    Result<SeekResult> last = index->Seek(c.prefix, true);
    ASSERT_TRUE(first.ok() && last.ok());
    EXPECT_EQ(first->found, c.found);
    EXPECT_EQ(last->found, c.found);
    if (c.found) {
      EXPECT_GT(run.size(), 1u);
      EXPECT_EQ(first->recno, run.front());
      EXPECT_EQ(last->recno, run.back());
    } else {
      const auto follows =
          std::find_if(seq.begin(), seq.end(), [&](RecNo r) { return head(r) > c.prefix; });
      ASSERT_NE(follows, seq.end());
      EXPECT_EQ(first->recno, *follows);
      EXPECT_EQ(last->recno, *follows);
    }
  }
}

// Copies a fixture into a temporary folder so that it can be changed.
fs::path NtxCopyFixture(const TempDir& dir, const std::string& name) {
  const fs::path to = dir.path() / name;
  fs::copy_file(kNtxFixtures / name, to);
  fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
  return to;
}

void NtxPatchFile(const fs::path& path, uint64_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(NtxFixtureTest, CorruptFilesAreRefusedByName) {
  ASSERT_TRUE(RequireTestData({"KUNDENK1.ntx"}));
  struct CorruptCase {
    const char* what;
    uint64_t offset;  // UINT64_MAX: cut the file to `bytes.size()` pages
    std::string bytes;
  };
  const CorruptCase kCases[] = {
      {"signature", 0, std::string("\x42\x00", 2)},
      {"root not on a page", 4, std::string("\x01\x18\x00\x00", 4)},
      {"root beyond the end", 4, std::string("\x00\x00\x01\x00", 4)},
      {"item size not key size + 8", 12, std::string("\x10\x00", 2)},
      {"page capacity too large", 18, std::string("\xff\x00", 2)},
      {"root holds more keys than a page can", 6144, std::string("\x3b\x00", 2)},
      {"root item offset outside the page", 6144 + 2, std::string("\xff\x03", 2)},
      {"file cut before the root", UINT64_MAX, std::string(3, ' ')},
      {"empty file", UINT64_MAX, ""},
      {"signature of another format", 0, std::string("\x04\x00", 2)},
  };
  for (const CorruptCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path path = NtxCopyFixture(dir, "KUNDENK1.ntx");
    if (c.offset == UINT64_MAX) {
      fs::resize_file(path, c.bytes.size() * ntx::kPageSize);
    } else {
      NtxPatchFile(path, c.offset, c.bytes);
    }
    Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, ShareMode::kShared);
    ASSERT_FALSE(order.ok());
    EXPECT_EQ(order.status().kind(), Status::Kind::kCorruption);
    EXPECT_NE(order.status().message().find("KUNDENK1.ntx"), std::string::npos)
        << order.status().message();
  }
}

TEST(NtxFixtureTest, SignatureFlagsOfNewerWritersAreSortedOut) {
  ASSERT_TRUE(RequireTestData({"KUNDENK1.ntx"}));
  struct FlagCase {
    uint16_t signature;
    Status::Kind kind;
  };
  const FlagCase kCases[] = {
      {0x0006, Status::Kind::kOk},           {0x0007, Status::Kind::kOk},
      {0x000e, Status::Kind::kOk},           {0x0026, Status::Kind::kOk},
      {0x0003, Status::Kind::kOk},           {0x0046, Status::Kind::kNotSupported},
      {0x0016, Status::Kind::kNotSupported}, {0x0005, Status::Kind::kCorruption},
  };
  for (const FlagCase& c : kCases) {
    SCOPED_TRACE(c.signature);
    TempDir dir;
    const fs::path path = NtxCopyFixture(dir, "KUNDENK1.ntx");
    std::string bytes(2, '\0');
    ntx::Put16(reinterpret_cast<uint8_t*>(bytes.data()), c.signature);
    NtxPatchFile(path, 0, bytes);
    Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, ShareMode::kReadOnly);
    EXPECT_EQ(order.ok() ? Status::Kind::kOk : order.status().kind(), c.kind);
  }
}

TEST(NtxFixtureTest, BadChildPointerIsReportedNotFollowed) {
  ASSERT_TRUE(RequireTestData({"KUNDENK1.ntx"}));
  TempDir dir;
  const fs::path path = NtxCopyFixture(dir, "KUNDENK1.ntx");
  // The root's first child points at the header page.
  std::ifstream in(path, std::ios::binary);
  std::string root(ntx::kPageSize, '\0');
  in.seekg(6144);
  in.read(root.data(), ntx::kPageSize);
  const uint16_t slot = ntx::Get16(reinterpret_cast<const uint8_t*>(root.data()) + 2);
  NtxPatchFile(path, 6144 + slot, std::string("\x00\x00\x00\x00", 4));
  Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, ShareMode::kShared);
  ASSERT_FALSE(order.ok());
  EXPECT_EQ(order.status().kind(), Status::Kind::kCorruption);
}

TEST(NtxCreateTest, WrittenFileFollowsTheReferenceLayout) {
  ASSERT_TRUE(RequireTestData({"KUNDEN.expected.txt", "KUNDENK1.ntx"}));
  TempDir dir;
  const fs::path path = dir.path() / "K1.ntx";
  NtxCreateOptions options{.key_expression = "KONTO", .key_length = 7};
  ASSERT_TRUE(CreateNtx(path, options, ToIndexEntries(KontoEntries())).ok());

  std::ifstream mine(path, std::ios::binary),
      theirs(kNtxFixtures / "KUNDENK1.ntx", std::ios::binary);
  std::string a((std::istreambuf_iterator<char>(mine)), {});
  std::string b((std::istreambuf_iterator<char>(theirs)), {});
  ASSERT_GE(a.size(), 2 * ntx::kPageSize);
  EXPECT_EQ(a.size() % ntx::kPageSize, 0u);
  // Same header but for the counter, the root and our own bytes at its end.
  EXPECT_EQ(a.substr(0, 2), b.substr(0, 2));
  EXPECT_TRUE(a.compare(8, ntx::kOffLongVersion - 8, b, 8, ntx::kOffLongVersion - 8) == 0);
  const auto* p = reinterpret_cast<const uint8_t*>(a.data());
  const uint32_t root = ntx::Get32(p + ntx::kOffRoot);
  EXPECT_EQ(root % ntx::kPageSize, 0u);
  EXPECT_LT(root, a.size());

  EXPECT_EQ(ReadRawTree(path).recnos, ExpectedRecordSequence(1));
  auto order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(WalkForward(*order), ExpectedRecordSequence(1));
}

TEST(NtxCreateTest, HeaderCarriesFlagsAndExpressions) {
  TempDir dir;
  const fs::path path = dir.path() / "flags.ntx";
  NtxCreateOptions options{.key_expression = "UPPER(NAME)",
                           .for_expression = "!DELETED()",
                           .key_length = 10,
                           .key_decimals = 0,
                           .unique = true,
                           .descending = true};
  ASSERT_TRUE(CreateNtx(path, options, {}).ok());
  auto order = MustOpen(path, ShareMode::kReadOnly);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->name(), "flags");
  EXPECT_EQ(order->key_expression(), "UPPER(NAME)");
  EXPECT_EQ(order->for_expression(), "!DELETED()");
  EXPECT_TRUE(order->unique());
  EXPECT_TRUE(order->descending());
  EXPECT_EQ(order->key_length(), 10);
  EXPECT_EQ(order->key_type(), 'C');
  EXPECT_EQ(order->First().value_or(99), 0u);
  EXPECT_EQ(order->Count().value_or(99), 0u);

  Result<std::unique_ptr<IndexOrder>> bad =
      CreateNtx(dir.path() / "bad.ntx", {.key_expression = "X", .key_length = 0}, {});
  EXPECT_EQ(bad.status().kind(), Status::Kind::kInvalidArgument);
}

std::string NtxRandomKey(std::mt19937& rng, int length, int distinct) {
  std::string key = std::to_string(std::uniform_int_distribution<int>(0, distinct - 1)(rng));
  key.resize(static_cast<size_t>(length), ' ');
  return key;
}

struct ModelCase {
  bool descending;
  bool exclusive;
  int key_length;  // 100: pages of eight keys; 256: pages of two
};

class NtxModelTest : public ::testing::TestWithParam<ModelCase> {};

// Random inserts and removes against a model, on pages of a few keys so that
// splits, borrows, merges and root changes happen often.
TEST_P(NtxModelTest, RandomChangesMatchModelAndSurviveReopen) {
  const ModelCase param = GetParam();
  const int kKeyLength = param.key_length;
  ASSERT_LE(ntx::MaxItemsFor(kKeyLength + 8), 8);
  TempDir dir;
  const fs::path path = dir.path() / "model.ntx";
  NtxCreateOptions options{.key_expression = "K",
                           .key_length = kKeyLength,
                           .descending = param.descending};
  std::unique_ptr<IndexOrder> order;
  {
    Result<std::unique_ptr<IndexOrder>> created = CreateNtx(path, options, {});
    ASSERT_TRUE(created.ok());
    order = std::move(*created);
  }
  if (!param.exclusive) {
    order.reset();
    order = MustOpen(path, ShareMode::kShared);
    ASSERT_NE(order, nullptr);
  }
  std::mt19937 rng(param.descending * 2 + param.exclusive + param.key_length);
  std::multiset<Entry> model;
  std::vector<Entry> present;
  RecNo next_recno = 1;
  for (int step = 0; step < 6000; ++step) {
    const int action = std::uniform_int_distribution<int>(0, 9)(rng);
    if (action < 6 || present.empty()) {
      const Entry e{NtxRandomKey(rng, kKeyLength, 400), next_recno++};
      ASSERT_TRUE(order->Insert(e.first, e.second).ok());
      model.insert(e);
      present.push_back(e);
    } else if (action < 9) {
      const size_t at = std::uniform_int_distribution<size_t>(0, present.size() - 1)(rng);
      const Entry e = present[at];
      present[at] = present.back();
      present.pop_back();
      ASSERT_TRUE(order->Remove(e.first, e.second).ok()) << step;
      model.erase(model.find(e));
    } else {
      // Removing what the order does not hold changes nothing.
      ASSERT_TRUE(order->Remove(NtxRandomKey(rng, kKeyLength, 400), next_recno + 7).ok());
    }
    if (step % 1500 == 1499) {
      SCOPED_TRACE(step);
      const std::vector<Entry> want =
          Sorted(std::vector<Entry>(model.begin(), model.end()), param.descending);
      ASSERT_EQ(WalkForward(*order), RecNos(want));
      ASSERT_EQ(order->Count().value_or(0), model.size());
      if (!param.exclusive) {
        const RawTree tree = ReadRawTree(path);  // what another program would read now
        ASSERT_EQ(tree.recnos, RecNos(want));
        ASSERT_GE(tree.depth, 3);
      }
    }
  }
  // Shrink to a few entries so that the tree collapses again.
  while (present.size() > 5) {
    const Entry e = present.back();
    present.pop_back();
    ASSERT_TRUE(order->Remove(e.first, e.second).ok());
    model.erase(model.find(e));
  }
  const std::vector<Entry> want =
      Sorted(std::vector<Entry>(model.begin(), model.end()), param.descending);
  ASSERT_EQ(WalkForward(*order), RecNos(want));
  ASSERT_TRUE(order->Flush().ok());
  order.reset();

  EXPECT_EQ(ReadRawTree(path).recnos, RecNos(want));
  order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(WalkForward(*order), RecNos(want));
  std::vector<RecNo> backward = RecNos(want);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(WalkBackward(*order), backward);
  for (const Entry& e : want) {
    EXPECT_TRUE(order->Locate(e.first, e.second).value_or(false));
  }
  EXPECT_FALSE(order->Locate(want.front().first, 999999).value_or(true));
}

// Inserts one by one at every key width up to past two words, both
// directions: keys of any bytes, many sharing long prefixes, so that a
// page's search decides in the first word, the second, the rest, or on the
// record number alone.
TEST(NtxModelTest, InsertsOfEveryKeyWidthAndByteWalkSorted) {
  TempDir dir;
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<int> lengths;
  for (int length = 1; length <= 40; ++length) lengths.push_back(length);
  lengths.push_back(ntx::kMaxKeySize);
  for (const int length : lengths) {
    for (const bool descending : {false, true}) {
      SCOPED_TRACE("key length " + std::to_string(length) + (descending ? ", descending" : ""));
      std::vector<std::string> pool;
      for (int i = 0; i < 150; ++i) {
        std::string k(static_cast<size_t>(length), '\0');
        for (char& c : k) c = static_cast<char>(rng());
        if (!pool.empty() && rng() % 3 != 0) {
          const std::string& other = pool[rng() % pool.size()];
          k.replace(0, rng() % (static_cast<size_t>(length) + 1), other, 0, std::string::npos);
          k.resize(static_cast<size_t>(length));
        }
        pool.push_back(k);
      }
      const fs::path path = dir.path() / ("i" + std::to_string(length) + ".ntx");
      Result<std::unique_ptr<IndexOrder>> order = CreateNtx(
          path, {.key_expression = "K", .key_length = length, .descending = descending}, {});
      ASSERT_TRUE(order.ok()) << order.status().ToString();
      std::vector<Entry> model;
      for (int i = 0; i < 2500; ++i) {
        // Record numbers in no order, past 2^24 now and then.
        const RecNo recno = 1 + static_cast<RecNo>(rng() % (rng() % 2 ? 5000 : 0x7FFFFFFF));
        std::string k = pool[rng() % pool.size()];
        if (rng() % 4 == 0) k[rng() % k.size()] = static_cast<char>(rng());
        if (std::find(model.begin(), model.end(), Entry{k, recno}) != model.end()) continue;
        ASSERT_TRUE((*order)->Insert(k, recno).ok());
        model.emplace_back(k, recno);
      }
      const std::vector<RecNo> want = RecNos(Sorted(model, descending));
      ASSERT_EQ(WalkForward(**order), want);
      ASSERT_TRUE((*order)->Flush().ok());
      ASSERT_EQ(ReadRawTree(path).recnos, want);
      for (size_t i = 0; i < model.size(); i += 7) {
        EXPECT_TRUE((*order)->Locate(model[i].first, model[i].second).value_or(false));
      }
    }
  }
}

// A page whose two neighbouring keys stand in the wrong order takes no
// insert, wherever in the key they first differ: in the first eight bytes,
// the next eight, or past them. The same page in order takes it.
TEST(NtxModelTest, InsertIntoAPageOutOfSequenceIsRefusedWhereverTheKeysDiffer) {
  TempDir dir;
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  int made = 0;
  for (const int length : {8, 9, 15, 16, 17, 24, 30, 40, 100}) {
    for (const bool descending : {false, true}) {
      for (int at = 0; at < length; at += 1 + static_cast<int>(rng() % 5)) {
        for (const bool swapped : {false, true}) {
          SCOPED_TRACE("key length " + std::to_string(length) + ", first difference at " +
                       std::to_string(at) + (descending ? ", descending" : "") +
                       (swapped ? ", swapped" : ""));
          // Six keys alike before byte `at`, each a step apart there: one
          // page at every width.
          std::string prefix(static_cast<size_t>(length), '\0');
          for (char& c : prefix) c = static_cast<char>(rng());
          std::vector<Entry> entries;
          for (int i = 0; i < 6; ++i) {
            std::string k = prefix;
            k[static_cast<size_t>(at)] = static_cast<char>(40 * i + 10);
            for (size_t j = static_cast<size_t>(at) + 1; j < k.size(); ++j) {
              k[j] = static_cast<char>(rng());
            }
            entries.emplace_back(k, static_cast<RecNo>(i + 1));
          }
          const fs::path path = dir.path() / ("s" + std::to_string(++made) + ".ntx");
          NtxCreateOptions options{.key_expression = "K", .key_length = length,
                                   .descending = descending};
          ASSERT_TRUE(CreateNtx(path, options, ToIndexEntries(entries)).ok());
          if (swapped) {
            // The root is the only page: two neighbours' places swap.
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            uint8_t head[8];
            f.read(reinterpret_cast<char*>(head), sizeof head);
            const uint32_t root = ntx::Get32(head + ntx::kOffRoot);
            uint8_t places[4];
            f.seekg(root + 2 + 2 * 2);
            f.read(reinterpret_cast<char*>(places), 4);
            std::swap(places[0], places[2]);
            std::swap(places[1], places[3]);
            f.seekp(root + 2 + 2 * 2);
            f.write(reinterpret_cast<const char*>(places), 4);
            ASSERT_TRUE(f.good());
          }
          std::unique_ptr<IndexOrder> order = MustOpen(path, ShareMode::kExclusive);
          ASSERT_NE(order, nullptr);
          std::string k = prefix;
          k[static_cast<size_t>(at)] = static_cast<char>(rng() % 256);
          const Status s = order->Insert(k, 99);
          EXPECT_EQ(s.ok(), !swapped) << s.ToString();
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, NtxModelTest,
                         ::testing::Values(ModelCase{false, true, 100}, ModelCase{false, false, 100},
                                           ModelCase{true, true, 100}, ModelCase{true, false, 100},
                                           ModelCase{false, false, 256}));

// An exclusive flush writes unchanged pages between changed ones along with
// them: the file must hold every change and every untouched page as before.
TEST(NtxModelTest, ScatteredExclusiveChangesReachTheFileWhole) {
  TempDir dir;
  const fs::path path = dir.path() / "scattered.ntx";
  Result<std::unique_ptr<IndexOrder>> created =
      CreateNtx(path, {.key_expression = "K", .key_length = 100}, {});
  ASSERT_TRUE(created.ok());
  std::unique_ptr<IndexOrder> order = std::move(*created);
  std::vector<Entry> model;
  auto key = [](int n) {
    std::string k = std::to_string(100000 + n);
    k.resize(100, ' ');
    return k;
  };
  for (int n = 0; n < 4000; n += 2) {
    model.push_back({key(n), static_cast<RecNo>(n + 1)});
    ASSERT_TRUE(order->Insert(model.back().first, model.back().second).ok());
  }
  ASSERT_TRUE(order->Flush().ok());
  // Keys between the old ones, far apart: changed leaves with unchanged
  // ones between them, and a few splits whose new pages lie at the end.
  std::mt19937 rng(5);
  for (int i = 0; i < 60; ++i) {
    const int n = 2 * std::uniform_int_distribution<int>(0, 1999)(rng) + 1;
    model.push_back({key(n), static_cast<RecNo>(n + 1)});
    ASSERT_TRUE(order->Insert(model.back().first, model.back().second).ok());
  }
  ASSERT_TRUE(order->Flush().ok());
  const std::vector<Entry> want = Sorted(model, false);
  EXPECT_EQ(ReadRawTree(path).recnos, RecNos(want));
  order.reset();
  order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(WalkForward(*order), RecNos(want));
  for (const Entry& e : want) {
    ASSERT_TRUE(order->Locate(e.first, e.second).value_or(false)) << e.first;
  }
}

TEST(NtxRebuildTest, BulkLoadMatchesSortedEntries) {
  TempDir dir;
  std::mt19937 rng(7);
  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending);
    std::vector<Entry> entries;
    for (RecNo r = 1; r <= 50000; ++r) entries.emplace_back(NtxRandomKey(rng, 12, 20000), r);
    std::shuffle(entries.begin(), entries.end(), rng);
    const fs::path path = dir.path() / (descending ? "desc.ntx" : "asc.ntx");
    Result<std::unique_ptr<IndexOrder>> order =
        CreateNtx(path, {.key_expression = "K", .key_length = 12, .descending = descending},
                  ToIndexEntries(entries));
    ASSERT_TRUE(order.ok());
    const std::vector<Entry> want = Sorted(entries, descending);
    EXPECT_EQ(WalkForward(**order), RecNos(want));
    EXPECT_EQ(ReadRawTree(path).recnos, RecNos(want));
    EXPECT_EQ((*order)->Count().value_or(0), entries.size());
    // Changes after a bulk load (full pages split at once).
    ASSERT_TRUE((*order)->Insert(want[100].first, 60000).ok());
    ASSERT_TRUE((*order)->Remove(want[200].first, want[200].second).ok());
    order->reset();

    auto reopened = MustOpen(path, ShareMode::kShared);
    ASSERT_NE(reopened, nullptr);
    std::vector<Entry> changed = entries;
    changed.emplace_back(want[100].first, 60000);
    changed.erase(std::find(changed.begin(), changed.end(), want[200]));
    EXPECT_EQ(WalkForward(*reopened), RecNos(Sorted(changed, descending)));

    // Rebuild on an open shared order replaces everything.
    std::vector<Entry> fewer(entries.begin(), entries.begin() + 300);
    ASSERT_TRUE(reopened->Rebuild(ToIndexEntries(fewer)).ok());
    EXPECT_EQ(WalkForward(*reopened), RecNos(Sorted(fewer, descending)));
    EXPECT_LE(fs::file_size(path), 40 * ntx::kPageSize);
  }
}

// The bulk load's sort moves records of a few words at a width fixed per
// key length: every key length up to past the widest fixed one, keys of
// any bytes with runs of equal ones, walked and read from the file in the
// order std::sort gives.
TEST(NtxRebuildTest, BulkLoadSortsKeysOfEveryLengthAndByte) {
  TempDir dir;
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<int> lengths;
  for (int length = 1; length <= 72; ++length) lengths.push_back(length);
  lengths.push_back(ntx::kMaxKeySize - 1);
  lengths.push_back(ntx::kMaxKeySize);  // the full width
  for (const int length : lengths) {
    SCOPED_TRACE("key length " + std::to_string(length));
    const bool descending = rng() % 4 == 0;
    const RecNo n = length == 29 ? 60000 : 1500 + rng() % 1500;  // one on threads
    std::vector<std::string> pool;
    for (int i = 0; i < 200; ++i) {
      std::string k(static_cast<size_t>(length), '\0');
      for (char& c : k) c = static_cast<char>(rng());
      // Long shared prefixes, as names of one stem have.
      if (!pool.empty() && rng() % 2 == 0) {
        const std::string& other = pool[rng() % pool.size()];
        k.replace(0, rng() % (static_cast<size_t>(length) + 1), other, 0, std::string::npos);
        k.resize(static_cast<size_t>(length));
      }
      pool.push_back(k);
    }
    std::vector<Entry> entries;
    for (RecNo r = 1; r <= n; ++r) {
      std::string k = pool[rng() % pool.size()];
      if (rng() % 3 == 0) k[rng() % k.size()] = static_cast<char>(rng());
      entries.emplace_back(k, r);
    }
    const fs::path path = dir.path() / ("w" + std::to_string(length) + ".ntx");
    Result<std::unique_ptr<IndexOrder>> order =
        CreateNtx(path, {.key_expression = "K", .key_length = length, .descending = descending},
                  ToIndexEntries(entries));
    ASSERT_TRUE(order.ok()) << order.status().ToString();
    const std::vector<RecNo> want = RecNos(Sorted(entries, descending));
    ASSERT_EQ(WalkForward(**order), want);
    ASSERT_EQ(ReadRawTree(path).recnos, want);
  }
}

// Enough entries to be laid out and sorted on threads: keys given shorter
// and longer than the order's (padded with blanks, cut), keys that all
// agree (their record numbers split them), and entries alike in every byte.
TEST(NtxRebuildTest, BulkLoadOnThreadsCutsAndPadsKeys) {
  TempDir dir;
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  constexpr RecNo kEntries = 60000;
  struct Case {
    int length;
    int given;  // the length of the keys given
    int distinct;  // 0: one key throughout
    bool same_record;
  };
  const Case cases[] = {{3, 9, 300, false},   {12, 20, 3000, false}, {29, 37, 3000, false},
                        {64, 40, 3000, false}, {30, 5, 300, false},  {ntx::kMaxKeySize, 300, 3000, false},
                        {29, 29, 0, false},    {12, 12, 0, true}};
  for (const Case& c : cases) {
    for (const bool descending : {false, true}) {
      SCOPED_TRACE("key length " + std::to_string(c.length) + ", given " +
                   std::to_string(c.given) + (descending ? ", descending" : ""));
      std::vector<std::string> pool;
      for (int i = 0; i < std::max(c.distinct, 1); ++i) {
        std::string k(static_cast<size_t>(c.given), '\0');
        for (char& ch : k) ch = static_cast<char>(rng());
        pool.push_back(k);
      }
      FlatEntries given;
      given.key_length = static_cast<size_t>(c.given);
      std::vector<Entry> model;
      for (RecNo r = 1; r <= kEntries; ++r) {
        const std::string& k = pool[rng() % pool.size()];
        // Numbers past 2^24, so that each of their bytes differs somewhere.
        const RecNo recno = c.same_record ? 1 : r * 4999;
        given.keys += k;
        given.recnos.push_back(recno);
        std::string held = k.substr(0, static_cast<size_t>(c.length));
        held.resize(static_cast<size_t>(c.length), ' ');
        model.emplace_back(held, recno);
      }
      const fs::path path = dir.path() / ("t" + std::to_string(c.length) + ".ntx");
      Result<std::unique_ptr<IndexOrder>> order = CreateNtxFlat(
          path, {.key_expression = "K", .key_length = c.length, .descending = descending},
          std::move(given));
      ASSERT_TRUE(order.ok()) << order.status().ToString();
      const std::vector<RecNo> want = RecNos(Sorted(model, descending));
      ASSERT_EQ(WalkForward(**order), want);
      ASSERT_EQ(ReadRawTree(path).recnos, want);
    }
  }
}

TEST(NtxRebuildTest, UniqueOrderKeepsFirstRecordOfAKey) {
  TempDir dir;
  const fs::path path = dir.path() / "u.ntx";
  Result<std::unique_ptr<IndexOrder>> order =
      CreateNtx(path, {.key_expression = "K", .key_length = 3, .unique = true},
                {{"BBB", 4}, {"AAA", 9}, {"BBB", 2}, {"AAA", 3}, {"CCC", 1}});
  ASSERT_TRUE(order.ok());
  EXPECT_EQ(WalkForward(**order), (std::vector<RecNo>{3, 2, 1}));
  ASSERT_TRUE((*order)->Insert("BBB", 1).ok());
  ASSERT_TRUE((*order)->Insert("D", 5).ok());  // short keys are padded with blanks
  EXPECT_EQ(WalkForward(**order), (std::vector<RecNo>{3, 2, 1, 5}));
  EXPECT_TRUE((*order)->Locate("D  ", 5).value_or(false));
  EXPECT_TRUE((*order)->Seek("D ", false)->found);
  ASSERT_TRUE((*order)->Remove("D", 5).ok());
  EXPECT_EQ((*order)->Count().value_or(0), 3u);
}

TEST(NtxSeekTest, DescendingSeekWalksGreatestFirst) {
  TempDir dir;
  Result<std::unique_ptr<IndexOrder>> created =
      CreateNtx(dir.path() / "d.ntx", {.key_expression = "K", .key_length = 3, .descending = true},
                {{"AAA", 1}, {"ABB", 2}, {"ABB", 3}, {"BCC", 4}, {"CAA", 5}});
  ASSERT_TRUE(created.ok());
  IndexOrder& order = **created;
  EXPECT_EQ(WalkForward(order), (std::vector<RecNo>{5, 4, 2, 3, 1}));
  struct SeekCase {
    const char* key;
    bool last;
    bool found;
    RecNo lands_on;
  };
  const SeekCase kCases[] = {
      {"AB", false, true, 2},  {"AB", true, true, 3},   {"B", false, true, 4},
      {"BB", false, false, 2},  // soft: the next smaller key
      {"BB", true, false, 2},  {"D", false, false, 5}, {"0", false, false, 0},
  };
  for (const SeekCase& c : kCases) {
    SCOPED_TRACE(std::string(c.key) + (c.last ? " last" : ""));
    Result<SeekResult> r = order.Seek(c.key, c.last);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->found, c.found);
    EXPECT_EQ(r->recno, c.lands_on);
  }
}

TEST(NtxSharedTest, TwoHandlesSeeEachOthersChanges) {
  TempDir dir;
  const fs::path path = dir.path() / "s.ntx";
  std::vector<Entry> entries;
  for (RecNo r = 1; r <= 2000; ++r) {
    std::string key = std::to_string(100000 + 2 * r);
    entries.emplace_back(key, r);
  }
  ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 6}, ToIndexEntries(entries)).ok());
  auto a = MustOpen(path, ShareMode::kShared);
  auto b = MustOpen(path, ShareMode::kShared);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Count().value_or(0), 2000u);

  // a stands on an entry while b changes the tree around it.
  ASSERT_TRUE(a->Seek("101000", false)->found);  // record 500
  for (RecNo r = 3001; r <= 3600; ++r) {
    ASSERT_TRUE(b->Insert(std::to_string(101001 + 2 * (r - 3001)), r).ok());
  }
  EXPECT_EQ(a->Next().value_or(0), 3001u);  // 101001, inserted by b
  EXPECT_EQ(a->Next().value_or(0), 501u);   // 101002
  ASSERT_TRUE(b->Remove("101002", 501).ok());
  ASSERT_TRUE(b->Remove("101003", 3002).ok());
  EXPECT_EQ(a->Next().value_or(0), 502u);  // 101004: the removed entries are skipped
  EXPECT_EQ(a->Prev().value_or(0), 3001u);
  EXPECT_EQ(a->Next().value_or(0), 502u);
  ASSERT_TRUE(b->Remove("101004", 502).ok());  // a's own entry goes
  ASSERT_TRUE(b->Insert("101003", 3700).ok());
  EXPECT_EQ(a->Prev().value_or(0), 3700u);

  Result<SeekResult> seen = a->Seek("101199", false);
  EXPECT_TRUE(seen->found);
  EXPECT_EQ(seen->recno, 3100u);
  ASSERT_TRUE(a->Insert("999999", 7777).ok());
  EXPECT_EQ(b->Last().value_or(0), 7777u);
  EXPECT_EQ(b->Count().value_or(0), 2599u);
  EXPECT_EQ(a->Count().value_or(0), 2599u);

  // A rebuild through one handle is seen by the other.
  ASSERT_TRUE(a->Rebuild({{"000001", 1}, {"000002", 2}}).ok());
  EXPECT_EQ(WalkForward(*b), (std::vector<RecNo>{1, 2}));
}

// Two processes change one shared index at the same time; neither change is
// lost and the tree stays whole.
TEST(NtxSharedTest, TwoProcessesInsertAndRemoveConcurrently) {
  TempDir dir;
  const fs::path path = dir.path() / "p.ntx";
  std::vector<Entry> entries;
  for (RecNo r = 1; r <= 300; ++r) entries.emplace_back("K" + std::to_string(100000 + r), r);
  ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 7}, ToIndexEntries(entries)).ok());
  // Each process inserts its own records and removes its own share of the
  // original ones.
  auto work = [&](RecNo base, RecNo remove_from) {
    auto order = OpenNtx(path, ShareMode::kShared);
    if (!order.ok()) return false;
    for (RecNo i = 0; i < 400; ++i) {
      const RecNo r = base + i;
      if (!(*order)->Insert("K" + std::to_string(200000 + (r * 7919) % 1000), r).ok()) return false;
      if (i < 100) {
        const Entry& e = entries[remove_from + i];
        if (!(*order)->Remove(e.first, e.second).ok()) return false;
      }
    }
    return (*order)->Count().ok();
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(work(10000, 0) ? 0 : 1);
  const bool mine = work(20000, 100);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(mine);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<Entry> want(entries.begin() + 200, entries.end());
  for (RecNo base : {10000u, 20000u}) {
    for (RecNo r = base; r < base + 400; ++r) {
      want.emplace_back("K" + std::to_string(200000 + (r * 7919) % 1000), r);
    }
  }
  EXPECT_EQ(ReadRawTree(path).recnos, RecNos(Sorted(want, false)));
}

// A key that moves is one change: another process counting the entries
// meanwhile never finds a record missing between its old key and its new
// one, and the tree ends with every record under its last key.
TEST(NtxSharedTest, MovedKeyIsNeverMissingForAnotherProcess) {
  TempDir dir;
  const fs::path path = dir.path() / "m.ntx";
  constexpr RecNo kRecords = 300;
  constexpr int kMoves = 3000;
  auto key_of = [](RecNo r, int generation) {
    return std::to_string(10 + generation % 3) + std::to_string(100000 + (r * 7919) % 1000);
  };
  std::vector<Entry> entries;
  for (RecNo r = 1; r <= kRecords; ++r) entries.emplace_back(key_of(r, 0), r);
  ASSERT_TRUE(
      CreateNtx(path, {.key_expression = "K", .key_length = 8}, ToIndexEntries(entries)).ok());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto order = OpenNtx(path, ShareMode::kShared);
    if (!order.ok()) _exit(1);
    for (int i = 0; i < kMoves; ++i) {
      const RecNo r = static_cast<RecNo>(i % kRecords) + 1;
      const int generation = i / static_cast<int>(kRecords);
      if (!(*order)->Replace(key_of(r, generation), key_of(r, generation + 1), r).ok()) _exit(2);
    }
    _exit(0);
  }
  auto order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  int status = 0;
  bool done = false;
  int counts = 0;
  while (!done) {
    done = waitpid(child, &status, WNOHANG) == child;
    ASSERT_EQ(order->Count().value_or(0), kRecords) << "after " << counts << " counts";
    ++counts;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<Entry> want;
  for (RecNo r = 1; r <= kRecords; ++r) {
    want.emplace_back(key_of(r, kMoves / static_cast<int>(kRecords)), r);
  }
  EXPECT_EQ(ReadRawTree(path).recnos, RecNos(Sorted(want, false)));
  // A key the order does not hold: the new one goes in all the same.
  ASSERT_TRUE(order->Replace("99999999", "00000000", 4242).ok());
  EXPECT_EQ(order->First().value_or(0), 4242u);
}

// A record change holds its slot's lock from its begin to its end and the
// index byte only while it works; however it ends, it leaves no lock and no
// mark behind.
TEST(NtxSharedTest, RecordChangeLeavesNoLockBehind) {
  TempDir dir;
  const fs::path path = dir.path() / "c.ntx";
  ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 3}, {{"AAA", 1}}).ok());
  constexpr uint64_t kIndexByte = 1000000000;
  constexpr uint64_t kSlot0 = uint64_t{1} << 32;
  Result<TableFile> other = TableFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(other.ok());
  auto free_to_take = [&](uint64_t offset) {
    Result<bool> got = other->TryLockWrite(offset, 1);
    const bool free = got.ok() && *got;
    if (free) {
      EXPECT_TRUE(other->Unlock(offset, 1).ok());
    }
    return free;
  };
  auto slot_bits = [&] {
    uint8_t b[4] = {};
    EXPECT_TRUE(other->ReadAt(ntx::kOffChangeSlots, b, 4).ok());
    return ntx::Get32(b);
  };
  auto order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  for (int ending = 0; ending < 3; ++ending) {
    SCOPED_TRACE(ending);
    ASSERT_TRUE(order->BeginRecordChange().ok());
    EXPECT_EQ(slot_bits(), 1u);
    EXPECT_FALSE(free_to_take(kSlot0));
    EXPECT_TRUE(free_to_take(kIndexByte));
    const std::string from = ending % 2 == 0 ? "AAA" : "BBB";
    const std::string to = ending % 2 == 0 ? "BBB" : "AAA";
    if (ending < 2) {
      // The order's last step ends the change under its own lock.
      order->EndRecordChangeWithNext();
      ASSERT_TRUE(order->Replace(from, to, 1).ok());
    } else {
      ASSERT_TRUE(order->Replace(from, to, 1).ok());
      EXPECT_EQ(slot_bits(), 1u);
      ASSERT_TRUE(order->EndRecordChange(false).ok());
    }
    EXPECT_EQ(slot_bits(), 0u);
    EXPECT_TRUE(free_to_take(kSlot0));
    EXPECT_TRUE(free_to_take(kIndexByte));
    EXPECT_EQ(order->Seek(to, false)->recno, 1u);
  }
}

// Another program holding the index byte keeps shared readers and writers
// waiting until it lets go.
TEST(NtxSharedTest, OperationsWaitForTheIndexLockOfOthers) {
  TempDir dir;
  const fs::path path = dir.path() / "l.ntx";
  ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 3}, {{"AAA", 1}}).ok());
  auto order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  Result<TableFile> other = TableFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(other.ok());
  constexpr uint64_t kIndexByte = 1000000000;
  ASSERT_TRUE(other->LockWrite(kIndexByte, 1).ok());
  // Pages cached under the mark that still stands are a whole tree from
  // before the other's change: a seek needs no lock for them.
  EXPECT_TRUE(order->Seek("AAA", false)->found);
  // Once the other moves the mark, the seek waits for its lock.
  uint8_t version[2];
  ASSERT_TRUE(other->ReadAt(ntx::kOffVersion, version, 2).ok());
  ++version[0];
  ASSERT_TRUE(other->WriteAt(ntx::kOffVersion, version, 2).ok());
  std::future<Result<SeekResult>> seek =
      std::async(std::launch::async, [&] { return order->Seek("AAA", false); });
  EXPECT_EQ(seek.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  ASSERT_TRUE(other->Unlock(kIndexByte, 1).ok());
  EXPECT_TRUE(seek.get()->found);

  // While the order changes, it holds the byte against others.
  ASSERT_TRUE(other->LockRead(kIndexByte, 1).ok());
  std::future<Status> insert =
      std::async(std::launch::async, [&] { return order->Insert("BBB", 2); });
  EXPECT_EQ(insert.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  ASSERT_TRUE(other->Unlock(kIndexByte, 1).ok());
  EXPECT_TRUE(insert.get().ok());
  EXPECT_EQ(order->Count().value_or(0), 2u);
}

// Another program changes a page and bumps a counter: the cached copy goes.
TEST(NtxSharedTest, CachedPagesAreDroppedWhenEitherCounterMoves) {
  TempDir dir;
  const fs::path path = dir.path() / "v.ntx";
  ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 3}, {{"AAA", 1}, {"BBB", 2}})
                  .ok());
  auto order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->First().value_or(0), 1u);

  auto read_header = [&] {
    std::ifstream in(path, std::ios::binary);
    std::string h(ntx::kPageSize, '\0');
    in.read(h.data(), ntx::kPageSize);
    return h;
  };
  auto set_first_recno = [&](RecNo recno) {
    const std::string h = read_header();
    const uint32_t root = ntx::Get32(reinterpret_cast<const uint8_t*>(h.data()) + ntx::kOffRoot);
    std::ifstream in(path, std::ios::binary);
    std::string page(ntx::kPageSize, '\0');
    in.seekg(root);
    in.read(page.data(), ntx::kPageSize);
    const uint16_t slot = ntx::Get16(reinterpret_cast<const uint8_t*>(page.data()) + 2);
    std::string bytes(4, '\0');
    ntx::Put32(reinterpret_cast<uint8_t*>(bytes.data()), recno);
    NtxPatchFile(path, root + slot + 4, bytes);
  };
  struct CounterCase {
    const char* what;
    int offset;
    int width;
    RecNo recno;
  };
  const CounterCase kCases[] = {
      {"the counter other programs bump", ntx::kOffVersion, 2, 9},
      {"our wide counter, the short one wrapped round", ntx::kOffLongVersion, 4, 8},
  };
  for (const CounterCase& c : kCases) {
    SCOPED_TRACE(c.what);
    set_first_recno(c.recno);
    std::string h = read_header();
    auto* p = reinterpret_cast<uint8_t*>(h.data()) + c.offset;
    if (c.width == 2) {
      ntx::Put16(p, static_cast<uint16_t>(ntx::Get16(p) + 1));
    } else {
      ntx::Put32(p, ntx::Get32(p) + 1);
    }
    NtxPatchFile(path, static_cast<uint64_t>(c.offset),
                 h.substr(static_cast<size_t>(c.offset), c.width));
    EXPECT_EQ(order->First().value_or(0), c.recno);
  }
}

TEST(NtxCrashTest, InterruptedSplitIsDetectedAndRecreateRepairs) {
  TempDir dir;
  const fs::path path = dir.path() / "c.ntx";
  std::vector<Entry> entries;
  for (RecNo r = 1; r <= 500; ++r) entries.emplace_back(std::to_string(10000 + r), r);
  ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 5}, ToIndexEntries(entries)).ok());
  auto order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  // Inserts into one leaf until one splits. A change of one page writes the
  // counter (the header's front and back) and the page; a split writes the
  // marked header (back and front) and then its pages, the second of which
  // fails here.
  Status s;
  for (RecNo r = 1000; r < 1000 + ntx::kPageSize && s.ok(); ++r) {
    TableFile::FailNthWrite(4);
    s = order->Insert("10001", r);
    TableFile::FailNthWrite(0);
  }
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.kind(), Status::Kind::kIoError);
  EXPECT_FALSE(order->First().ok());  // the order refuses further work
  order.reset();

  Result<std::unique_ptr<IndexOrder>> reopened = OpenNtx(path, ShareMode::kShared);
  ASSERT_FALSE(reopened.ok());
  EXPECT_EQ(reopened.status().kind(), Status::Kind::kCorruption);

  Result<std::unique_ptr<IndexOrder>> recreated =
      CreateNtx(path, {.key_expression = "K", .key_length = 5}, ToIndexEntries(entries));
  ASSERT_TRUE(recreated.ok());
  recreated->reset();
  auto again = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Count().value_or(0), 500u);
}

// A writer killed at an arbitrary moment leaves an index that opens whole
// (every entry written before the kill, perhaps the one being written) or
// is refused; never one that reads wrong.
TEST(NtxCrashTest, KilledWriterLeavesAWholeOrARefusedIndex) {
  const int kKillAfter[] = {40, 137, 300, 611};
  for (int kill_after : kKillAfter) {
    SCOPED_TRACE(kill_after);
    TempDir dir;
    const fs::path path = dir.path() / "k.ntx";
    ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 120}, {}).ok());
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      auto order = OpenNtx(path, ShareMode::kShared);
      for (RecNo r = 1; order.ok(); ++r) {
        std::string key = std::to_string((r * 7919u) % 100003u);
        key.resize(120, ' ');
        if (!(*order)->Insert(key, r).ok() || write(pipe_fds[1], "x", 1) != 1) break;
      }
      _exit(1);
    }
    close(pipe_fds[1]);
    char byte;
    for (int done = 0; done < kill_after; ++done) ASSERT_EQ(read(pipe_fds[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(pipe_fds[0]);

    Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, ShareMode::kShared);
    if (!order.ok()) {
      EXPECT_EQ(order.status().kind(), Status::Kind::kCorruption);
      continue;
    }
    std::vector<RecNo> recnos = ReadRawTree(path).recnos;
    std::sort(recnos.begin(), recnos.end());
    ASSERT_GE(recnos.size(), static_cast<size_t>(kill_after));
    for (size_t i = 0; i < recnos.size(); ++i) ASSERT_EQ(recnos[i], i + 1);
    EXPECT_EQ((*order)->Count().value_or(0), recnos.size());
  }
}

TEST(NtxCrashTest, FailedSinglePageChangeLeavesTheOldTree) {
  TempDir dir;
  const fs::path path = dir.path() / "c.ntx";
  ASSERT_TRUE(CreateNtx(path, {.key_expression = "K", .key_length = 5},
                        {{"10001", 1}, {"10002", 2}})
                  .ok());
  auto order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  TableFile::FailNthWrite(3);  // the counter goes out (front and back), the page does not
  EXPECT_FALSE(order->Insert("10003", 3).ok());
  TableFile::FailNthWrite(0);
  order.reset();
  order = MustOpen(path, ShareMode::kShared);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(WalkForward(*order), (std::vector<RecNo>{1, 2}));
  ASSERT_TRUE(order->Insert("10003", 3).ok());
  EXPECT_EQ(WalkForward(*order), (std::vector<RecNo>{1, 2, 3}));
}

TEST(NtxCrashTest, UnflushedExclusiveChangesAreDetected) {
  TempDir dir;
  const fs::path path = dir.path() / "x.ntx";
  Result<std::unique_ptr<IndexOrder>> order =
      CreateNtx(path, {.key_expression = "K", .key_length = 5}, {{"10001", 1}});
  ASSERT_TRUE(order.ok());
  ASSERT_TRUE((*order)->Insert("10002", 2).ok());
  // Another program looking now (as after a crash) sees the mark.
  TempDir copy;
  fs::copy_file(path, copy.path() / "x.ntx");
  Result<std::unique_ptr<IndexOrder>> seen = OpenNtx(copy.path() / "x.ntx", ShareMode::kShared);
  EXPECT_EQ(seen.status().kind(), Status::Kind::kCorruption);
  // After Flush the file is whole.
  ASSERT_TRUE((*order)->Flush().ok());
  fs::copy_file(path, copy.path() / "y.ntx");
  auto flushed = MustOpen(copy.path() / "y.ntx", ShareMode::kShared);
  ASSERT_NE(flushed, nullptr);
  EXPECT_EQ(WalkForward(*flushed), (std::vector<RecNo>{1, 2}));
}

}  // namespace
}  // namespace plat::table
