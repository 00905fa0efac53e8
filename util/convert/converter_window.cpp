#include "util/convert/converter_window.h"

#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/linked_controls.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/os/path_map.h"
#include "util/batch/job_outcome.h"
#include "util/convert/memo_cleaner.h"
#include "util/convert/text_export.h"
#include "util/convert/text_import.h"

namespace juv::convert {
namespace {

namespace gui = plat::gui;

// The value rows level with the start button; those below have the width.
constexpr int kBesideStartButton = 3;

STD_QpStatic* MakeLabel(gui::Object* area, int x, int y, int w, int h, int options) {
  auto* label =
      new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)}, {SizeBlock(w), SizeBlock(h)});
  label->type = gui::kStaticText;
  label->options = options;
  label->Create();
  return label;
}

void Def_Eingabe(ConverterForm& form) {
  const char* labels[] = {"-> ANSI ", "-> OEM  "};
  for (int i = 0; i < 2; ++i) {
    MaskRow row;
    row.value = false;
    row.x = 100 * (i + 1);
    row.y = 20;
    row.length = 0;
    row.picture = "";
    row.label = labels[i];
    row.label_width = 80;  // the box with its caption
    row.enabled = true;
    const int field = i + 1;
    row.action = [&form, field] { return Check_Input(form, field); };
    row.tip = "";
    form.cargo.push_back(std::move(row));
  }
}

void Refresh(MaskRow& row) {
  if (auto* box = dynamic_cast<gui::DataRef*>(row.control)) (void)box->SetData();
}

void CodePageDefaults(ConverterForm& form) {
  bool ansi = false, oem = false;
  if (form.variant == ConverterVariant::kExport) {
    // The text file gets the other code page than the tables.
    ansi = !oMainWindow().lCharset_ANSI;
    oem = oMainWindow().lCharset_ANSI;
  } else if (form.variant == ConverterVariant::kImport) {
    // Undoes the export's default, so that the default round trip gives the
    // tables' own code page back.
    ansi = oMainWindow().lCharset_ANSI;
    oem = !oMainWindow().lCharset_ANSI;
  }
  form.cargo[0].value = ansi;
  form.cargo[1].value = oem;
  for (MaskRow& row : form.cargo) {
    Refresh(row);
    // The cleaner writes its report as the tables hold it.
    if (form.variant == ConverterVariant::kMemoCleaner && row.control != nullptr) {
      row.control->Disable();
    }
  }
}

void Def_Statics(ConverterForm& form) {
  gui::Object* area = form.drawing_area();
  const std::string bold = BoldFont(PublicVars().JUVFont);
  form.oUeberschrift = MakeLabel(area, 10, form.nYpos + 25, 390, 30, gui::kTextRight);
  (void)form.oUeberschrift->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 2)));
  form.oUeberschrift->SetColorFG(gui::kColorDarkRed);
  form.oUeberschrift->SetCaption(std::string(TextsOf(form.variant).heading));
  const char* labels[] = {
      "Tonvera-Root:", "Anzahl Dateien:", "in Arbeit:", "Datei:", "Sätze:", "in Arbeit:", ""};
  int y = form.nYpos;
  for (int i = 0; i < kConvertValues; ++i) {
    MakeLabel(area, 5, y, form.nXpos - 10, 17, gui::kTextRight | gui::kTextVCenter)
        ->SetCaption(std::string(labels[i]));
    // Below the start button a value runs to the frame: the file being
    // worked on is a whole path.
    const int width = i < kBesideStartButton ? 200 : kConverterWidth - 15 - form.nXpos;
    STD_QpStatic* value = MakeLabel(area, form.nXpos, y, width, 17, gui::kTextVCenter);
    (void)value->SetFontCompoundName(bold);
    if (i == kConvertValues - 1) value->SetColorFG(gui::kColorDarkRed);
    form.JUV_Statics.push_back(value);
    y -= 17;
  }
  MakeLabel(area, 5, 20, form.nXpos - 10, 17, gui::kTextRight | gui::kTextVCenter)
      ->SetCaption(std::string("Konvertierung:"));
}

void Def_Buttons(ConverterForm& form) {
  auto* start = new JUVPushButton(form.drawing_area(), nullptr,
                                  {SizeBlock(form.nXpos + 210), SizeBlock(form.nYpos - 34)},
                                  {SizeBlock(80), SizeBlock(51)});
  start->tab_stop = true;
  start->SetCaption(std::string("Start"));
  start->TipText = TextsOf(form.variant).start_tip;
  start->SetSlot(gui::Slot::kActivate,
                 [&form](const plat::Value&, const plat::Value&, gui::Object*) {
                   (void)Start(form);
                   return plat::Value();
                 });
  start->Create();
  (void)start->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 2)));
  start->Show();
  form.JUV_PushButtons.push_back(start);
}

bool BoxSet(const MaskRow& row) { return row.value.IsLogical() && row.value.AsLogical(); }

}  // namespace

ConverterVariantTexts TextsOf(ConverterVariant variant) {
  const std::string folder = plat::os::ShownPath(kExportRoot);
  std::string bare = folder;
  if (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  switch (variant) {
    case ConverterVariant::kImport:
      return {"WIN_TXT_TO_DBF",
              "Win_TXT_to_DBF",
              {"Aufbau Tonvera-Dateien nach TXT-Dateien", "Quellen: " + folder},
              bare + " (DBF aus TXT)",
              "DBF Import aus TXT",
              "Dateien konvertieren"};
    case ConverterVariant::kMemoCleaner:
      return {"WIN_KILL_CHR236_INMEMO",
              "Win_DBF_to_TXT",
              {"Löschen aller weichen Zeilenumrüche CHR(236) in MEMOs.",
               "Alle Dateien laut Tonvera.ini."},
              " Löschen CHR(236) in allen MEMOs (alle Dateien!)",
              "CHR(236) löschen",
              "Start löschen"};
    case ConverterVariant::kExport:
      break;
  }
  return {"WIN_DBF_TO_TXT",
          "Win_DBF_to_TXT",
          {"TXT-Export aller Tonvera-Dateien nach:", folder},
          "TXT-Export DBF's -> " + bare + " (alle Dateien!)",
          "DBF Export nach TXT",
          "Dateien konvertieren"};
}

bool ConverterGate(ConverterVariant variant) {
  std::vector<std::string> lines = TextsOf(variant).gate;
  lines.push_back("Tonvera= " + PublicVars().Tonvera);
  lines.push_back(" Service - Start!");
  const int key = MELDUNG({.lines = lines});
  // "OK" alone looks like a start; say why nothing happens.
  if (key == kKeyReturn) MsgBox(kConverterNeedsServiceKey);
  if (key != kKeySpecialFunctions) NoteJobOutcome(JobOutcome::kDeclined);
  return key == kKeySpecialFunctions;
}

bool Check_Input(ConverterForm& form, int field) {
  SetMeldeZeile("");
  if (field != 1 && field != 2) return true;
  MaskRow& mine = form.cargo[static_cast<size_t>(field) - 1];
  MaskRow& other = form.cargo[static_cast<size_t>(2 - field)];
  if (auto* box = dynamic_cast<gui::DataRef*>(mine.control)) (void)box->GetData();
  if (BoxSet(mine) && BoxSet(other)) {
    other.value = false;
    Refresh(other);
  }
  return true;
}

CodePage CodePageOf(const ConverterForm& form) {
  if (form.cargo.size() < 2) return CodePage::kNone;
  if (BoxSet(form.cargo[0])) return CodePage::kToAnsi;
  if (BoxSet(form.cargo[1])) return CodePage::kToOem;
  return CodePage::kNone;
}

ConvertDisplay DisplayOf(ConverterForm& form) {
  ConvertDisplay display;
  display.set = [&form](int value, const std::string& text) {
    if (value >= 1 && static_cast<size_t>(value) <= form.JUV_Statics.size()) {
      form.JUV_Statics[static_cast<size_t>(value) - 1]->SetCaption(text);
    }
  };
  display.esc_pressed = [] { return JUV_CHECK_FOR_ESC(); };
  return display;
}

RunCounts Start(ConverterForm& form) {
  const ConvertDisplay display = DisplayOf(form);
  const CodePage option = CodePageOf(form);
  switch (form.variant) {
    case ConverterVariant::kExport:
      return RunExport(form.state, display, option);
    case ConverterVariant::kImport:
      return RunOverTables(
          [&](const std::string& table, int position) {
            return ImportTable(table, position, {.code_page = option}, form.state, display);
          },
          form.state, display);
    case ConverterVariant::kMemoCleaner:
      break;
  }
  return CHR236_Loeschen(form.state, display);
}

ConverterForm* ConverterMake(ConverterVariant variant) {
  const PublicVariables& pv = PublicVars();
  int height = static_cast<int>(pv.SizeFaktor * kConverterHeight);
  if (const std::optional<double> plus = FensterPlus()) height += static_cast<int>(*plus);
  const gui::Size size{static_cast<int>(pv.SizeFaktor * kConverterWidth), height};
  gui::Point position{0, 0};
  gui::Object* parent = nullptr;
  JUVDialog* main = MainWindowObject();
  if (main != nullptr && main->created()) {
    const gui::Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  if (main != nullptr) parent = main->drawing_area();

  auto* form = new ConverterForm(parent, nullptr, position, size, {}, true);
  form->variant = variant;
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(TextsOf(variant).title);
  form->Create({.size_block = true});
  form->Hide();
  (void)form->drawing_area()->SetFontCompoundName(pv.JUVFont);
  form->SetModalState(gui::kModeless);
  Def_Eingabe(*form);
  JUV_MASKE(form, &form->cargo);
  CodePageDefaults(*form);
  Def_Buttons(*form);
  Def_Statics(*form);
  JUV_FRAME_DRAW(form->drawing_area(), 3, 15, 399, form->nYpos + 22, 1);
  form->InitShortCuts(form);
  form->Show();
  form->JUV_PushButtons.front()->Enable();
  (void)gui::SetAppFocus(form->JUV_PushButtons.front());
  SHOWSTATICS(DisplayOf(*form), form->state, "INIT");
  return form;
}

}  // namespace juv::convert
