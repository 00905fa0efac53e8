// An NTX index from hostile bytes: opened shared or exclusive, walked both
// ways, sought, counted, and changed by inserts and removes, checked after
// each change and in the file opened again (fuzz_orders.h).
// Input: mode byte, then the NTX file.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_orders.h"
#include "platform/table/ntx_index.h"

using namespace plat;
using namespace plat::table;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const ShareMode mode = (flags & 1) != 0 ? ShareMode::kExclusive : ShareMode::kShared;
  const auto path = fuzz::WriteFile("t.ntx", in.Rest());
  Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, mode);
  if (!order.ok()) return 0;
  fuzz::Exercised run = fuzz::ExerciseOrders({order->get()});
  const Status flushed = (*order)->Flush();
  order->reset();
  Result<std::unique_ptr<IndexOrder>> again = OpenNtx(path, mode);
  fuzz::CheckReopened(
      run, flushed, again.status(),
      again.ok() ? std::vector<IndexOrder*>{again->get()} : std::vector<IndexOrder*>{});
  return 0;
}
