#include "platform/table/cdx_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace plat::table::cdx {
namespace {

std::string ReadFixture() {
  std::ifstream in(std::filesystem::path(JUV_FIXTURES_DIR) / "xbase" / "WERKE.cdx",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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

}  // namespace
}  // namespace plat::table::cdx
