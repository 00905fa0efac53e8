#pragma once
// InvisibleGet: the picture edit buffer behind an input field. It holds a
// value as a text formatted by a picture and applies cursor moves and typed
// characters to that text; it never shows anything itself (the field shows
// `buffer()` in its edit control).
//
// Picture: an optional function part "@" + letters, then a blank and a
// template. Functions: D date, K first typed character clears the buffer,
// ! upper case, E European numbers, B left-aligned number; other letters are
// ignored. Template: 9 digit (a sign too in numbers), # digit, blank or sign,
// X anything, ! anything in upper case, A letter, N letter or digit, L and Y
// logical; in number templates "." is the decimal point and "," a thousands
// separator. Every other character is a literal the cursor skips and that is
// not stored in the value.
// Without a template: a text has one position per character of its value, a
// number 10 integer places plus its decimals, a date the positions of the
// thread's date format, a logical one position.
//
// Positions (`pos`) count from 1; pos may stand one behind the last
// character, where the field puts its cursor after the last typed character.
//
// Thread safety: one thread (dates read the calling thread's settings).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace juv {

class InvisibleGet {
 public:
  // The value block: `get` yields the value, `set` stores a value.
  struct ValueBlock {
    std::function<plat::Value()> get;
    std::function<void(const plat::Value&)> set;
  };

  enum class Typed {
    kTaken,             // the character went into the buffer
    kRefused,           // the template does not take it here
    kOutsideCodePage,   // not a character of code page 1252
  };

  InvisibleGet(ValueBlock block, std::string name = {},
               std::optional<std::string> picture = std::nullopt);

  const std::optional<std::string>& picture() const { return picture_; }
  // A new picture; Reset rebuilds the text under it.
  void SetPicture(std::optional<std::string> picture) { picture_ = std::move(picture); }
  const std::string& name() const { return name_; }

  // 'C', 'N', 'D' or 'L' by the value's type ('U' for nil).
  char type() const;

  // Activates the buffer: builds the text from the value and goes to the
  // first input position.
  void SetFocus();
  void KillFocus();
  bool has_focus() const { return has_focus_; }

  // The text while active; empty and `has_buffer()` false otherwise.
  bool has_buffer() const { return has_focus_; }
  const std::string& buffer() const { return buffer_; }
  void SetBuffer(std::string text) { buffer_ = std::move(text); }

  int pos() const { return pos_; }
  void SetPos(int pos) { pos_ = pos; }

  // Rebuilds the text from the value and goes to the first input position.
  void Reset();
  // Rebuilds the text from the value; the position stays.
  void UpdateBuffer();
  // Stores the text, converted to the value's type, through the value block.
  void Assign();
  // The value the text stands for now.
  plat::Value Unformat() const;
  // `value` as the text this picture makes of it (what the field shows while
  // the buffer is not active).
  std::string Format(const plat::Value& value) const;

  bool clear = false;  // the next typed character empties the text first
  bool type_out() const { return type_out_; }

  void Home();
  // To the last character that is not blank.
  void End();
  void Left();
  void Right();
  // Numbers: lines the integer part up again and goes behind the decimal
  // separator (to the last position when there are no decimals).
  void ToDecPos();

  Typed Insert(char c);
  Typed Overstrike(char c);
  void BackSpace();
  void Delete();
  void DelWordLeft();
  void DelWordRight();
  void DelEnd();

  // Dates: the text holds no valid date (a blank date is valid).
  bool BadDate() const;

  // Draws nothing: the field shows the text.
  InvisibleGet& Display() { return *this; }

 private:
  struct Shape;
  Shape MakeShape(const plat::Value& value) const;
  bool IsInput(int pos) const;  // 1-based
  int FirstInput() const;
  int LastInput() const;
  // The last input position of the run of input positions that holds `pos`
  // (numbers: integer part or decimals; otherwise the whole text).
  int SectionEnd(int pos) const;
  std::optional<char> Accept(int pos, char c) const;
  Typed Put(char c, bool insert);
  void ShowSeparators();
  void ClearText();

  ValueBlock block_;
  std::string name_;
  std::optional<std::string> picture_;
  bool has_focus_ = false;
  bool type_out_ = false;
  char type_ = 'U';
  std::string buffer_;
  std::string mask_;        // one template character per buffer position
  std::string functions_;   // the letters after "@"
  int decimal_pos_ = 0;     // 1-based position of the decimal point, 0: none
  int pos_ = 1;
};

// What a date field refuses when it is left: a text with a digit that
// reads as no date ("31.02.2022"). A blank date is a valid one.
bool IsBadDateText(std::string_view text);

}  // namespace juv
