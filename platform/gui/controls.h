#pragma once
// The control kinds: static (text, group box, picture, filled rectangle),
// push button, check box (two and three states), radio button, combo box,
// list box, single-line edit, multi-line edit and tab page. Data controls
// carry the data link (DataRef): SetData shows a value, GetData takes the
// shown value back and writes it through the link.
// Thread safety: UI thread only.

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/object.h"

namespace plat::gui {

// Read with null, written with a value; answers the value.
using DataLink = std::function<plat::Value(const plat::Value* assign)>;

class DataRef {
 public:
  virtual ~DataRef() = default;
  DataLink data_link;
  // Shows `value`, or without one the data link's value; answers what is shown.
  plat::Value SetData(std::optional<plat::Value> value = std::nullopt);
  // Reads the control into the edit buffer and writes it through the data link.
  plat::Value GetData();
  const plat::Value& EditBuffer() const { return buffer_; }

 protected:
  virtual plat::Value ReadControl() const = 0;
  virtual void ShowValue(const plat::Value& value) = 0;
  plat::Value buffer_;
};

// Static types and text options.
inline constexpr int kStaticText = 1;
inline constexpr int kStaticGroupBox = 2;
inline constexpr int kStaticBitmap = 5;
inline constexpr int kStaticFilledRect = 7;  // filled with the foreground colour
inline constexpr int kTextCenter = 1;
inline constexpr int kTextRight = 2;
inline constexpr int kTextVCenter = 4;
inline constexpr int kTextBottom = 8;
inline constexpr int kTextWordBreak = 16;

class Static : public Object {
 public:
  using Object::Object;
  int type = kStaticText;  // REQUIRES: set before Create
  int options = 0;
  bool clip_siblings = false;
  // The caption as shown: "&&" shows as "&".
  std::string ShownText() const;

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;
};

class PushButton : public Object {
 public:
  PushButton(Object* parent, Object* owner, Point position, Size size,
             Presentation presentation = {}, bool visible = true);
  // Press: runs the activation as a click does.
 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;
  void DefaultKeyboard(int key) override;
};

class CheckBox : public Object, public DataRef {
 public:
  CheckBox(Object* parent, Object* owner, Point position, Size size,
           Presentation presentation = {}, bool visible = true);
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

class ListBox : public Object, public DataRef {
 public:
  using Object::Object;
  bool multi_select = false;  // extended selection; REQUIRES: set before Create
  void AddItem(std::string text);
  void SetItems(std::vector<std::string> items);
  void Clear();
  const std::vector<std::string>& items() const { return items_; }
  // Item numbers from 1.
  std::vector<int> Marked() const;
  void SetMarked(const std::vector<int>& numbers);

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  plat::Value ReadControl() const override;
  void ShowValue(const plat::Value& value) override;

 private:
  void Fill();
  std::vector<std::string> items_;
};

class ComboBox : public Object, public DataRef {
 public:
  using Object::Object;
  bool editable = false;  // REQUIRES: set before Create
  void AddItem(std::string text);
  void SetItems(std::vector<std::string> items);
  const std::vector<std::string>& items() const { return items_; }
  std::string text() const;
  int current() const;  // item number from 1, 0 for none
  void SetCurrent(int number);

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  QWidget* KeyWidget() const override;
  plat::Value ReadControl() const override { return text(); }
  void ShowValue(const plat::Value& value) override;

 private:
  std::vector<std::string> items_;
  std::string text_;
};

// Marked range: {start, end} in characters from 1; characters start to end - 1
// are marked, {n, n} is the caret in front of character n. A range marked
// from right to left has end below start.
struct Marked {
  int start = 1;
  int end = 1;
  bool operator==(const Marked&) const = default;
};

class LineEdit : public Object, public DataRef {
 public:
  LineEdit(Object* parent, Object* owner, Point position, Size size,
           Presentation presentation = {}, bool visible = true);
  int buffer_length = 0;    // 0: no limit
  bool unreadable = false;  // shows no readable characters
  bool editable = true;
  std::string text() const;
  void SetText(std::string_view text);
  Marked QueryMarked() const;
  void SetMarked(Marked range);

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  plat::Value ReadControl() const override { return text(); }
  void ShowValue(const plat::Value& value) override { SetText(value.AsString()); }

 private:
  std::string text_;  // while not created
};

class MultiLineEdit : public Object, public DataRef {
 public:
  using Object::Object;
  bool word_wrap = true;
  std::string text() const;
  void SetText(std::string_view text);
  bool editable() const { return editable_; }
  void SetEditable(bool editable);
  Marked QueryMarked() const;
  void SetMarked(Marked range);

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  plat::Value ReadControl() const override { return text(); }
  void ShowValue(const plat::Value& value) override { SetText(value.AsString()); }

 private:
  std::string text_;
  bool editable_ = true;
};

// A page with a tab; pages of one parent share their place, and the tab of
// each stays visible. A minimized page shows only its tab.
class TabPage : public Object {
 public:
  TabPage(Object* parent, Object* owner, Point position, Size size,
          Presentation presentation = {}, bool visible = true);
  ~TabPage() override;
  int tab_height = 20;
  void Minimize();
  void Maximize();
  bool minimized() const { return minimized_; }
  void Create() override;
  void Destroy() override;
  void PlaceWidget() override;
  Size ClientSize() const override;
  // Without a tabActivate callable a page comes to the front when its tab is
  // clicked.
  void TabActivate() override;

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;

 private:
  QWidget* tab_ = nullptr;
  bool minimized_ = true;
};

// Whether the object and every container above it are shown (a control on a
// minimized tab page is not).
bool IsShowing(const Object* object);

}  // namespace plat::gui
