// A table from hostile bytes: the DBF and its memo file (DBT under DBFNTX,
// FPT under FOXCDX). Opens it, reads every field of every record (memos
// included) in each direction, then changes the first record and appends
// one. With a key field named, an order on it is made first (an NTX, or a
// tag of the table's own CDX) and checked whole after each change
// (fuzz_orders.h).
// Input: flags byte (engine, mode, key field), DBF (length-prefixed), memo
// file (the rest).

#include <cstdint>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_orders.h"
#include "platform/base/thread_settings.h"
#include "platform/table/work_area.h"

namespace {

using namespace plat;
using namespace plat::table;

constexpr int kMaxSteps = 2000;

// Flags byte.
constexpr uint8_t kFlagFox = 0x01;
constexpr uint8_t kFlagExclusive = 0x02;
constexpr int kKeyFieldShift = 2;  // three bits: 0 no order, else the field keyed
constexpr uint8_t kKeyFieldMask = 0x07;

void ReadAll(WorkArea& area) {
  for (int i = 1; i <= area.field_count(); ++i) (void)area.Get(i);
  (void)area.deleted();
}

void Walk(WorkArea& area) {
  if (!area.GoTop().ok()) return;
  for (int steps = 0; steps < kMaxSteps && !area.eof(); ++steps) {
    ReadAll(area);
    if (!area.Skip(1).ok()) return;
  }
  if (!area.GoBottom().ok()) return;
  for (int steps = 0; steps < kMaxSteps && !area.bof(); ++steps) {
    ReadAll(area);
    if (!area.Skip(-1).ok()) return;
  }
}

Value SampleOf(const FieldDescriptor& f) {
  switch (f.type) {
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
      return Value(7.0);
    case 'D':
    case 'T':
      return Value(Date::FromYmd(2024, 2, 29));
    case 'L':
      return Value(true);
    default:
      return Value(std::string("fuzz text that is longer than most fields"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const bool fox = (flags & kFlagFox) != 0;
  const ShareMode mode = (flags & kFlagExclusive) != 0 ? ShareMode::kExclusive : ShareMode::kShared;
  const int key_field = (flags >> kKeyFieldShift) & kKeyFieldMask;
  const auto dbf = fuzz::WriteFile("t.dbf", in.Part());
  for (const char* stale : {"t.dbt", "t.fpt", "t.ntx", "t.cdx"}) {
    std::filesystem::remove(fuzz::Folder() / stale);
  }
  fuzz::WriteFile(fox ? "t.fpt" : "t.dbt", in.Rest());
  CurrentSettings() = ThreadSettings();
  Result<std::unique_ptr<WorkArea>> area =
      WorkArea::Open({dbf, "", mode, fox ? TableEngine::kFoxCdx : TableEngine::kDbfNtx, {}});
  if (!area.ok()) return 0;
  WorkArea& a = **area;
  if (key_field >= 1 && key_field <= a.field_count()) {
    IndexCreateOptions o;
    if (!fox) o.file = fuzz::Folder() / "t.ntx";
    o.tag = "T";
    o.key_expression = a.header().fields[key_field - 1].name;
    (void)a.CreateIndex(o);
  }
  bool whole = CheckOrdersWhole(a, fuzz::kTableCheck).ok();
  Walk(a);
  if (a.GoTop().ok() && !a.eof() && a.LockRecord().value_or(false)) {
    for (int i = 1; i <= a.field_count(); ++i) {
      (void)a.Put(i, SampleOf(a.header().fields[i - 1]));
    }
    fuzz::CheckTableChange(a, &whole, a.Unlock(), "a change of the first record");
    ReadAll(a);
  }
  if (a.AppendBlank().ok()) {
    (void)a.Put(1, SampleOf(a.header().fields[0]));
    Status s = a.Commit();
    if (s.ok()) s = a.Unlock();
    fuzz::CheckTableChange(a, &whole, s, "an append");
  }
  (void)a.Close();
  return 0;
}
