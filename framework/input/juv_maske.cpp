#include "framework/input/juv_maske.h"

#include <cmath>
#include <string_view>

#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/var_block.h"
#include "framework/input/linked_controls.h"
#include "framework/input/qp_get.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/xbase/number_format.h"

namespace juv {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

namespace {

// Presentation-parameter numbers of the input colours.
constexpr int kPresentationForeground = 2;
constexpr int kPresentationBackground = 4;

bool IsTrue(const plat::Value& v) { return v.IsLogical() && v.AsLogical(); }
bool IsFalse(const plat::Value& v) { return v.IsLogical() && !v.AsLogical(); }
double Number(const plat::Value& v) { return v.IsNumeric() ? v.AsNumber() : 0; }
std::string Text(const plat::Value& v) { return v.IsChar() ? v.AsString() : std::string(); }

bool HasLabel(const MaskRow& row) { return row.label.IsChar() && !row.label.AsString().empty(); }

double DisplayWidth(const MaskRow& row) {
  if (row.positions >= 16 && row.display_width.IsNumeric()) return row.display_width.AsNumber();
  return Number(row.length);
}
bool Bold(const MaskRow& row) { return row.positions >= 19 && IsTrue(row.bold); }
std::optional<int> Color(const MaskRow& row) {
  if (row.positions >= 20 && row.color.IsNumeric()) return static_cast<int>(row.color.AsNumber());
  return std::nullopt;
}

// The main window's input colours as presentation parameters.
plat::gui::Presentation InputPresentation() {
  plat::gui::Presentation presentation;
  for (const plat::Value& pair : oMainWindow().aPP_Inputs) {
    if (!pair.IsArray() || pair.AsArray().size() < 2) continue;
    const int which = static_cast<int>(Number(pair.AsArray()[0]));
    const int color = static_cast<int>(Number(pair.AsArray()[1]));
    if (which == kPresentationForeground) presentation.fg_color = color;
    if (which == kPresentationBackground) presentation.bg_color = color;
  }
  return presentation;
}

[[noreturn]] void WrongCall(const char* line) {
  MELDUNG({.lines = {line, "Abbruch!"}});
  APPQUIT();
}

void MakeLabel(const MaskRow& row, const MaskRect& rect, Object* parent, Object* control_owner,
               bool clip_siblings) {
  auto* label = new STD_QpStatic(parent, control_owner, rect.position, rect.size);
  label->SetCaption(row.label);
  label->options = plat::gui::kTextRight | plat::gui::kTextVCenter;
  label->clip_siblings = clip_siblings;
  label->Create();
  if (Bold(row)) (void)label->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
  if (std::optional<int> color = Color(row)) label->SetColorFG(*color);
}

void ApplyEnabled(const MaskRow& row, Object* control) {
  if (!row.enabled.IsLogical()) return;
  if (row.enabled.AsLogical()) {
    control->Enable();
  } else {
    control->Disable();
  }
}

void BuildField(MaskRow& row, MaskKind kind, const MaskGeometry& g, Object* parent,
                Object* control_owner) {
  const bool fixed = kind == MaskKind::kFixedField;
  if (g.label) MakeLabel(row, *g.label, parent, control_owner, fixed);
  auto* field =
      new QpGet(parent, control_owner, g.control.position, g.control.size, InputPresentation());
  row.control = field;
  field->data_link = VARBLOCK(row.value);
  if (row.picture.IsChar()) field->Picture = row.picture.AsString();
  field->tab_stop = RowTabStop(row, kind);
  field->unreadable = row.value.IsChar() && row.positions >= 17 && IsTrue(row.hidden);
  field->Create();
  ApplyEnabled(row, field);
  (void)field->SetFontCompoundName(
      BoldFont(fixed ? PublicVars().JUV_Font_Fix : PublicVars().JUVFont));
  if (row.action) field->postBlock = [action = row.action](QpGet&) { return action(); };
  field->TipText = Text(row.tip);
  if (row.positions >= 21 && row.min_date.IsDate()) field->dGetMinGueltig = row.min_date.AsDate();
  if (row.positions >= 22 && row.max_date.IsDate()) field->dGetMaxGueltig = row.max_date.AsDate();
}

void BuildMemo(MaskRow& row, const MaskGeometry& g, Object* parent, Object* control_owner) {
  if (g.label) MakeLabel(row, *g.label, parent, control_owner, false);
  auto* memo = new JUV_MLE(parent, control_owner, g.control.position, g.control.size);
  row.control = memo;
  // The marker has done its work; the memo's text lives here from now on.
  row.value = std::string();
  memo->data_link = VARBLOCK(row.value);
  memo->tab_stop = RowTabStop(row, MaskKind::kMemo);
  memo->word_wrap = true;
  memo->Create();
  if (!row.picture.IsNil()) (void)memo->SetFontCompoundName(Text(row.picture));
  ApplyEnabled(row, memo);
  if (row.action) {
    memo->SetSlot(plat::gui::Slot::kKillInputFocus,
                  [action = row.action](const plat::Value&, const plat::Value&, Object*) {
                    (void)action();
                    return plat::Value();
                  });
  }
  memo->TipText = Text(row.tip);
}

void BuildCheckBox(MaskRow& row, const MaskGeometry& g, Object* parent, Object* owner) {
  auto* box = new JUV_CheckBox(parent, owner, g.control.position, g.control.size);
  row.control = box;
  box->data_link = VARBLOCK(row.value);
  box->tab_stop = RowTabStop(row, MaskKind::kCheckBox);
  if (row.action) {
    box->SetSlot(plat::gui::Slot::kSelected,
                 [action = row.action](const plat::Value&, const plat::Value&, Object*) {
                   (void)action();
                   return plat::Value();
                 });
  }
  box->SetCaption(Text(row.label));
  box->Create();
  if (Bold(row)) (void)box->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
  if (std::optional<int> color = Color(row)) box->SetColorFG(*color);
  ApplyEnabled(row, box);
  if (row.action) box->PostBlock = [action = row.action] { (void)action(); };
  box->TipText = Text(row.tip);
}

void Refresh(Object* control) {
  if (auto* field = dynamic_cast<QpGet*>(control)) {
    field->SetData();
  } else if (auto* data = dynamic_cast<plat::gui::DataRef*>(control)) {
    (void)data->SetData();
  }
}

}  // namespace

MaskKind KindOfRow(const MaskRow& row) {
  if (row.value.IsNil() || row.control != nullptr) return MaskKind::kNone;
  if (IsTrue(row.fixed_pitch)) return MaskKind::kFixedField;
  if (row.value.IsChar() && row.value.AsString().starts_with(kMemoMarker)) return MaskKind::kMemo;
  if (row.value.IsChar() || row.value.IsNumeric() || row.value.IsDate()) return MaskKind::kField;
  if (row.value.IsLogical()) return MaskKind::kCheckBox;
  return MaskKind::kNone;
}

std::optional<int> MissingNumber(const MaskRow& row, MaskKind kind) {
  if (kind == MaskKind::kNone) return std::nullopt;
  if (!row.x.IsNumeric()) return 2;
  if (!row.y.IsNumeric()) return 3;
  if (kind == MaskKind::kCheckBox) return std::nullopt;
  if (!row.length.IsNumeric()) return 4;
  if (HasLabel(row) && !row.label_width.IsNumeric()) return 7;
  return std::nullopt;
}

bool RowTabStop(const MaskRow& row, MaskKind kind) {
  bool on = true;
  if (row.positions >= 18) {
    on = !IsFalse(row.tab_stop);
  } else if (row.positions >= 16) {
    on = !IsFalse(row.display_width);
  }
  // An empty text has nothing to type into; only a fixed-pitch field keeps it.
  if (kind == MaskKind::kField && row.value.IsChar() && row.value.AsString().empty()) on = false;
  return on;
}

MaskGeometry RowGeometry(const MaskRow& row, MaskKind kind) {
  const PublicVariables& p = PublicVars();
  const int h = ScaleDesign(kMaskLineHeight);
  const double x = Number(row.x);
  const double y = Number(row.y);
  MaskGeometry g;
  if (kind != MaskKind::kCheckBox && HasLabel(row)) {
    const double lw = Number(row.label_width);
    g.label = MaskRect{{ScaleDesign(x - lw - kMaskLabelGap), ScaleDesign(y)}, {ScaleDesign(lw), h}};
  }
  switch (kind) {
    case MaskKind::kFixedField: {
      const double width = std::trunc(Number(row.length) * p.FixFontPoints) + kFixedFieldExtraWidth;
      g.control = {{ScaleDesign(x), ScaleDesign(y)}, {ScaleDesign(width), h}};
      break;
    }
    case MaskKind::kField: {
      const double width = FieldDesignWidth(DisplayWidth(row), false, p.StdFontPoints);
      g.control = {{ScaleDesign(x), ScaleDesign(y)}, {ScaleDesign(width), h}};
      break;
    }
    case MaskKind::kMemo: {
      const std::string_view after =
          std::string_view(row.value.AsString()).substr(std::string_view(kMemoMarker).size());
      const double width =
          FieldDesignWidth(std::trunc(plat::xbase::Val(after)), false, p.StdFontPoints);
      const double lines = Number(row.length);
      g.control = {{ScaleDesign(x), ScaleDesign(y - (lines - 1) * kMaskLineHeight)},
                   {ScaleDesign(width), static_cast<int>(h * lines)}};
      break;
    }
    case MaskKind::kCheckBox: {
      const std::string caption = Text(row.label);
      double width = caption.size() * p.StdFontPoints;
      if (width < kFieldMinWidth) width = caption.empty() ? kCheckBoxBareWidth : kFieldMinWidth;
      if (row.label_width.IsNumeric() && row.label_width.AsNumber() > 0) {
        width = row.label_width.AsNumber();
      }
      g.control = {{ScaleDesign(x), ScaleDesign(y)}, {ScaleDesign(width), h}};
      break;
    }
    case MaskKind::kNone:
      break;
  }
  return g;
}

void JUV_MASKE(Object* owner, MaskRows* rows) {
  Object* parent = nullptr;
  Object* control_owner = nullptr;
  if (auto* page = dynamic_cast<plat::gui::TabPage*>(owner)) {
    parent = page;
    control_owner = page->owner();
  } else if (auto* dialog = dynamic_cast<plat::gui::Dialog*>(owner)) {
    parent = dialog->drawing_area();
    control_owner = dialog;
  } else {
    WrongCall("Aufruf JUV_Maske <> QpTabPage/-Dialog!");
  }
  if (rows == nullptr) WrongCall("Aufruf JUV_Maske mit Objekt ohne :cargo-Array!");

  // The size is read again for each row: rows appended meanwhile are built too.
  for (size_t i = 0; i < rows->size(); ++i) {
    MaskRow& row = (*rows)[i];
    const MaskKind kind = KindOfRow(row);
    if (std::optional<int> missing = MissingNumber(row, kind)) {
      MELDUNG({.lines = {"JUV_Maske: Zeile " + std::to_string(i + 1) + " ohne Zahl an Position " +
                             std::to_string(*missing) + " - nicht aufgebaut!",
                         "Bitte den Programmierer benachrichtigen."},
               .picture = kPictureError});
      continue;
    }
    if (kind != MaskKind::kNone) {
      const MaskGeometry g = RowGeometry(row, kind);
      switch (kind) {
        case MaskKind::kFixedField:
        case MaskKind::kField:
          BuildField(row, kind, g, parent, control_owner);
          break;
        case MaskKind::kMemo:
          BuildMemo(row, g, parent, control_owner);
          break;
        case MaskKind::kCheckBox:
          BuildCheckBox(row, g, parent, owner);
          break;
        case MaskKind::kNone:
          break;
      }
    }
    if (row.control != nullptr) Refresh(row.control);
  }
}

}  // namespace juv
