#include "platform/gui/buttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {

PushButton::PushButton(Object* parent, Object* owner, Point position, Size size,
                       Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {
  tab_stop = true;
}

QWidget* PushButton::MakeWidget(QWidget* host) {
  auto* button = new QPushButton(host);
  button->setAutoDefault(false);
  button->setDefault(pre_select);
  QObject::connect(button, &QPushButton::clicked,
                   [this] { PostAppEvent(kEventActivate, {}, {}, this); });
  return button;
}

void PushButton::ApplyCaption() {
  internal::SetButtonCaption(static_cast<QAbstractButton*>(widget_), caption());
}

void PushButton::DefaultKeyboard(int key) {
  // Return presses the focused button, as Space does, whatever the window
  // would make of Return elsewhere.
  if (key == kKeySpace || key == kKeyReturn) {
    Activate();
    return;
  }
  Object::DefaultKeyboard(key);
}

CheckBox::CheckBox(Object* parent, Object* owner, Point position, Size size,
                   Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {
  tab_stop = true;
  buffer_ = false;
}

QWidget* CheckBox::MakeWidget(QWidget* host) {
  auto* box = new QCheckBox(host);
  box->setTristate(three_state);
  QObject::connect(box, &QCheckBox::clicked, [this, box] {
    const Qt::CheckState s = box->checkState();
    value_ = s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
    PostAppEvent(kEventActivate, {}, {}, this);
  });
  box->setCheckState(value_ == 1   ? Qt::Checked
                     : value_ == 2 ? Qt::PartiallyChecked
                                   : Qt::Unchecked);
  return box;
}

void CheckBox::SetValue(int value) {
  RequireUiThread("CheckBox::SetValue");
  value_ = three_state ? std::clamp(value, 0, 2) : (value != 0 ? 1 : 0);
  if (auto* box = static_cast<QCheckBox*>(widget_)) {
    box->setCheckState(value_ == 1   ? Qt::Checked
                       : value_ == 2 ? Qt::PartiallyChecked
                                     : Qt::Unchecked);
  }
}

void CheckBox::Activate() {
  RequireUiThread("CheckBox::Activate");
  const plat::Value v = three_state ? plat::Value(value_) : plat::Value(value_ != 0);
  CallSlot(Slot::kSelected, v);
  Object::Activate();
}

void CheckBox::ApplyCaption() {
  internal::SetButtonCaption(static_cast<QAbstractButton*>(widget_), caption());
}

void CheckBox::DefaultKeyboard(int key) {
  if (key == kKeySpace) {
    SetValue(three_state ? (value_ + 1) % 3 : 1 - value_);
    Activate();
    return;
  }
  Object::DefaultKeyboard(key);
}

plat::Value CheckBox::ReadControl() const {
  return three_state ? plat::Value(value_) : plat::Value(value_ != 0);
}

void CheckBox::ShowValue(const plat::Value& value) {
  RequireUiThread("CheckBox::ShowValue");
  SetValue(value.IsLogical() ? (value.AsLogical() ? 1 : 0) : static_cast<int>(value.AsNumber()));
}

RadioButton::RadioButton(Object* parent, Object* owner, Point position, Size size,
                         Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {
  buffer_ = false;
}

QWidget* RadioButton::MakeWidget(QWidget* host) {
  auto* button = new QRadioButton(host);
  button->setAutoExclusive(false);  // the groups are ours
  button->setChecked(checked_);
  QObject::connect(button, &QRadioButton::clicked, [this] {
    SetChecked(true);
    PostAppEvent(kEventActivate, {}, {}, this);
  });
  return button;
}

void RadioButton::SetChecked(bool on) {
  RequireUiThread("RadioButton::SetChecked");
  checked_ = on;
  if (auto* button = static_cast<QRadioButton*>(widget_)) button->setChecked(on);
  if (on) {
    for (RadioButton* mate : GroupMates()) {
      if (mate->checked_) mate->SetChecked(false);
    }
  }
}

std::vector<RadioButton*> RadioButton::GroupMates() {
  std::vector<RadioButton*> mates;
  if (parent() == nullptr) return mates;
  std::vector<RadioButton*> run;
  bool found = false;
  bool in_marked_group = false;
  for (Object* child : parent()->children()) {
    auto* radio = dynamic_cast<RadioButton*>(child);
    if (radio == nullptr) continue;
    if (group == kGroupNone) {
      if (radio->group == kGroupNone && radio != this) mates.push_back(radio);
      continue;
    }
    if (radio->group == kGroupStart) {
      run.clear();
      in_marked_group = true;
    }
    if (!in_marked_group || radio->group == kGroupNone) continue;
    run.push_back(radio);
    if (radio == this) found = true;
    if (radio->group == kGroupEnd) {
      in_marked_group = false;
      if (found) break;
      run.clear();
    }
  }
  if (group != kGroupNone && found) {
    for (RadioButton* r : run) {
      if (r != this) mates.push_back(r);
    }
  }
  return mates;
}

void RadioButton::Activate() {
  RequireUiThread("RadioButton::Activate");
  CallSlot(Slot::kSelected, checked_, {});
  Object::Activate();
}

void RadioButton::ApplyCaption() {
  internal::SetButtonCaption(static_cast<QAbstractButton*>(widget_), caption());
}

void RadioButton::DefaultKeyboard(int key) {
  if (key == kKeySpace) {
    SetChecked(true);
    Activate();
    return;
  }
  Object::DefaultKeyboard(key);
}

}  // namespace plat::gui
