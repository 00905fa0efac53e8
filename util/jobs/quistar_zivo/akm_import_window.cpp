#include "util/jobs/quistar_zivo/akm_import_window.h"

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/qp_get.h"
#include "framework/util/file_names.h"
#include "framework/util/file_ops.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/static_control.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

namespace gui = plat::gui;
namespace xb = plat::xbase;

constexpr int kFolderLength = 70;
constexpr int kFolderPicture = 2012;  // binoculars
constexpr int kRowHeight = 17;

std::string Format(double n, std::string_view picture) {
  return xb::AllTrim(xb::Transform(plat::Value(n), picture));
}

}  // namespace

std::string AkmOrdner(std::string_view typed) {
  const std::string folder = xb::AllTrim(typed);
  // Both separators count, as everywhere in paths: a host path ("/srv/akm/")
  // ends its folder with "/".
  const size_t last = folder.find_last_of("\\/");
  if (last == std::string::npos) return std::string(kAkmStandardOrdner);
  return plat::os::OneKindOfSeparator(folder.substr(0, last + 1));
}

AKM_Abr_Import_JUVGetDialog::AKM_Abr_Import_JUVGetDialog(gui::Object* parent,
                                                         std::optional<gui::Point> position,
                                                         gui::Size size)
    : JUVGetDialog(parent, nullptr, position, size, {}, true, {.lAutoDisable_All = true}) {
  SetWin_Y_Size_Auto = true;
  run.progress.status_line = [this](std::string_view text) {
    if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string(text));
  };
  run.progress.static_text = [this](int number, std::string_view text) {
    if (number >= 1 && number <= static_cast<int>(JUV_Statics.size())) {
      JUV_Statics[number - 1]->SetCaption(std::string(text));
    }
  };
}

void AKM_Abr_Import_JUVGetDialog::Def_Eingabe() {
  cargo.clear();
  MaskRow folder;
  // A data root given as a host path shows with "/" only.
  folder.value = plat::Value(xb::PadR(
      plat::os::OneKindOfSeparator(PublicVars().Tonvera + R"(\ARCHIVE\AKM_IMPORT\)"),
      nMaxLenInputQuellverzeichnis));
  // Its label is the longest: at the factor 1.7 it needs 78 units.
  folder.x = 88;
  folder.y = yStartPos;
  folder.length = kFolderLength;
  folder.picture = std::string();
  folder.label = std::string("Quellverzeichnis:");
  folder.label_width = 78;
  folder.enabled = true;
  folder.action = [this] { return Check_Input(1); };
  folder.fixed_pitch = false;
  folder.tip = std::string("Pfad der zu importierenden Datei(en)");
  cargo.push_back(std::move(folder));
  const struct {
    bool ticked;
    int y;
    const char* caption;
    const char* tip;
  } boxes[] = {
      {true, 126, "Ausgabe TXT-Kurzprotokoll ",
       "Aktiviert: Ausgabe TXT-Protokoll im Verzeichnis \\Protokolle"},
      {false, 109, "Ausgabe Excel-Kurzprotokoll ",
       "Aktiviert: Ausgabe XLSX-Protokoll im Verzeichnis \\Protokolle"},
  };
  int field = 2;
  for (const auto& box : boxes) {
    MaskRow row;
    row.value = plat::Value(box.ticked);
    row.x = 80;
    row.y = box.y;
    row.length = 0;
    row.picture = std::string();
    row.label = std::string(box.caption);
    row.label_width = 0;
    row.enabled = false;
    row.action = [this, field] { return Check_Input(field); };
    row.tip = std::string(box.tip);
    row.positions = 18;
    row.tab_stop = true;
    cargo.push_back(std::move(row));
    ++field;
  }
}

void AKM_Abr_Import_JUVGetDialog::Def_Buttons() {
  const PublicVariables& pv = PublicVars();
  auto* start = new JUVPushButton(drawing_area(), nullptr,
                                  {SizeBlock(nFensterBreite - 80 - 11), SizeBlock(20)},
                                  {SizeBlock(80), SizeBlock(kRowHeight * 2)});
  start->tab_stop = true;
  start->SetCaption(std::string("~Start"));
  start->TipText = plat::Value(std::string("Importieren der ausgewählten Datei"));
  start->SetSlot(gui::Slot::kActivate,
                 [this](const plat::Value&, const plat::Value&, gui::Object*) {
                   Datei_Massen_Import();
                   return plat::Value();
                 });
  start->Create();
  start->Show();
  (void)start->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(pv.JUVFont, 2)));
  JUV_PushButtons.push_back(start);
}

void AKM_Abr_Import_JUVGetDialog::Def_Statics() {
  const PublicVariables& pv = PublicVars();
  const double fp = pv.FixFontPoints;
  const auto label = [this](const char* text, double x, double y, double w) {
    auto* s = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                               {SizeBlock(w), SizeBlock(kRowHeight)});
    s->type = gui::kStaticText;
    s->options = gui::kTextRight | gui::kTextVCenter;
    s->Create();
    s->Show();
    s->SetCaption(std::string(text));
  };
  const auto value = [this, &pv](double x, double y, double w, bool fixed) {
    auto* s = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                               {SizeBlock(w), SizeBlock(kRowHeight)});
    s->type = gui::kStaticText;
    s->options = gui::kTextVCenter;
    s->Create();
    if (fixed) (void)s->SetFontCompoundName(BoldFont(pv.JUV_Font_Fix));
    s->Show();
    s->SetCaption(std::string());
    JUV_Statics.push_back(s);
  };
  label("Prüfung:", 5, 126, 70);
  label("Anzahl:", 5, 92, 70);
  value(80, 92, 10 * fp + 5, true);  // 1 files in the folder
  label("Größe:", 85 + 10 * fp, 92, 50);
  value(140 + 10 * fp, 92, 20 * fp + 5, true);  // 2 their size
  label("verarbeite:", 25, 72, 50);
  value(80, 72, nFensterBreite - 80 - 20, false);  // 3 the file being read
  label("erstellt am:", 25, 55, 50);
  value(80, 55, 10 * fp + 5, true);  // 4 its date
  label("Größe:", 85 + 10 * fp, 55, 50);
  value(140 + 10 * fp, 55, 20 * fp + 5, true);  // 5 its size
  label("Updates:", 5, 20, 70);
  value(80, 20, 30 * fp + 5, true);  // 6 records changed
  label("Sätze gelesen:", 5, 37, 70);
  value(80, 37, 30 * fp + 5, true);  // 7 records read

  auto* heading = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(5), SizeBlock(164)},
                                   {SizeBlock(615), SizeBlock(kRowHeight * 1.5)});
  heading->type = gui::kStaticText;
  heading->options = gui::kTextRight | gui::kTextBottom;
  heading->Create();
  (void)heading->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(pv.JUVFont, 1.5)));
  heading->SetColorFG(10);
  heading->Show();
  heading->SetCaption(std::string("AKM Import-Update"));

  const MaskRow& row = cargo.front();
  folder_button = JUV_XBUTTON(
      this, {.field = {static_cast<int>(row.x.AsNumber()), static_cast<int>(row.y.AsNumber())},
             .length = row.length.AsNumber(),
             .caption = plat::Value(kFolderPicture + pv.IconPlus),
             .tip = "Quellpfad auswählen",
             .activate = [this] { (void)Verzeichnis_Auswahl(); },
             .fixed_pitch = false,
             .number = 1});
}

void AKM_Abr_Import_JUVGetDialog::TakeFieldText() {
  auto* field = dynamic_cast<QpGet*>(cargo.front().control);
  if (field == nullptr) return;
  (void)field->GetData(false);
  cargo.front().value = plat::Value(xb::PadR(field->text(), nMaxLenInputQuellverzeichnis));
}

void AKM_Abr_Import_JUVGetDialog::Show_Statics(bool read_folder) {
  const auto set = [this](size_t i, const std::string& text) {
    if (i < JUV_Statics.size()) JUV_Statics[i]->SetCaption(text);
  };
  if (read_folder) {
    const std::string folder = xb::AllTrim(cargo.front().value.AsString());
    run.aImportDateien = JUV_FILESEEK(folder + "*.*");
    double bytes = 0;
    for (const std::string& name : run.aImportDateien) bytes += JUV_FILESIZE(folder + name);
    set(0, Format(static_cast<double>(run.aImportDateien.size()), "@E 999,999"));
    set(1, Format(bytes, "@E 999,999,999,999") + " Byte");
  } else {
    set(0, "");
    set(1, "");
  }
  for (size_t i = 2; i < 7; ++i) set(i, "");
}

bool AKM_Abr_Import_JUVGetDialog::Check_Input(int field) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  // Closing the window never runs the folder check.
  if (gui::LastAppEvent().code == gui::kEventClose) return true;
  if (field == 1) {
    TakeFieldText();
    cargo.front().value = plat::Value(
        xb::PadR(AkmOrdner(cargo.front().value.AsString()), nMaxLenInputQuellverzeichnis));
    if (auto* get = dynamic_cast<QpGet*>(cargo.front().control)) get->SetData();
    Show_Statics(true);
    // A drive letter stands for a folder of this machine: say which one, so a
    // folder that is not there is not taken for one without files.
    const std::string folder = xb::AllTrim(cargo.front().value.AsString());
    if (!plat::os::DirExists(folder) && MeldeZeile != nullptr) {
      MeldeZeile->SetCaption("Verzeichnis nicht vorhanden: " + plat::os::ShownPath(folder));
    }
  }
  return true;
}

bool AKM_Abr_Import_JUVGetDialog::Verzeichnis_Auswahl() {
  TakeFieldText();
  std::string start = R"(C:\)";
  const std::string typed = xb::AllTrim(cargo.front().value.AsString());
  if (!typed.empty()) start = typed;
  std::optional<std::string> chosen =
      GETPATHNAME(start, "Quellverzeichnis der AKM-Dateien auswählen");
  if (!chosen) return false;
  cargo.front().value = plat::Value(xb::PadR(*chosen, nMaxLenInputQuellverzeichnis));
  if (auto* get = dynamic_cast<QpGet*>(cargo.front().control)) get->SetData();
  (void)Check_Input(1);
  return true;
}

void AKM_Abr_Import_JUVGetDialog::Keyboard(int key) {
  gui::Object* field = cargo.empty() ? nullptr : cargo.front().control;
  if (key == gui::FunctionKey(3) && field != nullptr && field->HasInputFocus()) {
    if (Verzeichnis_Auswahl()) {
      gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyReturn), plat::Value(), field);
    }
    return;
  }
  JUVGetDialog::Keyboard(key);
}

void AKM_Abr_Import_JUVGetDialog::Datei_Massen_Import() {
  run.cQuellVerzeichnis = xb::AllTrim(cargo.front().value.AsString());
  run.Datei_Massen_Import();
}

AKM_Abr_Import_JUVGetDialog* MakeAkmImportForm() {
  for (const AkmSatzArt& art : AkmSatzArtenStandard()) {
    if (!LESEN("STEXTE", 1, plat::Value("PARSA" + art.kind))) {
      MELDUNG({.lines = {"Satzarten sind nicht korrekt hinterlegt in:",
                         "Standardtexten, PAR/SAx: " + art.kind, "Bitte korrigieren (lassen)!"},
               .picture = kPictureError});
    }
  }
  const PublicVariables& pv = PublicVars();
  const gui::Size size{static_cast<int>(pv.SizeFaktor * 630),
                       static_cast<int>(pv.SizeFaktor * 214)};
  JUVDialog* main = MainWindowObject();
  auto* form = new AKM_Abr_Import_JUVGetDialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, std::nullopt,
      size);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(" Ergänzung Abrechnungsimport [QW 1.00]"));
  form->Create({.size_block = true});
  form->Hide();
  form->Def_Eingabe();
  JUV_MASKE(form, &form->cargo);
  form->Def_Buttons();
  form->Def_Statics();
  form->InitShortCuts(form);
  gui::Object* area = form->drawing_area();
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 10, form->yStartPos + 19, 1);
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 10, 109 - 19, 1);
  form->SetModalState(gui::kApplicationModal);
  form->Show();
  form->GetInit(1, false);
  form->Show_Statics(true);
  if (auto* field = dynamic_cast<QpGet*>(form->cargo.front().control)) field->JUV_ForceFokus();
  return form;
}

}  // namespace juv
