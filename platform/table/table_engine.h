#pragma once
// The table engines and their lock schemes. DBFNTX tables carry DBT memos
// and NTX indexes, FOXCDX tables FPT memos and CDX indexes. ADSDBE serves
// the same files (table type 1: NTX with DBT, 2: CDX with FPT).
// Byte-range locks, all open-file-description locks, on the DBF unless
// said otherwise:
//   what           DBFNTX                         FOXCDX
//   record n       1 byte at 1 000 000 000 + n    1 byte at 0x7FFFFFFE - n
//   file           1 000 000 000 bytes from       0x7FFFFFF bytes from
//                  1 000 000 001                  0x77FFFFFF
//   append         byte 1 000 000 000 (waiting)   byte 0x7FFFFFFE (waiting)
//   memo blocks    byte 0 of the DBT (waiting)    byte 0 of the FPT (waiting)
//                  (kMemoAllocationLockOffset, memo_file.h)
// These are the offsets other xBase programs on Linux use, so their locks
// and ours conflict.

#include <cstdint>
#include <string_view>

#include "platform/base/result.h"
#include "platform/table/index_order.h"
#include "platform/table/memo_file.h"

namespace plat::table {

enum class TableEngine { kDbfNtx, kFoxCdx };

// "DBFNTX", "FOXCDX"; "ADSDBE" with `table_type` 1 (NTX) or 2 (CDX).
// Names are matched ignoring case. Unknown: NotSupported.
Result<TableEngine> EngineByName(std::string_view name, int table_type = 1);
const char* EngineName(TableEngine engine);

inline MemoKind MemoKindOf(TableEngine e) {
  return e == TableEngine::kDbfNtx ? MemoKind::kDbt : MemoKind::kFpt;
}

struct LockScheme {
  uint64_t append_offset;
  uint64_t file_offset;
  uint64_t file_length;
  uint64_t record_base;
  bool record_downward;  // record n at base - n instead of base + n

  uint64_t RecordOffset(RecNo recno) const {
    return record_downward ? record_base - recno : record_base + recno;
  }
};

inline constexpr LockScheme kNtxLockScheme = {1000000000ULL, 1000000001ULL, 1000000000ULL,
                                              1000000000ULL, false};
inline constexpr LockScheme kCdxLockScheme = {0x7FFFFFFEULL, 0x77FFFFFFULL, 0x7FFFFFFULL,
                                              0x7FFFFFFEULL, true};

inline const LockScheme& LockSchemeOf(TableEngine e) {
  return e == TableEngine::kDbfNtx ? kNtxLockScheme : kCdxLockScheme;
}

}  // namespace plat::table
