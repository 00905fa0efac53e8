#include "util/convert/ntx_to_cdx_window.h"

#include "framework/access/input_memory.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/qp_get.h"
#include "framework/util/file_names.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/static_control.h"
#include "platform/xbase/text_functions.h"
#include "util/convert/ntx_to_cdx.h"

namespace juv::convert {
namespace {

namespace gui = plat::gui;

constexpr int kInputX = 70;
constexpr int kLabelWidth = 60;
constexpr int kShownLength = 60;
constexpr char kStartFolder[] = R"(E:\Brelvan)";

QpGet* Input(JUV_NTX__to_CDX_JUVGetDialog& form, int row) {
  if (row < 1 || static_cast<size_t>(row) > form.cargo.size()) return nullptr;
  return dynamic_cast<QpGet*>(form.cargo[static_cast<size_t>(row) - 1].control);
}

std::string TargetIni() {
  return plat::xbase::PadR(PublicVars().Tonvera + R"(\Tonvera.ini)", kIniInputLength);
}

void Show(JUV_NTX__to_CDX_JUVGetDialog& form, int row) {
  if (QpGet* input = Input(form, row)) input->SetData();
}

void Def_Eingabe(JUV_NTX__to_CDX_JUVGetDialog& form) {
  const struct {
    std::string value;
    int y;
    const char* label;
  } rows[] = {{std::string(kIniInputLength, ' '), form.yStartPos, "Quelle:"},
              {TargetIni(), form.yStartPos - 20, "Ziel:"}};
  for (int i = 0; i < 2; ++i) {
    MaskRow row;
    row.value = rows[i].value;
    row.x = kInputX;
    row.y = rows[i].y;
    row.length = kShownLength;
    row.picture = "";
    row.label = rows[i].label;
    row.label_width = kLabelWidth;
    row.enabled = true;
    row.fixed_pitch = false;
    const int number = i + 1;
    row.action = [&form, number] { return Check_Input(form, number); };
    form.cargo.push_back(std::move(row));
  }
}

void Def_Buttons(JUV_NTX__to_CDX_JUVGetDialog& form) {
  gui::Object* area = form.drawing_area();
  const int centre = form.nFensterBreite / 2;
  auto* start = new JUVPushButton(area, nullptr, {SizeBlock(centre - 105), SizeBlock(18)},
                                  {SizeBlock(100), SizeBlock(17)});
  start->tab_stop = true;
  start->SetCaption(std::string("~Start"));
  start->SetSlot(gui::Slot::kActivate,
                 [&form](const plat::Value&, const plat::Value&, gui::Object*) {
                   Start_Konvertieren(form);
                   return plat::Value();
                 });
  start->Create();
  start->Show();
  auto* cancel = new JUVPushButton(area, nullptr, {SizeBlock(centre + 5), SizeBlock(18)},
                                   {SizeBlock(100), SizeBlock(17)});
  cancel->tab_stop = false;
  cancel->SetCaption(std::string("~Abbrechen"));
  cancel->SetSlot(gui::Slot::kActivate,
                  [&form](const plat::Value&, const plat::Value&, gui::Object*) {
                    gui::PostAppEvent(gui::kEventClose, {}, {}, &form);
                    return plat::Value();
                  });
  cancel->Create();
  cancel->Show();
  JUVPushButton* pick = JUV_XBUTTON(&form, {.field = {kInputX, form.yStartPos},
                                            .length = kShownLength,
                                            .caption = plat::Value(2001 + PublicVars().IconPlus),
                                            .tip = "Tonvera.ini (Quelle) suchen",
                                            .activate = [&form] { (void)Datei_Auswahl(form, 1); }});
  form.JUV_PushButtons = {start, cancel, pick};
}

void Def_Statics(JUV_NTX__to_CDX_JUVGetDialog& form) {
  gui::Object* area = form.drawing_area();
  const int y = form.yStartPos - 20 - 14 - 1;
  auto* label =
      new STD_QpStatic(area, nullptr, {SizeBlock(kInputX - kLabelWidth - 5), SizeBlock(y)},
                       {SizeBlock(kLabelWidth), SizeBlock(14)});
  label->type = gui::kStaticText;
  label->options = gui::kTextRight | gui::kTextVCenter;
  label->Create();
  label->SetCaption(std::string("Fortschritt:"));
  auto* progress = new STD_QpStatic(area, nullptr, {SizeBlock(kInputX), SizeBlock(y)},
                                    {SizeBlock(400), SizeBlock(14)});
  progress->type = gui::kStaticText;
  progress->options = gui::kTextVCenter;
  progress->Create();
  (void)progress->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
  progress->SetCaption(std::string());
  form.JUV_Statics.push_back(progress);
}

void JUV_Enable(JUV_NTX__to_CDX_JUVGetDialog& form) {
  if (form.cargo.size() < 2) return;
  if (form.cargo[1].control != nullptr) form.cargo[1].control->Disable();
  if (form.cargo[0].control != nullptr) form.cargo[0].control->Enable();
}

plat::ValueArray InputValues(const JUV_NTX__to_CDX_JUVGetDialog& form) {
  plat::ValueArray values;
  for (const MaskRow& row : form.cargo) values.push_back(row.value);
  return values;
}

}  // namespace

std::string InputMemoryFile() { return InputMemoryFilePath("JUV_NTX_to_CDX"); }

bool NtxToCdxWarning() {
  return MELDUNG({.lines = {"NTX-CDX Konvertierung:",
                            "In dieser Version funktioniert die Konvertierung von ADS/NTX",
                            "zu ADS/CDX!",
                            "Bei anderen Formaten muss die ANSI-Konvertierung ggf. eingeschaltet",
                            "werden!!", "Trotzdem loslegen?"},
                  .buttons = {{13, "~Ja"}, {27, "~Nein"}},
                  .title = "NTX/CDX Konvertierung",
                  .icon = 2,
                  .picture = kPictureQuestion}) == 13;
}

bool Check_Input(JUV_NTX__to_CDX_JUVGetDialog& form, int row) {
  if (row >= 1 && static_cast<size_t>(row) <= form.cargo.size()) {
    MaskRow& mask = form.cargo[static_cast<size_t>(row) - 1];
    if (QpGet* input = Input(form, row)) mask.value = input->GetData();
    const std::string value = mask.value.AsString();
    if (plat::xbase::Upper(value).find("TONVERA.INI") == std::string::npos &&
        !plat::xbase::AllTrim(value).empty()) {
      MsgBox("Keine Tonvera.ini gefunden");
      mask.value = std::string(kIniInputLength, ' ');
      Show(form, row);
    }
  }
  SetMeldeZeile("");
  return true;
}

bool Datei_Auswahl(JUV_NTX__to_CDX_JUVGetDialog& form, int row) {
  if (row < 1 || static_cast<size_t>(row) > form.cargo.size()) return false;
  MaskRow& mask = form.cargo[static_cast<size_t>(row) - 1];
  if (QpGet* input = Input(form, row)) mask.value = input->GetData();
  std::string start = plat::xbase::AllTrim(mask.value.AsString());
  if (start.size() < 3) start = kStartFolder;
  const std::optional<std::string> chosen =
      GETFILENAME(start, "Verzeichnis/Datei wählen ", {{"Tonvera.ini", "Tonvera.ini"}});
  if (!chosen) return false;
  mask.value = plat::xbase::PadR(*chosen, kIniInputLength);
  Show(form, row);
  return true;
}

void Start_Konvertieren(JUV_NTX__to_CDX_JUVGetDialog& form) {
  for (int row = 1; row <= 2; ++row) {
    if (QpGet* input = Input(form, row))
      form.cargo[static_cast<size_t>(row) - 1].value = input->GetData();
  }
  const auto progress = [&form](const std::string& text) {
    if (!form.JUV_Statics.empty()) form.JUV_Statics.front()->SetCaption(text);
  };
  (void)StartNtxToCdx(
      form.cargo[0].value.AsString(), form.cargo[1].value.AsString(),
      [&form] { CARGOSPEICHERN(InputValues(form), InputMemoryFile()); }, progress);
}

void JUV_NTX__to_CDX_JUVGetDialog::Keyboard(int key) {
  if (key == gui::FunctionKey(3)) {
    for (int row = 1; row <= 2; ++row) {
      QpGet* input = Input(*this, row);
      if (input == nullptr || !input->HasInputFocus()) continue;
      (void)Datei_Auswahl(*this, row);
      return;
    }
  }
  JUVGetDialog::Keyboard(key);
}

JUV_NTX__to_CDX_JUVGetDialog* NtxToCdxMake() {
  const PublicVariables& pv = PublicVars();
  int height = static_cast<int>(pv.SizeFaktor * kNtxToCdxHeight);
  if (const std::optional<double> plus = FensterPlus()) height += static_cast<int>(*plus);
  const gui::Size size{static_cast<int>(pv.SizeFaktor * kNtxToCdxWidth), height};
  gui::Point position{0, 0};
  gui::Object* parent = nullptr;
  JUVDialog* main = MainWindowObject();
  if (main != nullptr && main->created()) {
    const gui::Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  if (main != nullptr) parent = main->drawing_area();

  auto* form = new JUV_NTX__to_CDX_JUVGetDialog(parent, nullptr, position, size, {}, true);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(" Tonvera DBF/NTX nach DBF/CDX konvertieren"));
  form->Create({.size_block = true});
  form->Hide();
  gui::Object* area = form->drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);
  form->SetModalState(gui::kModeless);
  Def_Eingabe(*form);
  JUV_MASKE(form, &form->cargo);
  Def_Buttons(*form);
  Def_Statics(*form);
  JUV_Enable(*form);
  form->InitShortCuts(form);
  JUV_FRAME_DRAW(area, 3, 37, form->nFensterBreite - 11, form->yStartPos + 19, 1);
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 11, form->yStartPos + 19, 1);
  // The remembered source; the target is always the running data root's.
  plat::ValueArray values = InputValues(*form);
  (void)CARGOLESEN(values, InputMemoryFile());
  if (!values.empty() && values[0].IsChar()) form->cargo[0].value = values[0];
  form->cargo[1].value = TargetIni();
  Show(*form, 1);
  Show(*form, 2);
  form->Show();
  form->GetInit(1, false);
  if (QpGet* first = Input(*form, 1)) (void)gui::SetAppFocus(first);
  return form;
}

}  // namespace juv::convert
