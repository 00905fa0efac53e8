#include "util/app/appointment_statics.h"

#include <cstdlib>
#include <string>

#include "framework/base/public_vars.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"

namespace juv {
namespace {

constexpr int kLeft = 10;
constexpr int kRowHeight = 14;
constexpr int kHeaderY = 205;
constexpr int kFirstRowY = 187;

// The program font one and a half times as large, bold: "8.Arial" -> "12.Arial.Bold".
std::string HeaderFont() {
  const std::string& font = PublicVars().JUVFont;
  const size_t dot = font.find('.');
  const int size = std::atoi(font.substr(0, dot).c_str());
  if (dot == std::string::npos || size <= 0) return font;
  return std::to_string(size * 3 / 2) + font.substr(dot) + ".Bold";
}

STD_QpStatic* MakeStatic(JUVDialog& window, int x, int y, int width, int height, int options) {
  auto* s = new STD_QpStatic(window.drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                             {SizeBlock(width), SizeBlock(height)});
  s->options = options;
  s->Create();
  return s;
}

}  // namespace

Def_TerminStatics::Def_TerminStatics(JUVDialog& window) {
  STD_QpStatic* header = MakeStatic(window, kLeft, kHeaderY, 360, kRowHeight * 3 / 2, 0);
  (void)header->SetFontCompoundName(HeaderFont());
  header->SetColorFG(plat::gui::kColorDarkBlue);
  header->SetCaption("Meine Termine:");
  // A thin line between header and rows, as wide as both columns.
  STD_QpStatic* line = MakeStatic(window, kLeft, kHeaderY - 2, 375, 1, 0);
  line->SetColorBG(plat::gui::kColorDarkBlue);
  for (int n = 0; n < kTerminRows; ++n) {
    const int y = kFirstRowY - kRowHeight * n;
    aTerminStatics[n] = {MakeStatic(window, kLeft, y, 60, kRowHeight, plat::gui::kTextVCenter),
                         MakeStatic(window, 75, y, 300, kRowHeight, plat::gui::kTextVCenter)};
  }
}

void Def_TerminStatics::Show(const TerminRows& rows) {
  for (int n = 0; n < kTerminRows; ++n) {
    auto [date, text] = aTerminStatics[n];
    date->SetCaption(rows[n].date);
    text->SetCaption(rows[n].text);
    date->SetColorFG(rows[n].date_colour == kColourBlack ? plat::gui::kColorBlack
                                                         : rows[n].date_colour);
    text->SetColorFG(rows[n].text_colour == kColourBlack ? plat::gui::kColorBlack
                                                         : rows[n].text_colour);
  }
}

}  // namespace juv
