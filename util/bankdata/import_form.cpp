#include "util/bankdata/import_form.h"

#include "framework/access/parameter_files.h"
#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/qp_get.h"
#include "framework/util/file_names.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/keys.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_outcome.h"

namespace juv {
namespace {

namespace gui = plat::gui;
namespace xb = plat::xbase;
constexpr int kFileLength = 50;
constexpr int kFilePicture = 2012;

// How a press of "Start" ended, for the job-test driver and its status: a
// refused file is a failed run, never a finished one.
JobOutcome OutcomeOf(ImportEnd end) {
  switch (end) {
    case ImportEnd::kDone:
      return JobOutcome::kDoneReal;
    case ImportEnd::kDeclined:
      return JobOutcome::kDeclined;
    case ImportEnd::kRefused:
    case ImportEnd::kRestored:
    case ImportEnd::kFailed:
      break;
  }
  return JobOutcome::kFailed;
}

std::string Counter(long n) {
  return xb::Transform(plat::Value(static_cast<double>(n)), "@E 99,999,999");
}

}  // namespace

const ImportFormDesign& BlzImportDesign() {
  static const ImportFormDesign design{
      ImportKind::kBlz, "WIN_BLZ_IMPORT", "Win_BLZ_Import", " Import BLZ-Verzeichnis 2.00",
      "BLZ-Datei:",     R"(C:\A-NEU\)",   "SBLZ",           "BLZ",
      "BANKBEZ"};
  return design;
}

const ImportFormDesign& PlzImportDesign() {
  static const ImportFormDesign design{ImportKind::kPlz,
                                       "U_PLZ_IMPORT",
                                       "Win_PLZ_Import",
                                       " Import PLZ-Verzeichnis 1.00",
                                       "PLZ-Datei:",
                                       R"(C:\A-NEU\plz_import.txt)",
                                       "SPLZ",
                                       "PLZ",
                                       "ORT"};
  return design;
}

bool ImportGate(const ImportFormDesign& design) {
  std::vector<std::string> lines;
  if (design.kind == ImportKind::kBlz) {
    lines = {"Start BLZ-Import:", "Kein anderer Mitarbeiter darf zu dieser Zeit irgendein",
             "Programm benutzen.", "Bitte Bestätigen Sie den Service-Code!"};
  } else {
    plat::Value source;
    std::string address =
        "(Adresse nicht eingestellt: Parameter " + std::string(kPlzQuelleParameter) + ")";
    if (JUV_GETPARAMETER(kPlzQuelleParameter, 'C', source) && !xb::Empty(source.AsString())) {
      address = xb::AllTrim(source.AsString());
    }
    lines = {"Start PLZ-Import:",
             "Kein anderer Mitarbeiter darf zu dieser Zeit irgendein",
             "Programm benutzen.",
             "Datenquelle: " + address,
             "CSV-Datei zuordnung_plz_ort.csv als txt bereit stellen!",
             "Bitte Bestätigen Sie den Service-Code!"};
  }
  return MELDUNG({.lines = std::move(lines), .picture = kPictureInfo}) == kKeySpecialFunctions;
}

Import_JUVGetDialog::Import_JUVGetDialog(const ImportFormDesign& d, gui::Object* parent,
                                         gui::Point position, gui::Size size)
    : JUVGetDialog(parent, nullptr, position, size, {}, true, {.lAutoDisable_All = true}),
      design(d) {
  SetWin_Y_Size_Auto = true;
}

void Import_JUVGetDialog::Def_Eingabe() {
  MaskRow row;
  row.value = plat::Value(xb::PadR(design.default_path, kFileLength));
  row.x = 100;
  row.y = yStartPos;
  row.length = kFileLength;
  row.picture = std::string();
  row.label = std::string(design.label);
  row.label_width = 90;
  row.enabled = true;
  row.action = [this] { return Check_Input(1); };
  row.fixed_pitch = false;
  row.tip = std::string("Pfad und Name der zu importierenden Datei");
  cargo.clear();
  cargo.push_back(std::move(row));
}

void Import_JUVGetDialog::Def_Buttons() {
  const PublicVariables& pv = PublicVars();
  const std::string font = JUV_FONTRESIZE(pv.JUVFont, 1.5);
  start_button = new JUVPushButton(drawing_area(), nullptr,
                                   {SizeBlock(nFensterBreite - 90 - 15), SizeBlock(yStartPos - 49)},
                                   {SizeBlock(90), SizeBlock(14 * 3)});
  start_button->tab_stop = false;
  start_button->SetCaption(std::string("~Start"));
  start_button->TipText = plat::Value(std::string("Startet den Import"));
  start_button->SetSlot(gui::Slot::kActivate,
                        [this](const plat::Value&, const plat::Value&, gui::Object*) {
                          NoteJobOutcome(OutcomeOf(Start_Import()));
                          return plat::Value();
                        });
  start_button->Create();
  start_button->Show();
  (void)start_button->SetFontCompoundName(BoldFont(font));

  const MaskRow& row = cargo.front();
  file_button = JUV_XBUTTON(
      this, {.field = {static_cast<int>(row.x.AsNumber()), static_cast<int>(row.y.AsNumber())},
             .length = row.length.AsNumber(),
             .caption = plat::Value(kFilePicture + pv.IconPlus),
             .tip = "Datei auswählen",
             .activate = [this] { (void)Datei_Auswahl(); },
             .fixed_pitch = false,
             .number = 1});
}

void Import_JUVGetDialog::Def_Statics() {
  const PublicVariables& pv = PublicVars();
  const char* labels[] = {"in Arbeit:", "gelesen:", "geschrieben:"};
  const MaskRow& row = cargo.front();
  const int x = static_cast<int>(row.x.AsNumber());
  int y = static_cast<int>(row.y.AsNumber()) - 19;
  const int height = 14;
  const int label_width = static_cast<int>(row.label_width.AsNumber());
  int value_width = 200;
  std::string font = BoldFont(pv.JUVFont);
  for (int i = 0; i < 3; ++i) {
    auto* label =
        new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x - label_width - 5), SizeBlock(y)},
                         {SizeBlock(label_width), SizeBlock(height)});
    label->type = gui::kStaticText;
    label->options = gui::kTextRight | gui::kTextVCenter;
    label->Create();
    label->Show();
    label->SetCaption(std::string(labels[i]));
    auto* value = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                                   {SizeBlock(value_width), SizeBlock(height)});
    value->type = gui::kStaticText;
    value->options = gui::kTextVCenter;
    value->Create();
    (void)value->SetFontCompoundName(font);
    value->Show();
    value->SetCaption(std::string());
    JUV_Statics.push_back(value);
    if (i == 0) {
      value_width = static_cast<int>(10 * pv.FixFontPoints + 5);
      font = BoldFont(pv.JUV_Font_Fix);
    }
    y -= height;
  }
}

bool Import_JUVGetDialog::Check_Input(int) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  return true;
}

void Import_JUVGetDialog::ShowStatics() {
  if (JUV_Statics.size() < 3) return;
  std::string current;
  if (plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(design.alias)) {
    const auto text = [area](const char* field) {
      plat::Result<plat::Value> v = area->Get(field);
      return v.ok() ? v->AsString() : std::string();
    };
    if (!area->eof()) current = text(design.key_field) + " " + text(design.text_field);
  }
  JUV_Statics[0]->SetCaption(current);
  JUV_Statics[1]->SetCaption(Counter(Import_Counter[0]));
  JUV_Statics[2]->SetCaption(Counter(Import_Counter[1]));
}

void Import_JUVGetDialog::TakeFieldText() {
  auto* field = dynamic_cast<QpGet*>(cargo.front().control);
  if (field == nullptr) return;
  (void)field->GetData(false);
  // Text put into the field without its editor (pasted, typed by a
  // script) counts as well; the field has no picture.
  cargo.front().value = plat::Value(xb::PadR(field->text(), kFileLength));
}

bool Import_JUVGetDialog::Datei_Auswahl() {
  MaskRow& row = cargo.front();
  auto* field = dynamic_cast<QpGet*>(row.control);
  TakeFieldText();
  std::string start = R"(C:\*.*)";
  const std::string typed = xb::AllTrim(row.value.AsString());
  if (!typed.empty()) start = typed;
  std::optional<std::string> chosen =
      GETFILENAME(start, "Verzeichnis/Datei wählen ", {{"Alle Dateien", "*.*"}});
  if (!chosen) return false;
  row.value = plat::Value(xb::PadR(xb::Left(*chosen, kFileLength), kFileLength));
  if (field != nullptr) field->SetData();
  return true;
}

void Import_JUVGetDialog::Keyboard(int key) {
  if (key == gui::FunctionKey(3) && !cargo.empty() && cargo.front().control != nullptr &&
      cargo.front().control->HasInputFocus()) {
    (void)Datei_Auswahl();
    return;
  }
  JUVGetDialog::Keyboard(key);
}

ImportEnd Import_JUVGetDialog::Start_Import() {
  TakeFieldText();
  const std::string file = cargo.front().value.AsString();
  if (design.kind == ImportKind::kBlz) {
    return BlzImport(
        {.file = file, .import_swift = lImport_SWIFT, .show = [this] { ShowStatics(); }},
        Import_Counter);
  }
  return PlzImport({.file = file, .show = [this] { ShowStatics(); }}, Import_Counter, protocol);
}

Import_JUVGetDialog* MakeImportForm(const ImportFormDesign& design) {
  const PublicVariables& pv = PublicVars();
  const gui::Size size{static_cast<int>(pv.SizeFaktor * 500),
                       static_cast<int>(pv.SizeFaktor * 130)};
  JUVDialog* main = MainWindowObject();
  gui::Point position{0, 0};
  if (main != nullptr && main->created()) {
    const gui::Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  auto* form = new Import_JUVGetDialog(
      design, main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, position,
      size);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(design.title));
  form->Create({.size_block = true});
  form->Hide();
  form->Def_Eingabe();
  JUV_MASKE(form, &form->cargo);
  form->Def_Buttons();
  form->Def_Statics();
  form->InitShortCuts(form);
  gui::Object* area = form->drawing_area();
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 10, form->yStartPos + 19, 1);
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 10, form->yStartPos - 2, 1);
  form->FeldShow(1, 1);
  form->SetModalState(gui::kModeless);
  form->Show();
  form->GetInit(1, false);
  if (auto* field = dynamic_cast<QpGet*>(form->cargo.front().control)) field->JUV_ForceFokus();
  if (design.kind == ImportKind::kBlz) {
    form->lImport_SWIFT = FIELD_EXIST_IN_TABLE("SWIFT_BIC", "SBLZ");
    if (!form->lImport_SWIFT) {
      MELDUNG(
          {.lines = {"Achtung: Feld SWIFT_BIC ist nicht in SBLZ!"}, .picture = kPictureWarning});
    }
  }
  return form;
}

}  // namespace juv
