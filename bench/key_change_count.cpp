// Shared key changes through a CDX of fifteen tags, for counting
// instructions: the measured changes run in RunChanges alone, so that
//   valgrind --tool=callgrind --toggle-collect='*RunChanges*'
//       key_change_count RECORDS CHANGES FIELDS
// counts them and nothing else. The table has fifteen text fields, each
// the key of one tag; a change locks a record, gives FIELDS of its fields
// (1 or 15) new values and unlocks it. Prints the table layer's system
// calls per change. Uses only the work area's public calls, so it builds
// against the table library of an older commit as well.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/table_bench_data.h"

namespace bench {

constexpr int kTags = 15;

std::string FieldValue(uint32_t record, int field, uint32_t round) {
  return NameOf(record * 31 + static_cast<uint32_t>(field) * 7919 + round * 104729).substr(0, 10);
}

__attribute__((noinline)) void RunChanges(WorkArea& a, uint32_t records, uint32_t changes,
                                          int fields, uint32_t round) {
  for (uint32_t i = 0; i < changes; ++i) {
    const uint32_t recno = 1 + (i * 7 + round) % records;
    Check(a.Goto(recno), "goto");
    plat::Result<bool> locked = a.LockRecord();
    Check(locked.ok() && *locked ? plat::Status::Ok() : plat::Status::Locked("lock"), "lock");
    for (int f = 0; f < fields; ++f) {
      const int field = fields == kTags ? f : static_cast<int>((i + round) % kTags);
      Check(a.Put(field + 1, Value(FieldValue(recno, field, round + i))), "put");
    }
    Check(a.Unlock(), "unlock");
  }
}

}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RECORDS CHANGES FIELDS\n", argv[0]);
    return 2;
  }
  const uint32_t records = static_cast<uint32_t>(std::atoi(argv[1]));
  const uint32_t changes = static_cast<uint32_t>(std::atoi(argv[2]));
  const int fields = std::atoi(argv[3]) == kTags ? kTags : 1;
  const TableEngine e = TableEngine::kFoxCdx;
  const std::filesystem::path p = TablePath(e, "changes");
  std::vector<plat::table::FieldDescriptor> layout;
  for (int f = 0; f < kTags; ++f) layout.push_back({"F" + std::to_string(f + 1), 'C', 10, 0});
  Check(WorkArea::Create(p, layout, e), "create");
  {
    auto a = OpenTable(p, e, ShareMode::kExclusive);
    for (uint32_t r = 1; r <= records; ++r) {
      Check(a->AppendBlank(), "append");
      for (int f = 0; f < kTags; ++f) Check(a->Put(f + 1, Value(FieldValue(r, f, 0))), "put");
    }
    for (int f = 0; f < kTags; ++f) {
      plat::table::IndexCreateOptions o;
      o.tag = "T" + std::to_string(f + 1);
      o.key_expression = "F" + std::to_string(f + 1);
      plat::Result<int> n = a->CreateIndex(o);
      Check(n.ok() ? plat::Status::Ok() : n.status(), "index");
    }
    Check(a->Close(), "close");
  }
  auto a = OpenTable(p, e, ShareMode::kShared);
  // A few changes first, outside the count: caches and maps settle.
  RunChanges(*a, records, 100, fields, 1);
  const uint64_t calls = plat::table::TableFile::SystemCalls();
  RunChanges(*a, records, changes, fields, 2);
  std::printf("calls/op %.3f\n",
              static_cast<double>(plat::table::TableFile::SystemCalls() - calls) / changes);
  Check(a->Close(), "close");
  return 0;
}
