#include "util/sqlexport/sql_export_window.h"

#include <algorithm>
#include <map>
#include <set>

#include "framework/access/parameter_files.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/qp_get.h"
#include "framework/windows/win_close.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/data_ref.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/runtime.h"
#include "platform/gui/static_control.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/dbf_file.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_outcome.h"
#include "util/convert/memo_file_choice.h"
#include "util/convert/table_swap.h"

namespace juv::sqlexport {
namespace {

namespace gui = plat::gui;

constexpr const char* kWindowName = "Win_DBF_to_SQL";
constexpr int kNameLength = 30;

STD_QpStatic* MakeLabel(gui::Object* area, int x, int y, int w, int h, int options) {
  auto* label =
      new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)}, {SizeBlock(w), SizeBlock(h)});
  label->type = gui::kStaticText;
  label->options = options;
  label->Create();
  return label;
}

// Why the table `file` cannot be read at all, in words for the log: its
// header, a field the table layer refuses, its memo file (missing, or one
// whose header gives no block size). Nullopt when it opens, or fails for a
// reason of the moment (locked, no rights), which stops the window as before.
std::optional<std::string> WhyUnreadable(const std::string& file) {
  const std::filesystem::path host = plat::os::HostPath(file);
  const auto dbf = plat::table::DbfFile::Open(host, plat::table::ShareMode::kReadOnly);
  if (!dbf.ok()) {
    if (dbf.status().kind() != plat::Status::Kind::kCorruption) return std::nullopt;
    // The reason, with the fields the table layer refuses.
    return OpenFailureCause(dbf.status(), file).back().substr(std::string_view("Grund: ").size());
  }
  if (!(*dbf)->header().has_memo()) return std::nullopt;
  plat::table::OpenOptions options;
  options.path = host;
  options.alias = "SQL_PROBE";
  options.mode = plat::table::ShareMode::kReadOnly;
  options.engine = JUV_GetEngine_FOR_PATH_OR_FILE(file).table_engine;
  options.open_structural = false;
  const auto area = plat::table::WorkArea::Open(options);
  if (area.ok()) return std::nullopt;
  const plat::Status::Kind kind = area.status().kind();
  if (kind != plat::Status::Kind::kCorruption && kind != plat::Status::Kind::kNotFound &&
      kind != plat::Status::Kind::kPathNotFound) {
    return std::nullopt;
  }
  const std::vector<std::string> cause = OpenFailureCause(area.status(), file);
  std::string named = cause.front().substr(std::string_view("Datei: ").size());
  // The memo file by its name in the table's folder, as the user knows it.
  const size_t slash = named.find_last_of("/\\");
  const size_t folder_end = file.find_last_of('\\');
  if (slash != std::string::npos && folder_end != std::string::npos) {
    named = file.substr(0, folder_end + 1) + named.substr(slash + 1);
  }
  return "Memodatei " + named + ": " + FailureReason(area.status());
}

void Refresh(MaskRow& row) {
  if (auto* field = dynamic_cast<QpGet*>(row.control)) {
    field->SetData();
  } else if (auto* data = dynamic_cast<gui::DataRef*>(row.control)) {
    (void)data->SetData();
  }
}

void Fetch(MaskRow& row) {
  if (auto* field = dynamic_cast<QpGet*>(row.control)) {
    (void)field->GetData();
  } else if (auto* data = dynamic_cast<gui::DataRef*>(row.control)) {
    (void)data->GetData();
  }
}

bool Ticked(const MaskRow& row) { return row.value.IsLogical() && row.value.AsLogical(); }

void Def_Eingabe(U_DBF_To_SQL_JUVGetDialog& form) {
  MaskRow name;
  name.value = plat::xbase::PadR(Get_DB_Name(ConfiguredDbNames()), kNameLength);
  name.x = 100;
  name.y = 37;
  name.length = kNameLength;
  name.picture = "";
  name.label = "Datenbank:";
  name.label_width = 90;
  name.enabled = true;
  name.action = [&form] { return Check_Input(form, 1); };
  form.rows.push_back(std::move(name));
  const struct {
    const char* caption;
    int x;
  } boxes[] = {{"-> ANSI ", 100}, {"-> OEM  ", 200}};
  for (int i = 0; i < 2; ++i) {
    MaskRow box;
    box.value = false;
    box.x = boxes[i].x;
    box.y = 20;
    box.length = 0;
    box.picture = "";
    box.label = boxes[i].caption;
    box.label_width = 80;
    box.enabled = true;
    const int input = i + 2;
    box.action = [&form, input] { return Check_Input(form, input); };
    form.rows.push_back(std::move(box));
  }
}

void Def_Statics(U_DBF_To_SQL_JUVGetDialog& form) {
  gui::Object* area = form.drawing_area();
  const std::string bold = BoldFont(PublicVars().JUVFont);
  form.oUeberschrift = MakeLabel(area, 10, form.nYpos + 25, 390, 30, gui::kTextRight);
  (void)form.oUeberschrift->SetFontCompoundName(
      BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 1.5)));
  form.oUeberschrift->SetColorFG(gui::kColorDarkRed);
  form.oUeberschrift->SetCaption(std::string("DBF Export nach SQL"));
  const char* labels[] = {
      "Tonvera-Root:", "Anzahl Tabellen:", "in Arbeit:", "Tabelle:", "Sätze:", ""};
  int y = form.nYpos;
  for (int i = 0; i < 6; ++i) {
    if (labels[i][0] != '\0') {
      MakeLabel(area, 5, y, form.nXpos - 10, 17, gui::kTextRight | gui::kTextVCenter)
          ->SetCaption(std::string(labels[i]));
    }
    STD_QpStatic* value = MakeLabel(area, form.nXpos, y, i == 3 ? 250 : 200, 17, gui::kTextVCenter);
    (void)value->SetFontCompoundName(bold);
    form.JUV_Statics.push_back(value);
    y -= 17;
  }
  MakeLabel(area, 5, 20, form.nXpos - 10, 17, gui::kTextRight | gui::kTextVCenter)
      ->SetCaption(std::string("Konvertierung:"));
}

void Def_Buttons(U_DBF_To_SQL_JUVGetDialog& form) {
  auto* start = new JUVPushButton(form.drawing_area(), nullptr,
                                  {SizeBlock(form.nXpos + 210), SizeBlock(form.nYpos - 34)},
                                  {SizeBlock(80), SizeBlock(51)});
  start->tab_stop = true;
  start->SetCaption(std::string("Start"));
  start->TipText = "Tabellen exportieren";
  start->SetSlot(gui::Slot::kActivate,
                 [&form](const plat::Value&, const plat::Value&, gui::Object*) {
                   Convert_to_SQL(form);
                   return plat::Value();
                 });
  start->Create();
  (void)start->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 2)));
  start->Show();
  form.JUV_PushButtons.push_back(start);
}

std::string SqlExportWindowPicture(double n, const char* picture) {
  return plat::xbase::Transform(plat::Value(n), picture);
}

void CloseTables(const std::vector<std::string>& aliases) {
  for (const std::string& alias : aliases) CloseAlias(alias);
}

}  // namespace

U_DBF_To_SQL_JUVGetDialog::~U_DBF_To_SQL_JUVGetDialog() { CloseTables(opened); }

void U_DBF_To_SQL_JUVGetDialog::Destroy() {
  CloseTables(opened);
  opened.clear();
  JUVGetDialog::Destroy();
}

std::vector<std::pair<std::string, std::string>> ConfiguredDbNames() {
  std::vector<std::pair<std::string, std::string>> names;
  plat::Value value;
  if (!JUV_GETPARAMETER("SQL_DB_NAMEN", 'C', value) || !value.IsChar()) return names;
  const std::string text = value.AsString();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos) {
      names.emplace_back(plat::xbase::AllTrim(pair.substr(0, eq)),
                         plat::xbase::AllTrim(pair.substr(eq + 1)));
    }
    start = end + 1;
  }
  return names;
}

std::string Get_DB_Name(const std::vector<std::pair<std::string, std::string>>& names) {
  const std::string root = plat::text::Upper1252(PublicVars().Tonvera);
  for (const auto& [code, name] : names) {
    if (!code.empty() && root.find(code) != std::string::npos) return name;
  }
  return "Tonvera";
}

bool Check_Input(U_DBF_To_SQL_JUVGetDialog& form, int input) {
  if (form.MeldeZeile != nullptr) form.MeldeZeile->SetCaption(std::string());
  const gui::Event& last = gui::LastAppEvent();
  if (last.code == gui::kEventClose && last.target == &form) return true;
  if (input < 1 || static_cast<size_t>(input) > form.rows.size()) return true;
  MaskRow& row = form.rows[input - 1];
  Fetch(row);
  if (input == 1) {
    std::string name = row.value.IsChar() ? row.value.AsString() : std::string();
    const size_t length = name.size();
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    row.value = plat::xbase::PadR(plat::text::Lower1252(name), static_cast<int>(length));
    Refresh(row);
  } else if (Ticked(row)) {
    MaskRow& other = form.rows[input == 2 ? 2 : 1];
    other.value = false;
    Refresh(other);
  }
  return true;
}

void ShowStatics(U_DBF_To_SQL_JUVGetDialog& form, std::string_view mode) {
  if (form.JUV_Statics.size() < 6) return;
  if (mode == "INIT") {
    form.JUV_Statics[0]->SetCaption(PublicVars().Tonvera);
    form.JUV_Statics[1]->SetCaption(
        SqlExportWindowPicture(static_cast<double>(aJUVTables().size()), "@E 9999"));
    for (int i = 2; i < 6; ++i) form.JUV_Statics[i]->SetCaption(std::string());
  } else if (mode == "DATEI") {
    form.JUV_Statics[2]->SetCaption(std::to_string(form.run.nAktuell_Index));
    form.JUV_Statics[3]->SetCaption(form.run.cAktuell_Datei);
  }
}

void Convert_to_SQL(U_DBF_To_SQL_JUVGetDialog& form) {
  // The name field's value is written through its link when the field is
  // left; the boxes are read from their controls.
  Fetch(form.rows[1]);
  Fetch(form.rows[2]);
  SqlExport& run = form.run;
  // The name as the field check leaves it, also when it was not left.
  std::string name = form.rows[0].value.IsChar() ? form.rows[0].value.AsString() : "";
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  run.cDatenbank = plat::text::Lower1252(name);
  run.lToAnsi = Ticked(form.rows[1]);
  run.lToOem = Ticked(form.rows[2]);
  run.hooks.set_static = [&form](int n, const std::string& text) {
    if (n >= 1 && static_cast<size_t>(n) <= form.JUV_Statics.size()) {
      form.JUV_Statics[n - 1]->SetCaption(text);
    }
  };
  run.hooks.show_datei = [&form] { ShowStatics(form, "DATEI"); };
  run.hooks.show_init = [&form] { ShowStatics(form, "INIT"); };
  run.hooks.esc_pressed = [] { return JUV_CHECK_FOR_ESC(); };
  // A refused name or an unencrypted card number ends the run with nothing
  // written: a failed run, not a finished one.
  NoteJobOutcome(run.Convert_to_SQL() ? JobOutcome::kDoneReal : JobOutcome::kFailed);
}

std::string SqlWindowTitle(const SqlExport& run) {
  return " SQL-Export DBF's -> " + plat::os::ShownPath(run.cZielPfad) +
         "[DB_NAME].SQL 1.28 (07.06.2019)";
}

U_DBF_To_SQL_JUVGetDialog* U_DBF_To_SQL_Make(bool all_tables) {
  const PublicVariables& pv = PublicVars();
  JUVDialog* main = MainWindowObject();
  gui::Object* parent = main != nullptr ? main->drawing_area() : nullptr;
  int height = static_cast<int>(pv.SizeFaktor * kSqlWindowHeight);
  if (const std::optional<double> plus = FensterPlus()) height += static_cast<int>(*plus);
  // Wide enough for its long title to show whole.
  const std::string title = SqlWindowTitle(SqlExport());
  const gui::Size size{
      std::max(static_cast<int>(pv.SizeFaktor * kSqlWindowWidth), gui::TitleBarWidth(title)),
      height};
  gui::Point position{0, 0};
  if (main != nullptr && main->created()) {
    position = {(main->size().width - size.width) / 2, (main->size().height - size.height) / 2};
  }
  auto* form = new U_DBF_To_SQL_JUVGetDialog(parent, nullptr, position, size, {}, false);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(SqlWindowTitle(form->run));
  form->run.lAlleTabellenUebertragen = all_tables;
  form->Create({.size_block = true});
  form->Hide();
  gui::Object* area = form->drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);
  Def_Eingabe(*form);
  JUV_MASKE(form, &form->rows);
  // With OEM tables the text is converted to 1252 by default.
  form->rows[1].value = !oMainWindow().lCharset_ANSI;
  form->rows[2].value = false;
  Refresh(form->rows[1]);
  Refresh(form->rows[2]);
  Def_Buttons(*form);
  Def_Statics(*form);
  JUV_FRAME_DRAW(area, 3, 15, 399, form->nYpos + 22, 1);
  plat::Value definer;
  if (JUV_GETPARAMETER("SQL_DEFINER", 'C', definer) && definer.IsChar()) {
    form->run.SQL_Footer_Ergaenzen(plat::xbase::AllTrim(definer.AsString()));
  } else {
    form->run.SQL_Footer_Ergaenzen();
  }
  form->SetModalState(gui::kModeless);
  form->InitShortCuts(form);
  form->JUV_PushButtons.front()->Enable();
  ShowStatics(*form, "INIT");
  form->GetInit(1, false);
  return form;
}

void WIN_DBF_TO_SQL() {
  const int answer = MELDUNG({.lines = {"Alle oder nur die 'wichtigsten' Tabellen exportieren?"},
                              .buttons = {{10, "~Alle"}, {13, "~Teil"}, {27, "~Abbruch"}},
                              .picture = kPictureQuestion});
  if (answer != 10 && answer != 13) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return;
  }
  Ampel("ROT", "Erzeuge Fenster...");
  const int index = DefinedWindowIndex(kWindowName);
  if (index == 0) return;
  const std::optional<WindowRow> row = FindWindow(kWindowName);
  if (row && row->window != nullptr) {
    auto* dialog = static_cast<gui::Dialog*>(const_cast<void*>(row->window));
    dialog->SetFrameState(gui::kFrameNormal);
    dialog->Show();
    dialog->ToFront();
    (void)gui::SetAppFocus(dialog);
    Ampel("GRÜN");
    return;
  }
  std::vector<std::string> opened;
  std::map<std::string, std::string> unreadable;
  std::map<int, std::string> aliases;
  std::set<std::string> names;
  const std::vector<TableRegistryRow> tables = aJUVTables();
  for (size_t n = 1; n <= tables.size(); ++n) {
    const TableRegistryRow& table = tables[n - 1];
    // A second table of one name (in another folder) is opened from its
    // own folder under an alias of its own: both go out.
    std::string alias = table.name;
    if (!names.insert(table.name).second) {
      alias = table.name + "~" + std::to_string(n);
      aliases[static_cast<int>(n)] = alias;
    }
    // A table the table layer cannot read (its header, its fields, its
    // memo file) is left to the run to name; the others still go out.
    const std::string file = table.folder + table.name + ".DBF";
    if (!plat::os::FileExists(file)) {
      // A table the root lacks is named by the run, not the end of it.
      unreadable[alias] = file + ": Datei nicht vorhanden";
      continue;
    }
    // Never a guess between two spellings of the table neither of which is
    // the registered one: either may be another program's copy.
    if (std::optional<std::string> why = convert::UndecidedTableFile(file)) {
      unreadable[alias] = std::move(*why);
      continue;
    }
    // A swap of the NTX-to-CDX conversion that a kill interrupted is
    // finished or undone first, so that the table is read with its files.
    if (!convert::RecoverInterruptedSwap(file)) {
      unreadable[alias] = file + ": Unterbrochener Austausch nicht aufzulösen";
      continue;
    }
    if (std::optional<std::string> why = convert::UndecidedMemoFile(file)) {
      unreadable[alias] = std::move(*why);
      continue;
    }
    if (std::optional<std::string> why = WhyUnreadable(file)) {
      unreadable[alias] = std::move(*why);
      continue;
    }
    if (!JUV_USE(table.name, alias, NtxIndexNames(table), "SHARED", table.folder)) {
      CloseTables(opened);
      // Nothing goes out: a failed run, whatever a script meant to do next.
      NoteJobOutcome(JobOutcome::kFailed);
      MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster 'WIN_DBF_TO_SQL'",
                         "ist gescheitert!", "Bitte versuchen Sie es später noch einmal!"},
               .picture = kPictureError});
      Ampel("GRÜN");
      return;
    }
    opened.push_back(alias);
  }
  U_DBF_To_SQL_JUVGetDialog* form = U_DBF_To_SQL_Make(answer == 10);
  form->opened = std::move(opened);
  form->run.unreadable_tables = std::move(unreadable);
  form->run.aliases = std::move(aliases);
  (void)SetWindowObject(kWindowName, static_cast<gui::Dialog*>(form));
  const std::string name = kWindowName;
  form->SetSlot(gui::Slot::kClose,
                [index, name](const plat::Value&, const plat::Value&, gui::Object*) {
                  (void)JUV_WIN_CLOSE(index, name);
                  return plat::Value();
                });
  form->Show();
  (void)gui::SetAppFocus(form->JUV_PushButtons.front());
  MELDUNG({.lines = {"Dran gedacht? Ansprechpartner VORHER aufbereiten!",
                     "Aktuell unique Keys: für RWKEDS/RWKETI!"},
           .picture = kPictureWarning});
  Ampel("GRÜN");
}

}  // namespace juv::sqlexport
