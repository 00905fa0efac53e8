// A CDX index from hostile bytes: every tag opened, walked both ways,
// sought, checked, and changed by inserts and removes, every tag checked
// after each change and in the file opened again (fuzz_orders.h).
// Input: mode byte, then the CDX file.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_orders.h"
#include "platform/table/cdx_index.h"

using namespace plat;
using namespace plat::table;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const ShareMode mode = (flags & 1) != 0 ? ShareMode::kExclusive : ShareMode::kShared;
  const auto path = fuzz::WriteFile("t.cdx", in.Rest());
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, mode);
  if (!cdx.ok()) return 0;
  fuzz::Exercised run = fuzz::ExerciseOrders((*cdx)->Tags());
  (void)(*cdx)->Verify();
  const Status flushed = (*cdx)->Flush();
  cdx->reset();
  Result<std::unique_ptr<CdxFile>> again = CdxFile::Open(path, mode);
  fuzz::CheckReopened(run, flushed, again.status(),
                      again.ok() ? (*again)->Tags() : std::vector<IndexOrder*>{});
  return 0;
}
