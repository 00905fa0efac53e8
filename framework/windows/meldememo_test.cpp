#include "framework/windows/meldememo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/dialogs/window_test_fixture.h"
#include "platform/gui/controls.h"

namespace juv {
namespace {

using plat::gui::AltKey;
using plat::gui::Object;

TEST(MeldememoLayoutTest, SizeAndButtons) {
  const MeldememoLayout plain = LayoutMeldememo(10, 400, 0, 1, std::nullopt);
  EXPECT_EQ(plain.design_width, 420);
  EXPECT_EQ(plain.design_height, 210);
  EXPECT_EQ(plain.button_x, (std::vector<int>{122}));
  EXPECT_EQ(LayoutMeldememo(10, 400, 2, 2, 20.0).design_height, 210 + 28 + 20);
  EXPECT_EQ(LayoutMeldememo(5, 300, 0, 2, std::nullopt).button_x, (std::vector<int>{77, 167}));
  EXPECT_EQ(LayoutMeldememo(5, 300, 0, 5, std::nullopt).button_x,
            (std::vector<int>{32, 122, 212}));
}

class MeldememoTest : public WindowTest {
 protected:
  plat::gui::Dialog* Focused() { return plat::gui::AppFocus()->window(); }
};

TEST_F(MeldememoTest, DefaultWindowAndItsOneButton) {
  plat::gui::Size client;
  std::string title, memo_text;
  std::vector<std::string> captions;
  on_window_ = [&] {
    plat::gui::Dialog* w = Focused();
    client = w->ClientSize();
    title = w->title();
    for (Object* child : w->drawing_area()->children()) {
      if (auto* memo = dynamic_cast<plat::gui::MultiLineEdit*>(child)) memo_text = memo->text();
      if (dynamic_cast<plat::gui::PushButton*>(child) != nullptr && child->size().width > 0) {
        captions.push_back(child->caption().AsString());
      }
    }
  };
  Script({{.keys = {plat::gui::kKeyReturn}}});
  MeldememoArgs args{.text = "Zeile eins\x8D\nweiter"};
  EXPECT_EQ(JUV_MELDEMEMO(args), 13);
  EXPECT_EQ(client, (plat::gui::Size{420, 210}));
  EXPECT_EQ(title, " JUV Meldung");
  EXPECT_EQ(memo_text, "Zeile eins weiter");
  EXPECT_EQ(args.text, "Zeile eins\x8D\nweiter");  // the caller's text stays
  EXPECT_EQ(captions, (std::vector<std::string>{"~OK"}));
  ASSERT_TRUE(args.position.has_value());  // the centred place is written back
}

TEST_F(MeldememoTest, ButtonsAndWaysOut) {
  const std::vector<MessageButton> five = {
      {0, "~Null"}, {20, "~Zwei"}, {30, "~Drei"}, {40, "~Vier"}, {50, "~Fünf"}};
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool close_box = false;
    int result;
  };
  const Case cases[] = {
      {"Enter on the second button", {plat::gui::kKeyTab, plat::gui::kKeyReturn}, false, 20},
      {"a key-0 button is ignored", {AltKey('N'), AltKey('D')}, false, 30},
      {"a fourth row is not shown", {AltKey('V'), AltKey('Z')}, false, 20},
      {"Alt+Y", {AltKey('Y')}, false, kKeySpecialFunctions},
      {"close box", {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int shown = 0;
    on_window_ = [&] {
      for (Object* child : Focused()->drawing_area()->children()) {
        if (dynamic_cast<plat::gui::PushButton*>(child) != nullptr && child->size().width > 0) {
          ++shown;
        }
      }
      if (c.close_box) plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, Focused());
    };
    Script({{.keys = c.keys}});
    EXPECT_EQ(JUV_MELDEMEMO({.text = "Text", .buttons = five}), c.result);
    EXPECT_EQ(shown, 3);
  }
}

}  // namespace
}  // namespace juv
