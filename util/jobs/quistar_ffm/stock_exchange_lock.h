#pragma once
// One stock exchange at a time per data root: an import and an export, or
// two of a kind, started from two workstations, by hand beside the night's
// job, share the tables, the local exchange file and the server's
// "<name>.part". Each run takes the data root's exchange lock first
// (platform/os/holder_lock.h, in the protocol folder of the root, so every
// workstation on the root sees it) and holds it to its end. A second run
// waits for it within a bound, then gives up with a German reason that
// names the holder: workstation, user, process and since when.
//
// Thread safety: the calling thread; UI thread (events keep flowing while
// it waits) or an unattended run's main thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/holder_lock.h"

namespace juv {

inline constexpr char kStockExchangeLockFile[] = "_JUV_Bestandsaustausch.LCK";
inline constexpr int kStockExchangeLockWaitSeconds = 120;

struct StockExchangeLockOutcome {
  std::optional<plat::os::HolderLock> lock;  // held until the run ends
  std::string reason;                        // why not, in German; empty when held
};

// Takes the exchange lock of the data root for `job` ("QW_ExportBestand"),
// waiting at most `wait_seconds` for another holder. `show`: the busy light
// says that the run waits.
StockExchangeLockOutcome TakeStockExchangeLock(std::string_view job, int wait_seconds, bool show);

}  // namespace juv
