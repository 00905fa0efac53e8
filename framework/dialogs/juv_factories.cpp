#include "framework/dialogs/juv_factories.h"

#include <algorithm>
#include <cmath>

#include "framework/base/public_vars.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fonts.h"

namespace juv {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

namespace {

constexpr int kLabelGap = 4;  // screen pixels between the last button and the label
constexpr int kLabelHeight = 16;
constexpr double kButtonHeight = 16.5;  // 16 at size factor 1, a little more when scaled
constexpr int kTabHeight = 20;

}  // namespace

int ScaleDesign(double design) {
  return static_cast<int>(std::trunc(design * PublicVars().SizeFaktor));
}

std::string BoldFont(std::string_view font) {
  return std::string(font) + " " + plat::gui::kFontStyleBold;
}

Object* FactoryParent(Object* owner) {
  if (auto* dialog = dynamic_cast<plat::gui::Dialog*>(owner)) return dialog->drawing_area();
  return owner;
}

double FieldDesignWidth(double length, bool fixed_pitch, double char_width) {
  if (fixed_pitch) return PublicVars().FixFontPoints * length + kFixedFieldExtraWidth;
  const double width = char_width * length;
  return width < kFieldMinWidth ? kFieldMinWidth : width;
}

STD_QpStatic* JUV_STATIC(Object* owner, const JuvStaticArgs& args) {
  Object* parent = FactoryParent(owner);
  const std::string text =
      args.text ? *args.text : std::string(static_cast<size_t>(std::max(0.0, args.length)), ' ');
  const double field_width =
      FieldDesignWidth(args.length, args.fixed_pitch, PublicVars().StdFontPoints);
  const int d = ScaleDesign(field_width + args.buttons * kFieldButtonWidth);
  const Point position{ScaleDesign(args.field.x) + d + kLabelGap, ScaleDesign(args.field.y - 2)};
  Size size{ScaleDesign(text.size() * PublicVars().StdFontPoints), ScaleDesign(kLabelHeight)};
  // Room for the longest text the label may show, but never past the
  // window's edge: a label there would be cut off by the window anyway.
  if (parent != nullptr) {
    const int room = parent->ClientSize().width - position.x - kLabelGap;
    if (room > 0 && size.width > room) size.width = room;
  }
  auto* label = new STD_QpStatic(parent, nullptr, position, size);
  label->type = plat::gui::kStaticText;
  label->clip_siblings = true;
  label->SetCaption(text);
  label->Create();
  label->Show();
  if (args.bold) (void)label->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
  return label;
}

JUVPushButton* JUV_XBUTTON(Object* owner, const JuvXButtonArgs& args) {
  Object* parent = FactoryParent(owner);
  const double char_width = args.char_width.value_or(PublicVars().StdFontPoints);
  const double field_width = FieldDesignWidth(args.length, args.fixed_pitch, char_width);
  const int d = ScaleDesign(field_width + (args.number - 1) * kFieldButtonWidth);
  const Point position{ScaleDesign(args.field.x) + d, ScaleDesign(args.field.y)};
  const Size size{ScaleDesign(kFieldButtonWidth), ScaleDesign(kButtonHeight)};
  // In the Tab order as every button: a keyboard user reaches it too.
  auto* button = new JUVPushButton(parent, nullptr, position, size);
  button->tab_stop = true;
  button->SetCaption(args.caption);
  button->TipText = args.tip;
  button->Create();
  button->Show();
  if (args.activate) {
    button->SetSlot(plat::gui::Slot::kActivate,
                    [action = args.activate](const plat::Value&, const plat::Value&, Object*) {
                      action();
                      return plat::Value();
                    });
  }
  return button;
}

plat::gui::TabPage* JUV_TABPAGE(Object* owner, const JuvTabPageArgs& args) {
  Object* parent = FactoryParent(owner);
  auto* page = new plat::gui::TabPage(
      parent, owner, {ScaleDesign(args.position.x), ScaleDesign(args.position.y)},
      {ScaleDesign(args.size.width), ScaleDesign(args.size.height)});
  if (args.active) page->Maximize();
  page->tab_height = ScaleDesign(kTabHeight);
  page->SetCaption(args.caption);
  page->tab_pre_offset = args.pre_offset;
  page->tab_post_offset = args.post_offset;
  page->tab_stop = false;
  page->Create();
  return page;
}

}  // namespace juv
