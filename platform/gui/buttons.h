#pragma once
// Push button, check box (two or three states) and radio button. A caption
// is a text, whose first "~" marks the shortcut letter, or a picture's
// resource number. A click posts the activation event; when it is read, a
// push button runs its activate callable, a check box or radio button its
// selected callable with the new value. Thread safety: UI thread only.

#include <vector>

#include "platform/gui/data_ref.h"
#include "platform/gui/object.h"

namespace plat::gui {

class PushButton : public Object {
 public:
  PushButton(Object* parent, Object* owner, Point position, Size size,
             Presentation presentation = {}, bool visible = true);
  // Drawn as the window's default button. REQUIRES: set before Create.
  bool pre_select = false;
  // Press: runs the activation as a click does.
 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;
  void DefaultKeyboard(int key) override;
};

class CheckBox : public Object, public DataRef {
 public:
  CheckBox(Object* parent, Object* owner, Point position, Size size, Presentation presentation = {},
           bool visible = true);
  bool three_state = false;  // REQUIRES: set before Create
  // 0 or 1; with three states also 2 (undetermined).
  int value() const { return value_; }
  void SetValue(int value);
  void Activate() override;  // the selection: slot selected with the value

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;
  void DefaultKeyboard(int key) override;
  plat::Value ReadControl() const override;
  void ShowValue(const plat::Value& value) override;

 private:
  int value_ = 0;
};

// Radio buttons form groups among their parent's children: a group runs from
// a button marked kGroupStart to the next one marked kGroupEnd; unmarked
// buttons of a parent form one group. Switching one on switches the others of
// its group off.
inline constexpr int kGroupNone = 0;
inline constexpr int kGroupStart = 1;
inline constexpr int kGroupMember = 2;
inline constexpr int kGroupEnd = 3;

class RadioButton : public Object, public DataRef {
 public:
  RadioButton(Object* parent, Object* owner, Point position, Size size,
              Presentation presentation = {}, bool visible = true);
  int group = kGroupNone;
  bool checked() const { return checked_; }
  void SetChecked(bool on);
  // The other buttons of this one's group.
  std::vector<RadioButton*> GroupMates();
  void Activate() override;  // slot selected with (state, nil, self)

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;
  void DefaultKeyboard(int key) override;
  plat::Value ReadControl() const override { return checked_; }
  void ShowValue(const plat::Value& value) override { SetChecked(value.AsLogical()); }

 private:
  bool checked_ = false;
};

}  // namespace plat::gui
