#include "framework/windows/meldememo.h"

#include <algorithm>
#include <cmath>

#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/button_row_keys.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/var_block.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kHeadingHeight = 14;
constexpr int kMemoY = 50;

int MeldememoInt(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

MeldememoLayout LayoutMeldememo(int rows, int width, int headings, int buttons,
                                std::optional<double> fensterplus) {
  MeldememoLayout l;
  l.design_width = width + 20;
  l.design_height =
      MeldememoInt(90 + 12 * rows + kHeadingHeight * headings + fensterplus.value_or(0));
  const int shown = std::clamp(buttons, 0, kMeldememoMaxButtons);
  if (shown >= 3) {
    l.button_x = {32, 122, 212};
  } else if (shown == 2) {
    l.button_x = {77, 167};
  } else if (shown == 1) {
    l.button_x = {122};
  }
  return l;
}

int JUV_MELDEMEMO(MeldememoArgs& args) {
  using namespace plat::gui;
  const PublicVariables& pv = PublicVars();
  std::vector<MessageButton> rows = args.buttons;
  if (rows.empty()) rows = {{kKeyReturn, "~OK"}};
  const int memo_rows = args.rows.value_or(10);
  const int memo_width = args.width.value_or(400);
  const int heading_count = static_cast<int>(args.headings.size());
  const MeldememoLayout layout = LayoutMeldememo(memo_rows, memo_width, heading_count,
                                                 static_cast<int>(rows.size()), FensterPlus());
  const Size client{SizeBlock(layout.design_width),
                    MeldememoInt(layout.design_height * pv.SizeFaktor)};
  const Size outer{client.width + kNominalFrame.width, client.height + kNominalFrame.height};
  std::array<int, 2> pos = args.position.value_or(std::array<int, 2>{0, 0});
  if (pos == std::array<int, 2>{0, 0}) {
    const Point centred = CentredInReferenceArea(outer);
    pos = {centred.x, centred.y};
    args.position = pos;
  }

  JUVDialog* main = MainWindowObject();
  Object* owner = args.owner;
  if (owner == nullptr && main != nullptr) owner = main->drawing_area();
  JUVDialog window(nullptr, owner, Point{pos[0], pos[1]}, outer, {}, false);
  window.SetIcon(kPictureWindowIcon);
  window.SetButtons(false, false);
  window.SetBorder(kBorderNormal);
  window.SetTaskList(true);
  window.SetTitle(" " + args.title.value_or("JUV Meldung"));
  window.Create({.size_block = true});
  window.SetModalState(kApplicationModal);
  Object* area = window.drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);

  auto* memo = new MultiLineEdit(area, nullptr, {SizeBlock(10), SizeBlock(kMemoY)},
                                 {SizeBlock(memo_width), SizeBlock(12 * memo_rows)});
  memo->tab_stop = false;
  memo->Create();
  memo->SetEditable(false);
  (void)memo->SetFontCompoundName(args.fixed_font.value_or(false) ? pv.JUV_Font_Fix
                                                                   : pv.JUVFont + " bold");
  memo->SetText(SoftBreaksAsBlanks(args.text));

  int y = kMemoY + 12 * memo_rows + kHeadingHeight * heading_count;
  for (const MeldememoHeading& h : args.headings) {
    const auto make_static = [&](int x, int width, const std::string& text, int options) {
      auto* s = new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)},
                                 {SizeBlock(width), SizeBlock(kHeadingHeight)});
      s->options = options;
      s->Create();
      s->SetCaption(text);
      return s;
    };
    if (h.value) {
      (void)make_static(15, 60, h.label, kTextRight | kTextVCenter);
      auto* value = make_static(80, 400, *h.value, kTextVCenter);
      (void)value->SetFontCompoundName(pv.JUVFont + " bold");
    } else {
      (void)make_static(10, 400, h.label, kTextVCenter);
    }
    y -= kHeadingHeight;
  }

  int result = kKeyNone;
  const auto answer = [&result](int key) {
    return [&result, key](const plat::Value&, const plat::Value&, Object*) {
      result = key;
      return plat::Value();
    };
  };
  auto* hidden = new PushButton(area, nullptr, {0, 0}, {0, 0});
  hidden->tab_stop = false;
  hidden->SetCaption(std::string("~Y"));
  hidden->SetSlot(Slot::kActivate, answer(kKeySpecialFunctions));
  hidden->Create();
  std::vector<Object*> buttons;
  for (size_t i = 0; i < layout.button_x.size(); ++i) {
    auto* button = new PushButton(area, nullptr, {SizeBlock(layout.button_x[i]), SizeBlock(10)},
                                  {SizeBlock(80), SizeBlock(20)});
    button->tab_stop = true;
    button->SetCaption(rows[i].caption);
    button->SetSlot(Slot::kActivate, answer(rows[i].key));
    button->Create();
    buttons.push_back(button);
  }

  window.Show();
  window.InitShortCuts(&window);
  window.ToFront();
  (void)SetAppFocus(&window);
  if (!buttons.empty()) (void)SetAppFocus(buttons.front());

  while (result == kKeyNone) {
    const Event e = AppEvent();
    if (HandleButtonRowKey(e, buttons)) continue;
    Dispatch(e);
    if (e.code == kEventClose) break;
  }
  if (owner != nullptr) (void)SetAppFocus(owner);
  window.SetModalState(kModeless);
  window.Hide();
  window.Destroy();
  if (owner != nullptr) (void)SetAppFocus(owner);
  return result;
}

}  // namespace juv
