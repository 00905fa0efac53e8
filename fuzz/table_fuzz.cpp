// A table from hostile bytes: the DBF and its memo file (DBT under DBFNTX,
// FPT under FOXCDX). Opens it, reads every field of every record (memos
// included) in each direction, then changes the first record.
// Input: engine and mode byte, DBF (length-prefixed), memo file (the rest).

#include <cstdint>

#include "fuzz/fuzz_files.h"
#include "platform/base/thread_settings.h"
#include "platform/table/work_area.h"

namespace {

using namespace plat;
using namespace plat::table;

constexpr int kMaxSteps = 2000;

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
  const bool fox = (flags & 1) != 0;
  const ShareMode mode = (flags & 2) != 0 ? ShareMode::kExclusive : ShareMode::kShared;
  const auto dbf = fuzz::WriteFile("t.dbf", in.Part());
  std::filesystem::remove(fuzz::Folder() / (fox ? "t.dbt" : "t.fpt"));
  fuzz::WriteFile(fox ? "t.fpt" : "t.dbt", in.Rest());
  CurrentSettings() = ThreadSettings();
  Result<std::unique_ptr<WorkArea>> area =
      WorkArea::Open({dbf, "", mode, fox ? TableEngine::kFoxCdx : TableEngine::kDbfNtx, {}});
  if (!area.ok()) return 0;
  Walk(**area);
  if ((*area)->GoTop().ok() && !(*area)->eof() && (*area)->LockRecord().value_or(false)) {
    for (int i = 1; i <= (*area)->field_count(); ++i) {
      (void)(*area)->Put(i, SampleOf((*area)->header().fields[i - 1]));
    }
    (void)(*area)->Unlock();
    ReadAll(**area);
  }
  if ((*area)->AppendBlank().ok()) (void)(*area)->Put(1, SampleOf((*area)->header().fields[0]));
  (void)(*area)->Close();
  return 0;
}
