#include "util/jobs/quistar_ffm/stock_exchange.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/secrets_file.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "framework/util/low_level_file.h"
#include "framework/util/starters.h"
#include "platform/base/runtime_error.h"
#include "platform/gui/events.h"
#include "platform/net/ftps_transfer.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/report_file.h"
#include "util/jobs/quistar_ffm/stock_exchange_file.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::net::FtpsFailure;
using plat::net::FtpsResult;

constexpr char kStockExchangeVartik[] = "VARTIK";
constexpr char kStexte[] = "STEXTE_XS";

bool FlagOf(const std::optional<plat::Value>& flag) {
  return flag && flag->IsLogical() && flag->AsLogical();
}

std::string Count(double n) { return xb::Transform(plat::Value(n), "@E 999,999"); }

// A stock as wide as its field allows, with thousands marks: "@E 9,999,999,999"
// for ten digits (a "-" takes the place of one).
std::string StockPicture(int digits) {
  std::string picture = "@E ";
  for (int left = digits; left > 0; --left) {
    picture += '9';
    if (left > 1 && (left - 1) % 3 == 0) picture += ',';
  }
  return picture;
}

void Log(const std::string& text) { JUV_SYSLOG(plat::Value(text), kErrorLogFile); }

// With messages off an error box is not shown, but its lines are the
// reason a failing end names, as when it is.
void Show(bool show, std::vector<std::string> lines, int picture) {
  if (show) {
    MELDUNG({.lines = std::move(lines), .picture = picture});
  } else if (picture == kPictureError) {
    NoteUnshownError(std::move(lines));
  }
}

void Close(const char* alias) { (void)plat::table::CurrentTableContext().Close(alias); }

plat::table::WorkArea* Area(const char* alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

// The account from the secrets file, split at its first colon; the reason
// when there is none.
std::optional<std::string> LoadAccount(plat::net::FtpsEndpoint& endpoint) {
  plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
  if (!secrets.ok()) return "Geheimnisdatei nicht lesbar (" + secrets.status().message() + ")";
  plat::Result<plat::Secret> account = secrets->Get(kStockExchangeAccount);
  if (!account.ok()) {
    return std::string(kStockExchangeAccount) + " fehlt in der Geheimnisdatei";
  }
  plat::AddSecretToRedact(*account);
  const std::string_view both = account->Reveal();
  const size_t colon = both.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return std::string(kStockExchangeAccount) + " ist nicht Benutzer:Passwort";
  }
  endpoint.user = std::string(both.substr(0, colon));
  endpoint.password = plat::Secret(std::string(both.substr(colon + 1)));
  if (!endpoint.password.empty()) plat::AddSecretToRedact(endpoint.password);
  return std::nullopt;
}

std::mutex g_transfer_mutex;
StockTransfer g_transfer;  // guarded by g_transfer_mutex; empty: FTPS

// Runs the transfer: from the menu on a worker thread while events keep
// flowing under the red light, unattended as a plain call.
FtpsResult Transfer(const StockExchangeSettings& settings, bool show, const std::string& hint,
                    bool upload, const std::string& local) {
  const std::string& remote = settings.cXChangeQS_FileName;
  StockTransfer replacement;
  {
    std::lock_guard<std::mutex> lock(g_transfer_mutex);
    replacement = g_transfer;
  }
  // A download larger than any exchange file stops as soon as it is.
  // A running transfer ends by its own bounds: a watchdog of the run counts
  // it as progress.
  const long bound = settings.timeout_seconds;
  plat::net::FtpsEndpoint endpoint{.server = settings.cXChangeQS_Server,
                                   .ca_file = settings.cXChangeQS_CAFile,
                                   .connect_timeout = bound,
                                   .low_speed_seconds = bound,
                                   .response_timeout = bound,
                                   .max_download_bytes = kMaxStockFileBytes,
                                   .on_activity = [] { StillBusy(); }};
  std::function<FtpsResult()> work;
  if (replacement) {
    work = [&] { return replacement(upload, local, remote); };
  } else {
    if (xb::AllTrim(settings.cXChangeQS_Server).empty()) {
      return {FtpsFailure::kSetting, "cXChangeQS_Server nicht gesetzt"};
    }
    if (std::optional<std::string> missing = LoadAccount(endpoint)) {
      return {FtpsFailure::kSetting, *missing};
    }
    work = [&] {
      return upload ? plat::net::FtpsUpload(endpoint, local, remote)
                    : plat::net::FtpsDownload(endpoint, remote, local);
    };
  }
  if (!show) return work();
  Ampel("ROT", hint);
  FtpsResult result;
  std::thread worker([&] { result = work(); });
  if (plat::gui::IsUiThread()) {
    plat::gui::JoinKeepingEventsFlowing(worker);
  } else {
    worker.join();
  }
  return result;
}

// Why a transfer failed, as lines for the box: a local file that could not
// be written (download) or read (upload) with its error number and reason,
// as every file of the system is named; else the transfer's own reason.
std::vector<std::string> TransferFailure(const FtpsResult& result, bool upload) {
  if (result.failure != FtpsFailure::kLocalFile) return {result.message};
  return {upload ? "Fehler beim Lesen der Datei:" : "Fehler beim Schreiben der Datei:",
          result.local_file, "Fehler: " + std::to_string(ShownErrorCode(result.local_code)),
          FileErrorReason(result.local_code)};
}

// The lines of a box as one entry of the error log.
std::string OneLine(const std::vector<std::string>& lines) {
  std::string line;
  for (const std::string& l : lines) line += (line.empty() ? "" : " ") + l;
  return line;
}

// Another run of the root holds the exchange: this one does nothing.
bool NotStarted(const char* job, const std::string& reason, bool show) {
  const std::string head = std::string(job) + ": Bestandsaustausch nicht gestartet!";
  Log(head + " " + reason);
  Show(show, {head, reason}, kPictureError);
  return false;
}

// A record another workstation has locked for a moment does not fail the
// import: every run, from the menu or without a user, waits for it within
// one bound (events keep flowing on the UI thread), so that juv_util's job
// and its test run alike. From the menu SATZSPERRE then names the holder.
bool LockStockRecord(const char* alias, bool show) {
  if (SATZSPERRE(alias, false)) return true;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(kStockRecordLockWaitSeconds);
  bool locked = false;
  const auto attempt = [&] {
    StillBusy();  // a waiting run is no hanging one: it ends by its bound
    locked = SATZSPERRE(alias, false);
    return locked || std::chrono::steady_clock::now() >= until;
  };
  if (show && plat::gui::IsUiThread()) {
    plat::gui::WaitKeepingEventsFlowing(attempt);
  } else {
    while (!attempt()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (locked) return true;
  return show && SATZSPERRE(alias, true);
}

std::string FileAndLine(const std::string& path, int line) {
  return "Datei: " + path + " Zeile: " + std::to_string(line);
}

}  // namespace

int StockExchangeSeconds(double setting, int fallback, int lowest) {
  if (!(setting >= lowest && setting <= kStockExchangeMaxSeconds)) return fallback;
  return static_cast<int>(setting);
}

StockTransfer SetStockTransfer(StockTransfer transfer) {
  std::lock_guard<std::mutex> lock(g_transfer_mutex);
  std::swap(g_transfer, transfer);
  return transfer;
}

void StockExchangeProtocol::NoteError() {
  if (error_code_ == 0) error_code_ = FError();
}

bool StockExchangeProtocol::Flush() {
  if (temp_) {
    if (!temp_->Append(pending_).ok() && !write_failed_) {
      error_code_ = temp_->status().code();
      write_failed_ = true;
    }
    pending_.clear();
    return !write_failed_;
  }
  if (nProtokoll_Handle < 0 || FWrite(nProtokoll_Handle, pending_) != pending_.size()) {
    if (nProtokoll_Handle >= 0 && !write_failed_) NoteError();
    write_failed_ = true;
  }
  pending_.clear();
  return !write_failed_;
}

StockExchangeProtocol::~StockExchangeProtocol() {
  if (nProtokoll_Handle >= 0) (void)FClose(nProtokoll_Handle);
}

bool StockExchangeProtocol::Protokoll(std::string_view mode, std::string_view text,
                                      std::string& error, bool show_messages) {
  if (mode == "CREATE") {
    const std::string path(text);
    error_code_ = 0;
    if (!JUV_FILEDELETE(path, show_messages)) {
      error = "Fehler beim Löschen der Zieldatei: " + path;
      return false;
    }
    nProtokoll_Handle = FCreate(path);
    if (nProtokoll_Handle < 0) {
      NoteError();
      error = "Fehler bei Anlage der Zieldatei: " + path;
      return false;
    }
    path_ = path;
    write_failed_ = false;
    return true;
  }
  if (mode == "WRITE") {
    constexpr size_t kChunk = 64 * 1024;
    pending_.append(text);
    pending_.append("\r\n");
    if (pending_.size() >= kChunk) (void)Flush();
    return true;
  }
  if (mode == "CLOSE") {
    if (temp_) {
      if (!Flush()) {
        error = "Fehler beim Schreiben der Zieldatei: " + path_;
        return false;
      }
      return true;
    }
    const bool flushed = Flush();
    const bool was_open = nProtokoll_Handle >= 0;
    const bool closed = was_open && FClose(nProtokoll_Handle) && flushed;
    if (was_open && !closed) NoteError();
    nProtokoll_Handle = -1;
    if (!closed || write_failed_) {
      error = "Fehler beim Schreiben der Zieldatei: " + path_;
      return false;
    }
    return true;
  }
  return true;
}

bool StockExchangeProtocol::CreateBeside(std::string_view target) {
  error_code_ = 0;
  write_failed_ = false;
  pending_.clear();
  path_ = std::string(target);
  plat::os::OsResult<plat::os::AtomicFile> created = plat::os::AtomicFile::Create(
      plat::os::HostPath(target), {}, plat::os::TempLock::kHeld);
  if (!created.ok()) {
    error_code_ = created.code();
    return false;
  }
  temp_.emplace(std::move(created).value());
  return true;
}

bool StockExchangeProtocol::Commit() {
  if (!temp_) return false;
  const plat::os::OsStatus committed = temp_->Commit(plat::os::IfExists::kReplace);
  temp_.reset();
  if (!committed.ok()) {
    error_code_ = committed.code();
    return false;
  }
  return true;
}

bool QW_ExportBestand(const StockExchangeSettings& settings,
                      const std::optional<plat::Value>& show_messages) {
  const bool show = FlagOf(show_messages);
  const std::string local = settings.cXChangeQS_Directory + settings.cXChangeQS_FileName;
  const StockExchangeLockOutcome exclusive =
      TakeStockExchangeLock("QW_ExportBestand", settings.lock_wait_seconds, show);
  if (!exclusive.lock) return NotStarted("QW_ExportBestand", exclusive.reason, show);
  if (!JUV_USE("VARTIK", kStockExchangeVartik,
               {"VARTIKK1", "VARTIKK2", "VARTIKK3", "VARTIKK4", "VARTIKK5", "VARTIKK6", "VARTIKK7",
                "VARTIKK8", "VARTIKK9"},
               "READONLY", PublicVars().Tonvera + R"(\ABTVERT\DATEN\)", show)) {
    Show(show, {"QW_ExportBestand: Open VARTIK gescheitert!"}, kPictureError);
    Log("QW_ExportBestand: Open VARTIK gescheitert!");
    return false;
  }
  struct CloseVartik {
    ~CloseVartik() { Close(kStockExchangeVartik); }
  } close_vartik;

  // Written beside its final name under a name of this run's own and
  // renamed when complete: a failed write never leaves half a file to be
  // sent, and no other run writes into it.
  StockExchangeProtocol file;
  std::string error;
  const auto fail_build_lines = [&](std::vector<std::string> reason) {
    Log("QW_ExportBestand: Fehler Aufbau Exportdatei!\r\n" + OneLine(reason));
    reason.insert(reason.begin(), "QW_ExportBestand: Fehler Aufbau Exportdatei!");
    Show(show, std::move(reason), kPictureError);
    return false;
  };
  const auto fail_build = [&](const std::string& reason) { return fail_build_lines({reason}); };
  // The exchange file that cannot be written is named as every file of the
  // system, with its error number and reason; its temporary file is only
  // the way there.
  const auto fail_file = [&](int code) {
    if (code == 0) return fail_build_lines({"Fehler beim Schreiben der Datei:", local});
    return fail_build_lines({"Fehler beim Schreiben der Datei:", local,
                             "Fehler: " + std::to_string(ShownErrorCode(code)),
                             FileErrorReason(code)});
  };
  if (!plat::net::IsAcceptableRemoteName(settings.cXChangeQS_FileName)) {
    return fail_build("Dateiname ungültig: " + settings.cXChangeQS_FileName);
  }
  if (!file.CreateBeside(local)) return fail_file(file.error_code());
  (void)file.Protokoll("WRITE", CONV_BEDINGT_TOANSICP(StockFileHeader(xb::Dtoc(plat::os::Today()))),
                       error, show);

  plat::table::WorkArea* vartik = Area(kStockExchangeVartik);
  const std::optional<int> artnr_field = vartik->FieldPosition("ARTNR_FFM");
  const std::optional<int> b1_field = vartik->FieldPosition("BESTAND_1");
  const std::optional<int> b2_field = vartik->FieldPosition("BESTAND_2");
  if (!artnr_field || !b1_field || !b2_field) {
    (void)file.Protokoll("CLOSE", "", error, show);
    return fail_build("VARTIK: Feld ARTNR_FFM, BESTAND_1 oder BESTAND_2 fehlt");
  }
  // The tables' code page to 1252 as a byte table, made once from the
  // conversion itself: a line is converted in place in the reused buffer.
  const CharsetSettings charset = GetCharsetSettings();
  char to_ansi[256];
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    to_ansi[b] = CONV_BEDINGT_TOANSICP(std::string_view(&c, 1), charset)[0];
  }
  std::string line;
  double count = 0;
  int left_out = 0;  // articles whose Frankfurt number cannot stand in a line
  // From the top of the ninth order, not from a seek on nineteen blanks and
  // "1": a number with a leading control character, or a single character
  // below "1", sorts before that key and would be missed without a trace.
  // An article without a Frankfurt number is no article of the exchange.
  if (!vartik->SetOrder(9).ok() || !vartik->GoTop().ok()) {
    (void)file.Protokoll("CLOSE", "", error, show);
    return fail_build("VARTIK: Lesefehler");
  }
  while (!vartik->eof()) {
    if (vartik->FieldBytes(*artnr_field).find_first_not_of(' ') == std::string_view::npos) {
      if (!vartik->Skip().ok()) {
        (void)file.Protokoll("CLOSE", "", error, show);
        return fail_build("VARTIK: Lesefehler");
      }
      continue;
    }
    ++count;
    if (show && static_cast<long long>(count) % 100 == 0) {
      Ampel("ROT", "Export: " + xb::AllTrim(Count(count)));
      // The light lets events run, which may select another area.
      (void)plat::table::CurrentTableContext().Select(kStockExchangeVartik);
    }
    plat::Result<plat::Value> b1 = vartik->Get(*b1_field);
    plat::Result<plat::Value> b2 = vartik->Get(*b2_field);
    if (!b1.ok() || !b2.ok()) {
      (void)file.Protokoll("CLOSE", "", error, show);
      return fail_build("VARTIK: Lesefehler");
    }
    const std::string_view artnr_ffm = vartik->FieldBytes(*artnr_field);
    if (IsExportableArtnr(artnr_ffm)) {
      line.clear();
      AppendStockFileLine(line, artnr_ffm, b1->AsNumber() + b2->AsNumber());
      for (char& c : line) c = to_ansi[static_cast<unsigned char>(c)];
      (void)file.Protokoll("WRITE", line, error, show);
    } else {
      // Frankfurt would read the rest of the number as a line of its own,
      // the stock of another edition.
      ++left_out;
      const std::optional<int> artikelnr_field = vartik->FieldPosition("ARTIKELNR");
      const std::string reason =
          "QW_ExportBestand: ARTNR_FFM mit Tabulator oder Zeilenumbruch, Artikel ausgelassen: " +
          (artikelnr_field ? xb::AllTrim(vartik->FieldBytes(*artikelnr_field))
                           : "Satz " + std::to_string(vartik->recno()));
      Log(reason);
      NoteLeftOut(reason);
    }
    if ((vartik->order() != 9 && !vartik->SetOrder(9).ok()) || !vartik->Skip().ok()) {
      (void)file.Protokoll("CLOSE", "", error, show);
      return fail_build("VARTIK: Lesefehler");
    }
  }
  if (!file.Protokoll("CLOSE", "", error, show) || !file.Commit()) {
    return fail_file(file.error_code());
  }

  const FtpsResult sent =
      Transfer(settings, show, "Upload: " + settings.cXChangeQS_FileName, true, local);
  if (show) Ampel("GRÜN");
  if (!sent.ok()) {
    std::vector<std::string> lines = TransferFailure(sent, true);
    Log("QW_ExportBestand: Fehler beim Kopieren per FTPS!: " + OneLine(lines));
    lines.insert(lines.begin(), "Fehler beim kopieren der Bestandsdatei per FTPS!");
    Show(show, std::move(lines), kPictureError);
    return false;
  }
  std::vector<std::string> done = {"Exportdatei erfolgreich aufgebaut:", local};
  if (left_out > 0) {
    done.push_back("Artikel ausgelassen (ARTNR_FFM ungültig): " + std::to_string(left_out) +
                   ", siehe Fehlerprotokoll");
  }
  Show(show, std::move(done), kPictureInfo);
  return true;
}

bool QS_ImportBestand(const StockExchangeSettings& settings,
                      const std::optional<plat::Value>& show_messages) {
  const bool show = FlagOf(show_messages);
  const std::string local = settings.cXChangeQS_Directory + settings.cXChangeQS_FileName;
  const StockExchangeLockOutcome exclusive =
      TakeStockExchangeLock("QS_ImportBestand", settings.lock_wait_seconds, show);
  if (!exclusive.lock) return NotStarted("QS_ImportBestand", exclusive.reason, show);
  if (!JUV_USE("VARTIK", kStockExchangeVartik,
               {"VARTIKK1", "VARTIKK2", "VARTIKK3", "VARTIKK4", "VARTIKK5", "VARTIKK6", "VARTIKK7",
                "VARTIKK8"},
               "SHARED", PublicVars().Tonvera + R"(\ABTVERT\DATEN\)", show)) {
    Show(show, {"QS_ImportBestand: Open VARTIK gescheitert!"}, kPictureError);
    Log("QS_ImportBestand: Open VARTIK gescheitert!");
    return false;
  }
  struct CloseVartik {
    ~CloseVartik() { Close(kStockExchangeVartik); }
  } close_vartik;
  if (!JUV_USE("STEXTE", kStexte, {"STEXTEK1"}, "SHARED",
               PublicVars().Tonvera + R"(\ALLGEM\DATEN\)", show)) {
    Show(show, {"QS_ImportBestand: Open STEXTE gescheitert!"}, kPictureError);
    Log("QS_ImportBestand: Open STEXTE gescheitert!");
    return false;
  }
  struct CloseStexte {
    ~CloseStexte() { Close(kStexte); }
  } close_stexte;
  const auto green = [show] {
    if (show) Ampel("GRÜN");
  };

  // Only what this run fetched is read: the download replaces the local
  // file only when complete, and a failed one ends the run here.
  const FtpsResult fetched =
      Transfer(settings, show, "Download: " + settings.cXChangeQS_FileName, false, local);
  if (fetched.failure == FtpsFailure::kRemoteMissing) {
    Show(show, {"Keine Datei vom FTP-Server kopiert!", fetched.message}, kPictureError);
    Log("QS_ImportBestand: Keine Datei vom FTP-Server kopiert!: " + fetched.message);
    green();
    return false;
  }
  if (!fetched.ok()) {
    std::vector<std::string> lines = TransferFailure(fetched, false);
    Log("QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: " + OneLine(lines));
    lines.insert(lines.begin(), "Fehler beim kopieren der Bestandsdatei vom FTP-Server!");
    Show(show, std::move(lines), kPictureError);
    green();
    return false;
  }
  std::string bytes;
  if (const StockFileRead read = ReadStockFile(local, bytes); read != StockFileRead::kOk) {
    if (read == StockFileRead::kTooBig) {
      Show(show, {std::string(kStockFileTooBig), "Datei: " + local}, kPictureError);
      Log("QS_ImportBestand: " + std::string(kStockFileTooBig) + " Datei: " + local);
    } else {
      Show(show, {"Fehler beim Lesen der Bestandsdatei!", local}, kPictureError);
      Log("QS_ImportBestand: Fehler beim Lesen der Bestandsdatei: " + local);
    }
    green();
    return false;
  }

  plat::table::WorkArea* vartik = Area(kStockExchangeVartik);
  const std::optional<int> edition_field = vartik->FieldPosition("EDITION");
  const std::optional<int> stock_field = vartik->FieldPosition("BEST_ZIVO");
  if (!edition_field || !stock_field || !vartik->FieldPosition("ARTIKELNR")) {
    Show(show, {"QS_ImportBestand: Open VARTIK gescheitert!"}, kPictureError);
    Log("QS_ImportBestand: Open VARTIK gescheitert!");
    green();
    return false;
  }
  const int edition_width = vartik->header().fields[*edition_field - 1].length;
  const int stock_width = vartik->header().fields[*stock_field - 1].length;
  const std::string stock_picture = StockPicture(stock_width);

  // The whole file is checked before anything is written.
  const StockFileCheck check = ParseStockFile(bytes, stock_width);
  if (!check.ok) {
    Show(show, {check.message, "Datei: " + local, "Zeile: " + std::to_string(check.line)},
         kPictureError);
    Log("QS_ImportBestand: " + check.message + " " + FileAndLine(local, check.line));
    green();
    return false;
  }

  const std::string date_text = CONV_BEDINGT_TOOEMCP(check.date_text);

  StockExchangeProtocol protocol;
  std::string error;
  if (!protocol.Protokoll("CREATE", kImportProtocolPath, error, show)) {
    Show(show, {"QS_ImportBestand: Fehler Aufbau Protokolldatei!", error}, kPictureError);
    Log("QS_ImportBestand: Fehler Aufbau Protokolldatei!\r\n" + error);
    green();
    return false;
  }
  (void)protocol.Protokoll("WRITE", "Aktualierung Bestände Zivo vom: " + date_text, error,
                           show);

  bool complete = true;
  double updates = 0;
  double errors = 0;
  const CharsetSettings charset = GetCharsetSettings();
  ForEachStockLine(bytes, stock_width, [&](const StockFileLineData& line) {
    if (show && line.line % 100 == 0) {
      Ampel("ROT", "Vearbeite: " + Count(line.line) + " Updates: " + Count(updates));
    }
    // Only the edition is text: converted line by line as the tables hold it.
    const std::string edition = CONV_BEDINGT_TOOEMCP(line.edition, charset);
    const std::string stock_text =
        xb::Transform(plat::Value(static_cast<double>(line.stock)), stock_picture);
    const std::string key = xb::PadR(edition, edition_width);
    // A blank edition, or one longer than the field, is no edition of this
    // site: sought as it is, or cut, it would find an article without an
    // edition or another article.
    const size_t length = xb::Trim(edition).size();
    const bool no_edition = length == 0 || static_cast<int>(length) > edition_width;
    if (!no_edition) (void)LESEN(kStockExchangeVartik, 4, plat::Value(key));
    if (no_edition || vartik->eof() || vartik->FieldBytes(*edition_field) != key) {
      // A stock the file brings and no article takes.
      const std::string reason =
          "QS_ImportBestand: ungültige Editionsnummer im Wiener Artikelstamm: " + edition;
      Log(reason);
      NoteLeftOut(reason);
      (void)protocol.Protokoll("WRITE",
                               "Artikel: " + std::string(10, ' ') + " Edition: " + edition +
                                   " Bestand: " + stock_text +
                                   " Update gescheitert / Editionsnummer unbekannt!",
                               error, show);
      ++errors;
      return;
    }
    const std::string artikelnr(vartik->FieldBytes(*vartik->FieldPosition("ARTIKELNR")));
    plat::Result<plat::Value> stored = vartik->Get(*stock_field);
    if (stored.ok() && stored->AsNumber() == static_cast<double>(line.stock)) return;
    (void)plat::table::CurrentTableContext().Select(kStockExchangeVartik);
    bool written = LockStockRecord(kStockExchangeVartik, show);
    if (written) {
      written = vartik->Put(*stock_field, plat::Value(static_cast<double>(line.stock))).ok();
      written = CommitAndUnlock(kStockExchangeVartik) && written;
    }
    if (!written) {
      Log("QS_ImportBestand: Update Bestand gescheitert Artikel: " + artikelnr);
      (void)protocol.Protokoll("WRITE",
                               "Artikel: " + artikelnr + " Edition: " + edition +
                                   " Bestand: " + stock_text + " Update gescheitert!",
                               error, show);
      ++errors;
      complete = false;
      return;
    }
    (void)protocol.Protokoll("WRITE",
                             "Artikel: " + artikelnr + " Edition: " + edition +
                                 " Bestand: " + stock_text + " aktualisiert.",
                             error, show);
    ++updates;
  });

  if (!JUV_FILEDELETE(local, show)) {
    Log("QS_ImportBestand: Fehler beim Löschen der Import-Datei: " + local);
  }

  // The import date.
  bool dated = false;
  plat::table::WorkArea* stexte = Area(kStexte);
  if (LESEN(kStexte, 1, plat::Value(std::string("PARVWI")))) {
    dated =
        LockStockRecord(kStexte, show) && stexte->Put("BEZ2", plat::Value(date_text)).ok();
  } else if (SATZNEU(kStexte)) {
    dated = stexte->Put("ART", plat::Value(std::string("PAR"))).ok() &&
            stexte->Put("KZ", plat::Value(std::string("VWI"))).ok() &&
            stexte->Put("BEZ", plat::Value(std::string("Vertrieb: Import Zivo-Bestand"))).ok() &&
            stexte->Put("BEZ2", plat::Value(date_text)).ok();
  }
  dated = CommitAndUnlock(kStexte) && dated;
  if (!dated) {
    Log("QS_ImportBestand: Importdatum nicht gespeichert!");
    complete = false;
  }

  if (!protocol.Protokoll("CLOSE", "", error, show)) {
    Log("QS_ImportBestand: " + error);
    complete = false;
  }
  if (show) {
    if (errors > 0) {
      MELDUNG({.lines = {"Bestandsdatei erfolgreich importiert, aber mit Fehlern!:",
                         "Anzahl Sätze aktualisiert: " + Count(updates),
                         "Anzahl Fehler: " + Count(errors),
                         "Im Anschluss wird das Protokoll geöffnet."},
               .picture = kPictureInfo});
      (void)JUV_OPENSHELL(kImportProtocolPath, true);
    } else {
      MELDUNG({.lines = {"Bestandsdatei erfolgreich importiert!:",
                         "Anzahl Sätze aktualisiert: " + Count(updates)},
               .picture = kPictureInfo});
    }
  }
  green();
  return complete;
}

}  // namespace juv
