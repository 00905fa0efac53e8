#include "util/tabletools/reindex_run.h"

#include <memory>
#include <optional>
#include <vector>

#include "framework/access/kept_orders.h"
#include "framework/access/orders_left_out.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/os/directory.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/cdx_index.h"
#include "platform/table/table_context.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/ddf_reader.h"
#include "util/tabletools/run_end.h"

namespace juv::reindex {
namespace {

// Left by runs of older versions, which rebuilt a copy of each index file.
constexpr const char* kCopySuffix = "_NEU";
constexpr size_t kListedFiles = 8;  // files the closing message names at most
constexpr const char* kReindexWindow = "Win_U_REINDEX";  // named in the error log

bool CdxInstallation() { return oMainWindow().cADS_TableType == "CDX"; }

std::string IndexFile(const std::string& folder, const std::string& name) {
  return folder + name + (CdxInstallation() ? ".CDX" : ".NTX");
}

std::string CopyOf(const std::string& file) { return file + kCopySuffix; }

plat::table::WorkArea* ReindexRunArea(const ReindexState& state) {
  return plat::table::CurrentTableContext().Find(state.cDateiAlias);
}

// The index files of table `table` in `folder`: its CDX, or the NTX files
// of `keys`.
std::vector<std::string> IndexFiles(const std::string& folder, const std::string& table,
                                    const std::vector<std::string>& keys) {
  if (CdxInstallation()) return {IndexFile(folder, table)};
  std::vector<std::string> files;
  for (const std::string& name : keys) files.push_back(IndexFile(folder, name));
  return files;
}

// Removes the copies of `files` and the hidden temporary files a copy that
// was cut short leaves (".<copy>.<pid>.<n>.tmp").
void RemoveCopies(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const std::string copy = CopyOf(file);
    (void)plat::os::FileDelete(copy);
    const size_t slash = copy.rfind('\\');
    const std::string folder = copy.substr(0, slash + 1);
    const std::string hidden = "." + copy.substr(slash + 1) + ".*.tmp";
    plat::os::OsResult<std::vector<plat::os::DirEntry>> left =
        plat::os::ListDirectory(folder + hidden, "H");
    if (!left.ok()) continue;
    for (const plat::os::DirEntry& entry : *left) (void)plat::os::FileDelete(folder + entry.name);
  }
}

// The table's description file: in the workstation's description folder,
// else in the data root's.
std::vector<std::string> DescriptionFiles(const std::string& table) {
  return {R"(C:\CLDDF\)" + table + ".DDF", PublicVars().Tonvera + R"(\CLDDF\)" + table + ".DDF"};
}

// What the table's description says about its keys: the first description
// file there is, read; or that there is none, or that it does not read.
struct Described {
  enum class State { kNone, kUnreadable, kRead } state = State::kNone;
  std::vector<dbcopy::DdfKey> keys;
  std::string file;                 // the file read, or that did not read
  std::vector<std::string> looked;  // every place a description may be
};

Described DescribedKeys(const std::string& table) {
  Described described;
  described.looked = DescriptionFiles(table);
  for (const std::string& file : described.looked) {
    // A folder at the name is there and does not read.
    const bool folder = plat::os::DirExists(file);
    if (!folder && !plat::os::FileExists(file)) continue;
    described.file = file;
    dbcopy::DdfDescription description;
    if (folder || !dbcopy::READ_DDF(file, description)) {
      described.state = Described::State::kUnreadable;
      return described;
    }
    described.state = Described::State::kRead;
    described.keys = description.aKeys;
    return described;
  }
  return described;
}

const dbcopy::DdfKey* KeyNamed(const std::vector<dbcopy::DdfKey>& keys, const std::string& name) {
  for (const dbcopy::DdfKey& key : keys) {
    if (plat::xbase::Upper(key.name) == plat::xbase::Upper(name)) return &key;
  }
  return nullptr;
}

// The table layer's answers for a file that does not follow the format. An
// order it cannot build (another program's) is no damage: the table opens
// with it kept as it is.
bool IsDamaged(const plat::Status& status) {
  return status.kind() == plat::Status::Kind::kCorruption ||
         status.kind() == plat::Status::Kind::kInvalidArgument;
}

// The tags of a damaged CDX that the description does not name, as
// "NAME (key)": another program's, which a file made from the description
// would drop. Empty when the file's tag directory does not read.
std::vector<std::string> UndescribedTags(const std::string& cdx, const Described& described) {
  plat::Result<std::unique_ptr<plat::table::CdxFile>> file = plat::table::CdxFile::Open(
      plat::os::HostPath(cdx), plat::table::ShareMode::kReadOnly, true);
  if (!file.ok()) return {};
  std::vector<std::string> tags;
  for (plat::table::IndexOrder* tag : (*file)->Tags()) {
    if (KeyNamed(described.keys, tag->name()) != nullptr) continue;
    tags.push_back(plat::text::Utf8ToCp1252(tag->name() + " (" + tag->key_expression() + ")",
                                            plat::text::BadUtf8::kKeepByte));
  }
  return tags;
}

// Why `file` cannot be made anew: no description where one is looked for,
// one that does not read (READ_DDF has said why), or one without the key.
void CannotRebuild(const std::string& file, const std::string& why, const Described& described) {
  std::vector<std::string> lines = {"Indexdatei " + why + ":", file};
  switch (described.state) {
    case Described::State::kNone:
      lines.push_back("Keine Tabellenbeschreibung vorhanden:");
      lines.insert(lines.end(), described.looked.begin(), described.looked.end());
      break;
    case Described::State::kUnreadable:
      lines.push_back("Tabellenbeschreibung nicht lesbar:");
      lines.push_back(described.file);
      break;
    case Described::State::kRead:
      lines.push_back("Kein Schlüssel in der Tabellenbeschreibung:");
      lines.push_back(described.file);
      break;
  }
  MELDUNG({.lines = lines, .picture = kPictureError});
}

// NTX: opens each index file; one that is missing or does not open is made
// anew from the key the table's description gives for its name. The table
// is held EXCLUSIVE, so nobody reads the file meanwhile.
bool OpenNtxFiles(ReindexState& state, plat::table::WorkArea& area, const std::string& table,
                  const std::vector<std::string>& names, const std::string& folder) {
  std::optional<Described> described;
  for (const std::string& name : names) {
    const std::string file = IndexFile(folder, name);
    const bool present = plat::os::FileExists(file);
    if (present) {
      const plat::Status opened = area.OpenIndex(plat::os::HostPath(file));
      if (opened.ok()) continue;
      // Only a file that is not an index is replaced; one that is locked or
      // cannot be read is somebody else's business and stays as it is.
      if (!IsDamaged(opened)) {
        std::vector<std::string> lines = {"Indexdatei nicht lesbar:", file};
        const std::vector<std::string> cause = OpenFailureCause(opened, plat::os::ShownPath(file));
        lines.insert(lines.end(), cause.begin(), cause.end());
        MELDUNG({.lines = lines, .picture = kPictureError});
        return false;
      }
    }
    if (!described) described = DescribedKeys(table);
    const std::string why = present ? "nicht lesbar" : "nicht vorhanden";
    const dbcopy::DdfKey* key = KeyNamed(described->keys, name);
    if (key == nullptr) {
      CannotRebuild(file, why, *described);
      return false;
    }
    plat::table::IndexCreateOptions options;
    options.file = plat::os::HostPath(file);
    options.key_expression = key->expression;
    const plat::Result<int> made = area.CreateIndex(options);
    if (!made.ok()) {
      MELDUNG({.lines = {"Indexdatei " + why + ":", file,
                         "Neuanlage nach " + described->file + " gescheitert:",
                         FailureReason(made.status())},
               .picture = kPictureError});
      return false;
    }
    state.aNeuErstellt.push_back(file);
  }
  return true;
}

// CDX: a table whose compound file is missing gets one with a tag for each
// key of its description.
bool MakeMissingCdx(ReindexState& state, plat::table::WorkArea& area, const std::string& table,
                    const std::string& cdx) {
  const Described described = DescribedKeys(table);
  if (described.keys.empty()) {
    CannotRebuild(cdx, "nicht vorhanden", described);
    return false;
  }
  for (const dbcopy::DdfKey& key : described.keys) {
    plat::table::IndexCreateOptions options;
    options.tag = key.name;
    options.key_expression = key.expression;
    const plat::Result<int> made = area.CreateIndex(options);
    if (!made.ok()) {
      MELDUNG({.lines = {"Indexdatei nicht vorhanden:", cdx,
                         "Neuanlage nach " + described.file + " gescheitert:",
                         FailureReason(made.status())},
               .picture = kPictureError});
      return false;
    }
  }
  state.aNeuErstellt.push_back(cdx);
  return true;
}

// CDX: a table whose own compound file is damaged opens without that file
// but not with it. It is then held EXCLUSIVE without it while a new file is
// made beside the old one from the description's keys and renamed over it.
// False after a message when a damaged file cannot be made anew; true
// otherwise (a table that does not open at all is JUV_CDX_USE's to report).
bool RepairDamagedCdx(ReindexState& state, const std::string& table, const std::string& folder,
                      const std::string& cdx) {
  if (!plat::os::FileExists(cdx)) return true;
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(folder + table + ".DBF");
  options.alias = state.cDateiAlias;
  options.mode = plat::table::ShareMode::kExclusive;
  options.engine = plat::table::TableEngine::kFoxCdx;
  const plat::Result<int> whole = tables.Use(options);
  if (whole.ok()) {
    (void)tables.Close(state.cDateiAlias);
    return true;
  }
  if (!IsDamaged(whole.status())) return true;
  options.open_structural = false;
  if (!tables.Use(options).ok()) return true;
  plat::table::WorkArea* area = tables.Find(state.cDateiAlias);
  RemoveCopies({cdx});
  const Described described = DescribedKeys(table);
  const std::vector<std::string> undescribed =
      described.keys.empty() ? std::vector<std::string>() : UndescribedTags(cdx, described);
  if (!undescribed.empty()) {
    (void)tables.Close(state.cDateiAlias);
    std::vector<std::string> lines = {"Indexdatei nicht lesbar:", cdx,
                                      "Tags ohne Eintrag in " + described.file + ":"};
    lines.insert(lines.end(), undescribed.begin(), undescribed.end());
    lines.push_back("Die Datei bleibt unverändert, die Tags anderer Programme erhalten.");
    JUV_SYSLOG(lines, kErrorLogFile);
    MELDUNG({.lines = lines, .picture = kPictureError, .logged = true});
    return false;
  }
  plat::Status made = plat::Status::NotFound("");
  if (!described.keys.empty()) {
    made = plat::Status::Ok();
    for (const dbcopy::DdfKey& key : described.keys) {
      plat::table::IndexCreateOptions index;
      index.file = plat::os::HostPath(CopyOf(cdx));
      index.tag = key.name;
      index.key_expression = key.expression;
      if (made.ok()) made = area->CreateIndex(index).status();
    }
    // The new file is whole on disk before it replaces the damaged one.
    if (made.ok()) made = area->Commit();
    if (made.ok() && !plat::os::FileRename(CopyOf(cdx), cdx, plat::os::IfExists::kReplace).ok()) {
      made = plat::Status::IoError(CopyOf(cdx) + ": not renamed");
    }
  }
  (void)tables.Close(state.cDateiAlias);
  if (described.keys.empty()) {
    CannotRebuild(cdx, "nicht lesbar", described);
    return false;
  }
  if (!made.ok()) {
    RemoveCopies({cdx});
    MELDUNG({.lines = {"Indexdatei nicht lesbar:", cdx,
                       "Neuanlage nach " + described.file + " gescheitert:", FailureReason(made)},
             .picture = kPictureError});
    return false;
  }
  state.aNeuErstellt.push_back(cdx);
  return true;
}

}  // namespace

OpenResult Datei_Open(ReindexState& state, std::string_view cDatei) {
  const std::optional<TableRegistryRow> row = FindRegisteredTable(cDatei);
  if (!row) {
    MELDUNG({.lines = {"Datei ist nicht in aJUVTables: >" + std::string(cDatei) + "<",
                       "Programm wird abgebrochen!"},
             .picture = kPictureError});
    return OpenResult::kNotRegistered;
  }
  const std::string name(cDatei);
  const std::string& folder = row->folder;
  if (!plat::os::FileExists(folder + name + ".DBF")) {
    MELDUNG({.lines = {"Datei: " + name + " nicht vorhanden!", "Tonvera=" + PublicVars().Tonvera,
                       "Pfad (opt.): " + folder, ""},
             .picture = kPictureError});
    return OpenResult::kFailed;
  }
  std::vector<std::string> names;
  if (!CdxInstallation()) {
    for (int n = 1; n <= row->key_count; ++n) names.push_back(name + "K" + std::to_string(n));
  }
  const std::string cdx = IndexFile(folder, name);
  const bool cdx_missing = CdxInstallation() && row->key_count > 0 && !plat::os::FileExists(cdx);

  if (CdxInstallation() && !cdx_missing && !RepairDamagedCdx(state, name, folder, cdx)) {
    return OpenResult::kFailed;
  }
  const bool opened = CdxInstallation() ? JUV_CDX_USE(name, state.cDateiAlias, "EXCLUSIVE", folder)
                                        : JUV_WINDOW_USE(name, state.cDateiAlias, {}, "EXCLUSIVE",
                                                         folder, kReindexWindow);
  if (!opened) return OpenResult::kFailed;
  plat::table::WorkArea* area = ReindexRunArea(state);
  // Held EXCLUSIVE now: a copy left by a run that was cut short is nobody's.
  RemoveCopies(IndexFiles(folder, name, names));
  const bool ready = CdxInstallation() ? !cdx_missing || MakeMissingCdx(state, *area, name, cdx)
                                       : OpenNtxFiles(state, *area, name, names, folder);
  if (!ready) {
    CloseAlias(state.cDateiAlias);
    state.aKeys.clear();
    return OpenResult::kFailed;
  }
  state.aKeys = names;
  if (CdxInstallation()) {
    for (int i = 1; i <= area->order_count(); ++i) {
      const plat::table::KeptOrder* kept = area->KeptOrderAt(i);
      state.aKeys.push_back(kept != nullptr ? kept->name : area->OrderAt(i).index->name());
    }
  }
  return OpenResult::kOpen;
}

bool RebuildOpenTable(ReindexState& state) {
  plat::table::WorkArea* area = ReindexRunArea(state);
  if (area == nullptr) return false;
  // An exclusive rebuild writes each index file beside the old one and
  // renames it over, so a kill leaves the old file or the new one.
  plat::Status s = area->Reindex();
  // A record whose key cannot be made stays out of its order; the rest is
  // built, and the run names the record and counts it as left out.
  const plat::table::TableOrders::LeftOutRecords left_out = area->LeftOutCounted();
  // Orders the table layer cannot build (another program's, or holding its
  // keys in another form) stay as they are: named, logged, counted.
  const std::vector<std::string> kept = NoteOrdersKept(*area, state.cAktuell_Datei);
  for (const plat::table::KeptOrder& k : area->KeptOrders()) {
    state.aBehalten.push_back(plat::os::SystemPath(k.file) + " (" +
                              plat::text::Utf8ToCp1252(k.name, plat::text::BadUtf8::kKeepByte) +
                              ")");
  }
  if (s.ok()) s = area->Commit();
  CloseAlias(state.cDateiAlias);
  if (!kept.empty()) {
    MELDUNG({.lines = kept, .picture = kPictureWarning, .logged = true});
    // Its other orders are rebuilt, the table is not: it is not counted so.
    if (s.ok()) ++state.nTeilweise;
  }
  // Every record counted, also past the ones an order names one by one.
  if (const std::vector<std::string> lines = NoteOrdersLeftOut(left_out, state.cAktuell_Datei);
      !lines.empty()) {
    MELDUNG({.lines = lines, .picture = kPictureWarning, .logged = true});
  }
  if (!s.ok()) {
    MELDUNG({.lines = {"Fehler beim Reindizieren der Datei: " + state.cAktuell_Datei,
                       FailureReason(s)},
             .picture = kPictureError});
  }
  return s.ok();
}

int All_Reindex(ReindexState& state, const ReindexHooks& hooks) {
  auto show = [&](std::string_view action) {
    if (hooks.show_statics) hooks.show_statics(action);
  };
  const std::vector<MessageButton> yes_no = {{10, "~Ja"}, {27, "~Nein"}};
  Ampel("ROT", "Datei wird reindiziert...");
  int count = 0;
  state.nFehlgeschlagen = 0;
  state.nTeilweise = 0;
  state.aNeuErstellt.clear();
  state.aBehalten.clear();
  bool stop = false;
  // The registry may be longer or shorter by the time a row is reached.
  for (size_t i = 0; !stop && i < aJUVTables().size(); ++i) {
    const std::string name = aJUVTables()[i].name;
    const OpenResult opened = Datei_Open(state, name);
    if (opened == OpenResult::kNotRegistered) {
      // The run ends here: this table and the rest stay as they were.
      NoteLeftOut("REINDEX abgebrochen bei: " + name,
                  static_cast<long>(aJUVTables().size() - i));
      break;
    }
    if (opened == OpenResult::kOpen) {
      state.nAktuell_Index = static_cast<int>(i) + 1;
      state.cAktuell_Datei = name;
      show("DATEI");
      const int partly_before = state.nTeilweise;
      if (RebuildOpenTable(state)) {
        if (state.nTeilweise == partly_before) ++count;
      } else {
        ++state.nFehlgeschlagen;
        NoteLeftOut("Fehler beim Reindizieren der Datei: " + name);
      }
    } else {
      ++state.nFehlgeschlagen;
      NoteLeftOut("Datei konnte nicht eröffnet werden: " + name);
      if (MELDUNG({.lines = {"Datei konnte nicht eröffnet werden: " + name,
                             "...und wird übersprungen!", "REINDEX abbrechen?"},
                   .buttons = yes_no,
                   .picture = kPictureQuestion}) == 10) {
        stop = true;
      }
    }
    if (hooks.esc_pressed && hooks.esc_pressed() &&
        MELDUNG({.lines = {"Exc-Taste gedrückt!", "REINDEX abbrechen?"},
                 .buttons = yes_no,
                 .picture = kPictureQuestion}) == 10) {
      stop = true;
    }
  }
  Ampel("GRÜN");
  show("INIT");
  const bool short_of_all = state.nFehlgeschlagen > 0 || !state.aBehalten.empty();
  EndOfRun(short_of_all ? RunOutcome::kFault : RunOutcome::kDone);
  MELDUNG({.lines = ClosingLines(count, state),
           .picture = short_of_all ? kPictureWarning : kPictureInfo});
  return count;
}

std::vector<std::string> ClosingLines(int count, const ReindexState& state) {
  std::vector<std::string> lines = {"REINDEX beendet.",
                                    "Es wurden " + std::to_string(count) + " Dateien reindiziert."};
  if (!state.aNeuErstellt.empty()) {
    lines.push_back("Nach der Tabellenbeschreibung neu angelegt:");
    for (size_t i = 0; i < state.aNeuErstellt.size() && i < kListedFiles; ++i) {
      lines.push_back(state.aNeuErstellt[i]);
    }
    if (state.aNeuErstellt.size() > kListedFiles) {
      lines.push_back("... und " + std::to_string(state.aNeuErstellt.size() - kListedFiles) +
                      " weitere");
    }
  }
  if (state.nTeilweise > 0) {
    lines.push_back(std::to_string(state.nTeilweise) + " Dateien teilweise reindiziert.");
  }
  if (!state.aBehalten.empty()) {
    lines.push_back("Unverändert behalten, hier nicht aufzubauen:");
    for (size_t i = 0; i < state.aBehalten.size() && i < kListedFiles; ++i) {
      lines.push_back(state.aBehalten[i]);
    }
    if (state.aBehalten.size() > kListedFiles) {
      lines.push_back("... und " + std::to_string(state.aBehalten.size() - kListedFiles) +
                      " weitere");
    }
  }
  if (state.nFehlgeschlagen > 0) {
    lines.push_back(std::to_string(state.nFehlgeschlagen) +
                    " Dateien konnten nicht reindiziert werden!");
  }
  return lines;
}

}  // namespace juv::reindex
