#include "framework/dialogs/meldung_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace juv {
namespace {

using plat::gui::Point;
using plat::gui::Size;

const MeldungScale kPlain{.size_faktor = 1, .icon_plus = 0, .std_font_points = 6};
const MeldungScale kLarge{.size_faktor = 1.5, .icon_plus = 1000, .std_font_points = 6};

std::vector<std::string> Lines(int n, size_t length = 10) {
  return std::vector<std::string>(n, std::string(length, 'x'));
}

TEST(MeldungLayoutTest, SizeAndButtonRowsFollowTheDesignNumbers) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int buttons;
    bool picture;
    MeldungScale scale;
    std::optional<double> fensterplus;
    int design_width, design_height, base_width;
    Size outer;
    std::vector<int> button_x;
  };
  const Case cases[] = {
      {"one line, one button", Lines(1), 1, false, kPlain, {}, 310, 110, 310, {310, 110}, {115}},
      {"five lines", Lines(5), 1, false, kPlain, {}, 310, 170, 310, {310, 170}, {115}},
      {"no text", {}, 1, false, kPlain, {}, 310, 110, 310, {310, 110}, {115}},
      {"two buttons", Lines(1), 2, false, kPlain, {}, 310, 110, 310, {310, 110}, {65, 155}},
      {"three buttons", Lines(1), 3, false, kPlain, {}, 310, 110, 310, {310, 110}, {25, 115, 205}},
      {"four rows show three",
       Lines(1),
       4,
       false,
       kPlain,
       {},
       310,
       110,
       310,
       {310, 110},
       {25, 115, 205}},
      {"FENSTERPLUS replaces the 20",
       Lines(1),
       1,
       false,
       kPlain,
       5.0,
       310,
       95,
       310,
       {310, 95},
       {115}},
      {"picture widens window and base",
       Lines(1),
       1,
       true,
       kPlain,
       {},
       310,
       110,
       342,
       {342, 110},
       {141}},
      {"picture with three buttons",
       Lines(1),
       3,
       true,
       kPlain,
       {},
       310,
       110,
       342,
       {342, 110},
       {51, 141, 231}},
      {"long line widens", Lines(1, 100), 1, false, kPlain, {}, 527, 110, 527, {527, 110}, {223}},
      {"longer line stops at 600",
       Lines(1, 200),
       1,
       false,
       kPlain,
       {},
       600,
       110,
       600,
       {600, 110},
       {260}},
      {"large screen", Lines(1), 2, true, kLarge, {}, 310, 110, 352, {529, 165}, {96, 186}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeldungLayout l = LayoutMeldung(c.lines, c.buttons, c.picture, c.scale, c.fensterplus);
    EXPECT_EQ(l.design_width, c.design_width);
    EXPECT_EQ(l.design_height, c.design_height);
    EXPECT_EQ(l.base_width, c.base_width);
    EXPECT_EQ(l.outer, c.outer);
    EXPECT_EQ(l.button_x, c.button_x);
  }
}

TEST(MeldungLayoutTest, ShortTextsAreCentred) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool centred;
  };
  const Case cases[] = {
      {"three lines of 45", Lines(3, 45), true},
      {"four lines", Lines(4, 5), false},
      {"one line of 46", {"kurz", std::string(46, 'x')}, false},
      {"no line", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayoutMeldung(c.lines, 1, false, kPlain, {}).centred, c.centred);
  }
}

TEST(MeldungLayoutTest, LinesStandFromTheLastUpward) {
  const MeldungLayout plain = LayoutMeldung(Lines(2), 1, false, kPlain, {});
  ASSERT_EQ(plain.lines.size(), 2u);
  EXPECT_EQ(plain.lines[0].position, (Point{20, 57}));  // first line, second from below
  EXPECT_EQ(plain.lines[1].position, (Point{20, 41}));
  EXPECT_EQ(plain.lines[1].size, (Size{290, 16}));

  const MeldungLayout large = LayoutMeldung(Lines(1), 1, true, kLarge, {});
  ASSERT_EQ(large.lines.size(), 1u);
  EXPECT_EQ(large.picture_size, 64);
  EXPECT_EQ(large.lines[0].position, (Point{84, 61}));
  EXPECT_EQ(large.lines[0].size, (Size{435, 24}));
}

}  // namespace
}  // namespace juv
