#pragma once
// The stock exchange between the two Quistar sites (stock_exchange_file.h):
// QW_ExportBestand writes the Vienna stocks into the exchange file and sends
// it to the FTPS server; QS_ImportBestand fetches it at Frankfurt and stores
// each stock in BEST_ZIVO, with a protocol and the import date in STEXTE.
//
// Show-messages flag: a logical true shows MELDUNG and the busy light (the
// menu); anything else shows nothing (an unattended run): every service is
// called with messages off and every failure is a line in the error log
// file, which is written in both modes. The transfer runs in this process
// (platform/net/ftps_transfer.h): from the menu on a worker thread while
// the UI thread keeps events flowing under the red light, unattended as a
// plain call. The account comes only from the secrets file.
//
// Both return true when the run went to its end: the exit status of an
// unattended run. An article the export leaves out and a stock of the file
// whose edition no article has are noted as left out
// (framework/base/left_out.h), so such a run does not end as a clean one.
// A rerun is safe: a stock equal to the stored one changes nothing.
//
// Thread safety: the calling thread's work areas; UI thread or an
// unattended run's main thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/value.h"
#include "platform/net/ftps_transfer.h"
#include "platform/os/atomic_file.h"
#include "util/jobs/quistar_ffm/stock_exchange_lock.h"

namespace juv {

inline constexpr int kStockExchangeTimeoutSeconds = 60;

// The exchange settings of the main window (Div_Inits).
struct StockExchangeSettings {
  std::string cXChangeQS_Directory{};  // local folder, with its closing "\"
  std::string cXChangeQS_FileName{};   // the same name locally and on the server
  std::string cXChangeQS_Server{};     // "host" or "host:port"
  std::string cXChangeQS_CAFile{};     // trusted authorities; empty: the system's store
  // The bound of a silent or slow server: connection, each command's
  // answer, the low-speed time.
  int timeout_seconds = kStockExchangeTimeoutSeconds;
  int lock_wait_seconds = kStockExchangeLockWaitSeconds;  // for another run of the root
};

// The longest a setting may make either bound.
inline constexpr int kStockExchangeMaxSeconds = 3600;

// A setting's seconds: whole seconds from `lowest` to kStockExchangeMaxSeconds,
// else `fallback`.
int StockExchangeSeconds(double setting, int fallback, int lowest);

// How long an import waits for a record another program holds.
inline constexpr int kStockRecordLockWaitSeconds = 10;

// The secrets-file entry of the server account, "user:password".
inline constexpr char kStockExchangeAccount[] = "cXChangeQS_Account";
inline constexpr char kImportProtocolPath[] = R"(C:\Temp\ImportBestand_Zivo.txt)";

// The text file the two methods write: the exchange file on export, the
// protocol on import. One file at a time.
class StockExchangeProtocol {
 public:
  StockExchangeProtocol() = default;
  ~StockExchangeProtocol();
  StockExchangeProtocol(const StockExchangeProtocol&) = delete;
  StockExchangeProtocol& operator=(const StockExchangeProtocol&) = delete;

  // "CREATE" (text: the path), "WRITE" (text + CR LF, unchanged; buffered),
  // "CLOSE";
  // any other mode does nothing and answers true. A failed write is kept
  // and reported by "CLOSE" (false, `error` says which file).
  [[nodiscard]] bool Protokoll(std::string_view mode, std::string_view text, std::string& error,
                               bool show_messages);
  // In place of "CREATE": a temporary file of this run's own beside
  // `target` (a name no other run takes, locked while it lives), written by
  // "WRITE" and checked by "CLOSE"; Commit puts it in the target's place,
  // and without Commit it goes. False when it cannot be made (error_code()).
  [[nodiscard]] bool CreateBeside(std::string_view target);
  // REQUIRES: CreateBeside, then "CLOSE" answered true.
  [[nodiscard]] bool Commit();
  // The error number (FError) of the first failed create, write or close
  // since "CREATE"; 0 when none failed or the system named none.
  int error_code() const { return error_code_; }

  int nProtokoll_Handle = -1;

 private:
  bool Flush();
  void NoteError();

  std::string path_;
  std::optional<plat::os::AtomicFile> temp_;  // CreateBeside's file until Commit
  std::string pending_;  // lines not yet written: one write per 64 KB
  bool write_failed_ = false;
  int error_code_ = 0;
};

// The transfer, replaceable for benchmarks: `upload` sends the local file
// `local` as `remote`, otherwise fetches `remote` into `local`. The
// replacement needs no server or account. Empty: FTPS (the default).
// Returns the one it replaces.
using StockTransfer = std::function<plat::net::FtpsResult(bool upload, const std::string& local,
                                                          const std::string& remote)>;
StockTransfer SetStockTransfer(StockTransfer transfer);

bool QW_ExportBestand(const StockExchangeSettings& settings,
                      const std::optional<plat::Value>& show_messages = std::nullopt);
bool QS_ImportBestand(const StockExchangeSettings& settings,
                      const std::optional<plat::Value>& show_messages = std::nullopt);

}  // namespace juv
