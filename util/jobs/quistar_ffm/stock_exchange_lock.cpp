#include "util/jobs/quistar_ffm/stock_exchange_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "framework/base/busy_light.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "platform/gui/events.h"
#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/date_format.h"

namespace juv {
namespace {

constexpr auto kStockExchangeLockPoll = std::chrono::milliseconds(200);

std::string StockExchangeHolderLine(std::string_view job) {
  const plat::os::LocalTime now = plat::os::Now();
  return "Arbeitsplatz " + plat::os::GetEnv("COMPUTERNAME") + ", Benutzer " +
         plat::os::GetEnv("USERNAME") + ", Prozess " +
         std::to_string(plat::os::CurrentProcessId()) + ", " + std::string(job) + " seit " +
         plat::xbase::Dtoc(now.date) + " " + plat::os::FormatTime(now);
}

// Why the lock file cannot be taken, in words: what stands at its name, else
// what the code says.
std::string LockFileReason(const std::string& path, int code) {
  if (code == -(plat::os::kUnnamedBase + ELOOP)) return "Eine Verknüpfung steht an ihrer Stelle!";
  if (plat::os::DirExists(path)) return "Ein Ordner steht an ihrer Stelle!";
  return FileErrorReason(code);
}

StockExchangeLockOutcome WaitForStockExchangeLock(std::string_view job, int wait_seconds) {
  std::string folder = PublicVars().Tonvera + R"(\ALLGEM\PROT\)";
  (void)plat::os::MakeDirs(folder);
  const std::string path = folder + kStockExchangeLockFile;
  const std::string holder_line = StockExchangeHolderLine(job);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  std::string holder;
  for (;;) {
    plat::os::OsResult<plat::os::HolderLockAttempt> attempt =
        plat::os::HolderLock::TryTake(path, holder_line);
    if (!attempt.ok()) {
      return {.lock = std::nullopt,
              .reason = "Sperrdatei des Bestandsaustauschs nicht anzulegen: " + path +
                        " (Fehler: " + std::to_string(-attempt.code()) + ", " +
                        LockFileReason(path, attempt.code()) + ")"};
    }
    if (attempt->lock) return {.lock = std::move(attempt->lock), .reason = {}};
    if (!attempt->holder.empty()) holder = attempt->holder;
    if (std::chrono::steady_clock::now() >= until) break;
    // A waiting run is no hanging one: it ends by its bound.
    StillBusy();
    std::this_thread::sleep_for(kStockExchangeLockPoll);
  }
  return {.lock = std::nullopt,
          .reason = "Bestandsaustausch läuft bereits auf diesem Datenbestand (" +
                    (holder.empty() ? std::string("Inhaber unbekannt") : holder) +
                    "), nach " + std::to_string(wait_seconds) + " s Warten nicht gestartet"};
}

}  // namespace

StockExchangeLockOutcome TakeStockExchangeLock(std::string_view job, int wait_seconds,
                                               bool show) {
  if (!show || !plat::gui::IsUiThread()) return WaitForStockExchangeLock(job, wait_seconds);
  // From the menu the wait may be long: the window keeps drawing meanwhile.
  StockExchangeLockOutcome outcome = WaitForStockExchangeLock(job, 0);
  if (outcome.lock) return outcome;
  Ampel("ROT", "Warte auf laufenden Bestandsaustausch ...");
  std::thread worker([&] { outcome = WaitForStockExchangeLock(job, wait_seconds); });
  plat::gui::JoinKeepingEventsFlowing(worker);
  return outcome;
}

}  // namespace juv
