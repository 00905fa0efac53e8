#include "util/batch/form_driver.h"

#include <vector>

#include "framework/input/qp_get.h"
#include "framework/input/qp_get_controller.h"
#include "platform/gui/buttons.h"
#include "platform/gui/dialog.h"
#include "platform/gui/edits.h"
#include "platform/gui/lists.h"
#include "platform/gui/runtime.h"
#include "platform/gui/object.h"
#include "platform/gui/static_control.h"

namespace juv {
namespace {

// Every control below `object`, in creation order, depth first.
void Collect(plat::gui::Object* object, std::vector<plat::gui::Object*>& out) {
  for (plat::gui::Object* child : object->children()) {
    out.push_back(child);
    Collect(child, out);
  }
}

std::vector<plat::gui::Object*> Controls(plat::gui::Dialog& form) {
  std::vector<plat::gui::Object*> all;
  Collect(&form, all);
  return all;
}

bool Reads(const plat::gui::Object* object, std::string_view text) {
  const plat::Value& caption = object->caption();
  return caption.IsChar() && ReadableCaption(caption.AsString()) == ReadableCaption(text);
}

// Types `value` into `field` as a user would: into the field, over its old
// text, then out of it, so that the field's check runs as on leaving it. A
// text only put into the edit control would never reach the field's value:
// a field without the focus takes its value, not its text.
std::string TypeInto(QpGet& field, std::string_view label, std::string_view value) {
  if (!field.enabled()) return "das Feld \"" + std::string(label) + "\" ist gesperrt";
  InvisibleGet& buffer = *field.Get;
  if (!buffer.has_focus()) field.setFocus();
  buffer.Home();
  if (value.empty()) {
    buffer.DelEnd();
  } else {
    buffer.clear = true;  // the first character replaces the old text
    for (const char c : value) {
      // Past the last position a typed character would go to the next
      // field: the value is more than this one holds.
      if (buffer.type_out()) {
        return "das Feld \"" + std::string(label) + "\" nimmt \"" + std::string(value) +
               "\" nicht an: länger als das Feld (" + std::to_string(buffer.buffer().size()) +
               " Zeichen)";
      }
      const InvisibleGet::Typed typed =
          plat::gui::InsertMode() ? buffer.Insert(c) : buffer.Overstrike(c);
      if (typed != InvisibleGet::Typed::kTaken) {
        return "das Feld \"" + std::string(label) + "\" nimmt \"" + std::string(value) +
               "\" nicht an";
      }
    }
  }
  field.SetEditBuffer(plat::Value(buffer.buffer()));
  buffer.Assign();
  field.SetChanged(!field.value.ExactlyEquals(field.original));
  if (field.Controller != nullptr) {
    field.KillInputFocus();  // the check, and the value shown as it is kept
  } else {
    (void)field.postValidate();
    buffer.KillFocus();
    field.SetData(field.value);
  }
  return "";
}

}  // namespace

std::string ReadableCaption(std::string_view caption) {
  std::string text;
  for (char c : caption) {
    if (c != '~') text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty() && text.back() == ':') text.pop_back();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  return text.substr(first);
}

std::string FormDriver::Field(std::string_view label, std::string_view value) {
  const std::vector<plat::gui::Object*> all = Controls(form_);
  for (size_t i = 0; i < all.size(); ++i) {
    if (dynamic_cast<plat::gui::Static*>(all[i]) == nullptr || !Reads(all[i], label)) continue;
    for (size_t j = i + 1; j < all.size(); ++j) {
      if (auto* field = dynamic_cast<QpGet*>(all[j])) return TypeInto(*field, label, value);
      if (auto* edit = dynamic_cast<plat::gui::LineEdit*>(all[j])) {
        if (edit->buffer_length > 0 && static_cast<int>(value.size()) > edit->buffer_length) {
          return "das Feld \"" + std::string(label) + "\" nimmt \"" + std::string(value) +
                 "\" nicht an: länger als das Feld (" + std::to_string(edit->buffer_length) +
                 " Zeichen)";
        }
        edit->SetText(value);
        edit->SetChanged(true);
        (void)edit->GetData();  // into the field's variable, as leaving it does
        return "";
      }
      if (auto* memo = dynamic_cast<plat::gui::MultiLineEdit*>(all[j])) {
        memo->SetText(value);
        (void)memo->GetData();
        return "";
      }
      if (auto* choice = dynamic_cast<plat::gui::ComboBox*>(all[j])) {
        const std::vector<std::string>& items = choice->items();
        for (size_t k = 0; k < items.size(); ++k) {
          if (ReadableCaption(items[k]) != ReadableCaption(value)) continue;
          const int number = static_cast<int>(k) + 1;
          choice->SetCurrent(number);
          choice->ItemSelected(plat::Value(static_cast<double>(number)));
          return "";
        }
        return "kein Eintrag \"" + std::string(value) + "\" in \"" + std::string(label) + "\"";
      }
    }
  }
  return "kein Feld mit der Beschriftung \"" + std::string(label) + "\"";
}

std::string FormDriver::Tick(std::string_view caption, bool on) {
  for (plat::gui::Object* object : Controls(form_)) {
    auto* box = dynamic_cast<plat::gui::CheckBox*>(object);
    if (box == nullptr || !Reads(box, caption)) continue;
    if ((box->value() != 0) != on) {
      box->SetValue(on ? 1 : 0);
      (void)box->GetData();
      box->Activate();
    }
    return "";
  }
  return "kein Ankreuzfeld \"" + std::string(caption) + "\"";
}

std::string FormDriver::Press(std::string_view caption) {
  for (plat::gui::Object* object : Controls(form_)) {
    auto* button = dynamic_cast<plat::gui::PushButton*>(object);
    if (button == nullptr || !Reads(button, caption)) continue;
    button->Activate();
    return "";
  }
  return "kein Schalter \"" + std::string(caption) + "\"";
}

void FormDriver::Close() { form_.Close(); }

}  // namespace juv
