#pragma once
// The NTX file layout, shared by the reader and the writer.
//
// The file is a sequence of 1024-byte pages; page 0 is the header, every
// other page is a B-tree page or a free page. All numbers are little endian.
//
// Header page:
//    0 u16  signature: 6, bit 0 set when a FOR expression is stored; newer
//           writers add flags: 0x08 the index covers only some records,
//           0x20 keys are added by the program; other flags change the
//           layout or the locks and are refused. 3 in files of the oldest
//           writers.
//    2 u16  change counter, incremented by every change of the file
//    4 u32  file offset of the root page
//    8 u32  file offset of the first free page, 0 when none; with the change
//           counter the change mark that every writer re-reads under the
//           index lock
//   12 u16  item size: key size + 8
//   14 u16  key size
//   16 u16  key decimals
//   18 u16  most keys a page holds (max)
//   20 u16  half of that: the fewest keys a page other than the root holds
//   22      key expression, NUL-terminated, 256 bytes
//  278 u8   unique flag
//  280 u8   descending flag
//  282      FOR expression, NUL-terminated, 256 bytes
// 1008 u32  our change count: the counter above without its 16-bit wrap, so
//           that 65 536 changes between two looks of a reader are no blind spot
//           (other writers leave it alone and bump the counter above)
// 1012 u32  our record change marks: one bit per writer half-way through a
//           record change (change_slots.h); other writers leave it alone
// 1016      our "change in progress" mark: 4 magic bytes and the u16 change
//           counter it was set at (other writers leave these bytes alone;
//           once they bump the counter the mark no longer applies)
//
// B-tree page:
//    0 u16  count of keys n
//    2 u16  max + 1 item offsets within the page; the first n + 1 are in use,
//           the others name the free item slots
//    ...    max + 1 item slots of item size each:
//           u32 file offset of the page to the left of this key (0 in leaves),
//           u32 record number, key bytes.
//           The item at position n carries only the rightmost child offset.
// Keys of a page and of its subtrees are in order: child 0, key 0, child 1,
// key 1, ..., key n-1, child n. Interior keys are entries in their own right.
//
// Free page: laid out as a page without keys; the child pointer of its first
// item (at the offset its first item offset names) is the file offset of the
// next free page, 0 at the end. A page freed goes to the head of the list;
// other writers take a new page from the head before the file grows, we
// only a page this open freed (the list's bytes prove nothing: a free page
// and a live inner page without keys are alike).

#include <cstdint>
#include <cstring>

#include "platform/table/byte_fields.h"

namespace plat::table::ntx {

inline constexpr uint32_t kPageSize = 1024;
inline constexpr uint16_t kSignature = 6;
inline constexpr uint16_t kSignatureForBit = 1;
inline constexpr uint16_t kSignatureBaseMask = 0x06;
inline constexpr uint16_t kSignatureHarmlessBits = kSignatureForBit | 0x08 | 0x20;
inline constexpr uint16_t kSignatureOld = 3;
inline constexpr int kMaxKeySize = 256;
inline constexpr int kExpressionSize = 256;

inline constexpr int kOffSignature = 0;
inline constexpr int kOffVersion = 2;
inline constexpr int kOffRoot = 4;
inline constexpr int kOffFree = 8;
inline constexpr int kOffItemSize = 12;
inline constexpr int kOffKeySize = 14;
inline constexpr int kOffKeyDecimals = 16;
inline constexpr int kOffMaxItems = 18;
inline constexpr int kOffHalfPage = 20;
inline constexpr int kOffKeyExpression = 22;
inline constexpr int kOffUnique = 278;
inline constexpr int kOffDescending = 280;
inline constexpr int kOffForExpression = 282;
inline constexpr int kOffLongVersion = 1008;
inline constexpr int kOffChangeSlots = 1012;
inline constexpr int kOffDirtyMark = 1016;
inline constexpr char kDirtyMagic[4] = {'\x4a', '\x55', '\x56', '\x21'};

inline constexpr int kItemHeader = 8;  // child offset and record number before the key

using plat::table::Get16;
using plat::table::Get32;
using plat::table::Put16;
using plat::table::Put32;

// Most keys a page holds for an item size: as many items and offsets as fit
// beside the count, one item slot kept for the rightmost child, rounded down
// to an even number so that a split leaves two halves of equal size.
inline int MaxItemsFor(int item_size) {
  int n = static_cast<int>((kPageSize - 2) / static_cast<uint32_t>(item_size + 2)) - 1;
  return n - (n % 2);
}

// Where the item slots begin on a page with `max_items`.
inline int FirstSlotOffset(int max_items) { return 2 + 2 * (max_items + 1); }

}  // namespace plat::table::ntx
