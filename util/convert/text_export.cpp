#include "util/convert/text_export.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "framework/access/orders_left_out.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "platform/os/file.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/report_file.h"
#include "util/convert/memo_file_choice.h"
#include "util/convert/table_swap.h"

namespace juv::convert {
namespace {

constexpr size_t kWriteChunk = 256 * 1024;
constexpr int kTextExportProgressStep = 100;

std::string TextExportGrouped(double n, const char* picture) {
  return plat::xbase::AllTrim(plat::xbase::Transform(plat::Value(n), picture));
}

// Lines collected and handed to the file in large writes; the first
// failure is kept and asked for once at the end.
class LineWriter {
 public:
  LineWriter(plat::os::File& file, CodePage option) : file_(file), option_(option) {}

  void Line(std::string_view text) {
    const size_t from = buffer_.size();
    if (option_ == CodePage::kNone) {
      buffer_ += text;
    } else {
      buffer_ += ConvertCodePage(text, option_);
    }
    utf8_.Feed(std::string_view(buffer_).substr(from), ++lines_);
    buffer_ += "\r\n";
    if (buffer_.size() >= kWriteChunk) Flush();
  }
  void Flush() {
    if (status_.ok() && !buffer_.empty()) status_ = file_.Write(buffer_);
    buffer_.clear();
  }
  const plat::os::OsStatus& status() const { return status_; }
  // What the import takes for a UTF-8 file, and refuses.
  const Utf8Detector& utf8() const { return utf8_; }

 private:
  plat::os::File& file_;
  CodePage option_;
  std::string buffer_;
  plat::os::OsStatus status_;
  Utf8Detector utf8_;
  long lines_ = 0;
};

// The number with its reason in words, as every file of the system is
// named ("Fehler: 112", "Der Datenträger ist voll!").
void FileError(const std::string& file, int code) {
  MELDUNG({.lines = {"Fehler beim Schreiben der Datei:", plat::os::ShownPath(file),
                     "Fehler: " + std::to_string(ShownErrorCode(code)), FileErrorReason(code)},
           .picture = kPictureError});
}

}  // namespace

std::string ExportFolder(std::string_view folder, std::string_view data_root,
                         std::string_view export_root) {
  const std::string upper = plat::xbase::Upper(folder);
  const std::string root = plat::xbase::Upper(data_root);
  if (root.empty()) return upper;
  std::string out;
  size_t from = 0;
  for (size_t at = upper.find(root); at != std::string::npos; at = upper.find(root, from)) {
    out.append(upper, from, at - from);
    out.append(export_root);
    from = at + root.size();
    // "C:\Tonvera\_TXT_Export_\" + "\ALLGEM\..." : one separator at the seam.
    if (!export_root.empty() && export_root.back() == '\\' && from < upper.size() &&
        upper[from] == '\\') {
      ++from;
    }
  }
  out.append(upper, from, std::string::npos);
  return out;
}

bool ExportTable(const std::string& table, int position, const ExportOptions& options,
                 ConvertState& state, const ConvertDisplay& display) {
  const TableRegistryRow row = RegisteredRowOrQuit(table, position);
  std::string folder = row.folder;
  if (SkipPkund(table)) return true;
  if (table.substr(0, 6) == "TERMIN") {
    const std::string upper = plat::xbase::Upper(folder);
    if (upper.rfind(R"(Q:\TERMINE\RECHT\DATEN\)", 0) == 0) folder = R"(Q:\TERMINE\RECHT\)";
    if (upper.rfind(R"(E:\Z_M4\TERMINE\RECHT\DATEN\)", 0) == 0)
      folder = R"(E:\Z_M4\TERMINE\RECHT\)";
  }
  if (!plat::os::FileExists(folder + table + ".DBF")) {
    ReportMissingTable(table, folder);
    return false;
  }
  const std::string source = folder + table + ".DBF";
  if (const std::optional<std::string> undecided = UndecidedTableFile(source)) {
    MELDUNG({.lines = {"Tabelle nicht als Text übertragbar: " + table, *undecided},
             .picture = kPictureError});
    return false;
  }
  // A swap of the NTX-to-CDX conversion that a kill interrupted is finished
  // or undone first, so that the table is read with its own files.
  if (!RecoverInterruptedSwap(source)) return false;
  if (const std::optional<std::string> undecided = UndecidedMemoFile(source)) {
    // Never a guess between two memo files that may be another table's.
    MELDUNG({.lines = {"Tabelle nicht als Text übertragbar: " + table, *undecided},
             .picture = kPictureError});
    return false;
  }
  const std::string export_folder = ExportFolder(folder, PublicVars().Tonvera, options.cZielPfad);
  if (plat::os::FileExists(export_folder + table + ".DBF")) {
    // A table of that name in the export folder: it is never written over.
    (void)WeiterOderAbbruch({"Zieldatei existiert bereits:", export_folder + table + ".DBF"});
    return false;
  }

  plat::table::OpenOptions open;
  open.path = plat::os::HostPath(source);
  open.alias = "OldFile";
  open.mode = plat::table::ShareMode::kShared;
  open.engine = JUV_GetEngine_FOR_PATH_OR_FILE(source).table_engine;
  plat::Result<std::unique_ptr<plat::table::WorkArea>> opened = plat::table::WorkArea::Open(open);
  if (!opened.ok()) {
    // The file that failed (the table, its memo file) and why, in words.
    std::vector<std::string> lines = {"Fehler beim Öffnen der Datei: " +
                                      plat::xbase::Lower(source)};
    for (const std::string& line : OpenFailureCause(opened.status(), source)) lines.push_back(line);
    MELDUNG({.lines = lines, .picture = kPictureError});
    return false;
  }
  plat::table::WorkArea& area = **opened;
  const std::vector<TextField> fields = FieldsOf(area);
  std::vector<std::string> keys;
  for (const std::string& name : NumberedNtxFiles(folder, table)) {
    const plat::Status s = area.OpenIndex(plat::os::HostPath(folder + name));
    if (!s.ok()) {
      (void)NoteOrdersLeftOut(area, source);  // an index repaired before this one
      MELDUNG({.lines = {"Indexdatei nicht lesbar:", folder + name, s.message()},
               .picture = kPictureError});
      return false;
    }
    // Another program's order kept as it stands is named with its key too.
    const int number = area.order_count();
    const plat::table::KeptOrder* kept = area.KeptOrderAt(number);
    keys.push_back(kept != nullptr ? kept->key_expression
                                   : area.OrderAt(number).index->key_expression());
  }
  // A stale index is repaired as it opens (the table's CDX with the table,
  // each NTX here); what that left out is named.
  (void)NoteOrdersLeftOut(area, source);

  state.nAktuell_Index = position;
  state.cAktuell_Datei = table;
  SHOWSTATICS(display, state, "DATEI");
  display.Set(3, std::to_string(position));
  display.Set(4, plat::xbase::Lower(source));
  plat::Result<uint32_t> count = area.RecordCount();
  if (!count.ok()) {
    MELDUNG({.lines = {"Fehler beim Lesen der Datei: " + source, count.status().message()},
             .picture = kPictureError});
    return false;
  }
  display.Set(5, TextExportGrouped(*count, "@E 9999,999"));
  // The import must read what is written: a structure it could not build
  // leaves the table out, a name it would read otherwise is named.
  const CheckedHeaderResult header = CheckedHeader(fields, keys, *count, options.code_page);
  if (header.error) {
    std::vector<std::string> lines = *header.error;
    lines.insert(lines.begin(), "Tabelle nicht als Text übertragbar: " + table);
    MELDUNG({.lines = std::move(lines), .picture = kPictureError});
    return false;
  }

  if (!JUV_CHECKPATH(export_folder)) return false;
  const std::string target = export_folder + table + ".TXT";
  const std::string temporary = TemporaryName(export_folder, table + ".TXT");
  TemporaryFiles temporaries;
  temporaries.Add(temporary);
  // Made owner-only (it holds a whole table), then written through the
  // file layer.
  plat::os::OsStatus made = plat::os::OsStatus::Ok();
  {
    plat::os::OsResult<ReportFile> created = ReportFile::Create(temporary);
    if (created.ok()) {
      made = created->Close();
    } else {
      made = created.status();
    }
  }
  plat::os::OsResult<plat::os::File> file =
      made.ok() ? plat::os::File::Open(temporary, plat::os::File::Access::kWrite)
                : plat::os::OsResult<plat::os::File>(made);
  if (!file.ok()) {
    MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + target,
                       "Fehler: " + std::to_string(ShownErrorCode(file.code())),
                       FileErrorReason(ShownErrorCode(file.code())),
                       "Programm bricht ab - Service anfordern!"},
             .picture = kPictureError});
    ConvertQuit();
  }
  // The table's lost values count only when its file is in place.
  struct TableEnd {
    ExportLog* log;
    const std::string& table;
    bool written = false;
    ~TableEnd() {
      if (log != nullptr) log->EndTable(table, written);
    }
  } table_end{options.log, table};
  plat::os::OsStatus written_status = plat::os::OsStatus::Ok();
  {
    LineWriter out(*file, options.code_page);
    out.Line(CountLine(*count));
    for (size_t k = 0; k < keys.size(); ++k) out.Line(KeyLine(static_cast<int>(k) + 1, keys[k]));
    for (size_t f = 0; f < header.written.size(); ++f) {
      out.Line(FieldLine(static_cast<int>(f) + 1, header.written[f]));
    }
    if (options.log != nullptr) {
      for (const RenamedField& renamed : header.renamed) {
        options.log->Renamed(table, fields[renamed.field].name, renamed.reason);
      }
      // The table layer gives names with their letters in upper case; a
      // name renamed above is named once.
      const std::vector<plat::table::FieldDescriptor>& stored = area.header().fields;
      for (size_t k = 0; k < stored.size(); ++k) {
        const plat::table::FieldDescriptor& f = stored[k];
        const bool renamed =
            std::any_of(header.renamed.begin(), header.renamed.end(),
                        [k](const RenamedField& r) { return r.field == k; });
        if (!renamed && f.stored_name != f.name) {
          std::string shown = f.stored_name;
          for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20) c = '?';
          }
          options.log->Renamed(table, f.name,
                               "Name in der Datei " + shown + ", wird groß geschrieben");
        }
      }
      if (const plat::table::DbfHeader& h = area.header(); h.header_record_count != 0) {
        options.log->Note(table, "Kopf", "Satzzahl",
                          "Dateikopf nennt " + std::to_string(h.header_record_count) +
                              " Sätze, die Datei hält " + std::to_string(h.record_count) +
                              " und " + std::to_string(h.partial_record_bytes) +
                              " Bytes, fehlende Sätze entfallen",
                          true);
      }
    }
    out.Line(kEndeTag);
    // Records appended since the count was taken are written too; the
    // import's count check reports them.
    plat::Result<uint32_t> now = area.RecordCount();
    const uint32_t records = now.ok() ? *now : *count;
    long written = 0;
    for (uint32_t r = 1; r <= records; ++r) {
      plat::Status s = area.Goto(r);
      plat::Result<RecordText> line =
          s.ok() ? CheckedRecordLine(area, header.imported, table, options.code_page) : s;
      if (!line.ok()) {
        MELDUNG({.lines = {"Fehler beim Lesen der Datei: " + source, "Satz: " + std::to_string(r),
                           line.status().message()},
                 .picture = kPictureError});
        return false;
      }
      out.Line(line->line);
      if (const char flag = area.deletion_byte();
          options.log != nullptr && flag != ' ' && flag != '*') {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const unsigned char b = static_cast<unsigned char>(flag);
        options.log->Note(table, std::to_string(r), "Löschkennzeichen",
                          std::string("fremdes Byte 0x") + kHex[b >> 4] + kHex[b & 15] +
                              ", wird aktiv",
                          false);
      }
      if (options.log != nullptr && !line->lost.empty()) {
        // Under the names the file gives them: unique, where two stored
        // names differ in case only.
        options.log->Record(table, r, header.imported, line->lost);
      }
      if (++written % kTextExportProgressStep == 0)
        display.Set(6, TextExportGrouped(written, "@E 999,999,999"));
    }
    out.Flush();
    display.Set(6, TextExportGrouped(written, "@E 999,999,999"));
    written_status = out.status();
    if (out.utf8().looks_like_utf8()) {
      std::vector<std::string> lines = Utf8Detector::Refusal(InverseCodePage(options.code_page));
      lines.insert(lines.begin(), "Tabelle nicht als Text übertragbar: " + table);
      lines.push_back("Zeile: " + std::to_string(out.utf8().first_line()));
      MELDUNG({.lines = std::move(lines), .picture = kPictureError});
      return false;
    }
  }
  (void)area.Close();
  // On disk before it replaces the old file.
  if (written_status.ok()) written_status = file->Sync();
  const plat::os::OsStatus closed = file->Close();
  if (written_status.ok()) written_status = closed;
  if (!written_status.ok()) {
    FileError(target, written_status.code());
    return false;
  }
  const plat::os::OsStatus renamed =
      plat::os::FileRename(temporary, target, plat::os::IfExists::kReplace);
  if (!renamed.ok()) {
    FileError(target, renamed.code());
    return false;
  }
  temporaries.Release();
  table_end.written = true;
  return true;
}

RunCounts RunExport(ConvertState& state, const ConvertDisplay& display, CodePage option,
                    const std::string& export_root) {
  ExportLog log(export_root + kExportLogName);
  RunHooks hooks;
  bool log_ok = true;
  hooks.after_walk = [&] {
    const plat::os::OsStatus closed = log.Close();
    if (!closed.ok()) {
      log_ok = false;
      FileError(log.path(), closed.code());
    }
  };
  hooks.end_lines = [&]() -> std::vector<std::string> {
    return {"Werte nicht unverändert exportiert: " + std::to_string(log.count()),
            "Davon ausgelassen: " + std::to_string(log.left_out()),
            (log_ok ? "Protokoll: " : "Protokoll nicht geschrieben: ") +
                plat::os::ShownPath(log.path())};
  };
  return RunOverTables(
      [&](const std::string& table, int position) {
        return ExportTable(table, position,
                           {.cZielPfad = export_root, .code_page = option, .log = &log}, state,
                           display);
      },
      state, display, hooks);
}

}  // namespace juv::convert
