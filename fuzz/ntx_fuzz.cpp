// An NTX index from hostile bytes: opened shared or exclusive, walked both
// ways, sought, counted, and changed by an insert and a remove.
// Input: mode byte, then the NTX file.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/table/ntx_index.h"

namespace {

using namespace plat;
using namespace plat::table;

constexpr int kMaxSteps = 5000;

void Walk(IndexOrder& order) {
  Result<RecNo> r = order.First();
  for (int steps = 0; steps < kMaxSteps && r.ok() && *r != 0; ++steps) r = order.Next();
  r = order.Last();
  for (int steps = 0; steps < kMaxSteps && r.ok() && *r != 0; ++steps) r = order.Prev();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const ShareMode mode = (flags & 1) != 0 ? ShareMode::kExclusive : ShareMode::kShared;
  const auto path = fuzz::WriteFile("t.ntx", in.Rest());
  Result<std::unique_ptr<IndexOrder>> order = OpenNtx(path, mode);
  if (!order.ok()) return 0;
  IndexOrder& o = **order;
  Walk(o);
  (void)o.Seek("1", false);
  (void)o.Seek("1", true);
  (void)o.Count();
  const std::string key(static_cast<size_t>(o.key_length()), 'M');
  for (RecNo recno = 1; recno <= 40; ++recno) (void)o.Insert(key, recno);
  (void)o.Locate(key, 3);
  (void)o.Next();
  for (RecNo recno = 1; recno <= 40; recno += 2) (void)o.Remove(key, recno);
  Walk(o);
  (void)o.Flush();
  return 0;
}
