#include "util/tabletools/reindex_run.h"

#include <optional>

#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/sound.h"
#include "platform/os/directory.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"

namespace juv::reindex {
namespace {

constexpr const char* kCopySuffix = "_NEU";  // "X.NTX" is rebuilt as "X.NTX_NEU"

bool CdxInstallation() { return oMainWindow().cADS_TableType == "CDX"; }

std::string IndexFile(const std::string& folder, const std::string& name) {
  return folder + name + (CdxInstallation() ? ".CDX" : ".NTX");
}

std::string CopyOf(const std::string& file) { return file + kCopySuffix; }

plat::table::WorkArea* Area(const ReindexState& state) {
  return plat::table::CurrentTableContext().Find(state.cDateiAlias);
}

// The index files of table `table` in `folder`: its CDX, or the NTX files
// of `keys`.
std::vector<std::string> IndexFiles(const std::string& folder, const std::string& table,
                                    const std::vector<std::string>& keys) {
  std::vector<std::string> files;
  if (CdxInstallation()) {
    const std::string cdx = IndexFile(folder, table);
    if (plat::os::FileExists(cdx)) files.push_back(cdx);
  } else {
    for (const std::string& name : keys) files.push_back(IndexFile(folder, name));
  }
  return files;
}

// Removes the copies of `files`, and the hidden temporary files a copy that
// was cut short leaves (".<copy>.<pid>.<n>.tmp", see FileCopy).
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

void Unreadable(const std::string& file) {
  MELDUNG({.lines = {"Indexdatei nicht lesbar:", file}, .picture = kPictureError});
}

// NTX: each index file is copied beside itself and the copy is what the
// area opens and rebuilds; the file itself stays untouched until the rename.
bool OpenNtxCopies(plat::table::WorkArea& area, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const plat::os::OsStatus copied =
        plat::os::FileCopy(file, CopyOf(file), plat::os::IfExists::kReplace);
    if (!copied.ok() || !area.OpenIndex(plat::os::HostPath(CopyOf(file))).ok()) {
      Unreadable(file);
      return false;
    }
  }
  return true;
}

// CDX: every tag is built anew into a fresh compound file beside the old one.
plat::Status BuildCdxCopy(plat::table::WorkArea& area, const std::string& cdx) {
  const int tags = area.order_count();
  std::vector<plat::table::IndexCreateOptions> wanted;
  for (int i = 1; i <= tags; ++i) {
    const plat::table::IndexOrder& tag = *area.OrderAt(i).index;
    plat::table::IndexCreateOptions options;
    options.file = plat::os::HostPath(CopyOf(cdx));
    options.tag = tag.name();
    options.key_expression = tag.key_expression();
    options.for_expression = tag.for_expression();
    options.descending = tag.descending();
    wanted.push_back(std::move(options));
  }
  for (const plat::table::IndexCreateOptions& options : wanted) {
    plat::Result<int> made = area.CreateIndex(options);
    if (!made.ok()) return made.status();
  }
  return plat::Status::Ok();
}

bool HasUniqueOrder(plat::table::WorkArea& area) {
  for (int i = 1; i <= area.order_count(); ++i) {
    if (area.OrderAt(i).index->unique()) return true;
  }
  return false;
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
  if (CdxInstallation()) {
    if (row->key_count > 0 && !plat::os::FileExists(IndexFile(folder, name))) {
      MELDUNG({.lines = {"Datei: " + name + ".CDX nicht vorhanden!"}});
      return OpenResult::kFailed;
    }
  } else {
    for (int n = 1; n <= row->key_count; ++n) {
      names.push_back(name + "K" + std::to_string(n));
      if (!plat::os::FileExists(IndexFile(folder, names.back()))) {
        MELDUNG({.lines = {"Datei: " + names.back() + " nicht vorhanden!"}});
        return OpenResult::kFailed;
      }
    }
  }

  const bool opened = CdxInstallation() ? JUV_CDX_USE(name, state.cDateiAlias, "EXCLUSIVE", folder)
                                        : JUV_USE(name, state.cDateiAlias, {}, "EXCLUSIVE", folder);
  if (!opened) return OpenResult::kFailed;
  plat::table::WorkArea* area = Area(state);
  state.aKeys = names;
  if (CdxInstallation()) {
    for (int i = 1; i <= area->order_count(); ++i) {
      state.aKeys.push_back(area->OrderAt(i).index->name());
    }
  }
  // Held EXCLUSIVE now: a copy left by a run that was cut short is nobody's.
  const std::vector<std::string> files = IndexFiles(folder, name, names);
  RemoveCopies(files);
  if (!CdxInstallation() && !OpenNtxCopies(*area, files)) {
    CloseAlias(state.cDateiAlias);
    RemoveCopies(files);
    state.aKeys.clear();
    return OpenResult::kFailed;
  }
  return OpenResult::kOpen;
}

bool RebuildOpenTable(ReindexState& state) {
  plat::table::WorkArea* area = Area(state);
  const std::optional<TableRegistryRow> row = FindRegisteredTable(state.cAktuell_Datei);
  if (area == nullptr || !row) return false;
  const std::vector<std::string> files = IndexFiles(
      row->folder, row->name, CdxInstallation() ? std::vector<std::string>{} : state.aKeys);
  plat::Status s;
  bool replace = true;
  if (CdxInstallation() && !files.empty()) {
    if (HasUniqueOrder(*area)) {
      // A new tag cannot be made unique; such a file is rebuilt where it is.
      s = area->Reindex();
      replace = false;
    } else {
      s = BuildCdxCopy(*area, files.front());
    }
  } else {
    s = area->Reindex();
  }
  // Every copy is complete on disk before the first one replaces its file.
  if (s.ok()) s = area->Commit();
  bool ok = s.ok();
  if (ok && replace) {
    for (const std::string& file : files) {
      if (!plat::os::FileRename(CopyOf(file), file, plat::os::IfExists::kReplace).ok()) ok = false;
    }
  }
  CloseAlias(state.cDateiAlias);
  if (!ok) {
    RemoveCopies(files);
    MELDUNG({.lines = {"Fehler beim Reindizieren der Datei: " + state.cAktuell_Datei,
                       s.ok() ? std::string() : s.message()},
             .picture = kPictureError});
  }
  return ok;
}

int All_Reindex(ReindexState& state, const ReindexHooks& hooks) {
  auto show = [&](std::string_view action) {
    if (hooks.show_statics) hooks.show_statics(action);
  };
  const std::vector<MessageButton> yes_no = {{10, "~Ja"}, {27, "~Nein"}};
  Ampel("ROT", "Datei wird reindiziert...");
  int count = 0;
  bool stop = false;
  // The registry may be longer or shorter by the time a row is reached.
  for (size_t i = 0; !stop && i < aJUVTables().size(); ++i) {
    const std::string name = aJUVTables()[i].name;
    const OpenResult opened = Datei_Open(state, name);
    if (opened == OpenResult::kNotRegistered) break;
    if (opened == OpenResult::kOpen) {
      state.nAktuell_Index = static_cast<int>(i) + 1;
      state.cAktuell_Datei = name;
      show("DATEI");
      if (RebuildOpenTable(state)) ++count;
    } else if (MELDUNG({.lines = {"Datei konnte nicht eröffnet werden: " + name,
                                  "...und wird übersprungen!", "REINDEX abbrechen?"},
                        .buttons = yes_no,
                        .picture = kPictureQuestion}) == 10) {
      stop = true;
    }
    if (hooks.esc_pressed && hooks.esc_pressed() &&
        MELDUNG({.lines = {"Exc-Taste gedrückt!", "REINDEX abbrechen?"},
                 .buttons = yes_no,
                 .picture = kPictureQuestion}) == 10) {
      stop = true;
    }
  }
  JUV_SOUND();
  Ampel("GRÜN");
  show("INIT");
  MELDUNG({.lines = {"REINDEX beendet.",
                     "Es wurden " + std::to_string(count) + " Dateien reindiziert."},
           .picture = kPictureInfo});
  return count;
}

}  // namespace juv::reindex
