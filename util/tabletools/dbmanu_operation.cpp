#include "util/tabletools/dbmanu_operation.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/base/bindings.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/sound.h"
#include "platform/base/thread_settings.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/dbmanu_area.h"
#include "util/tabletools/dbmanu_fields.h"
#include "util/tabletools/dbmanu_maintenance.h"
#include "util/tabletools/typed_path.h"

namespace juv::dbmanu {
namespace xb = plat::xbase;

namespace {

constexpr const char* kRuntimeVersion = "C++/Qt 6";

void DbmanuOperationError(std::vector<std::string> lines) {
  (void)MELDUNG({.lines = std::move(lines), .picture = kPictureError});
}

void Warning(std::vector<std::string> lines) {
  (void)MELDUNG({.lines = std::move(lines), .picture = kPictureWarning});
}

// Hides deleted records again when it ends, however the move ends.
class DbmanuOperationShowDeletedScope {
 public:
  DbmanuOperationShowDeletedScope() { plat::CurrentSettings().deleted_hidden = false; }
  ~DbmanuOperationShowDeletedScope() { plat::CurrentSettings().deleted_hidden = true; }
  DbmanuOperationShowDeletedScope(const DbmanuOperationShowDeletedScope&) = delete;
  DbmanuOperationShowDeletedScope& operator=(const DbmanuOperationShowDeletedScope&) = delete;
};

// The value of the history line in the parameter file, none without one.
std::optional<std::string> StoredHistory() {
  const std::string name = "CDATEINAMEN";
  for (const std::string& line : ReadParameterFileLines(ProgramParameterFilePath(kProgram))) {
    const std::string upper = xb::Upper(line);
    if (upper.compare(0, name.size(), name) != 0) continue;
    std::string rest = line.substr(name.size());
    if (rest.size() >= 3 && rest[0] == '(' && rest[2] == ')') rest = rest.substr(3);
    if (rest.empty() || rest[0] != '=') continue;
    return rest.substr(1);
  }
  return std::nullopt;
}

// Writes cDateinamen into the history file: the line replaced where it
// stands, or added by JUV_PROG_INIT when the file lacks it. The file is
// checked afterwards, so a refused write is never taken for success.
void WriteHistory(DbManuState& s) {
  (void)JUV_QPI_UPDATE(kProgram, {{.name = "cDateinamen", .value = s.cDateinamen}});
  std::optional<std::string> stored = StoredHistory();
  if (!stored) {
    BindingRegistry variables;
    (void)variables.Bind("cDateinamen", &s.cDateinamen);
    const std::string wanted = s.cDateinamen;
    JUV_PROG_INIT(kProgram, {"cDateinamen"}, {.variables = {&variables}});
    s.cDateinamen = wanted;
    stored = StoredHistory();
  }
  if (!stored || *stored != s.cDateinamen) {
    DbmanuOperationError({"Datei konnte nicht gelöscht werden:", ProgramParameterFilePath(kProgram),
                          "(Kein Update möglich: Schreib-/Löschrechte vorhanden?)",
                          "Bitte Service anfordern!"});
  }
}

std::string KeyExpressionOf(plat::table::WorkArea& area, int k) {
  if (k < 1 || k > area.order_count()) return {};
  if (const plat::table::KeptOrder* kept = area.KeptOrderAt(k)) return kept->key_expression;
  return area.OrderAt(k).key.text();
}

void Refresh(DbManuState& s) {
  ShowStatics(s, "DATEI");
  ShowStatics(s, "SATZ");
}

void Open(DbManuState& s, const std::string& mode) {
  if (s.OpenMode != "CLOSE") {
    DbmanuOperationError({"::OpenMode ist ungleich CLOSE: " + s.OpenMode, "Open nicht möglich..."});
    return;
  }
  // Host paths from the file dialog or typed at a Linux desktop count as
  // well as drive paths, in the case they were given.
  const std::string path = TakenPath(s.cPfad);
  const size_t slash = LastSeparator(path);
  if (slash == std::string::npos) {
    DbmanuOperationError({"Pfad/Dateiname ist ungültig!"});
    return;
  }
  const std::string folder = path.substr(0, slash + 1);
  const std::string rest = path.substr(slash + 1);
  const size_t dbf = FindExtension(rest, ".DBF");
  if (dbf == std::string::npos) {
    DbmanuOperationError({"Dateiname ist ungültig!"});
    return;
  }
  const std::string cDatei = rest.substr(0, dbf);
  if (!plat::os::FileExists(folder + cDatei + ".DBF")) {
    DbmanuOperationError({"Datei: nicht vorhanden:", folder + cDatei + ".DBF"});
    return;
  }
  std::vector<std::string> keys;
  for (int n = 1; n <= 9; ++n) {
    const std::string name = cDatei + "K" + std::to_string(n);
    if (plat::os::FileExists(folder + name + ".NTX")) keys.push_back(name);
  }
  const bool numbered = !keys.empty();
  std::string kind = "NTX";
  if (plat::os::FileExists(folder + cDatei + ".CDX") ||
      plat::os::FileExists(folder + cDatei + ".FPT")) {
    keys.push_back("CDX");
    kind = "CDX";
  }
  // The marker names no file: a FoxPro table opens with its own compound
  // index (if any); numbered NTX files beside it open as usual.
  bool opened = false;
  if (kind == "CDX" && !numbered) {
    opened = JUV_CDX_USE(cDatei, s.cDateiAlias, mode, folder);
  } else {
    std::vector<std::string> ntx = keys;
    if (kind == "CDX") ntx.pop_back();
    opened = JUV_USE(cDatei, s.cDateiAlias, ntx, mode, folder);
  }
  if (!opened) return;

  oMainWindow().aZusatzDateien = {plat::Value(plat::ValueArray{cDatei, s.cDateiAlias, folder})};
  s.OpenMode = mode;
  s.aKeys = keys;
  s.cFolder = folder;
  s.cDatei = cDatei;
  Enable(s);
  Focus(s, 2);

  const EngineChoice engine = JUV_GetEngine_FOR_PATH_OR_FILE(folder);
  std::string title = cDatei;
  if (mode == "EXCLUSIVE") title += " / Exclusive";
  title += engine.engine == "ADSDBE" ? " (ADS/" : " (";
  title += kind;
  if (kind != oMainWindow().cADS_TableType) title += "!!!";
  title += ")";
  s.view.heading = title;
  SetMainTitle(s, title);

  SelectArea(s);
  plat::table::WorkArea* area = Area(s);
  if (s.aKeys.size() == 1 && s.aKeys[0] == "CDX") {
    s.aKeys.clear();
    for (int k = 1; k <= 9 && k <= area->order_count(); ++k) {
      if (!xb::Empty(KeyExpressionOf(*area, k)))
        s.aKeys.push_back(cDatei + "K" + std::to_string(k));
    }
  }

  const std::optional<TableRegistryRow> row = FindRegisteredTable(xb::Upper(cDatei));
  if (!row) {
    if (xb::At(xb::Upper(PublicVars().Tonvera), xb::Upper(folder)) > 0) {
      Warning({"Achtung: Datei ist nicht in aJUVTables: " + cDatei});
    }
  } else if (row->key_count != static_cast<int>(s.aKeys.size())) {
    Warning({"Achtung: Schlüsselanzahl real/laut Tonvera.ini stimmt nicht überein!",
             "Anzahl Real: " + std::to_string(s.aKeys.size()),
             "laut .ini : " + std::to_string(row->key_count)});
  }

  s.view.combo_items = {kNoIndex};
  for (size_t k = 1; k <= s.aKeys.size(); ++k) {
    std::string item = "[" + std::to_string(k) + "] " + KeyExpressionOf(*area, static_cast<int>(k));
    // Another program's order: in its place, but nothing is read by it.
    if (area->KeptOrderAt(static_cast<int>(k)) != nullptr) item += kKeptOrderMark;
    s.view.combo_items.push_back(item);
  }
  // A first order kept as another program wrote it: shown without index.
  s.aKeyWahl = s.aKeys.empty() || area->KeptOrderAt(1) != nullptr ? 1 : 2;
  s.Datei_STD_Key = s.aKeyWahl - 1;

  s.aFelder.clear();
  for (const plat::table::FieldDescriptor& f : area->header().fields) {
    s.aFelder.push_back({f.name, f.type, f.length, f.decimals});
  }
  s.nAktFirstFeld = 1;

  UpdateHistory(s, path);
  WriteHistory(s);
  Refresh(s);
}

void Close(DbManuState& s) {
  Close_Dateien(s);
  Enable(s);
  Focus(s, 1);
  s.view.heading.clear();
  s.view.combo_items = {kNoIndex};
  s.aKeyWahl = 1;
  s.Datei_STD_Key = 0;
  s.xLastSearch_Item = plat::Value();
  s.cLastSearch_Feld.clear();
  s.aKeys.clear();
  s.aFelder.clear();
  s.nAktFirstFeld = 1;
  Refresh(s);
}

void Append(DbManuState& s) {
  if (MELDUNG({.lines = {"Neuen Datensatz anfügen?"},
               .buttons = {{10, "~Ja"}, {27, "~Nein"}},
               .picture = kPictureQuestion}) != 10) {
    return;
  }
  SelectArea(s);
  plat::table::WorkArea* area = Area(s);
  if (!SATZNEU()) {
    // A table with another program's order takes no record: the box says
    // which order and why, as the error log did at the open.
    DbmanuOperationError(WriteFailureLines("Fehler Neuanlage Datensatz!", area, plat::Status()));
    return;
  }
  const plat::Status committed = area->Commit();
  if (s.OpenMode == "SHARED") (void)area->Unlock();
  if (!committed.ok()) {
    DbmanuOperationError(WriteFailureLines("Fehler Neuanlage Datensatz!", area, committed));
  }
  Refresh(s);
}

void DeleteOrRecall(DbManuState& s) {
  SelectArea(s);
  plat::table::WorkArea* area = Area(s);
  if (area->eof()) {  // no record to flag
    JUV_SOUND(1);
    return;
  }
  if (!SATZSPERRE()) {
    DbmanuOperationError({"Datensatz ist gesperrt!"});
    return;
  }
  plat::Status done = area->deleted() ? area->Recall() : area->Delete();
  if (done.ok()) done = area->Commit();
  if (s.OpenMode == "SHARED") (void)area->Unlock();
  if (!done.ok()) {
    DbmanuOperationError(WriteFailureLines("Löschkennzeichen nicht geändert!", area, done));
  }
  Refresh(s);
}

}  // namespace

std::string ProgramTitle() {
  plat::Value firma = std::string();
  (void)JUV_GETPARAMETER("FIRMA", 'C', firma);
  return "[" + xb::Trim(PublicVars().PRN) + "] - " + firma.AsString() + " - LOCAX Utilities " +
         kRuntimeVersion;
}

void LoadHistory(DbManuState& s) {
  BindingRegistry variables;
  (void)variables.Bind("cDateinamen", &s.cDateinamen);
  JUV_PROG_INIT(kProgram, {"cDateinamen"}, {.variables = {&variables}});
  QPI_AUSWERTUNG(s);
}

void QPI_AUSWERTUNG(DbManuState& s) {
  std::string text = s.cDateinamen;
  while (!text.empty()) {
    const size_t cut = text.find(';');
    if (cut == std::string::npos) {
      s.aDateinamen.push_back(text);
      break;
    }
    s.aDateinamen.push_back(text.substr(0, cut));
    text = text.substr(cut + 1);
  }
}

std::string ProposedPath(const DbManuState& s) {
  for (const std::string& path : s.aDateinamen) {
    if (plat::os::FileExists(path)) return path;
  }
  // A new user's history names tables of another installation. A data root
  // given as a host path is shown with one kind of separator.
  for (const TableRegistryRow& row : aJUVTables()) {
    const std::string path = row.folder + row.name + ".DBF";
    if (plat::os::FileExists(path)) return plat::os::OneKindOfSeparator(path);
  }
  return s.aDateinamen.empty() ? std::string() : s.aDateinamen.front();
}

void UpdateHistory(DbManuState& s, const std::string& path) {
  std::vector<std::string>& list = s.aDateinamen;
  size_t i = 0;
  while (i < list.size() && list[i] != path) ++i;
  if (i == list.size()) {
    if (list.size() < static_cast<size_t>(kHistoryMax)) {
      list.insert(list.begin(), path);
    } else {
      // Entries behind the 20th (from an older file) stay where they are.
      for (size_t j = kHistoryMax - 1; j > 0; --j) list[j] = list[j - 1];
      list[0] = path;
    }
  } else if (i > 0) {
    for (size_t j = i; j > 0; --j) list[j] = list[j - 1];
    list[0] = path;
  }
  std::string joined;
  for (size_t j = 0; j < list.size(); ++j) {
    if (j > 0) joined += ";";
    joined += list[j];
  }
  s.cDateinamen = joined;
}

void Datei_Operation(DbManuState& s, std::string_view cAction) {
  SetMainTitle(s, ProgramTitle());
  if (cAction == "SHARED" || cAction == "EXCLUSIVE") {
    Open(s, std::string(cAction));
  } else if (cAction == "CLOSE") {
    Close(s);
  } else if (cAction == "CREATE") {
    Append(s);
  } else if (cAction == "DELETE") {
    DeleteOrRecall(s);
  } else if (cAction == "CHECK") {
    if (Check(s)) Refresh(s);
  } else if (cAction == "PACKEN" || cAction == "REINDEX" || cAction == "DATEI LÖSCHEN") {
    if (Maintain(s, cAction)) Refresh(s);
  } else {
    DbmanuOperationError(
        {"Datei_Operation() gescheitert!", "cAction nicht definiert: " + std::string(cAction)});
  }
}

void SatzZeiger_Move(DbManuState& s, std::string_view cAction) {
  {
    DbmanuOperationShowDeletedScope show_deleted;
    SelectArea(s);
    plat::table::WorkArea* area = Area(s);
    if (area == nullptr) return;
    (void)area->SetOrder(s.Datei_STD_Key);
    if (cAction == "ANFANG") {
      (void)area->GoTop();
    } else if (cAction == "VOR") {
      (void)area->Skip(1);
      if (area->eof()) {
        (void)area->Skip(-1);
        (void)MELDUNG({.lines = {"Dateiende erreicht!"}, .picture = kPictureInfo});
      }
    } else if (cAction == "ZURÜCK") {
      (void)area->Skip(-1);
      if (area->bof()) (void)MELDUNG({.lines = {"Dateianfang erreicht!"}, .picture = kPictureInfo});
    } else if (cAction == "ENDE") {
      (void)area->GoBottom();
    } else if (cAction != "NEIN") {
      DbmanuOperationError({"Action nicht definiert:" + std::string(cAction)});
      return;
    }
  }
  ShowStatics(s, "SATZ");
}

void CheckComboBox(DbManuState& s, int item) {
  const int chosen = item > 0 ? item : 1;
  SelectArea(s);
  plat::table::WorkArea* area = Area(s);
  if (area != nullptr) {
    if (const plat::table::KeptOrder* kept = area->KeptOrderAt(chosen - 1)) {
      // Stays on the order shown before: nothing can be read by this one.
      Warning({"Index hier nicht zu pflegen, nicht wählbar:",
               plat::text::Utf8ToCp1252(kept->file.filename().string() + " (" + kept->name +
                                            "): " + kept->why,
                                        plat::text::BadUtf8::kKeepByte)});
      ShowStatics(s, "SATZ");
      return;
    }
  }
  s.aKeyWahl = chosen;
  s.Datei_STD_Key = chosen - 1;
  if (area != nullptr) (void)area->SetOrder(s.Datei_STD_Key);
  ShowStatics(s, "SATZ");
}

bool Check_Input(DbManuState& s, int nFeld) {
  Status(s, "");
  if (nFeld == 1) {
    s.cPfad = xb::PadR(TakenPath(s.cPfad), std::max<int>(kPathLength, s.cPfad.size()));
    Redraw(s);
  } else if (nFeld == 2) {
    SelectArea(s);
    plat::table::WorkArea* area = Area(s);
    if (area == nullptr) return true;
    const plat::Result<uint32_t> count = area->RecordCount();
    const double records = count.ok() ? *count : 0;
    if (s.nSatzNr <= records) {
      if (s.nSatzNr >= 1) (void)area->Goto(static_cast<plat::table::RecNo>(s.nSatzNr));
    } else if (records > 0) {
      JUV_SOUND(1);
    }
    ShowStatics(s, "SATZ");
  }
  return true;
}

}  // namespace juv::dbmanu
