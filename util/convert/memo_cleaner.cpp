#include "util/convert/memo_cleaner.h"

#include <memory>

#include "framework/access/orders_left_out.h"
#include "framework/access/record_primitives.h"
#include "framework/access/server_connect.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv::convert {
namespace {

constexpr int kProgressStep = 100;
constexpr char kAlias[] = "OldFile";
const std::string kSoftBreak("\xEC\n", 2);

std::string Grouped(double n, const char* picture) {
  return plat::xbase::AllTrim(plat::xbase::Transform(plat::Value(n), picture));
}

// Closes the cleaner's work area however the table ends.
class AliasCloser {
 public:
  AliasCloser() = default;
  ~AliasCloser() {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    if (plat::table::WorkArea* area = tables.Find(kAlias)) {
      (void)area->Unlock();
      (void)tables.Close(kAlias);
    }
  }
  AliasCloser(const AliasCloser&) = delete;
  AliasCloser& operator=(const AliasCloser&) = delete;
};

// Locks the current record, asking while another holds it. False when the
// user gave up.
bool LockOrGiveUp() {
  for (;;) {
    (void)plat::table::CurrentTableContext().Select(kAlias);
    if (SATZSPERRE()) return true;
    const int key = MELDUNG(
        {.lines = {"Konflikt SatzSperre!", "Bitte klicken Sie so oft OK, bis diese Meldung nicht",
                   "mehr erscheint..."},
         .buttons = {{13, "~OK"}, {27, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key == 27) return false;
  }
}

std::string MemoOf(plat::table::WorkArea& area, int position) {
  plat::Result<plat::Value> value = area.Get(position);
  return value.ok() ? value->AsString() : std::string();
}

}  // namespace

std::string CleanMemoValue(std::string_view stored) {
  std::string text = plat::xbase::AllTrim(stored);
  text = plat::xbase::StrTran(text, " " + kSoftBreak, " ");
  text = plat::xbase::StrTran(text, kSoftBreak + " ", " ");
  return plat::xbase::StrTran(text, kSoftBreak, " ");
}

std::string RecordHeaderLine(unsigned long recno) {
  const std::string number = plat::xbase::AllTrim(plat::xbase::Str(static_cast<double>(recno), 6));
  return plat::xbase::PadC(" Satz Nr.: " + number + " ", 60, '-');
}

MemoCleanReport::MemoCleanReport(std::string path) : path_(std::move(path)) {
  while (plat::os::FileExists(path_) || IsSymbolicLink(path_)) {
    if (JUV_FILEDELETE(path_)) break;
    const int key = MELDUNG(
        {.lines = {"Temporäre Datei konnte nicht gelöscht werden:", path_, "Neuer Löschversuch?"},
         .buttons = {{13, "~Ja"}, {27, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != 13) ConvertQuit();
  }
  plat::os::OsResult<ReportFile> file = ReportFile::Create(path_);
  if (!file.ok()) {
    MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + path_,
                       "Fehler: " + std::to_string(ShownErrorCode(file.code())),
                       FileErrorReason(ShownErrorCode(file.code())),
                       "Programm bricht ab - Service anfordern!"},
             .picture = kPictureError});
    ConvertQuit();
  }
  file_ = std::move(file).value();
}

void MemoCleanReport::Write(std::string_view line) {
  if (!file_) return;
  file_->Write(line);
  file_->Write("\r\n");
}

void MemoCleanReport::Close() {
  if (!file_) return;
  const plat::os::OsStatus status = file_->Close();
  file_.reset();
  if (status.ok()) return;
  ReportFailedWrite(path_, status);
}

bool CleanMemoTable(const std::string& table, int position, MemoCleanReport& report,
                    ConvertState& state, const ConvertDisplay& display) {
  const TableRegistryRow row = RegisteredRowOrQuit(table, position);
  const std::string& folder = row.folder;
  if (SkipPkund(table)) return true;
  const std::string file = folder + table + ".DBF";
  if (!plat::os::FileExists(file)) {
    ReportMissingTable(table, folder);
    return false;
  }
  const std::string shown = plat::xbase::Lower(file);

  plat::table::OpenOptions open;
  open.path = plat::os::HostPath(file);
  open.alias = kAlias;
  open.mode = plat::table::ShareMode::kShared;
  open.engine = JUV_GetEngine_FOR_PATH_OR_FILE(file).table_engine;
  // The index files follow the changes.
  for (const std::string& name : NumberedNtxFiles(folder, table)) {
    open.indexes.push_back(plat::os::HostPath(folder + name));
  }
  AliasCloser closer;
  plat::Result<int> used = plat::table::CurrentTableContext().Use(open);
  if (!used.ok()) {
    MELDUNG({.lines = {"Fehler beim Öffnen der Datei: " + shown, used.status().message()},
             .picture = kPictureError});
    return false;
  }
  plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find(kAlias);
  (void)NoteOrdersLeftOut(area, shown);
  std::vector<int> memos;
  for (int i = 1; i <= area.field_count(); ++i) {
    if (area.header().fields[i - 1].type == 'M') memos.push_back(i);
  }

  state.nAktuell_Index = position;
  state.cAktuell_Datei = table;
  SHOWSTATICS(display, state, "DATEI");
  display.Set(3, std::to_string(position));
  display.Set(4, shown);
  plat::Result<uint32_t> count = area.RecordCount();
  const uint32_t records = count.ok() ? *count : 0;
  display.Set(5, Grouped(records, "@E 9999,999"));

  long visited = 0;
  for (uint32_t r = 1; r <= records && !memos.empty(); ++r) {
    plat::Status s = area.Goto(r);
    if (!s.ok()) {
      MELDUNG({.lines = {"Fehler beim Lesen der Datei: " + shown, "Satz: " + std::to_string(r),
                         s.message()},
               .picture = kPictureError});
      return false;
    }
    bool locked = false;
    bool changed = false;
    for (int position_of_memo : memos) {
      std::string stored = MemoOf(area, position_of_memo);
      if (CleanMemoValue(stored) == stored) continue;
      if (!locked) {
        if (!LockOrGiveUp()) {
          report.Write(RecordHeaderLine(r));
          report.Write("Satz gesperrt - nicht geändert!");
          break;
        }
        locked = true;
        // What another workstation stored before the lock counts.
        (void)area.Goto(r);
        stored = MemoOf(area, position_of_memo);
      }
      const std::string cleaned = CleanMemoValue(stored);
      if (cleaned == stored) continue;
      report.Write(RecordHeaderLine(r));
      report.Write(stored + "<<<<");
      report.Write(cleaned + "<<<<");
      s = area.Put(position_of_memo, plat::Value::MakeMemo(cleaned));
      if (!s.ok()) {
        MELDUNG({.lines = {"Fehler beim Schreiben der Datei: " + shown,
                           "Satz: " + std::to_string(r), s.message()},
                 .picture = kPictureError});
        return false;
      }
      changed = true;
    }
    if (locked) {
      // Written and released at once: no other workstation waits longer.
      s = changed ? area.Commit() : plat::Status::Ok();
      if (s.ok()) s = area.Unlock();
      if (!s.ok()) {
        MELDUNG({.lines = {"Fehler beim Schreiben der Datei: " + shown,
                           "Satz: " + std::to_string(r), s.message()},
                 .picture = kPictureError});
        return false;
      }
    }
    if (++visited % kProgressStep == 0) display.Set(6, Grouped(visited, "@E 999,999,999"));
  }
  if (memos.empty()) visited = records;
  display.Set(6, Grouped(visited, "@E 999,999,999"));
  return true;
}

RunCounts CHR236_Loeschen(ConvertState& state, const ConvertDisplay& display) {
  Ampel("ROT", "Löschen läuft...");
  MemoCleanReport report;
  const std::string stars(90, '*');
  RunHooks hooks;
  hooks.busy_hint = "Löschen läuft...";
  hooks.before_table = [&report, &stars](const std::string& table) {
    report.Write(stars);
    report.Write(table);
    report.Write(stars);
  };
  hooks.after_walk = [&report] { report.Close(); };
  return RunOverTables(
      [&](const std::string& table, int position) {
        return CleanMemoTable(table, position, report, state, display);
      },
      state, display, hooks);
}

}  // namespace juv::convert
