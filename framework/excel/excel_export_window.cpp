#include "framework/excel/excel_export_window.h"

#include <chrono>
#include <thread>

#include "framework/access/parameter_files.h"
#include "framework/access/table_open.h"
#include "framework/access/window_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/linked_controls.h"
#include "framework/input/qp_get.h"
#include "framework/util/file_names.h"
#include "framework/util/file_ops.h"
#include "framework/util/starters.h"
#include "framework/windows/win_close.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

namespace gui = plat::gui;
namespace xb = plat::xbase;

constexpr int kTargetLength = 100;
constexpr int kFieldX = 100;
constexpr int kButtonX = 370;

gui::Callback Action(std::function<void()> action) {
  return [action = std::move(action)](const plat::Value&, const plat::Value&, gui::Object*) {
    action();
    return plat::Value();
  };
}

STD_QpStatic* MakeLabel(gui::Object* area, int x, int y, int w, int options) {
  auto* label = new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)},
                                 {SizeBlock(w), SizeBlock(kMaskLineHeight)});
  label->type = gui::kStaticText;
  label->options = options | gui::kTextVCenter;
  label->Create();
  return label;
}

std::string Picture(double n, const char* picture) {
  return xb::AllTrim(xb::Transform(plat::Value(n), picture));
}

// The registry row of the window, from 1; 0 when there is none.
int RowNumber() {
  const std::vector<WindowRow> rows = aJUVWindows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (xb::Upper(rows[i].name) == xb::Upper(kExcelExportRow)) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

JUV_Excel_Export_JUVGetDialog::JUV_Excel_Export_JUVGetDialog(gui::Object* parent,
                                                             gui::Point position, gui::Size size)
    : JUVGetDialog(parent, nullptr, position, size, {}, true, {.lAutoDisable_All = true}) {
  SetWin_Y_Size_Auto = true;
}

ItemList* JUV_Excel_Export_JUVGetDialog::ListMember(std::string_view name) {
  if (name == "aLinksFelder") return &aLinksFelder;
  if (name == "aRechtsFelder") return &aRechtsFelder;
  return nullptr;
}

void JUV_Excel_Export_JUVGetDialog::Def_Eingabe() {
  MaskRow save;
  save.value = true;
  save.x = 10;
  save.y = yStartPos;
  save.length = 0;
  save.picture = std::string();
  save.label = std::string("Excel-Tabelle speichern  ");
  save.label_width = 0;
  save.enabled = true;
  save.action = [this] { return Check_Input(1); };
  rows.push_back(std::move(save));

  MaskRow target;
  target.value = xb::PadR(R"(C:\Tonvera\Temp\SQL_Ergebnis.xls)", kTargetLength);
  target.x = kFieldX;
  target.y = yStartPos - kMaskLineHeight - 4;
  target.length = 50;
  target.picture = std::string();
  target.label = std::string("Zieldatei:");
  target.label_width = 90;
  target.enabled = true;
  target.fixed_pitch = false;
  target.tip = std::string("Name der Zieldatei");
  target.action = [this] { return Check_Input(2); };
  rows.push_back(std::move(target));
}

void JUV_Excel_Export_JUVGetDialog::Def_Statics() {
  gui::Object* area = drawing_area();
  const char* labels[] = {"Felder gewählt:", "Anzahl Sätze:", "-exportiert:",
                          "verstrichene Zeit:", "verbleibende Zeit:"};
  int y = yStartPos - 48;
  for (const char* text : labels) {
    MakeLabel(area, 10, y, 120, gui::kTextRight)->SetCaption(std::string(text));
    JUV_Statics.push_back(MakeLabel(area, 135, y, 220, 0));
    y -= kMaskLineHeight;
  }
}

void JUV_Excel_Export_JUVGetDialog::Def_Buttons() {
  gui::Object* area = drawing_area();
  struct ButtonRow {
    const char* caption;
    std::function<void()> action;
  };
  const ButtonRow rows[] = {
      {"Felder auswählen", [this] { Felder_Auswahl(); }},
      {"Feldauswahl laden", [this] { Auswahl_Laden_Fenster(true); Show_Statics(); }},
      {"Feldauswahl speichern", [this] { Auswahl_Schreiben_Fenster(true); }},
  };
  int y = yStartPos - 50;
  for (const ButtonRow& row : rows) {
    auto* button = new JUVPushButton(area, nullptr, {SizeBlock(kButtonX), SizeBlock(y)},
                                     {SizeBlock(120), SizeBlock(22)});
    button->SetCaption(std::string(row.caption));
    button->tab_stop = false;
    button->SetSlot(gui::Slot::kActivate, Action(row.action));
    button->Create();
    y -= 26;
  }
  auto* start = new JUVPushButton(area, nullptr, {SizeBlock(kButtonX), SizeBlock(y - 22)},
                                  {SizeBlock(120), SizeBlock(44)});
  start->SetCaption(std::string("~Start"));
  start->tab_stop = true;
  start->TipText = "Exceldatei Aufbau starten";
  start->SetSlot(gui::Slot::kActivate, Action([this] { Aufbau_Excel(); }));
  start->Create();
  (void)start->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 1.5)));
  oButton_DateiAuswahl = JUV_XBUTTON(
      this, {.field = {kFieldX, yStartPos - kMaskLineHeight - 4},
             .length = 50,
             .caption = plat::Value(2012.0 + PublicVars().IconPlus),
             .tip = "Datei auswählen",
             .activate = [this] { Datei_Auswahl(); }});
}

void JUV_Excel_Export_JUVGetDialog::Build() {
  Create({.size_block = true});
  Hide();
  (void)drawing_area()->SetFontCompoundName(PublicVars().JUVFont);
  Def_Eingabe();
  JUV_MASKE(this, &rows);
  Def_Buttons();
  Def_Statics();
  InitShortCuts(this);
  JUV_FRAME_DRAW(drawing_area(), 3, 15, nFensterBreite - 10, yStartPos + 19, 1);
  // The inner frame holds the run display, up to just below the target field.
  JUV_FRAME_DRAW(drawing_area(), 3, 15, nFensterBreite - 10, yStartPos - kMaskLineHeight - 6, 1);
  SetModalState(gui::kApplicationModal);
  GetInit(1, false);
}

std::string JUV_Excel_Export_JUVGetDialog::TargetText() {
  if (auto* input = dynamic_cast<QpGet*>(rows[1].control)) (void)input->GetData();
  return rows[1].value.IsChar() ? rows[1].value.AsString() : std::string();
}

void JUV_Excel_Export_JUVGetDialog::Fill_Cargo() {
  rows[0].value = true;
  rows[1].value = xb::PadR(R"(C:\Tonvera\Temp\SQL_Ergebnis)" + Get_ExcelStdExtension(),
                           kTargetLength);
  Show_Statics();
  for (MaskRow& row : rows) {
    if (row.control == nullptr) continue;
    if (auto* input = dynamic_cast<QpGet*>(row.control)) (void)input->SetData();
    if (auto* box = dynamic_cast<JUV_CheckBox*>(row.control)) (void)box->SetData();
    row.control->Enable();
  }
  JUV_Enable();
}

bool JUV_Excel_Export_JUVGetDialog::Check_Input(int row) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  const gui::Event& last = gui::LastAppEvent();
  if (last.code == gui::kEventClose && last.target == this) return true;
  if (row == 1) {
    if (auto* box = dynamic_cast<JUV_CheckBox*>(rows[0].control)) (void)box->GetData();
    JUV_Enable();
  }
  return true;
}

void JUV_Excel_Export_JUVGetDialog::Show_Statics() {
  if (JUV_Statics.size() < 5) return;
  JUV_Statics[0]->SetCaption(Picture(aFeldAuswahl.size(), "999") + "/" +
                             Picture(aDBF_Struct.size(), "999"));
  JUV_Statics[1]->SetCaption(Picture(nAnzahl_Saetze, "@E 999,999,999"));
  for (size_t i = 2; i < 5; ++i) JUV_Statics[i]->SetCaption(std::string());
}

void JUV_Excel_Export_JUVGetDialog::JUV_Enable() {
  if (rows.size() < 2) return;
  if (rows[0].control != nullptr) rows[0].control->Enable();
  const bool save = rows[0].value.IsLogical() && rows[0].value.AsLogical();
  for (gui::Object* control : {rows[1].control, static_cast<gui::Object*>(oButton_DateiAuswahl)}) {
    if (control == nullptr) continue;
    if (save) control->Enable();
    else control->Disable();
  }
}

void JUV_Excel_Export_JUVGetDialog::Datei_Auswahl() {
  std::string start = R"(C:\*.xls)";
  const std::string shown = xb::AllTrim(TargetText());
  if (!shown.empty()) {
    const size_t slash = shown.rfind('\\');
    start = slash == std::string::npos ? shown : shown.substr(0, slash);
    if (start.empty() || start.back() != '\\') start += '\\';
  }
  std::optional<std::string> chosen =
      GETFILENAME(start, "Verzeichnis/Datei wählen ", {{"Excel-Dateien", "*.xls"}});
  if (!chosen) return;
  std::string name = xb::AllTrim(*chosen);
  if (xb::Upper(name).find(".XLS") == std::string::npos) name += ".XLS";
  if (!JUV_FILENAME_OK(name)) return;
  rows[1].value = xb::PadR(name, kTargetLength);
  if (auto* input = dynamic_cast<QpGet*>(rows[1].control)) (void)input->SetData();
}

void JUV_Excel_Export_JUVGetDialog::Keyboard(int key) {
  if (key == gui::FunctionKey(3)) {
    auto* input = dynamic_cast<QpGet*>(rows.size() > 1 ? rows[1].control : nullptr);
    if (input != nullptr && input->HasInputFocus()) {
      Datei_Auswahl();
      // Enter leaves the field, so that its check runs.
      gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyReturn), {}, input);
      return;
    }
  }
  JUVGetDialog::Keyboard(key);
}

void JUV_Excel_Export_JUVGetDialog::JUV_Init(std::string_view cSort, std::string_view cKey,
                                             int nKeyNr, std::string_view cQuelle) {
  cDBF_Sort = cSort;
  cKey_Quelle = cKey;
  nKeyNr_Quelle = nKeyNr;
  cDBF_Quelle = cQuelle;
  aFeldAuswahl.clear();
  nCountSeconds = 0;
  nSekundenVorlauf = 0;
  nAnzahl_Saetze = 0;
  if (plat::table::WorkArea* sort = plat::table::CurrentTableContext().Find(cDBF_Sort)) {
    nAnzahl_Saetze = static_cast<int>(sort->header().record_count);
  }
  (void)plat::table::CurrentTableContext().Select(cDBF_Quelle);
  aDBF_Struct = ExcelExportStruktur(cDBF_Quelle);
  cDateiName_FeldAuswahl = FeldAuswahlDatei(cDBF_Quelle);
  if (!JUV_FILESEEK(cDateiName_FeldAuswahl).empty()) {
    Auswahl_Laden_Fenster(false);
  } else {
    aFeldAuswahl = aDBF_Struct;
    Auswahl_Schreiben_Fenster(false);
  }
}

void JUV_Excel_Export_JUVGetDialog::Auswahl_Schreiben_Fenster(bool lMeldung) {
  aFeldAuswahl = Auswahl_Schreiben(cDateiName_FeldAuswahl, aFeldAuswahl, aDBF_Struct, lMeldung);
}

void JUV_Excel_Export_JUVGetDialog::Auswahl_Laden_Fenster(bool lMeldung) {
  aFeldAuswahl = Auswahl_Laden(cDateiName_FeldAuswahl, aDBF_Struct, lMeldung);
}

void JUV_Excel_Export_JUVGetDialog::Felder_Auswahl() {
  aLinksFelder.clear();
  aRechtsFelder.clear();
  for (const ExcelFeld& f : aDBF_Struct) {
    const bool chosen = std::any_of(aFeldAuswahl.begin(), aFeldAuswahl.end(),
                                    [&f](const ExcelFeld& c) { return c.cName == f.cName; });
    (chosen ? aLinksFelder : aRechtsFelder).push_back(f.cName);
  }
  DOPPEL_AUSWAHL_FENSTER({.caller = this,
                          .title = "Feldauswahl für Excel-Export",
                          .caLinks = "aLinksFelder",
                          .caRechts = "aRechtsFelder",
                          .cLinks = "Ausgewählte Felder",
                          .cRechts = "Ausgeschlossene Felder",
                          .list_size = gui::Size{220, 240}});
  aFeldAuswahl = AuswahlAusNamen(aDBF_Struct, aLinksFelder);
  Show_Statics();
}

void JUV_Excel_Export_JUVGetDialog::ShowFortschritt(std::string_view mode) {
  if (JUV_Statics.size() < 5) return;
  if (mode == "CLEAR") {
    JUV_Statics[3]->SetCaption(std::string());
    JUV_Statics[4]->SetCaption(std::string());
    nCountSeconds = 0;
    nSekundenVorlauf = 0;
    return;
  }
  const int done = nExp_Zeile - 1;
  ++nCountSeconds;
  if (done <= 0 && nSekundenVorlauf < nCountSeconds) nSekundenVorlauf = nCountSeconds;
  const Fortschritt f =
      ExcelExportFortschritt(nCountSeconds, nSekundenVorlauf, done, nAnzahl_Saetze);
  JUV_Statics[3]->SetCaption(f.verstrichen);
  JUV_Statics[4]->SetCaption(f.verbleibend);
}

void JUV_Excel_Export_JUVGetDialog::Aufbau_Excel() {
  const bool save = rows[0].value.IsLogical() && rows[0].value.AsLogical();
  const std::string target = save ? xb::AllTrim(TargetText()) : std::string();
  if (save && target.empty()) {
    MELDUNG({.lines = {"Der Excel-Dateiname muss mit .xls oder .xlsx enden!"},
             .picture = kPictureError});
    return;
  }
  ExcelExportHooks hooks;
  hooks.row_written = [this](int row) {
    JUV_Statics[2]->SetCaption(Picture(row - 1, "999999999"));
  };
  hooks.second_passed = [this] { ShowFortschritt(); };
  hooks.esc_pressed = [] { return JUV_CHECK_FOR_ESC(); };
  hooks.status_line = [this](std::string_view text) {
    if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string(text));
  };
  const ExcelExportErgebnis result = ExcelExportRun(
      *this, {cDBF_Sort, cKey_Quelle, nKeyNr_Quelle, cDBF_Quelle}, aFeldAuswahl, target, hooks);
  ShowFortschritt("CLEAR");
  if (result.ende != ExcelExportEnde::kFertig) return;
  const std::string saved = cExcelFileName.value_or("");
  if (!saved.empty() &&
      MELDUNG({.lines = {"Die Excel-Tabelle wurde gespeichert:", saved,
                         "Möchten Sie die Tabelle jetzt öffnen?"},
               .buttons = {{10, "~Ja"}, {27, "~Nein"}},
               .picture = kPictureQuestion}) == 10) {
    cOpenExcel = saved;
  }
  gui::PostAppEvent(gui::kEventClose, {}, {}, this);
}

void JUV_Excel_Export_JUVGetDialog::before_JUV_Close() {
  (void)plat::table::CurrentTableContext().Close(cDBF_Sort);
  if (!cOpenExcel.empty()) OPENEXCEL(cOpenExcel);
}

void OPENEXCEL(std::string_view cDatei) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  (void)JUV_OPENSHELL(cDatei, true);
}

JUV_Excel_Export_JUVGetDialog* JUV_EXCELEXPORT(std::string_view cDBF_Sort,
                                               std::string_view cKey_Quelle, int nKeyNr_Quelle,
                                               std::string_view cDBF_Quelle) {
  Ampel("ROT", "Erzeuge Fenster...");
  const std::optional<WindowRow> row = FindWindow(kExcelExportRow);
  if (!row) {
    MELDUNG({.lines = {"Fenster " + std::string(kExcelExportRow) + " ist noch nicht definiert!"},
             .picture = kPictureError});
    Ampel("GRÜN");
    return nullptr;
  }
  if (row->window != nullptr) {
    // The registry holds the window's Dialog address.
    auto* dialog = static_cast<gui::Dialog*>(const_cast<void*>(row->window));
    dialog->SetFrameState(gui::kFrameNormal);
    dialog->Show();
    dialog->ToFront();
    (void)gui::SetAppFocus(dialog);
    Ampel("GRÜN");
    return nullptr;
  }
  const std::string temp = oMainWindow().JUV_Local_Temp;
  if (!JUV_USE(cDBF_Sort, cDBF_Sort, {std::string(cDBF_Sort) + "K1"}, "READONLY", temp)) {
    MELDUNG({.lines = {"Fehler beim Öffnen:", temp + std::string(cDBF_Sort) + ".DBF",
                       "Funktion wird abgebrochen!"},
             .picture = kPictureError});
    Ampel("GRÜN");
    return nullptr;
  }
  if (!OEFFNEN(kExcelExportRow)) {
    MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster 'JUV_EXCELEXPORT'",
                       "ist gescheitert!", "Bitte versuchen Sie es später noch einmal!"},
             .picture = kPictureError});
    (void)plat::table::CurrentTableContext().Close(cDBF_Sort);
    Ampel("GRÜN");
    return nullptr;
  }
  const PublicVariables& pv = PublicVars();
  int height = static_cast<int>(kExcelExportHeight * pv.SizeFaktor);
  plat::Value plus;
  if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) height += static_cast<int>(plus.AsNumber());
  const gui::Size size{static_cast<int>(kExcelExportWidth * pv.SizeFaktor), height};
  JUVDialog* main = MainWindowObject();
  gui::Point position{0, 0};
  if (main != nullptr && main->created()) {
    const gui::Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  auto* form = new JUV_Excel_Export_JUVGetDialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, position, size);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(" Excel-Export Suchergebnis 1.02 (" + std::string(cDBF_Quelle) + ")");
  form->Build();
  (void)SetWindowObject(kExcelExportRow, static_cast<gui::Dialog*>(form));
  const int row_number = RowNumber();
  form->SetSlot(gui::Slot::kClose, [row_number](const plat::Value&, const plat::Value&,
                                                gui::Object*) {
    (void)JUV_WIN_CLOSE(row_number, kExcelExportRow);
    return plat::Value();
  });
  form->JUV_Init(cDBF_Sort, cKey_Quelle, nKeyNr_Quelle, cDBF_Quelle);
  form->Fill_Cargo();
  form->Show();
  Ampel("GRÜN");
  if (auto* box = dynamic_cast<JUV_CheckBox*>(form->rows[0].control)) (void)box->JUV_ForceFokus();
  return form;
}

}  // namespace juv
