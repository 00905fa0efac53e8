#include "framework/windows/multi_checkbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/dialogs/window_test_fixture.h"
#include "framework/input/linked_controls.h"
#include "platform/gui/controls.h"

namespace juv {
namespace {

using plat::gui::Object;

class MultiCheckboxTest : public WindowTest {
 protected:
  plat::gui::Dialog* Focused() { return plat::gui::AppFocus()->window(); }
  std::vector<JUV_CheckBox*> Boxes() {
    std::vector<JUV_CheckBox*> boxes;
    for (Object* child : Focused()->drawing_area()->children()) {
      if (auto* box = dynamic_cast<JUV_CheckBox*>(child)) boxes.push_back(box);
    }
    return boxes;
  }
  Object* Button(const std::string& caption) {
    for (Object* child : Focused()->drawing_area()->children()) {
      if (child->caption().IsChar() && child->caption().AsString() == caption) return child;
    }
    return nullptr;
  }
  // A click: the box changes, then its activation is read.
  static void Click(JUV_CheckBox* box) {
    box->SetValue(box->value() == 1 ? 0 : 1);
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, box);
  }
  static void Press(Object* button) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, button);
  }
};

TEST_F(MultiCheckboxTest, ThreeOptions) {
  JUVDialog* caller = OpenWindow("Aufrufer");
  plat::gui::Size client;
  std::vector<int> rows_y;
  std::vector<int> ticked_at_start;
  on_window_ = [&] {
    client = Focused()->ClientSize();
    for (JUV_CheckBox* box : Boxes()) {
      rows_y.push_back(box->position().y);
      ticked_at_start.push_back(box->value());
    }
    Click(Boxes()[2]);
    Press(Button("~Weiter"));
  };
  Script({{}});
  EXPECT_EQ(JUV_MULTI_CHECKBOX(caller, "Auswahl", "Art:", {"Eins", "Zwei", "Drei"}, "~Weiter"), 3);
  EXPECT_EQ(client, (plat::gui::Size{328, 111}));
  EXPECT_EQ(rows_y, (std::vector<int>{51, 34, 17}));
  EXPECT_EQ(ticked_at_start, (std::vector<int>{1, 0, 0}));
}

TEST_F(MultiCheckboxTest, ConfirmWithoutTickKeepsTheWindowOpen) {
  on_window_ = [&] {
    Click(Boxes()[0]);          // unticks the only ticked one
    Press(Button("~Weiter"));   // nothing ticked: stays open
    Click(Boxes()[1]);
    Press(Button("~Weiter"));
  };
  Script({{}});
  EXPECT_EQ(JUV_MULTI_CHECKBOX(nullptr, "Auswahl", "Art:", {"Eins", "Zwei", "Drei"}, "~Weiter"), 2);
}

TEST_F(MultiCheckboxTest, CloseBoxGivesZeroEvenWithATick) {
  on_window_ = [&] { plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, Focused()); };
  Script({{}});
  EXPECT_EQ(JUV_MULTI_CHECKBOX(nullptr, "Auswahl", "Art:", {"Eins", "Zwei"}, "~Weiter"), 0);
}

TEST_F(MultiCheckboxTest, CancelGivesZero) {
  Script({{.keys = {plat::gui::AltKey('A')}}});
  EXPECT_EQ(JUV_MULTI_CHECKBOX(nullptr, "Auswahl", "Art:", {"Eins", "Zwei"}, "~Weiter"), 0);
}

TEST_F(MultiCheckboxTest, FourteenOptionsStayExclusive) {
  std::vector<std::string> options;
  for (int i = 1; i <= 14; ++i) options.push_back("Option " + std::to_string(i));
  on_window_ = [&] {
    Click(Boxes()[13]);
    Press(Button("~Weiter"));
  };
  Script({{}});
  EXPECT_EQ(JUV_MULTI_CHECKBOX(nullptr, "Auswahl", "Art:", options, "~Weiter"), 14);
}

}  // namespace
}  // namespace juv
