#include "util/tabletools/dbcopy_window.h"

#include <algorithm>

#include "framework/access/parameter_files.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/qp_get.h"
#include "framework/util/file_names.h"
#include "framework/windows/choice_window.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/dbcopy_operation.h"
#include "util/tabletools/tool_window_place.h"
#include "util/tabletools/typed_path.h"

namespace juv::dbcopy {
namespace {

namespace gui = plat::gui;
using plat::xbase::AllTrim;
using plat::xbase::PadR;

constexpr int kInputLength = 80;
constexpr int kDisplayWidth = 50;
constexpr int kLabelWidth = 60;
constexpr int kRowX = 70;
constexpr int kKeyRows = 9;
constexpr int kPictureSearch = 2012;  // binoculars
constexpr int kPictureInfoI = 2021;   // white i on blue

QpGet* Input(U_DBCOPY_JUVGetDialog& form, int input) {
  if (input < 1 || static_cast<size_t>(input) > form.rows.size()) return nullptr;
  return dynamic_cast<QpGet*>(form.rows[input - 1].control);
}

STD_QpStatic* MakeLabel(gui::Object* area, int x, int y, int w, int h, int options) {
  auto* label =
      new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)}, {SizeBlock(w), SizeBlock(h)});
  label->type = gui::kStaticText;
  label->options = options;
  label->Create();
  return label;
}

// The source a copy starts from: the "QUELLE.DBF" put into the temporary
// folder for it. While there is none, the folder itself (F3 then opens
// there), and nothing where that folder is missing too: never a file that
// is not there. A data root given as a host path is shown with one kind of
// separator.
std::string DefaultSource() {
  const std::string folder =
      oMainWindow().lCharset_ANSI ? PublicVars().Tonvera + R"(\TEMP\)" : std::string(R"(C:\TEMP\)");
  if (plat::os::FileExists(folder + "QUELLE.DBF")) {
    return plat::os::OneKindOfSeparator(folder + "QUELLE.DBF");
  }
  if (plat::os::DirExists(folder)) return plat::os::OneKindOfSeparator(folder);
  return "";
}

// The description's pattern in the form the source is shown in: beside a
// data root given as a host path, a host path too.
std::string DefaultDescription() {
  const std::string pattern = R"(C:\CLDDF\*.DDF)";
  return PublicVars().Tonvera.starts_with('/') ? plat::os::ShownPath(pattern) : pattern;
}

void Def_Eingabe(U_DBCOPY_JUVGetDialog& form) {
  const struct {
    std::string value;
    int y;
    const char* label;
    const char* tip;
  } inputs[] = {
      {DefaultDescription(), form.nYpos, "DDF-Datei:", "Eingabe DDF-Datei  ( F3: Suchen )"},
      {DefaultSource(), form.nYpos - 17,
       "Quelle:", "Eingabe Quelldatei  ( F3: Suchen ) Muss außerhalb ADS liegen!"},
  };
  for (int i = 0; i < 2; ++i) {
    MaskRow row;
    row.value = PadR(inputs[i].value, kInputLength);
    row.x = kRowX;
    row.y = inputs[i].y;
    row.length = kInputLength;
    // No "@!": a host path keeps its case ("/srv/tonvera/clddf/rpseud.ddf").
    row.label = inputs[i].label;
    row.label_width = kLabelWidth;
    row.enabled = true;
    row.fixed_pitch = false;
    row.tip = inputs[i].tip;
    row.positions = 16;
    row.display_width = kDisplayWidth;
    const int input = i + 1;
    row.action = [&form, input] { return Check_Input(form, input); };
    row.side_label = JUV_STATIC(&form, {.field = {kRowX, inputs[i].y},
                                        .length = kDisplayWidth,
                                        .buttons = 2,
                                        .text = std::string(10, ' ')});
    form.rows.push_back(std::move(row));
  }
}

void Def_Statics(U_DBCOPY_JUVGetDialog& form) {
  gui::Object* area = form.drawing_area();
  form.oUeberschrift = MakeLabel(area, 10, form.nYpos + 25, 590, 30, gui::kTextRight);
  (void)form.oUeberschrift->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 2)));
  form.oUeberschrift->SetColorFG(gui::kColorDarkRed);
  form.oUeberschrift->SetCaption(std::string("Datei-Anlage/Copy"));

  const int path_y = form.nYpos - 17 - 21;  // 170
  MakeLabel(area, kRowX - kLabelWidth - 5, path_y, kLabelWidth, 17,
            gui::kTextRight | gui::kTextVCenter)
      ->SetCaption(std::string("Pfad:"));
  STD_QpStatic* folder = MakeLabel(area, kRowX, path_y, 520, 17, gui::kTextVCenter);
  (void)folder->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
  form.JUV_Statics.push_back(folder);
  MakeLabel(area, 5, path_y - 17, kLabelWidth, 17, gui::kTextRight | gui::kTextVCenter)
      ->SetCaption(std::string("Keys:"));
  form.nFirstKeyStatic = static_cast<int>(form.JUV_Statics.size()) + 1;
  for (int i = 1; i <= kKeyRows; ++i) {
    const int y = path_y - 17 * i;
    STD_QpStatic* name = MakeLabel(area, kRowX, y, 80, 17, gui::kTextVCenter);
    (void)name->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
    form.JUV_Statics.push_back(name);
    form.JUV_Statics.push_back(MakeLabel(area, kRowX + 85, y, 440, 17, gui::kTextVCenter));
  }
}

void Def_Buttons(U_DBCOPY_JUVGetDialog& form) {
  gui::Object* area = form.drawing_area();
  const auto text_button = [&](int y, const char* caption, const char* tip, const char* mode) {
    auto* button = new JUVPushButton(area, nullptr, {SizeBlock(515), SizeBlock(y)},
                                     {SizeBlock(80), SizeBlock(17)});
    button->tab_stop = true;
    button->SetCaption(std::string(caption));
    button->TipText = tip;
    const std::string m = mode;
    button->SetSlot(gui::Slot::kActivate,
                    [&form, m](const plat::Value&, const plat::Value&, gui::Object*) {
                      Datei_Operation({InputText(form, 1), InputText(form, 2)}, form.description, m,
                                      [&form] { ShowStatics(form); });
                      JUV_Enable(form);
                      return plat::Value();
                    });
    button->Create();
    button->Show();
    form.JUV_PushButtons.push_back(button);
    form.button_rules.push_back(kRuleAlways);
  };
  text_button(form.nYpos, "Anlage", "Datei anlegen (ohne kopieren)", "ANLAGE");
  text_button(form.nYpos - 17, "Copy", "Datei anlegen/kopieren", "COPY");

  const auto picture_button = [&](int row, int number, int picture, const char* tip,
                                  std::function<void()> action, int rule) {
    JUVPushButton* button =
        JUV_XBUTTON(&form, {.field = {kRowX, row == 1 ? form.nYpos : form.nYpos - 17},
                            .length = kDisplayWidth,
                            .caption = plat::Value(picture + PublicVars().IconPlus),
                            .tip = tip,
                            .activate = std::move(action),
                            .number = number});
    form.JUV_PushButtons.push_back(button);
    form.button_rules.push_back(rule);
  };
  picture_button(
      1, 1, kPictureSearch, "Suche DDF-Datei", [&form] { (void)Wahl_DDF_Datei(form); },
      kRuleAlways);
  picture_button(
      1, 2, kPictureInfoI, "Anzeige Felddefinition", [&form] { DDF_FeldInfo(form); },
      kRuleWithFields);
  picture_button(
      2, 1, kPictureSearch, "Suche Quelldatei", [&form] { (void)Wahl_DBF_Datei(form); },
      kRuleAlways);
  picture_button(
      2, 2, kPictureInfoI, "Anzeige Feldstruktur", [&form] { DBF_FeldInfo(form); }, kRuleAlways);
}

// Shows `rows` as a field overview titled `title` + count + " Felder)".
void FieldOverview(U_DBCOPY_JUVGetDialog& form, const std::string& title,
                   const std::vector<DdfField>& fields) {
  FensterChoiceArgs args;
  args.cTitle = title + std::to_string(fields.size()) + " Felder)";
  int nr = 0;
  for (const DdfField& f : fields) {
    args.aChoiceAr.push_back({plat::Value(++nr), plat::Value(f.name), plat::Value(f.type),
                              plat::Value(f.length), plat::Value(f.decimals)});
  }
  args.aUeberschrift = {"Nr", "Feldname", "Typ", "Länge", "Nk"};
  args.aColumns = {{3}, {23}, {3}, {3}, {3}};
  args.nZeilen = std::min(static_cast<int>(fields.size()) + 1, 20);
  args.nStart = 1;
  args.cNumMaske = "999";
  args.oParent = &form;
  (void)JUV_FENSTERCHOICE(args);
}

// The folder a file dialog starts in: the input's folder, or `fallback`.
std::string StartFolder(const std::string& value, const std::string& fallback) {
  const std::string trimmed = AllTrim(value);
  if (trimmed.empty()) return fallback;
  const size_t slash = LastSeparator(trimmed);
  std::string folder = slash == std::string::npos ? trimmed : trimmed.substr(0, slash);
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

bool ChooseFile(U_DBCOPY_JUVGetDialog& form, int input, const std::string& fallback,
                const char* title, FileFilter filter, const char* extension) {
  const std::string current = InputText(form, input);
  const std::optional<std::string> chosen =
      GETFILENAME(StartFolder(current, fallback), std::string_view(title), {std::move(filter)});
  if (!chosen || chosen->empty() || !plat::os::FileExists(*chosen)) return false;
  // Taken as chosen: a host file system tells "rpseud.ddf" from "RPSEUD.DDF".
  const std::string name = TakenPath(*chosen);
  if (FindExtension(name, extension) != std::string::npos) {
    form.rows[input - 1].value = PadR(name, std::max<int>(kInputLength, name.size()));
    if (QpGet* control = Input(form, input)) control->SetData();
  }
  return true;
}

}  // namespace

std::string InputText(U_DBCOPY_JUVGetDialog& form, int input) {
  if (QpGet* control = Input(form, input)) (void)control->GetData();
  if (input < 1 || static_cast<size_t>(input) > form.rows.size()) return "";
  return form.rows[input - 1].value.AsString();
}

void ShowStatics(U_DBCOPY_JUVGetDialog& form) {
  const DdfDescription& d = form.description;
  if (form.JUV_Statics.empty() || form.rows.size() < 2) return;
  form.JUV_Statics[0]->SetCaption(d.cPfad);
  for (int i = 1; i <= kKeyRows; ++i) {
    const size_t name = static_cast<size_t>(form.nFirstKeyStatic - 1 + 2 * (i - 1));
    const bool shown = !d.cPfad.empty() && static_cast<size_t>(i) <= d.aKeys.size();
    form.JUV_Statics[name]->SetCaption(shown ? d.aKeys[i - 1].name : std::string());
    form.JUV_Statics[name + 1]->SetCaption(shown ? d.aKeys[i - 1].expression : std::string());
  }
  if (form.rows[0].side_label != nullptr) {
    form.rows[0].side_label->SetCaption(
        d.cPfad.empty() ? std::string() : "(" + std::to_string(d.aFelder.size()) + ")");
  }
  const std::vector<DdfField> source = DBF_STRUKTUR(InputText(form, 2), false);
  if (form.rows[1].side_label != nullptr) {
    form.rows[1].side_label->SetCaption(source.empty() ? std::string()
                                                       : "(" + std::to_string(source.size()) + ")");
  }
}

void JUV_Enable(U_DBCOPY_JUVGetDialog& form) {
  for (int i = 1; i <= 2; ++i) {
    if (QpGet* control = Input(form, i)) control->Enable();
  }
  for (size_t i = 0; i < form.JUV_PushButtons.size(); ++i) {
    if (form.button_rules[i] == kRuleAlways || !form.description.aFelder.empty()) {
      form.JUV_PushButtons[i]->Enable();
    } else {
      form.JUV_PushButtons[i]->Disable();
    }
  }
}

bool Check_Input(U_DBCOPY_JUVGetDialog& form, int input) {
  if (form.MeldeZeile != nullptr) form.MeldeZeile->SetCaption(std::string());
  const gui::Event& last = gui::LastAppEvent();
  if (last.code == gui::kEventClose && last.target == &form) return true;
  if (input == 1) (void)READ_DDF(InputText(form, 1), form.description, false);
  ShowStatics(form);
  JUV_Enable(form);
  return true;
}

bool Wahl_DDF_Datei(U_DBCOPY_JUVGetDialog& form) {
  if (!ChooseFile(form, 1, PublicVars().Tonvera + R"(\CLDDF\)", "Verzeichnis/Datei wählen ",
                  {"JUV DataDescriptionFile", "*.DDF"}, ".DDF")) {
    return false;
  }
  (void)READ_DDF(InputText(form, 1), form.description);
  ShowStatics(form);
  (void)Check_Input(form, 1);
  return true;
}

bool Wahl_DBF_Datei(U_DBCOPY_JUVGetDialog& form) {
  if (!ChooseFile(form, 2, PublicVars().Tonvera + R"(\)", "Verzeichnis/Quelldatei wählen ",
                  {"DBF-Dateien", "*.DBF"}, ".DBF")) {
    return false;
  }
  (void)Check_Input(form, 2);
  return true;
}

void DDF_FeldInfo(U_DBCOPY_JUVGetDialog& form) {
  if (form.description.aFelder.empty()) {
    MELDUNG({.lines = {"Nanu? Keine Felder in ::aFelder..."}});
    return;
  }
  FieldOverview(form, "Feldübersicht (nach DDF: ", form.description.aFelder);
}

void DBF_FeldInfo(U_DBCOPY_JUVGetDialog& form) {
  const std::vector<DdfField> fields = DBF_STRUKTUR(InputText(form, 2), true);
  if (!fields.empty()) FieldOverview(form, "Feldübersicht (DBF: ", fields);
}

void U_DBCOPY_JUVGetDialog::Keyboard(int key) {
  if (key == gui::FunctionKey(3)) {
    for (int input = 1; input <= 2; ++input) {
      QpGet* control = Input(*this, input);
      if (control == nullptr || !control->HasInputFocus()) continue;
      const bool chosen = input == 1 ? Wahl_DDF_Datei(*this) : Wahl_DBF_Datei(*this);
      // Enter leaves the input, so that the field controller runs its check.
      if (chosen) gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyReturn), {}, control);
      return;
    }
  }
  JUVGetDialog::Keyboard(key);
}

U_DBCOPY_JUVGetDialog* U_DBCOPY_Make() {
  const PublicVariables& pv = PublicVars();
  const ToolWindowPlace place = PlaceToolWindow(kDbCopyWidth, kDbCopyHeight);
  JUVDialog* main = MainWindowObject();
  auto* form =
      new U_DBCOPY_JUVGetDialog(place.parent, nullptr, place.position, place.size, {}, true);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string("Datenbank anlegen/kopieren"));
  form->Create({.size_block = true});
  form->Hide();
  gui::Object* area = form->drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);
  form->SetModalState(gui::kModeless);
  JUV_FRAME_DRAW(area, 3, 15, 599, 187, 1);
  JUV_FRAME_DRAW(area, 3, 15, 599, 229, 1);
  Def_Eingabe(*form);
  JUV_MASKE(form, &form->rows);
  Def_Statics(*form);
  Def_Buttons(*form);
  form->InitShortCuts(form);
  form->GetInit(1, false);
  form->Show();
  ShowStatics(*form);
  JUV_Enable(*form);
  if (QpGet* first = Input(*form, 1)) (void)gui::SetAppFocus(first);
  return form;
}

}  // namespace juv::dbcopy
