#pragma once
// Scaled control factories: the side label of an input field (JUV_STATIC),
// a small picture button beside it (JUV_XBUTTON) and a tab page
// (JUV_TABPAGE). Positions and sizes are design values (pixels at size
// factor 1, lower-left corners, y upward) that are scaled one by one, so forms need no layout
// arithmetic of their own.
//
// The label and the buttons repeat the form builder's width rule, so they
// line up with the field JUV_MASKE makes from the same mask row: the field is
// as wide as its length times the character width of its font (plus 5 for
// the fixed-pitch font, at least 28 for the program font); buttons are 18
// wide and stand side by side from the field's right edge; the label begins
// 4 screen pixels after the last button.
//
// Parent: the drawing area when `owner` is a dialog window, else `owner`
// itself (a drawing area or a tab page). The created control belongs to its
// parent. Thread safety: UI thread only, while a form is built.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "platform/gui/controls.h"

namespace juv {

inline constexpr int kFieldMinWidth = 28;        // a proportional field, a memo
inline constexpr int kFixedFieldExtraWidth = 5;  // a fixed-pitch field
inline constexpr int kFieldButtonWidth = 18;

// A design value in screen pixels: the whole part of value x SizeFaktor.
// The value is not cut first, so 16.5 gives 28 at size factor 1.7.
int ScaleDesign(double design);

// A compound font name in its bold form ("8.Arial" -> "8.Arial bold").
std::string BoldFont(std::string_view font);

// The parent a factory puts its control on.
plat::gui::Object* FactoryParent(plat::gui::Object* owner);

// The unscaled width of a field of `length` characters: fixed pitch
// FixFontPoints x length + 5; otherwise char_width x length, at least 28.
double FieldDesignWidth(double length, bool fixed_pitch, double char_width);

struct JuvStaticArgs {
  plat::gui::Point field{};           // the field's position
  double length = 0;                  // the field's length in characters
  int buttons = 0;                    // buttons between field and label
  std::optional<std::string> text{};  // none: as many blanks as the field is long
  bool fixed_pitch = false;
  bool bold = false;
};

// The side label of an input field, created and shown. Forms keep it in the
// side-label position of the mask row.
STD_QpStatic* JUV_STATIC(plat::gui::Object* owner, const JuvStaticArgs& args);

struct JuvXButtonArgs {
  plat::gui::Point field{};
  double length = 0;
  plat::Value caption{};  // a text or a picture's resource number
  std::string tip{};
  std::function<void()> activate{};
  bool fixed_pitch = false;
  int number = 1;                      // 1: the button next to the field
  std::optional<double> char_width{};  // none: StdFontPoints
};

// The k-th small button right of a field, created and shown; a tab stop, as
// every button, so that the keyboard reaches it.
JUVPushButton* JUV_XBUTTON(plat::gui::Object* owner, const JuvXButtonArgs& args);

struct JuvTabPageArgs {
  plat::gui::Point position{};
  plat::gui::Size size{};
  bool active = false;  // the page shown in front
  plat::Value caption{};
  int pre_offset = 0;  // where the tab starts and ends along the page edge
  int post_offset = 0;
};

// A tab page owned by `owner`, created; no tab stop.
plat::gui::TabPage* JUV_TABPAGE(plat::gui::Object* owner, const JuvTabPageArgs& args);

}  // namespace juv
