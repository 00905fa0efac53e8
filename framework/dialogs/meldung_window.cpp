#include "framework/dialogs/meldung_window.h"

#include <algorithm>
#include <cmath>

#include "framework/access/parameter_files.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/button_row_keys.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/modal_context.h"
#include "framework/dialogs/window_list.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kButtonWidth = 80;
constexpr int kMeldungButtonHeight = 20;
constexpr int kButtonStep = 90;
constexpr int kButtonY = 10;
constexpr size_t kCentredLines = 3;
constexpr size_t kCentredLength = 45;

int Int(double v) { return static_cast<int>(std::trunc(v)); }

std::optional<double> FensterPlus() {
  plat::Value plus;
  if (!JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) return std::nullopt;
  return plus.AsNumber();
}

}  // namespace

MeldungLayout LayoutMeldung(const std::vector<std::string>& lines, int button_count, bool picture,
                            const MeldungScale& scale, std::optional<double> fensterplus) {
  MeldungLayout l;
  int width = 310;
  double height = 70;
  height += lines.size() > 1 ? 16.0 * static_cast<double>(lines.size()) : 20.0;
  height += fensterplus.value_or(20);
  double widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, static_cast<double>(line.size()) * scale.std_font_points);
  }
  if (const int grown = Int((widest + 20) * 0.85); grown > width) width = std::min(grown, 600);
  l.design_width = width;
  l.design_height = Int(height);
  l.base_width = width;
  const auto E = [&scale](double n) { return Int(Int(n) * scale.size_faktor); };
  l.outer = {E(width), E(height)};
  if (picture) {
    l.picture_size = 32 + Int(scale.icon_plus * 32 / 1000);
    l.outer.width += l.picture_size;
    l.base_width += Int(l.picture_size / scale.size_faktor);
  }
  const int shown = std::clamp(button_count, 0, kMaxMessageButtons);
  const double b = l.base_width;
  int x = 0;
  if (shown >= 3) {
    x = Int(b / 2 - kButtonWidth * 1.5 - 10);
  } else if (shown == 2) {
    x = Int(b / 2 - kButtonWidth - 10);
  } else {
    x = Int((b - kButtonWidth) / 2);
  }
  if (picture) x += 10;
  for (int i = 0; i < shown; ++i) l.button_x.push_back(x + kButtonStep * i);

  l.centred = lines.size() <= kCentredLines &&
              std::all_of(lines.begin(), lines.end(),
                          [](const std::string& s) { return s.size() <= kCentredLength; });
  const double sf = scale.size_faktor;
  const int n = static_cast<int>(lines.size());
  for (int i = 0; i < n; ++i) {
    const int k = n - i;  // 1 for the last line
    l.lines.push_back({{20 + l.picture_size, Int((25 + 16.0 * k) * sf)},
                       {Int(l.outer.width - l.picture_size - 20 * sf), Int(16 * sf)}});
  }
  return l;
}

int RunMeldungWindow(const MeldungArgs& given) {
  using namespace plat::gui;
  MeldungArgs args = given;
  if (args.buttons.empty()) args.buttons = {{kKeyReturn, "~OK"}};
  ModalWindowContext own_tables_and_settings;
  FocusReturn focus_back;
  DisabledApplication disabled;
  JUVDialog* owner = MainWindowObject();
  if (owner != nullptr && owner->created() && owner->frame_state() == kFrameMinimized) {
    owner->SetFrameState(kFrameNormal);
  }

  const PublicVariables& pv = PublicVars();
  const MeldungScale scale{pv.SizeFaktor, pv.IconPlus, pv.StdFontPoints};
  const bool with_picture = args.picture != 0;
  const MeldungLayout layout = LayoutMeldung(args.lines, static_cast<int>(args.buttons.size()),
                                             with_picture, scale, FensterPlus());
  // Centred over the main window once it shows, before that on the screen;
  // on the screen either way (the window keeps itself inside it).
  const Point position = args.position ? Point{(*args.position)[0], (*args.position)[1]}
                                       : plat::gui::CentredPosition(layout.outer, owner);

  JUVDialog window(nullptr, owner, position, layout.outer);
  window.SetIcon(args.icon);
  window.SetButtons(false, false);
  window.SetTaskList(true);
  window.SetTitle(args.title);
  window.SetBorder(kBorderNormal);
  // A box keeps its size: the desktop then draws no grip strip below it.
  window.SetMinSize(layout.outer);
  window.SetMaxSize(layout.outer);
  window.Create({.size_block = false});
  window.SetModalState(kApplicationModal);
  Object* area = window.drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);

  int result = kKeyNone;
  const auto answer = [&result](int key) {
    return [&result, key](const plat::Value&, const plat::Value&, Object*) {
      result = key;
      return plat::Value();
    };
  };

  // The hidden buttons come first, so that their Alt+Y and Alt+Q win over a
  // visible caption that marks the same letter.
  for (const auto& [caption, key] :
       {std::pair{"~Y", kKeySpecialFunctions}, std::pair{"~Q", kKeyConfirm}}) {
    auto* hidden = new PushButton(area, nullptr, {0, 0}, {0, 0});
    hidden->tab_stop = false;
    hidden->SetCaption(std::string(caption));
    hidden->SetSlot(Slot::kActivate, answer(key));
    hidden->Create();
  }

  std::vector<Object*> buttons;
  for (size_t i = 0; i < layout.button_x.size(); ++i) {
    auto* button =
        new JUVPushButton(area, nullptr, {SizeBlock(layout.button_x[i]), SizeBlock(kButtonY)},
                          {SizeBlock(kButtonWidth), SizeBlock(kMeldungButtonHeight)});
    button->SetCaption(args.buttons[i].caption);
    button->SetSlot(Slot::kActivate, answer(args.buttons[i].key));
    button->Create();
    buttons.push_back(button);
  }

  const int n = static_cast<int>(args.lines.size());
  for (int i = n - 1; i >= 0; --i) {
    const MeldungLayout::Box& box = layout.lines[i];
    auto* text = new STD_QpStatic(area, nullptr, box.position, box.size);
    text->type = kStaticText;
    text->options = layout.centred ? kTextCenter : 0;
    text->Create();
    text->SetCaption(args.lines[i]);  // doubles "&", so it shows as written
  }

  if (with_picture) {
    // Measured from the drawing area's top, so the picture is never cut off
    // by the title bar.
    const int p = layout.picture_size;
    const int y = area->size().height - Int((18 + p) * scale.size_faktor);
    auto* picture = new STD_QpStatic(area, nullptr, {10, std::max(y, 0)}, {p, p});
    picture->type = kStaticBitmap;
    picture->clip_siblings = true;
    picture->SetCaption(args.picture + static_cast<int>(pv.IconPlus));
    picture->Create();
    picture->Show();
  }

  window.InitShortCuts(area);
  Pause(20);
  window.Show();
  window.ToFront();
  if (!buttons.empty()) SetAppFocus(buttons.front());
  CaptureMouse(&window);
  ReleaseMouse();

  while (result == kKeyNone) {
    const Event e = AppEvent();
    if (HandleButtonRowKey(e, buttons)) continue;
    Dispatch(e);
    if (e.code == kEventClose && e.target == &window) break;
  }
  window.SetModalState(kModeless);
  window.Destroy();
  return result;
}

}  // namespace juv
