// A CDX index from hostile bytes: every tag opened, walked both ways,
// sought, checked, and changed by inserts and removes.
// Input: mode byte, then the CDX file.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/table/cdx_index.h"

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
  const auto path = fuzz::WriteFile("t.cdx", in.Rest());
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, mode);
  if (!cdx.ok()) return 0;
  for (IndexOrder* tag : (*cdx)->Tags()) {
    Walk(*tag);
    (void)tag->Seek("1", false);
    (void)tag->Seek("1", true);
    (void)tag->Count();
    const std::string key(static_cast<size_t>(tag->key_length()), 'M');
    for (RecNo recno = 1; recno <= 40; ++recno) (void)tag->Insert(key, recno);
    (void)tag->Locate(key, 3);
    for (RecNo recno = 1; recno <= 40; recno += 2) (void)tag->Remove(key, recno);
    Walk(*tag);
  }
  (void)(*cdx)->Verify();
  (void)(*cdx)->Flush();
  return 0;
}
