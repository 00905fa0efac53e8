#include "framework/windows/multi_checkbox.h"

#include <functional>
#include <utility>

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/pictures.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kRowHeight = 17;

// The click of check box `index`: ticking it clears every other one.
bool JUV_MULTI_CHECKBOX_CHECK_INPUT(JUVDialog& window, MaskRows& rows, size_t index) {
  if (window.MeldeZeile != nullptr) window.MeldeZeile->SetCaption(std::string());
  if (plat::gui::LastAppEvent().code == plat::gui::kEventClose) return true;
  MaskRow& row = rows[index - 1];
  if (auto* box = dynamic_cast<plat::gui::DataRef*>(row.control)) (void)box->GetData();
  if (row.value.IsLogical() && row.value.AsLogical()) {
    for (size_t i = 1; i <= rows.size(); ++i) {
      if (i == index) continue;
      rows[i - 1].value = false;
      if (auto* other = dynamic_cast<plat::gui::DataRef*>(rows[i - 1].control)) {
        (void)other->SetData();
      }
    }
  }
  return true;
}

// The confirm button: the first ticked option, or 0 when none is.
int JUV_MULTI_CHECKBOX_GET_NRET(const MaskRows& rows) {
  for (size_t i = 1; i <= rows.size(); ++i) {
    const plat::Value& v = rows[i - 1].value;
    if (v.IsLogical() && v.AsLogical()) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace

int JUV_MULTI_CHECKBOX(plat::gui::Dialog* caller, std::string_view title,
                       std::string_view heading, const std::vector<std::string>& options,
                       std::string_view confirm_caption) {
  using namespace plat::gui;
  int nRet = 0;
  DisabledApplication disabled;
  const PublicVariables& pv = PublicVars();
  const int n = static_cast<int>(options.size());
  const Size client{SizeBlock(328), SizeBlock(60 + kRowHeight * n) +
                                        static_cast<int>(FensterPlus().value_or(0))};
  const Size outer{client.width + kNominalFrame.width, client.height + kNominalFrame.height};
  JUVDialog* main = MainWindowObject();
  Point position{0, 0};
  if (main != nullptr && main->created()) {
    const Size size = main->size();
    const Point at = main->position();
    position = {(size.width - outer.width) / 2 + at.x, (size.height - outer.height) / 2 + at.y};
  }

  MaskRows rows;  // outlives the window: the check boxes link into it
  JUVGetDialog window(nullptr, main, position, outer, {}, false);
  window.SetIcon(main != nullptr ? main->icon() : kPictureWindowIcon);
  window.SetButtons(false, false);
  window.SetBorder(kBorderNormal);
  window.SetTaskList(true);
  window.SetTitle(std::string(title));
  window.Create({.size_block = true});
  window.SetModalState(kApplicationModal);
  Object* area = window.drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);

  JUV_FRAME_DRAW(area, 3, 12, 318, kRowHeight * n + 23, 1);
  auto* head = new STD_QpStatic(area, nullptr, {SizeBlock(5), SizeBlock(kRowHeight * n)},
                                {SizeBlock(70), SizeBlock(kRowHeight)});
  head->options = kTextRight | kTextVCenter;
  head->Create();
  head->SetCaption(std::string(heading));

  for (int i = 1; i <= n; ++i) {
    MaskRow row;
    row.value = i == 1;
    row.x = 80;
    row.y = kRowHeight * (n - i + 1);
    row.length = 0;
    row.picture = "";
    row.label = options[i - 1] + "  ";
    row.label_width = 0;
    row.enabled = true;
    rows.push_back(std::move(row));
  }
  // Every option keeps the others clear, however many there are.
  for (int i = 1; i <= n; ++i) {
    rows[i - 1].action = [&window, &rows, i] {
      return JUV_MULTI_CHECKBOX_CHECK_INPUT(window, rows, static_cast<size_t>(i));
    };
  }
  JUV_MASKE(&window, &rows);

  const auto make_button = [&](int y, std::string caption, std::function<void()> action) {
    auto* button = new JUVPushButton(area, nullptr, {SizeBlock(234), SizeBlock(y)},
                                     {SizeBlock(80), SizeBlock(kRowHeight)});
    button->tab_stop = true;
    button->SetCaption(std::move(caption));
    button->SetSlot(Slot::kActivate,
                    [action = std::move(action)](const plat::Value&, const plat::Value&, Object*) {
                      action();
                      return plat::Value();
                    });
    button->Create();
    button->Show();
  };
  make_button(kRowHeight * n, std::string(confirm_caption),
              [&nRet, &rows] { nRet = JUV_MULTI_CHECKBOX_GET_NRET(rows); });
  make_button(kRowHeight * (n - 1), "~Abbruch",
              [&window] { PostAppEvent(kEventClose, {}, {}, &window); });

  // The close event ends the loop, also when a wait inside the set-up
  // below has read it; the window goes after the loop.
  bool closed = false;
  window.SetSlot(Slot::kClose, [&closed](const plat::Value&, const plat::Value&, Object*) {
    closed = true;
    return plat::Value();
  });
  window.GetInit(1, false);
  window.Show();
  window.InitShortCuts(&window);
  window.ToFront();
  // The first option has the focus, also before the desktop reports it.
  if (!rows.empty() && rows.front().control != nullptr) (void)SetAppFocus(rows.front().control);

  while (nRet == 0 && !closed) {
    const Event e = AppEvent();
    Dispatch(e);
    if (e.code == kEventClose) break;
  }
  window.SetModalState(kModeless);
  window.Hide();
  window.Destroy();
  if (caller != nullptr && caller->created()) {
    JUV_THISTOTOP(caller);
    (void)SetAppFocus(caller);
  }
  return nRet;
}

}  // namespace juv
