// CDX leaves in any layout another writer may pick, and leaves whose header
// disagrees with their entries, changed the way a shared append changes
// them: from the page's old bytes. Every page written so must decode to the
// node in memory; a page built consistent must decode to what was put in;
// a header made to disagree (free space, a mask, a bit or byte count) must
// be refused.
//
// Input: flags (bit 0: binary keys, filled with 0x00; bits 1-2: 0 the rest
// is a page as it stands, else a page built here), key length, then for a
// built page: entries wanted, record number bits, layout choice, the
// disagreement (0: none) and its amount (2 bytes), and 4 bytes seeding the
// keys and the changes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "platform/table/cdx_format.h"
#include "platform/table/cdx_node.h"

using namespace plat;
using namespace plat::table;
using namespace plat::table::cdx;

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool SameNode(const Node& a, const Node& b) {
  return a.attributes == b.attributes && a.left == b.left && a.right == b.right &&
         a.key_length == b.key_length && a.keys == b.keys && a.recnos == b.recnos;
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t LowBits(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// A leaf as another writer may lay it out: any bit counts that hold its
// counts and record numbers, entries one byte wider than needed, counts that
// share fewer leading bytes or leave fewer trailing ones out than they could.
struct Built {
  Node node;
  uint8_t page[kPageSize];
  int recno_bits = 0;
  bool ok = false;
};

Built BuildLeaf(int key_length, char fill, size_t want, int recno_bits_wanted, uint8_t layout,
                std::mt19937& rng) {
  Built b;
  Node& n = b.node;
  n.attributes = static_cast<uint16_t>(kAttrLeaf | (rng() % 2 != 0 ? kAttrRoot : 0));
  n.left = rng() % 3 == 0 ? kNoPage : static_cast<uint32_t>(rng() % 64 + 1) * kPageSize;
  n.right = rng() % 3 == 0 ? kNoPage : static_cast<uint32_t>(rng() % 64 + 1) * kPageSize;
  n.key_length = key_length;
  const RecNo recno_limit = LowBits(recno_bits_wanted);
  const size_t klen = static_cast<size_t>(key_length);
  std::string key(klen, fill);
  for (size_t i = 0; i < want; ++i) {
    // Keys near the one before: shared prefixes and trailing fill of every length.
    const size_t keep = rng() % (klen + 1);
    for (size_t j = keep; j < klen; ++j) key[j] = fill;
    const size_t len = keep + rng() % (klen - keep + 1);
    for (size_t j = keep; j < len; ++j) {
      key[j] = rng() % 2 == 0 ? "AB \0"[rng() % 4] : static_cast<char>(rng() % 256);
    }
    n.Insert(n.count(), key, 1 + static_cast<RecNo>(rng() % recno_limit), 0);
  }
  // What each entry stores: at most what it could leave out.
  const bool lazy = (layout & 0x80) != 0;
  std::vector<int> dups(n.count()), trails(n.count());
  int max_dup = 0, max_trail = 0;
  RecNo max_recno = 0;
  for (size_t i = 0; i < n.count(); ++i) {
    const std::string_view k = n.key(i);
    int trail = TrailingFill(k, fill);
    int dup = i == 0 ? 0 : std::min(SharedPrefix(n.key(i - 1), k), key_length - trail);
    if (lazy) {
      trail = static_cast<int>(rng() % (trail + 1));
      dup = std::min(static_cast<int>(rng() % (dup + 1)), key_length - trail);
    }
    dups[i] = dup;
    trails[i] = trail;
    max_dup = std::max(max_dup, dup);
    max_trail = std::max(max_trail, trail);
    max_recno = std::max(max_recno, n.recnos[i]);
  }
  const int count_bits = CountBits(static_cast<uint64_t>(key_length));
  auto bits_between = [&](int least, uint8_t choice) {
    return least + static_cast<int>(choice % (count_bits - least + 1));
  };
  const int dup_bits = bits_between(CountBits(static_cast<uint64_t>(max_dup)), layout & 7);
  const int trail_bits = bits_between(CountBits(static_cast<uint64_t>(max_trail)), layout >> 3 & 7);
  // Record bits as many as asked for, and with bit 6 a byte more: record
  // bits up to 32, any others left unused.
  const int need = recno_bits_wanted + dup_bits + trail_bits;
  const int entry_bytes = (need + 7) / 8 + ((layout >> 6) & 1);
  const int recno_bits = std::min(32, entry_bytes * 8 - dup_bits - trail_bits);
  if (recno_bits < CountBits(max_recno)) return b;
  // As many entries as the page holds.
  size_t count = 0, key_bytes = 0;
  while (count < n.count()) {
    const size_t stored = klen - dups[count] - trails[count];
    if (kLeafHeaderSize + (count + 1) * entry_bytes + key_bytes + stored > kPageSize) break;
    key_bytes += stored;
    ++count;
  }
  while (n.count() > count) n.Erase(n.count() - 1);
  uint8_t* p = b.page;
  for (size_t i = 0; i < kPageSize; ++i) p[i] = static_cast<uint8_t>(rng());  // what lay there
  Put16(p, n.attributes);
  Put16(p + 2, static_cast<uint32_t>(count));
  Put32(p + 4, n.left);
  Put32(p + 8, n.right);
  const size_t table_end = kLeafHeaderSize + count * entry_bytes;
  Put16(p + 12, static_cast<uint32_t>(kPageSize - table_end - key_bytes));
  Put32(p + 14, LowBits(recno_bits));
  p[18] = static_cast<uint8_t>(LowBits(dup_bits));
  p[19] = static_cast<uint8_t>(LowBits(trail_bits));
  p[20] = static_cast<uint8_t>(recno_bits);
  p[21] = static_cast<uint8_t>(dup_bits);
  p[22] = static_cast<uint8_t>(trail_bits);
  p[23] = static_cast<uint8_t>(entry_bytes);
  size_t key_end = kPageSize;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t v = uint64_t{n.recnos[i]} | uint64_t(dups[i]) << recno_bits |
                       uint64_t(trails[i]) << (recno_bits + dup_bits);
    for (int j = 0; j < entry_bytes; ++j) {
      p[kLeafHeaderSize + i * entry_bytes + j] = static_cast<uint8_t>(v >> (8 * j));
    }
    const size_t stored = klen - dups[i] - trails[i];
    key_end -= stored;
    std::memcpy(p + key_end, n.key(i).data() + dups[i], stored);
  }
  b.recno_bits = recno_bits;
  b.ok = true;
  return b;
}

// Makes the header of `page` disagree with its entries; false when this
// disagreement cannot be made on this page.
bool Disagree(uint8_t* page, uint8_t how, uint16_t amount) {
  const int recno_bits = page[20];
  switch (how % 7) {
    case 1: {  // free space off, either way
      if (amount == 0) return false;
      const uint32_t free = page[12] | page[13] << 8;
      Put16(page + 12, free + amount);
      return true;
    }
    case 2: {  // record number mask wider than its bits
      if (recno_bits >= 32) return false;
      const uint32_t mask = page[14] | page[15] << 8 | page[16] << 16 | uint32_t{page[17]} << 24;
      Put32(page + 14, mask | 1u << (recno_bits + amount % (32 - recno_bits)));
      return true;
    }
    case 3: {  // record number mask narrower than its bits
      if (recno_bits == 0) return false;
      const uint32_t mask = page[14] | page[15] << 8 | page[16] << 16 | uint32_t{page[17]} << 24;
      Put32(page + 14, mask & ~(1u << (amount % recno_bits)));
      return true;
    }
    case 4:  // duplicate count mask not its bits
      page[18] = static_cast<uint8_t>(page[18] ^ (1 + amount % 255));
      return true;
    case 5:  // trailing count mask not its bits
      page[19] = static_cast<uint8_t>(page[19] ^ (1 + amount % 255));
      return true;
    case 6:  // entries too narrow for their bits, which fill them
      if (page[20] + page[21] + page[22] <= (page[23] - 1) * 8) return false;
      --page[23];
      return true;
    default:
      return false;
  }
}

// Changes `node`, decoded from `page`, a few times as a shared append does,
// each time writing the page from its last bytes where that works and
// encoding it whole where not.
void ChangeFromOldBytes(Node node, uint8_t* page, char fill, std::mt19937& rng) {
  const int klen = node.key_length;
  const int changes = 1 + static_cast<int>(rng() % 12);
  for (int c = 0; c < changes; ++c) {
    Node changed = node;
    uint8_t out[kPageSize];
    bool written = false;
    const RecNo recno = 1 + static_cast<RecNo>(rng() % LowBits(1 + static_cast<int>(rng() % 32)));
    if (node.count() == 0 || rng() % 3 != 0) {
      const size_t at = rng() % (node.count() + 1);
      // Mostly a key beside its neighbours, so that prefixes change.
      std::string key(static_cast<size_t>(klen), fill);
      if (node.count() != 0 && rng() % 4 != 0) {
        key = std::string(node.key(std::min(at, node.count() - 1)));
      }
      for (size_t j = rng() % (klen + 1); j < static_cast<size_t>(klen); ++j) {
        key[j] = rng() % 3 == 0 ? fill : static_cast<char>("AB\x20\0"[rng() % 4] + rng() % 2);
      }
      InsertLeafEntry(&changed, at, key, recno, fill);
      written = InsertIntoLeafImage(page, changed, at, fill, out);
    } else {
      const size_t at = rng() % node.count();
      changed.recnos[at] = recno;
      written = RenumberLeafEntry(page, klen, node.count(), at, recno, out);
    }
    if (!written) {
      if (!NodeFits(changed, fill)) continue;
      EncodeNode(changed, fill, out);
    }
    Node back;
    Require(DecodeNode(out, klen, fill, &back).ok());
    Require(SameNode(back, changed));
    std::memcpy(page, out, kPageSize);
    node = std::move(changed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const char fill = (flags & 1) != 0 ? '\0' : ' ';
  const int key_length = 1 + in.Byte() % kMaxKeyLength;
  uint8_t page[kPageSize] = {};
  if ((flags & 6) == 0) {
    const std::string_view rest = in.Rest();
    std::memcpy(page, rest.data(), std::min<size_t>(rest.size(), kPageSize));
    std::mt19937 rng(static_cast<uint32_t>(size));
    Node node;
    if (DecodeNode(page, key_length, fill, &node).ok() && node.leaf()) {
      ChangeFromOldBytes(std::move(node), page, fill, rng);
    }
    return 0;
  }
  const size_t want = in.Byte() % 160;
  const int recno_bits = 1 + in.Byte() % 32;
  const uint8_t layout = in.Byte();
  const uint8_t how = in.Byte();
  const uint16_t amount = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
  uint32_t seed = 0;
  for (int i = 0; i < 4; ++i) seed = seed << 8 | in.Byte();
  std::mt19937 rng(seed);
  Built built = BuildLeaf(key_length, fill, want, recno_bits, layout, rng);
  if (!built.ok) return 0;
  Node node;
  if (Disagree(built.page, how, amount)) {
    Require(!DecodeNode(built.page, key_length, fill, &node).ok());
    return 0;
  }
  Require(DecodeNode(built.page, key_length, fill, &node).ok());
  Require(SameNode(node, built.node));
  ChangeFromOldBytes(std::move(node), built.page, fill, rng);
  return 0;
}
