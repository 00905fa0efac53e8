#include "platform/table/cdx_node.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "platform/table/cdx_index.h"
#include "platform/table/test_data.h"

namespace plat::table::cdx {
namespace {

std::string ReadFixture() { return ReadTestData("WERKE.cdx"); }

uint32_t Le32(const std::string& file, size_t at) {
  uint32_t v;
  std::memcpy(&v, file.data() + at, 4);
  return v;
}

const uint8_t* Page(const std::string& file, uint32_t offset) {
  return reinterpret_cast<const uint8_t*>(file.data()) + offset;
}

// Every node of a tree, depth first.
void CollectNodes(const std::string& file, uint32_t page, int key_length,
                  std::vector<std::pair<uint32_t, Node>>* out) {
  Node node;
  ASSERT_TRUE(DecodeNode(Page(file, page), key_length, ' ', &node).ok()) << page;
  out->push_back({page, node});
  for (uint32_t child : node.children) CollectNodes(file, child, key_length, out);
}

// Our encoder lays out every page exactly as the other engine did: same bit
// widths, counts, free space and key bytes.
TEST(CdxNodeTest, ReencodesEveryFixturePageByteForByte) {
  ASSERT_TRUE(RequireTestData({"WERKE.cdx"}));
  const std::string file = ReadFixture();
  ASSERT_EQ(file.size() % kPageSize, 0u);
  std::vector<std::pair<uint32_t, Node>> nodes;
  CollectNodes(file, Le32(file, kHeaderRoot), kDirectoryKeyLength, &nodes);
  ASSERT_EQ(nodes.size(), 1u);
  const Node directory = nodes[0].second;
  ASSERT_EQ(directory.count(), 4u);
  EXPECT_EQ(directory.key(0), "DAUER     ");
  for (RecNo header : directory.recnos) {
    uint16_t key_length;
    std::memcpy(&key_length, file.data() + header + kHeaderKeyLength, 2);
    CollectNodes(file, Le32(file, header + kHeaderRoot), key_length, &nodes);
  }
  EXPECT_EQ(nodes.size(), 25u);
  for (const auto& [page, node] : nodes) {
    SCOPED_TRACE(page);
    uint8_t encoded[kPageSize];
    ASSERT_TRUE(NodeFits(node, ' '));
    EncodeNode(node, ' ', encoded);
    EXPECT_EQ(std::memcmp(encoded, Page(file, page), kPageSize), 0);
  }
}

TEST(CdxNodeTest, BrokenPagesAreCorruption) {
  ASSERT_TRUE(RequireTestData({"WERKE.cdx"}));
  const std::string file = ReadFixture();
  const uint32_t leaf = 0xA00;  // a full leaf of the WERKNR tag, key length 8
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  const Case kCases[] = {
      {"count beyond the page", 2, 0xFF},
      {"unknown attributes", 0, 0x07},
      {"entry bytes zero", 23, 0},
      {"record bits too wide", 20, 40},
      {"first entry with a duplicate count", 24 + 2, 0x1F},  // dup bits of entry 0
      // The header against the entries: free space 1, 16 record bits, 4 + 4.
      {"free space off by 6", 12, 7},
      {"record number mask wider than its bits", 16, 0x01},
      {"trailing count mask narrower than its bits", 19, 0x07},
      {"entries wider than the table holds", 23, 4},
      {"entries too narrow for their bits", 23, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string page = file.substr(leaf, kPageSize);
    page[c.at] = static_cast<char>(c.value);
    Node node;
    EXPECT_EQ(DecodeNode(reinterpret_cast<const uint8_t*>(page.data()), 8, ' ', &node).kind(),
              Status::Kind::kCorruption);
  }
}

// A key count no page can hold is refused before any key is made of it:
// up to 0xFFFF keys of a leaf or an inner node, drawn, leave the node's
// buffers no bigger than a page's keys could need.
TEST(CdxNodeTest, KeyCountBeyondThePageIsJudgedBeforeTheKeys) {
  ASSERT_TRUE(RequireTestData({"WERKE.cdx"}));
  const std::string file = ReadFixture();
  const uint32_t leaf = 0xA00;  // a full leaf of the WERKNR tag, key length 8
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int draw = 0; draw < 64; ++draw) {
    const bool inner = draw % 2 == 1;
    const uint32_t least = inner ? kInteriorSpace / 16 + 1 : kLeafSpace + 1;
    const uint32_t count = draw < 2 ? 0xFFFF : least + rng() % (0x10000 - least);
    SCOPED_TRACE(std::string(inner ? "inner node" : "leaf") + ", count " + std::to_string(count));
    std::string page = file.substr(leaf, kPageSize);
    page[0] = static_cast<char>(inner ? 0 : kAttrLeaf);
    page[2] = static_cast<char>(count & 0xFF);
    page[3] = static_cast<char>(count >> 8);
    Node node;
    EXPECT_EQ(DecodeNode(reinterpret_cast<const uint8_t*>(page.data()), 8, ' ', &node).kind(),
              Status::Kind::kCorruption);
    EXPECT_LE(node.keys.capacity(), size_t{64} << 10);
    EXPECT_LE(node.recnos.capacity(), size_t{kPageSize});
  }
}

TEST(CdxNodeTest, EntriesWidenWithRecordNumbersAndBinaryKeysKeepZeros) {
  Node node;
  node.attributes = kAttrLeaf | kAttrRoot;
  node.key_length = 8;
  const std::string kKeys[] = {std::string("\xC0\0\0\0\0\0\0\0", 8),
                               std::string("\xC0\x01\0\0\0\0\0\0", 8),
                               std::string("\xC0\x01\0\0\0\0\0\x20", 8)};
  const RecNo kRecnos[] = {1, 70000, 4000000000u};
  for (size_t i = 0; i < 3; ++i) node.Insert(i, kKeys[i], kRecnos[i], 0);
  uint8_t page[kPageSize];
  ASSERT_TRUE(NodeFits(node, '\0'));
  EncodeNode(node, '\0', page);
  EXPECT_EQ(page[23], 5);  // 32 record bits + 2 x 4 count bits
  Node back;
  ASSERT_TRUE(DecodeNode(page, 8, '\0', &back).ok());
  EXPECT_EQ(back.keys, node.keys);
  EXPECT_EQ(back.recnos, node.recnos);
}

// Inserting and erasing keep a leaf's size without a pass over the leaf;
// it must match what a full pass finds.
TEST(CdxNodeTest, LeafSizeFollowsInsertsAndErases) {
  std::mt19937 rng(5);
  for (char fill : {' ', '\0'}) {
    Node leaf;
    leaf.key_length = 12;
    leaf.key_bytes = 0;
    std::set<std::pair<std::string, RecNo>> entries;
    for (int op = 0; op < 3000; ++op) {
      if (rng() % 3 != 0 || entries.empty()) {
        std::string key(12, fill);
        const size_t len = rng() % 13;
        for (size_t i = 0; i < len; ++i) key[i] = "AB\x20\0"[rng() % 4];
        const RecNo recno = rng() % 100000;
        if (!entries.insert({key, recno}).second) continue;
        const size_t at = std::distance(entries.begin(), entries.find({key, recno}));
        InsertLeafEntry(&leaf, at, key, recno, fill);
      } else {
        const size_t at = rng() % entries.size();
        entries.erase(std::next(entries.begin(), at));
        EraseLeafEntry(&leaf, at, fill);
      }
      Node fresh = leaf;
      fresh.key_bytes = -1;
      (void)NodeFits(fresh, fill);
      ASSERT_EQ(leaf.key_bytes, fresh.key_bytes) << op;
      // A split hands each half the size RangeFits weighed for it.
      if (leaf.count() < 2 || op % 10 != 0) continue;
      const size_t mid = 1 + rng() % (leaf.count() - 1);
      size_t left_bytes = 0, right_bytes = 0;
      (void)RangeFits(leaf, 0, mid, fill, &left_bytes);
      (void)RangeFits(leaf, mid, leaf.count(), fill, &right_bytes);
      Node left = leaf, right;
      right.key_length = leaf.key_length;
      left.MoveTail(mid, &right);
      for (Node* half : {&left, &right}) (void)NodeFits(*half, fill);
      ASSERT_EQ(static_cast<size_t>(left.key_bytes), left_bytes) << op;
      ASSERT_EQ(static_cast<size_t>(right.key_bytes), right_bytes) << op;
    }
  }
}

// A leaf written from its last bytes after one insert, one renumbered or
// one erased entry is what encoding it whole writes, whenever the layout
// holds: keys of any bytes and length, any fill, record numbers up to 32
// bits.
TEST(CdxNodeTest, OneChangeFromTheLastBytesIsTheWholeEncoding) {
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  int inserts = 0, renumbers = 0, erases = 0;
  for (int round = 0; round < 600; ++round) {
    const char fill = rng() % 2 == 0 ? ' ' : '\0';
    Node leaf;
    leaf.key_length = 1 + static_cast<int>(rng() % (rng() % 4 == 0 ? 240 : 30));
    const RecNo recno_limit = rng() % 3 == 0 ? 0xFFFFFFFFu : 1u << (4 + rng() % 24);
    auto random_key = [&] {
      std::string key(leaf.key_length, fill);
      const size_t len = rng() % (leaf.key_length + 1);
      const size_t alphabet = rng() % 2 == 0 ? 4 : 256;
      for (size_t i = 0; i < len; ++i) {
        key[i] = alphabet == 4 ? "AB \0"[rng() % 4] : static_cast<char>(rng() % 256);
      }
      return key;
    };
    auto random_recno = [&] { return 1 + static_cast<RecNo>(rng() % recno_limit); };
    const size_t want = rng() % 60;
    while (leaf.count() < want) {
      const size_t where = rng() % (leaf.count() + 1);
      leaf.Insert(where, random_key(), random_recno(), 0);
      if (!NodeFits(leaf, fill)) {
        // The entry just put in, not another: the one left over must fit.
        leaf.Erase(where);
        break;
      }
    }
    if (leaf.count() == 0) continue;
    uint8_t before[kPageSize], whole[kPageSize], one[kPageSize];
    EncodeNode(leaf, fill, before);
    Node changed = leaf;
    enum { kInsert, kRenumber, kErase } change = static_cast<decltype(change)>(rng() % 3);
    if (change == kErase && leaf.count() < 2) change = kInsert;
    const size_t at = rng() % (leaf.count() + (change == kInsert ? 1 : 0));
    switch (change) {
      case kInsert:
        InsertLeafEntry(&changed, at, random_key(), random_recno(), fill);
        break;
      case kRenumber:
        changed.recnos[at] = random_recno();
        break;
      case kErase:
        EraseLeafEntry(&changed, at, fill);
        break;
    }
    if (!NodeFits(changed, fill)) continue;
    EncodeNode(changed, fill, whole);
    const char* what[] = {" insert", " renumber", " erase"};
    if (whole[23] != before[23]) continue;  // another entry width: encoded whole
    // From bytes of unknown origin, checked, and from bytes known to be
    // sound, without that second look.
    for (const bool sound : {false, true}) {
      bool written = false;
      switch (change) {
        case kInsert:
          written = InsertIntoLeafImage(before, changed, at, fill, one, sound);
          break;
        case kRenumber:
          written = RenumberLeafEntry(before, leaf.key_length, changed.count(), at,
                                      changed.recnos[at], one, sound);
          break;
        case kErase:
          written = EraseFromLeafImage(before, changed, at, fill, one, sound);
          break;
      }
      ASSERT_TRUE(written) << round << what[change] << (sound ? " sound" : "");
      ASSERT_EQ(0, std::memcmp(whole, one, kPageSize))
          << round << what[change] << (sound ? " sound" : "");
    }
    ++(change == kInsert ? inserts : change == kRenumber ? renumbers : erases);
  }
  EXPECT_GT(inserts, 50);
  EXPECT_GT(renumbers, 50);
  EXPECT_GT(erases, 50);
}

// A leaf whose record bits cannot hold the new number is refused, not cut.
TEST(CdxNodeTest, OneChangeRefusesARecordNumberTheLayoutCannotHold) {
  Node leaf;
  leaf.attributes = kAttrLeaf;
  leaf.key_length = 10;
  leaf.Insert(0, "A         ", 5, 0);
  leaf.Insert(1, "B         ", 6, 0);
  uint8_t before[kPageSize], out[kPageSize];
  EncodeNode(leaf, ' ', before);
  EXPECT_FALSE(RenumberLeafEntry(before, 10, 2, 1, 1u << 20, out));
  EXPECT_FALSE(RenumberLeafEntry(before, 10, 2, 1, 0, out));
  Node grown = leaf;
  InsertLeafEntry(&grown, 1, "AB        ", 1u << 20, ' ');
  EXPECT_FALSE(InsertIntoLeafImage(before, grown, 1, ' ', out));
  EXPECT_FALSE(InsertIntoLeafImage(before, leaf, 1, ' ', out));  // nothing was inserted
  EXPECT_FALSE(EraseFromLeafImage(before, leaf, 1, ' ', out));   // nothing was erased
}

// The leaves of a tree from left to right.
std::vector<std::string> LeafPages(const std::string& file, uint32_t root, int key_length) {
  uint32_t page = root;
  for (;;) {
    Node node;
    EXPECT_TRUE(DecodeNode(Page(file, page), key_length, ' ', &node).ok());
    if (node.leaf()) break;
    page = node.children.front();
  }
  std::vector<std::string> pages;
  while (page != kNoPage) {
    pages.push_back(file.substr(page, kPageSize));
    page = Le32(file, page + 8);
  }
  return pages;
}

// Loading the fixture's entries into a new file gives the same tag headers
// and the same leaves, byte for byte apart from the page pointers.
TEST(CdxNodeTest, BulkLoadWritesWhatTheOtherEngineWrote) {
  ASSERT_TRUE(RequireTestData({"WERKE.cdx"}));
  const std::string fixture = ReadFixture();
  std::string tmp = (std::filesystem::temp_directory_path() / "cdx_node_XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(tmp.data());
  const std::filesystem::path path = dir / "WERKE.cdx";
  struct Tag {
    CdxTagOptions options;
    uint32_t header;
  };
  const Tag kTags[] = {
      {{.name = "WERKNR", .key_expression = "WERKNR", .for_expression = "", .key_length = 8},
       0x600},
      {{.name = "TITEL", .key_expression = "UPPER(TITEL)", .for_expression = "", .key_length = 40},
       0x1800},
      {{.name = "VERLAG",
        .key_expression = "VERLAG+WERKNR",
        .for_expression = "GESPERRT == \"N\"",
        .key_length = 11},
       0x2800},
      {{.name = "DAUER",
        .key_expression = "STR(DAUER,6)",
        .for_expression = "",
        .key_length = 6,
        .descending = true},
       0x3800},
  };
  std::vector<uint32_t> written;
  {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
    ASSERT_TRUE(cdx.ok());
    for (const Tag& tag : kTags) {
      std::vector<IndexEntry> entries;
      for (const std::string& page :
           LeafPages(fixture, Le32(fixture, tag.header), tag.options.key_length)) {
        Node leaf;
        ASSERT_TRUE(DecodeNode(reinterpret_cast<const uint8_t*>(page.data()),
                               tag.options.key_length, ' ', &leaf)
                        .ok());
        for (size_t i = 0; i < leaf.count(); ++i) {
          entries.push_back({std::string(leaf.key(i)), leaf.recnos[i]});
        }
      }
      ASSERT_TRUE((*cdx)->AddTag(tag.options, entries).ok());
    }
  }
  std::ifstream in(path, std::ios::binary);
  const std::string ours(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove_all(dir);
  // Our tag headers, found through our directory.
  Node directory;
  ASSERT_TRUE(
      DecodeNode(Page(ours, Le32(ours, kHeaderRoot)), kDirectoryKeyLength, ' ', &directory).ok());
  ASSERT_EQ(directory.count(), 4u);
  for (size_t t = 0; t < 4; ++t) {
    const Tag& tag = *std::find_if(std::begin(kTags), std::end(kTags), [&](const Tag& x) {
      return directory.key(t).substr(0, x.options.name.size()) == x.options.name;
    });
    SCOPED_TRACE(tag.options.name);
    const uint32_t header = directory.recnos[t];
    EXPECT_EQ(ours.substr(header + 12, 8), fixture.substr(tag.header + 12, 8));
    EXPECT_EQ(ours.substr(header + 502, 522), fixture.substr(tag.header + 502, 522));
    const std::vector<std::string> a = LeafPages(ours, Le32(ours, header), tag.options.key_length);
    const std::vector<std::string> b =
        LeafPages(fixture, Le32(fixture, tag.header), tag.options.key_length);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].substr(0, 4), b[i].substr(0, 4)) << i;  // attributes and count
      EXPECT_EQ(a[i].substr(12), b[i].substr(12)) << i;
    }
  }
}

}  // namespace
}  // namespace plat::table::cdx
