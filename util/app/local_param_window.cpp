#include "util/app/local_param_window.h"

#include <memory>

#include "framework/access/parameter_files.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/std_qp_static.h"
#include "platform/gui/buttons.h"
#include "platform/gui/dialog.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/app/display_scaling.h"

namespace juv {
namespace {

namespace gui = plat::gui;
namespace xb = plat::xbase;

constexpr int kRowStep = 17;
constexpr int kTextLength = 70;
constexpr int kWindowWidth = 600;

}  // namespace

std::vector<LocalIniFieldRow> LocalIniFieldRows(const std::vector<std::string>& names,
                                                const BindingRegistry& variables) {
  std::vector<LocalIniFieldRow> rows;
  int y = 33 + kRowStep * static_cast<int>(names.size());
  for (const std::string& name : names) {
    LocalIniFieldRow row;
    row.name = name;
    row.y = y;
    row.value = variables.GetByName(name);
    row.label = name + ":";
    switch (row.value.type()) {
      case 'N':
        row.length = 12;
        row.picture = "9999999.9999";
        row.fixed_font = true;
        break;
      case 'D':
        row.length = 10;
        row.fixed_font = true;
        break;
      case 'C':
      case 'M':
        row.length = kTextLength;
        row.value = xb::PadR(row.value.AsString(), kTextLength);
        break;
      case 'L':
        row.length = kTextLength;
        row.label = name;  // the check box carries the name
        break;
      default:
        break;
    }
    rows.push_back(std::move(row));
    y -= kRowStep;
  }
  return rows;
}

int LocalIniWindowHeight(size_t names) {
  int height = 120 + kRowStep * static_cast<int>(names);
  plat::Value plus;
  if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) height += static_cast<int>(plus.AsNumber());
  return height;
}

void JUV_LOCAL_INI_MEMVAR_FILL(const std::vector<LocalIniFieldRow>& rows,
                               const BindingRegistry& variables) {
  for (const LocalIniFieldRow& row : rows) {
    if (row.value.IsNil()) continue;
    const plat::Value current = variables.GetByName(row.name);
    const plat::Value value =
        current.IsChar() ? plat::Value(xb::AllTrim(row.value.AsString())) : row.value;
    (void)variables.SetByName(row.name, value);  // the registry refuses a wrong type
  }
}

bool JUV_LOCAL_INI_CHANGE(const std::vector<std::string>& names, const BindingRegistry& variables) {
  bool saved = false;
  std::vector<LocalIniFieldRow> rows = LocalIniFieldRows(names, variables);
  const int design_height = LocalIniWindowHeight(names.size());
  const PublicVariables& publics = PublicVars();
  JUVDialog* main = MainWindowObject();
  gui::Size area{publics.DeskTopSize[0], publics.DeskTopSize[1]};
  gui::Point offset{0, 0};
  if (main != nullptr) {
    if (main->frame_state() == gui::kFrameMaximized) area = main->ClientSize();
    offset = main->position();
  }
  const gui::Size size{bSizeBlock(kWindowWidth),
                       static_cast<int>(design_height * publics.SizeFaktor)};
  const gui::Point at{(area.width - size.width) / 2 + offset.x,
                      (area.height - size.height) / 2 + offset.y};

  auto window = std::make_unique<JUVDialog>(
      nullptr, main != nullptr ? main->drawing_area() : nullptr, at, size);
  window->SetTitle(" Administration: Bearbeitung " + LocalParameterFilePath());
  window->SetButtons(false, false);
  window->SetBorder(gui::kBorderNormal);
  window->SetMinSize(size);
  window->SetMaxSize(size);  // a fixed dialog border
  window->SetTaskList(true);
  window->Create({.size_block = true, .main = false, .font = publics.JUVFont});
  window->SetModalState(gui::kApplicationModal);
  gui::Object* drawing = window->drawing_area();

  auto* caption =
      new STD_QpStatic(drawing, nullptr, {bSizeBlock(200), bSizeBlock(design_height - 62)},
                       {bSizeBlock(380), bSizeBlock(kRowStep * 1.5)});
  caption->type = gui::kStaticText;
  caption->SetCaption("Parameter " + publics.PRN);
  caption->SetColorFG(gui::kColorDarkRed);

  struct Field {
    gui::Object* control = nullptr;
    gui::LineEdit* edit = nullptr;
    gui::CheckBox* check = nullptr;
  };
  std::vector<Field> fields;
  for (const LocalIniFieldRow& row : rows) {
    Field field;
    if (row.value.IsLogical()) {
      field.check = new gui::CheckBox(drawing, nullptr, {bSizeBlock(row.x), bSizeBlock(row.y)},
                                      {bSizeBlock(row.length * 7), bSizeBlock(16)});
      field.check->SetCaption(row.label);
      field.check->SetValue(row.value.AsLogical() ? 1 : 0);
      field.control = field.check;
    } else {
      auto* label = new STD_QpStatic(drawing, nullptr, {bSizeBlock(row.x - 65), bSizeBlock(row.y)},
                                     {bSizeBlock(row.label_width), bSizeBlock(16)});
      label->type = gui::kStaticText;
      label->options = gui::kTextRight | gui::kTextVCenter;
      label->SetCaption(row.label);
      field.edit =
          new gui::LineEdit(drawing, nullptr, {bSizeBlock(row.x), bSizeBlock(row.y)},
                            {bSizeBlock(row.length * publics.FixFontPoints + 5), bSizeBlock(16)});
      field.edit->SetText(row.value.IsDate()      ? plat::xbase::Dtoc(row.value.AsDate())
                          : row.value.IsNumeric() ? xb::Str(row.value.AsNumber(), 12, 4)
                                                  : row.value.AsString());
      if (row.fixed_font) (void)field.edit->SetFontCompoundName(publics.JUV_Font_Fix);
      field.control = field.edit;
    }
    field.control->tab_stop = true;
    fields.push_back(field);
  }

  bool closed = false;
  auto* save =
      new gui::PushButton(drawing, nullptr, {bSizeBlock(kWindowWidth / 2 - 90), bSizeBlock(17)},
                          {bSizeBlock(60), bSizeBlock(20)});
  save->SetCaption(std::string("~Speichern"));
  save->tab_stop = true;
  save->SetSlot(gui::Slot::kActivate, [&](const plat::Value&, const plat::Value&, gui::Object*) {
    for (size_t i = 0; i < rows.size(); ++i) {
      LocalIniFieldRow& row = rows[i];
      if (fields[i].check != nullptr) {
        row.value = plat::Value(fields[i].check->value() != 0);
      } else if (row.value.IsNumeric()) {
        row.value = plat::Value(xb::Val(fields[i].edit->text()));
      } else if (row.value.IsDate()) {
        row.value = plat::Value(xb::Ctod(fields[i].edit->text()));
      } else if (row.value.IsChar()) {
        row.value = plat::Value(fields[i].edit->text());
      }
    }
    JUV_LOCAL_INI_MEMVAR_FILL(rows, variables);
    saved = true;
    closed = true;
    return plat::Value();
  });
  auto* cancel = new gui::PushButton(drawing, nullptr, {bSizeBlock(300), bSizeBlock(17)},
                                     {bSizeBlock(60), bSizeBlock(20)});
  cancel->SetCaption(std::string("~Abbruch"));
  cancel->tab_stop = true;
  cancel->SetSlot(gui::Slot::kActivate, [&](const plat::Value&, const plat::Value&, gui::Object*) {
    closed = true;
    return plat::Value();
  });

  for (gui::Object* child : drawing->children()) child->Create();
  window->Show();
  window->InitShortCuts(window.get());
  window->ToFront();
  (void)gui::SetAppFocus(cancel);

  gui::Dialog* self = window.get();
  while (!closed) {
    const gui::Event event = gui::AppEvent();
    if (event.code == gui::kEventClose && event.target == self) break;
    gui::Dispatch(event);
  }
  window->SetModalState(gui::kModeless);
  window->Destroy();
  if (main != nullptr) {
    main->ToFront();
    (void)gui::SetAppFocus(main->drawing_area());
  }
  return saved;
}

}  // namespace juv
