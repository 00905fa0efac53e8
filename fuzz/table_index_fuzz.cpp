// A table with an index file from hostile bytes: the DBF and its NTX (under
// DBFNTX, opened with it) or its own CDX (under FOXCDX). Opens them, then
// changes the key field of some records, appends records and moves the
// keys of the first records to the end (so that leaves split, run low and
// borrow or merge), each change committed and every order checked whole
// after it (fuzz_orders.h): a change reported done that leaves a record
// under no key or two is a finding; so is a table, every change of it
// reported done, that opened again does not hold the records and entries
// its handle closed with. An order the handle kept as it stands (damaged,
// or another program's) is left out of that: the new handle keeps it only
// once a change of its own reaches it.
// Input: flags byte (engine, mode), DBF (length-prefixed), index file (the
// rest).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_orders.h"
#include "platform/base/thread_settings.h"
#include "platform/table/work_area.h"

namespace {

using namespace plat;
using namespace plat::table;

constexpr uint8_t kFlagFox = 0x01;
constexpr uint8_t kFlagExclusive = 0x02;

constexpr RecNo kChanged = 8;  // records whose key field is changed
constexpr int kAppended = 30;  // records appended
constexpr RecNo kMoved = 30;   // first records whose keys move to the end

// A value of field `f`'s type drawn by `n`; `high` ones sort after the
// others.
Value ValueOf(const FieldDescriptor& f, int n, bool high = false) {
  switch (f.type) {
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
      return Value(static_cast<double>(high ? 90000 + n : n));
    case 'D':
    case 'T':
      return Value(Date::FromYmd((high ? 2100 : 1900) + n % 100, 1 + n % 12, 1 + n % 28));
    case 'L':
      return Value(high || n % 2 == 0);
    default:
      return Value((high ? std::string("Z") : std::string(1, static_cast<char>('A' + n % 26))) +
                   std::to_string(n));
  }
}

// Puts `value` into field 1 of record `recno` (0: the one the area stands
// on), commits and checks. `done` stays true while every change is
// reported done.
void Change(WorkArea& a, RecNo recno, const Value& value, bool* whole, bool* done,
            const char* what) {
  if (recno != 0) {
    if (!a.Goto(recno).ok()) return;
    if (a.mode() != ShareMode::kExclusive && !a.LockRecord(recno).value_or(false)) return;
  }
  (void)a.Put(1, value);
  Status s = a.Commit();
  if (s.ok()) s = a.Unlock();
  *done = *done && s.ok();
  fuzz::CheckTableChange(a, whole, s, what);
}

// Each record as `a` reads it, deleted ones too: its deletion byte and the
// bytes of its fields. nullopt when one does not read.
std::optional<std::vector<std::string>> RecordBytes(WorkArea& a) {
  Result<uint32_t> count = a.RecordCount();
  if (!count.ok()) return std::nullopt;
  std::vector<std::string> records;
  for (RecNo recno = 1; recno <= *count; ++recno) {
    if (!a.Goto(recno).ok()) return std::nullopt;
    std::string bytes(1, a.deletion_byte());
    for (int f = 1; f <= a.field_count(); ++f) bytes += a.FieldBytes(f);
    records.push_back(std::move(bytes));
  }
  return records;
}

// Empty when `read` holds the records `written`, else what differs.
std::string RecordsDiffer(const std::vector<std::string>& written,
                          const std::optional<std::vector<std::string>>& read) {
  if (!read) return "a record does not read";
  if (read->size() != written.size()) {
    return std::to_string(read->size()) + " records, not " + std::to_string(written.size());
  }
  for (size_t i = 0; i < written.size(); ++i) {
    if ((*read)[i] != written[i]) return "record " + std::to_string(i + 1) + " differs";
  }
  return {};
}

// The orders `a` follows, not the ones it keeps as they stand.
std::vector<IndexOrder*> Followed(WorkArea& a) {
  std::vector<IndexOrder*> orders;
  for (int number = 1; number <= a.order_count(); ++number) {
    if (a.KeptOrderAt(number) == nullptr) orders.push_back(a.OrderAt(number).index);
  }
  return orders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const bool fox = (flags & kFlagFox) != 0;
  const ShareMode mode = (flags & kFlagExclusive) != 0 ? ShareMode::kExclusive : ShareMode::kShared;
  const auto dbf = fuzz::WriteFile("x.dbf", in.Part());
  for (const char* stale : {"x.dbt", "x.fpt", "x.ntx", "x.cdx"}) {
    std::filesystem::remove(fuzz::Folder() / stale);
  }
  const auto index = fuzz::WriteFile(fox ? "x.cdx" : "x.ntx", in.Rest());
  CurrentSettings() = ThreadSettings();
  OpenOptions o;
  o.path = dbf;
  o.mode = mode;
  o.engine = fox ? TableEngine::kFoxCdx : TableEngine::kDbfNtx;
  if (!fox) o.indexes = {index};  // the CDX of the table's name opens by itself
  Result<std::unique_ptr<WorkArea>> area = WorkArea::Open(o);
  if (!area.ok() || (*area)->field_count() == 0) return 0;
  WorkArea& a = **area;
  const FieldDescriptor field = a.header().fields[0];
  bool whole = CheckOrdersWhole(a, fuzz::kTableCheck).ok();
  bool done = true;
  for (RecNo recno = 1; recno <= kChanged; ++recno) {
    Change(a, recno, ValueOf(field, static_cast<int>(recno * 7)), &whole, &done,
           "a change of a key");
  }
  for (int i = 0; i < kAppended; ++i) {
    if (!a.AppendBlank().ok()) break;
    Change(a, 0, ValueOf(field, 12 + i % 3), &whole, &done, "an append");
  }
  for (RecNo recno = 1; recno <= kMoved; ++recno) {
    Change(a, recno, ValueOf(field, static_cast<int>(recno), true), &whole, &done,
           "a key moved to the end");
  }
  // `whole` speaks of the orders followed: one kept meanwhile was left out.
  if (!done || !whole) return 0;
  // What this handle saw whole is whole on disk: opened again, the table
  // holds the same records, and every order it followed holds what it held.
  const std::optional<std::vector<std::string>> records = RecordBytes(a);
  if (!records) return 0;
  fuzz::Exercised followed;
  for (IndexOrder* order : Followed(a)) followed.models.emplace_back(*order);
  const Status closed = a.Close();
  if (!closed.ok()) return 0;
  area->reset();
  Result<std::unique_ptr<WorkArea>> again = WorkArea::Open(o);
  if (!again.ok()) {
    std::fprintf(stderr, "every change reported done, and the table no longer opens: %s\n",
                 again.status().ToString().c_str());
    std::abort();
  }
  const std::string differs = RecordsDiffer(*records, RecordBytes(**again));
  if (!differs.empty()) {
    std::fprintf(stderr,
                 "every change reported done, and the table opened again does not hold the "
                 "records written: %s\n",
                 differs.c_str());
    std::abort();
  }
  const std::vector<IndexOrder*> orders = Followed(**again);
  for (const fuzz::OrderModel& m : followed.models) {
    if (std::none_of(orders.begin(), orders.end(),
                     [&](IndexOrder* order) { return order->name() == m.name(); })) {
      std::fprintf(stderr,
                   "every change reported done, and order %s of the table opened again is no "
                   "longer followed\n",
                   m.name().c_str());
      std::abort();
    }
  }
  fuzz::CheckReopened(followed, closed, again.status(), orders);
  return 0;
}
