#pragma once
// Drives a form the way a user would, by what the user reads on it: an
// input field or a drop-down list (its entry by text) by the label in front
// of it, a check box and a push button by their captions ("~" and a closing
// ":" ignored). An input field of a form takes its value as typed: focused,
// typed over, left, so that its check runs. Used by the job-test
// driver for forms a job opens; the form lives offscreen.
//
// Thread safety: UI thread.

#include <string>
#include <string_view>

namespace plat::gui {
class Dialog;
}

namespace juv {

class FormDriver {
 public:
  explicit FormDriver(plat::gui::Dialog& form) : form_(form) {}

  // Each answers "" when done, else what was not found or not taken (a
  // disabled field, a character its picture refuses).
  std::string Field(std::string_view label, std::string_view value);
  std::string Tick(std::string_view caption, bool on);
  // Runs the button's action and returns when it has returned.
  std::string Press(std::string_view caption);
  void Close();

 private:
  plat::gui::Dialog& form_;
};

// A caption as read: without "~", blanks at both ends and a closing ":".
std::string ReadableCaption(std::string_view caption);

}  // namespace juv
