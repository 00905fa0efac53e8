#include "framework/windows/info_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "platform/gui/events.h"

namespace juv {
namespace {

class InfoBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
  }
  std::vector<std::string> Captions(const PermBox& box) {
    std::vector<std::string> texts;
    for (STD_QpStatic* label : box.labels) texts.push_back(label->caption().AsString());
    return texts;
  }
  MainWindowConfigScope config_;
  PublicVarsScope publics_;
};

TEST_F(InfoBoxTest, HeightsByLinesAndExtraHeight) {
  struct Case {
    int lines;
    double factor;
    std::optional<double> plus;
    int height;
  };
  const Case cases[] = {
      {0, 1, {}, 90}, {1, 1, {}, 90}, {3, 1, {}, 118}, {2, 1.5, 20.0, 203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    PublicVars().SizeFaktor = c.factor;
    PublicVars().aLocalParameter.clear();
    if (c.plus) PublicVars().aLocalParameter.push_back({"FENSTERPLUS", plat::Value(*c.plus)});
    std::unique_ptr<PermBox> box;
    JUV_PERMBOX("CREATE", box, std::vector<std::string>(c.lines, "x"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ClientSize().height, c.height);
    EXPECT_EQ(box->labels.size(), static_cast<size_t>(c.lines));
    EXPECT_EQ(box->title(), " Infobox");
    JUV_PERMBOX("DESTROY", box);
    EXPECT_EQ(box, nullptr);
  }
}

TEST_F(InfoBoxTest, ShowWritesFromTheBottomUp) {
  std::unique_ptr<PermBox> box;
  JUV_PERMBOX("CREATE", box, {"eins ", "zwei", " drei"}, " Fortschritt");
  EXPECT_EQ(box->title(), " Fortschritt");
  // Created unchanged: the first line on top, the last at the bottom.
  EXPECT_EQ(Captions(*box), (std::vector<std::string>{" drei", "zwei", "eins "}));
  EXPECT_GT(box->labels[2]->position().y, box->labels[0]->position().y);
  JUV_PERMBOX("SHOW", box, {"oben ", " unten"});
  EXPECT_EQ(Captions(*box), (std::vector<std::string>{"unten", "oben", "eins "}));
  JUV_PERMBOX("SHOW", box, {"1", "2", "3", "4"});
  EXPECT_EQ(Captions(*box), (std::vector<std::string>{"4", "3", "2"}));
  JUV_PERMBOX("UNBEKANNT", box, {"x"});
  EXPECT_EQ(Captions(*box), (std::vector<std::string>{"4", "3", "2"}));
  JUV_PERMBOX("DESTROY", box);
  JUV_PERMBOX("DESTROY", box);  // nothing left: nothing
  JUV_PERMBOX("SHOW", box, {"x"});
  EXPECT_EQ(box, nullptr);
}

TEST_F(InfoBoxTest, WaitWindowIsBuiltOnce) {
  BITTEWARTEN(true);  // no main window: nothing
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{800, 600});
  main.HostChildWindows();
  main.Create({.size_block = true, .main = true});
  BITTEWARTEN(false);  // the first call builds it, hidden
  plat::gui::Object* wait = main.oWaitWindow;
  ASSERT_NE(wait, nullptr);
  EXPECT_FALSE(wait->visible());
  BITTEWARTEN(true);
  BITTEWARTEN(true);
  EXPECT_EQ(main.oWaitWindow, wait);
  EXPECT_TRUE(wait->visible());
  EXPECT_EQ(wait->size(), (plat::gui::Size{140, 30}));
  ASSERT_EQ(wait->children().size(), 1u);  // the drawing area
  bool found = false;
  for (plat::gui::Object* child : wait->children()[0]->children()) {
    if (child->caption().IsChar() && child->caption().AsString() == "Bitte warten...") found = true;
  }
  EXPECT_TRUE(found);
  BITTEWARTEN(false);
  EXPECT_FALSE(wait->visible());
}

}  // namespace
}  // namespace juv
