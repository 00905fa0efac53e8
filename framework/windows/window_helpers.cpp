#include "framework/windows/window_helpers.h"

#include <cmath>

#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/std_qp_static.h"

namespace juv {

void JUV_FRAME_DRAW(plat::gui::Object* parent, int x, int y, int width, int top, int thickness) {
  const int sx = ScaleDesign(x);
  const int sy = ScaleDesign(y);
  const int sw = ScaleDesign(width);
  const int st = ScaleDesign(top);
  const int t = thickness;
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

}  // namespace juv
