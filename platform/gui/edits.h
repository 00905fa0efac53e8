#pragma once
// Single-line and multi-line edit. Their text is code page 1252; a
// multi-line edit's line ends are CR LF, as the program keeps them.
// Thread safety: UI thread only.

#include <string>
#include <string_view>

#include "platform/gui/data_ref.h"
#include "platform/gui/object.h"

namespace plat::gui {

// from right to left has end below start.
struct Marked {
  int start = 1;
  int end = 1;
  bool operator==(const Marked&) const = default;
};

class LineEdit : public Object, public DataRef {
 public:
  LineEdit(Object* parent, Object* owner, Point position, Size size, Presentation presentation = {},
           bool visible = true);
  int buffer_length = 0;    // 0: no limit
  bool unreadable = false;  // shows no readable characters
  bool editable = true;
  std::string text() const;
  void SetText(std::string_view text);
  Marked QueryMarked() const;
  void SetMarked(Marked range);
  void SetEditable(bool on);
  // Whether the user changed the text since the flag was last cleared.
  bool changed() const;
  void SetChanged(bool changed);
  // Scrolls so that character `position` (from 1) is the first one shown;
  // the marked range stays.
  void SetFirstChar(int position);
  void Clear() { SetText(""); }
  // Copies the marked text to the clipboard; an unreadable field copies
  // nothing.
  void CopyMarked();

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  plat::Value ReadControl() const override { return text(); }
  void ShowValue(const plat::Value& value) override { SetText(value.AsString()); }

 private:
  std::string text_;  // while not created
  bool changed_ = false;
};

// The width in pixels a single-line field in `font` (a compound name, see
// fonts.h) needs to show `text` whole, frame and margins included; trailing
// blanks count for nothing. 0 for a font name that cannot be read.
// REQUIRES: the application exists (EnsureApplication).
int FieldWidthForText(std::string_view font, std::string_view text);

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

}  // namespace plat::gui
