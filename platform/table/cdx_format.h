#pragma once
// Byte layout of a compound index file (.cdx), shared by the node codec and
// the index. All integers are little-endian unless said otherwise.
//
// The file is a sequence of 512-byte pages.
//
// Header (1024 bytes: the file's own at offset 0, one per tag elsewhere)
//   0   root page offset
//   4   free page list: the first free page (0 or 0xFFFFFFFF: none), whose
//       first 4 bytes name the next. Of the file's own header only; a
//       tag's header keeps whatever its writer put there.
//   8   change counter. In the file's own header: big-endian, moved by every
//       change of any tag (with bytes 4-7 the file's change mark). In a
//       tag's header: moved when its root changes.
//   12  key length (2 bytes)
//   14  options: 0x01 unique, 0x08 FOR condition, 0x20 compact,
//       0x40 compound, 0x80 tag directory
//   15  signature (1)
//   16  header size and page size (2 bytes each: 1024, 512), as other
//       writers record them
//   480 our record change marks of the tag: one bit per writer half-way
//       through a record change (change_slots.h); other writers leave it
//       alone
//   488 our "update lost" mark: 4 magic bytes and the change counter it
//       was set at (other writers leave these bytes alone; once they move
//       the counter the mark no longer applies)
//   501 key type 'N' or 'D' of binary keys where this program wrote the
//       header; 0 otherwise, as other writers leave it (readers ignore it)
//   502 descending (2 bytes: 0 ascending, 1 descending)
//   504 key expression length including its NUL (2 bytes)
//   506 FOR expression length including its NUL (2 bytes; 1 when none)
//   510 key expression pool length (2 bytes)
//   512 the key expression, NUL, then the FOR expression, NUL
// The file header's tree is the tag directory: its keys are tag names padded
// with blanks, its "record numbers" the offsets of the tags' headers.
//
// Node (512 bytes)
//   0   attributes: 0x01 root, 0x02 leaf (2 bytes)
//   2   number of keys (2 bytes)
//   4   left sibling, 8 right sibling (0xFFFFFFFF: none)
// Interior node, from 12: per entry the full key, then the record number and
//   the child page, both 4 bytes big-endian. An entry's key and record number
//   are the last (greatest) entry of its child's subtree.
// Leaf node, from 12:
//   12  free bytes between the entry table and the key bytes (2 bytes)
//   14  record number mask (4 bytes)
//   18  duplicate count mask, 19 trailing count mask
//   20  bits of the record number, 21 of the duplicate count, 22 of the
//       trailing count; 23 bytes per entry
//   24  entry table: per entry one little-endian integer of that many bytes:
//       record number in the low bits, then the count of leading bytes shared
//       with the previous key, then the count of trailing fill bytes (blank for
//       text keys, 0x00 for binary ones) left out
//   the remaining key bytes are stored from the end of the node backwards,
//   the first entry's last.
// Entries are in ascending (key, record number) order; descending tags are
// stored the same way and walked backwards.

#include <cstdint>

#include "platform/table/byte_fields.h"

namespace plat::table::cdx {

inline constexpr uint32_t kPageSize = 512;
inline constexpr uint32_t kHeaderSize = 1024;
inline constexpr uint32_t kNoPage = 0xFFFFFFFF;

inline constexpr uint32_t kHeaderRoot = 0;
inline constexpr uint32_t kHeaderFreeList = 4;
inline constexpr uint32_t kHeaderCounter = 8;
inline constexpr uint32_t kHeaderKeyLength = 12;
inline constexpr uint32_t kHeaderOptions = 14;
inline constexpr uint32_t kHeaderSignature = 15;
inline constexpr uint32_t kHeaderGeometry = 16;
inline constexpr uint32_t kHeaderChangeSlots = 480;
inline constexpr uint32_t kHeaderStaleMark = 488;
inline constexpr char kStaleMagic[4] = {'\x4a', '\x55', '\x56', '\x21'};
inline constexpr uint32_t kHeaderKeyType = 501;
inline constexpr uint32_t kHeaderDescending = 502;
inline constexpr uint32_t kHeaderKeyExprLength = 504;
inline constexpr uint32_t kHeaderForExprLength = 506;
inline constexpr uint32_t kHeaderKeyPoolLength = 510;
inline constexpr uint32_t kHeaderPool = 512;

inline constexpr uint8_t kOptionUnique = 0x01;
inline constexpr uint8_t kOptionFor = 0x08;
inline constexpr uint8_t kOptionCompact = 0x20;
inline constexpr uint8_t kOptionCompound = 0x40;
inline constexpr uint8_t kOptionDirectory = 0x80;

inline constexpr uint16_t kAttrRoot = 0x01;
inline constexpr uint16_t kAttrLeaf = 0x02;

inline constexpr uint32_t kNodeHeaderSize = 12;  // attributes, count, siblings
inline constexpr uint32_t kLeafHeaderSize = 24;
inline constexpr uint32_t kLeafSpace = kPageSize - kLeafHeaderSize;
inline constexpr uint32_t kInteriorSpace = kPageSize - kNodeHeaderSize;

inline constexpr int kMaxKeyLength = 240;
inline constexpr int kDirectoryKeyLength = 10;  // tag name
inline constexpr uint32_t kIndexLockOffset = 0x7FFFFFFE;

using plat::table::Get16;
using plat::table::Get32;
using plat::table::Put16;
using plat::table::Put32;

// Interior entries and the file header's change counter are big-endian.
inline uint32_t Get32Big(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void Put32Big(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace plat::table::cdx
