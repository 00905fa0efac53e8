#include "framework/windows/window_helpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/access/parameter_files.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/std_qp_static.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace juv {

std::optional<double> FensterPlus() {
  plat::Value plus;
  if (!JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) return std::nullopt;
  return plus.AsNumber();
}

ReferenceArea MainReferenceArea() {
  const auto& desk = PublicVars().DeskTopSize;
  ReferenceArea area{desk[0] > 0 ? plat::gui::Size{desk[0], desk[1]} : plat::gui::Size{1024, 768},
                     {0, 0}};
  if (JUVDialog* main = MainWindowObject(); main != nullptr && main->created()) {
    if (main->frame_state() == plat::gui::kFrameMaximized) area.size = main->size();
    area.origin = main->position();
  }
  return area;
}

plat::gui::Point CentredInReferenceArea(plat::gui::Size outer) {
  const ReferenceArea area = MainReferenceArea();
  JUVDialog* main = MainWindowObject();
  // The main window's title bar stays in sight, so the user can still tell
  // which program the window belongs to and reach the main window.
  const int room = area.size.height - (main != nullptr && main->created() ? kTitleBarHeight : 0);
  int y = (room - outer.height) / 2;
  if (y < 0) y = room - outer.height;
  return {(area.size.width - outer.width) / 2 + area.origin.x, y + area.origin.y};
}

void JUV_FRAME_DRAW(plat::gui::Object* parent, int x, int y, int width, int top, int thickness) {
  const int sx = ScaleDesign(x);
  const int sy = ScaleDesign(y);
  int sw = ScaleDesign(width);
  int st = ScaleDesign(top);
  const int t = thickness;
  // Scaled sizes that end on or past the drawing area's edge would hide the
  // right or top line: they stay on the area's last pixel.
  if (parent != nullptr) {
    const plat::gui::Size area = parent->ClientSize();
    if (area.width > sx + t) sw = std::min(sw, area.width - t - sx);
    if (area.height > sy + t) st = std::min(st, area.height - t);
  }
  struct Edge {
    plat::gui::Point position;
    plat::gui::Size size;
  };
  // The right edge is one thickness taller so that it closes the upper corner.
  const Edge edges[] = {
      {{sx, st}, {sw, t}},
      {{sx, sy}, {sw, t}},
      {{sx, sy}, {t, st - sy}},
      {{sx + sw, sy}, {t, st - sy + t}},
  };
  for (const Edge& edge : edges) {
    auto* line = new STD_QpStatic(parent, nullptr, edge.position, edge.size);
    line->type = plat::gui::kStaticFilledRect;
    line->clip_siblings = true;
    line->Create();
  }
}

std::string JUV_FONTRESIZE(std::string_view font, double factor) {
  size_t i = 0;
  while (i < font.size() && font[i] == ' ') ++i;
  double points = 0;
  size_t digits_end = i;
  while (digits_end < font.size() && font[digits_end] >= '0' && font[digits_end] <= '9') {
    points = points * 10 + (font[digits_end] - '0');
    ++digits_end;
  }
  if (points == 0) return std::string(font);
  const size_t dot = font.find('.');
  if (dot == std::string_view::npos) return std::string(font);
  const long long resized = static_cast<long long>(std::trunc(points * factor));
  return std::to_string(resized) + std::string(font.substr(dot));
}

namespace {

HelpViewer& TheHelp() {
  static HelpViewer help;
  return help;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool IsInputEvent(const plat::gui::Event& e) {
  using namespace plat::gui;
  switch (e.code) {
    case kEventKeyboard:
    case kEventLbDown:
    case kEventLbUp:
    case kEventLbDblClick:
    case kEventRbDown:
    case kEventRbUp:
    case kEventRbClick:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string MEMOSTRING(std::string_view memo, int width, std::string_view separator) {
  std::string text(memo);
  ReplaceAll(text, "\x8D\n", separator);
  ReplaceAll(text, "\r\n", separator);
  text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return text;
}

HelpViewer SetJUVHelp(HelpViewer viewer) {
  std::swap(TheHelp(), viewer);
  return viewer;
}

void JUV_HELP() {
  if (TheHelp()) TheHelp()("default.htm");
}

void JUV_THISTOTOP(plat::gui::Dialog* window) {
  if (window == nullptr || !window->created()) return;
  window->ToFront();
}

bool JUV_CHECK_FOR_ESC() {
  bool esc = false;
  for (;;) {
    const std::vector<plat::gui::Event> taken = plat::gui::TakeAppEvents(IsInputEvent, 1);
    if (taken.empty()) return esc;
    for (const plat::gui::Event& e : taken) {
      if (e.code == plat::gui::kEventKeyboard && e.mp1.IsNumeric() &&
          e.mp1.AsNumber() == plat::gui::kKeyEsc) {
        esc = true;
      }
    }
  }
}

}  // namespace juv
