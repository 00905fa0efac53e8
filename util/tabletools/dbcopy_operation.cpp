#include "util/tabletools/dbcopy_operation.h"

#include <memory>
#include <optional>

#include "framework/access/orders_left_out.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "platform/base/thread_settings.h"
#include "platform/os/directory.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/dbf_header.h"
#include "platform/table/record_view.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_outcome.h"
#include "util/tabletools/typed_path.h"

namespace juv::dbcopy {
namespace {

using plat::table::ShareMode;
using plat::table::TableEngine;

constexpr const char* kSourceAlias = "QUELLDATEI";
constexpr const char* kTargetAlias = "ZIEL";

// Every refusal and failure of the operation: no finished run.
void Error(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  NoteJobOutcome(JobOutcome::kFailed);
}

int Ask(std::vector<std::string> lines, const char* no_caption, int picture) {
  return MELDUNG(
      {.lines = std::move(lines), .buttons = {{10, "~Ja"}, {27, no_caption}}, .picture = picture});
}

// A source table with an FPT memo is a FoxPro table.
TableEngine SourceEngine(const std::string& file) {
  const size_t dot = file.rfind('.');
  const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
  return plat::os::FileExists(base + ".FPT") ? TableEngine::kFoxCdx : TableEngine::kDbfNtx;
}

std::vector<plat::table::FieldDescriptor> Descriptors(const std::vector<DdfField>& fields) {
  std::vector<plat::table::FieldDescriptor> out;
  for (const DdfField& f : fields) {
    plat::table::FieldDescriptor d;
    d.name = f.name;
    d.type = f.type.empty() ? 'C' : f.type[0];
    d.length = f.length;
    d.decimals = f.decimals;
    out.push_back(std::move(d));
  }
  return out;
}

// The first key whose expression the engine refuses over the description's
// fields: compiled, then evaluated on a blank record, so that a type error
// shows too.
std::optional<DdfKey> RefusedKey(const DdfDescription& d, bool fox) {
  if (d.aKeys.empty()) return std::nullopt;
  plat::Result<plat::table::DbfHeader> header =
      plat::table::MakeDbfHeader(Descriptors(d.aFelder), fox);
  if (!header.ok()) return d.aKeys.front();
  const std::string blank(header->record_length, ' ');
  const plat::table::RecordView record(*header, blank, nullptr, 1);
  const plat::table::ExprResolver resolver = plat::table::FieldResolver(*header, d.cDatei);
  for (const DdfKey& key : d.aKeys) {
    plat::Result<plat::table::Expression> compiled =
        plat::table::Expression::Compile(key.expression, resolver);
    if (!compiled.ok() || key.expression.empty()) return key;
    plat::Result<plat::Value> value = compiled->Evaluate(record);
    if (!value.ok()) return key;
    const char type = value->type();
    if (type != 'C' && type != 'N' && type != 'D' && type != 'L') return key;
  }
  return std::nullopt;
}

// The files one call made; removed again unless the call kept them.
class MadeFiles {
 public:
  ~MadeFiles() {
    if (keep_) return;
    plat::table::CurrentTableContext().Close(kTargetAlias).ok();
    for (const std::string& file : files_) (void)plat::os::FileDelete(file);
  }
  void Add(std::string file) { files_.push_back(std::move(file)); }
  void Keep() { keep_ = true; }

 private:
  std::vector<std::string> files_;
  bool keep_ = false;
};

// Closes the tool's work areas however the operation ends.
class ToolAreas {
 public:
  ~ToolAreas() {
    CloseAlias(kSourceAlias);
    CloseAlias(kTargetAlias);
  }
};

plat::Status OpenArea(const std::string& file, const char* alias, ShareMode mode,
                      TableEngine engine, const std::vector<std::string>& indexes = {}) {
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(file);
  options.alias = alias;
  options.mode = mode;
  options.engine = engine;
  for (const std::string& index : indexes) options.indexes.push_back(plat::os::HostPath(index));
  return plat::table::CurrentTableContext().Use(options).status();
}

// The failure message of an open, with the file and reason the table layer gave.
void OpenError(std::vector<std::string> lines, const plat::Status& status,
               const std::string& file) {
  const std::vector<std::string> cause = OpenFailureCause(status, plat::os::ShownPath(file));
  lines.insert(lines.end(), cause.begin(), cause.end());
  Error(std::move(lines));
}

uint32_t Count(plat::table::WorkArea* area) {
  if (area == nullptr) return 0;
  plat::Result<uint32_t> n = area->RecordCount();
  return n.ok() ? *n : 0;
}

}  // namespace

TableExtensions ExtensionsFor(std::string_view table_type) {
  if (table_type == "CDX") return {"DBF", "FPT", "CDX"};
  return {"DBF", "DBT", "NTX"};
}

std::vector<DdfField> DBF_STRUKTUR(std::string_view source_file, bool show_messages) {
  const std::string file = TakenPath(source_file);
  if (file.empty() || !plat::os::FileExists(file)) {
    if (show_messages) Error({"Quelldatei ist nicht vorhanden!"});
    return {};
  }
  ToolAreas areas;
  const plat::Status opened =
      OpenArea(file, kSourceAlias, ShareMode::kReadOnly, SourceEngine(file));
  if (!opened.ok()) {
    if (show_messages) OpenError({"Fehler beim Öffnen der Datei: ", file}, opened, file);
    return {};
  }
  std::vector<DdfField> rows;
  for (const plat::table::FieldDescriptor& f :
       plat::table::CurrentTableContext().Find(kSourceAlias)->header().fields) {
    rows.push_back({f.name, std::string(1, f.type), f.length, f.decimals});
  }
  return rows;
}

void Datei_Operation(const DbCopyInputs& inputs, DdfDescription& d, std::string_view mode,
                     const std::function<void()>& show_statics) {
  const bool copy = mode == "COPY";
  const std::string ddf = TakenPath(inputs.ddf_file);
  if (ddf.find('*') != std::string::npos) {
    plat::os::OsResult<std::vector<plat::os::DirEntry>> matches = plat::os::ListDirectory(ddf);
    if (matches.ok() && !matches->empty()) {
      Error({"Bitte gültige DDF-Datei auswählen!"});
      return;
    }
  }
  if (!READ_DDF(inputs.ddf_file, d)) {
    Error({"Fehler beim Einlesen der DDF-Datei!", "Funktion wird abgebrochen!"});
    return;
  }
  if (show_statics) show_statics();

  const MainWindowConfig& config = oMainWindow();
  const bool cdx = config.cADS_TableType == "CDX";
  const TableExtensions ext = ExtensionsFor(config.cADS_TableType);
  const TableEngine engine = cdx ? TableEngine::kFoxCdx : TableEngine::kDbfNtx;
  const std::string table_file = d.cPfad + d.cDatei + "." + ext.table;
  const std::string memo_file = d.cPfad + d.cDatei + "." + ext.memo;
  const std::string cdx_file = d.cPfad + d.cDatei + "." + ext.index;
  std::vector<std::string> index_files;
  if (cdx) {
    if (!d.aKeys.empty()) index_files.push_back(cdx_file);
  } else {
    for (const DdfKey& key : d.aKeys) index_files.push_back(d.cPfad + key.name + "." + ext.index);
  }

  std::vector<std::string> existing = {table_file, memo_file};
  // A CDX of the table's name would be opened with it, keys or not.
  if (cdx)
    existing.push_back(cdx_file);
  else
    existing.insert(existing.end(), index_files.begin(), index_files.end());
  const auto target_exists = [&existing] {
    for (const std::string& file : existing) {
      if (plat::os::FileExists(file)) {
        Error({"Zieldatei existiert bereits:", file, "Bitte erst löschen!"});
        return true;
      }
    }
    return false;
  };
  if (target_exists()) return;
  if (const std::optional<DdfKey> refused = RefusedKey(d, cdx)) {
    Error({"Fehlerhafte Key-Beschreibung:", refused->name, refused->expression});
    return;
  }

  std::string source = TakenPath(inputs.source_file);
  const std::string source_engine = JUV_GetEngine_FOR_PATH_OR_FILE(source).engine;
  const std::string target_engine = JUV_GetEngine_FOR_PATH_OR_FILE(table_file).engine;
  const std::string expected = config.lCharset_ANSI ? "ADSDBE" : "DBFNTX";
  if (source_engine != expected || target_engine != expected) {
    if (Ask({"Sicherheitshinweis Datenbank-Engines:", "Engine Quelldatei: " + source_engine,
             "Engine Zieldatei: " + target_engine, "Ist das OK?"},
            "~Abbruch", kPictureWarning) != 10) {
      NoteJobOutcome(JobOutcome::kDeclined);
      return;
    }
  }

  ToolAreas areas;
  int answer = 0;
  if (!copy) {
    answer = Ask({"Datei anlegen?", "Name: " + d.cDatei}, "~Nein", kPictureQuestion);
  } else {
    if (source.empty() || !plat::os::FileExists(source)) {
      Error({"Quelldatei ist nicht vorhanden!"});
      return;
    }
    const plat::Status opened =
        OpenArea(source, kSourceAlias, ShareMode::kExclusive, SourceEngine(source));
    if (!opened.ok()) {
      OpenError({"Fehler beim Öffnen der Datei: ", source}, opened, source);
      return;
    }
    // Its own CDX, rebuilt by the open, may have left records out.
    if (plat::table::WorkArea* from = plat::table::CurrentTableContext().Find(kSourceAlias)) {
      const std::vector<std::string> left_out =
          NoteOrdersLeftOut(*from, plat::os::ShownPath(source));
      if (!left_out.empty()) MELDUNG({.lines = left_out, .picture = kPictureWarning});
    }
    answer = Ask({"Datei kopieren?", "Name: " + d.cDatei}, "~Nein", kPictureQuestion);
  }
  if (answer != 10) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return;
  }
  // Asked again: the creation truncates a file of that name, and another
  // workstation may have made one while the question waited.
  if (target_exists()) return;

  MadeFiles made;
  made.Add(table_file);
  made.Add(memo_file);
  const plat::Status created =
      plat::table::WorkArea::Create(plat::os::HostPath(table_file), Descriptors(d.aFelder), engine);
  if (!created.ok() || !plat::os::FileExists(table_file)) {
    Error({"Fehler DBCREATE: Datei nicht vorhanden!"});
    return;
  }
  const plat::Status reopened = OpenArea(table_file, kTargetAlias, ShareMode::kExclusive, engine);
  if (!reopened.ok()) {
    OpenError({"Fehler beim Öffnen der Datei: ", table_file, "...nach Neuanlage!"}, reopened,
              table_file);
    return;
  }
  plat::table::WorkArea* target = plat::table::CurrentTableContext().Find(kTargetAlias);
  for (const DdfKey& key : d.aKeys) {
    plat::table::IndexCreateOptions options;
    const std::string file = cdx ? cdx_file : d.cPfad + key.name + "." + ext.index;
    options.file = plat::os::HostPath(file);
    if (cdx) options.tag = key.name;
    options.key_expression = key.expression;
    made.Add(file);
    const bool ok = target->CreateIndex(options).ok();
    if (!ok || !plat::os::FileExists(file)) {
      Error({"Anlage einer Key-Datei fehlgeschlagen:", file, "Programm wird abgebrochen!"});
      return;
    }
  }
  CloseAlias(kTargetAlias);
  // FOXCDX opens the table's own CDX by itself.
  if (!OpenArea(table_file, kTargetAlias, ShareMode::kExclusive, engine,
                cdx ? std::vector<std::string>{} : index_files)
           .ok()) {
    Error({"Fehler beim erneuten Öffnen der Zieldatei", "Programm bricht ab!"});
    return;
  }
  target = plat::table::CurrentTableContext().Find(kTargetAlias);

  if (!copy) {
    made.Keep();
    CloseAlias(kTargetAlias);
    NoteJobOutcome(JobOutcome::kDoneReal);
    MELDUNG({.lines = {"Zieldatei erfolgreich angelegt!"}, .picture = kPictureInfo});
    return;
  }

  Ampel("ROT", "kopiere...");
  plat::table::WorkArea* from = plat::table::CurrentTableContext().Find(kSourceAlias);
  plat::ThreadSettings& settings = plat::CurrentSettings();
  settings.deleted_hidden = false;
  plat::Status imported = target->AppendFrom(*from);
  settings.deleted_hidden = true;
  if (imported.ok()) imported = target->Reindex();
  if (imported.ok()) imported = target->Commit();
  const uint32_t source_count = Count(from);
  const uint32_t target_count = Count(target);
  CloseAlias(kSourceAlias);
  Ampel("GRÜN");
  if (!imported.ok() || source_count != target_count) {
    Error({"Fehler beim Kopieren der Datensätze!", "Sätze Quelle: " + std::to_string(source_count),
           "Sätze Ziel: " + std::to_string(target_count)});
    return;
  }
  // A failed copy removes the target; a kept one says what its orders lack.
  std::vector<std::string> left_out = NoteOrdersLeftOut(*target, d.cDatei);
  const std::vector<std::string> kept = NoteOrdersKept(*target, d.cDatei);
  left_out.insert(left_out.end(), kept.begin(), kept.end());
  CloseAlias(kTargetAlias);
  made.Keep();
  NoteJobOutcome(JobOutcome::kDoneReal);  // records the orders lack are noted as left out
  if (!left_out.empty()) {
    std::vector<std::string> lines = {"Zieldatei kopiert."};
    lines.insert(lines.end(), left_out.begin(), left_out.end());
    MELDUNG({.lines = lines, .picture = kPictureWarning});
    return;
  }
  MELDUNG({.lines = {"Zieldatei erfolgreich kopiert!"}, .picture = kPictureInfo});
}

}  // namespace juv::dbcopy
