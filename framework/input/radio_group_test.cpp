#include "framework/input/radio_group.h"

#include <string>
#include <vector>

#include "framework/input/input_test_fixture.h"

namespace juv {
namespace {

namespace gui = plat::gui;

using RadioGroupTest = InputFormTest;

TEST_F(RadioGroupTest, ActsAsOneNumericFieldInTheFocusOrder) {
  QpGet* before = AddField("a");
  plat::Value& choice = values.emplace_back(2);
  auto* group = new JUVRadioGroup(form->drawing_area(), nullptr, gui::Point{10, 100},
                                  gui::Size{200, 100});
  group->captions = {"~Name", "~Ort", "~PLZ", "~Kunde"};
  group->data_link = [&choice](const plat::Value* v) {
    if (v != nullptr) choice = *v;
    return choice;
  };
  std::vector<std::string> callbacks;
  group->selected_callback = [&](bool state, int number, JUVRadioGroup& g) {
    callbacks.push_back(std::to_string(state) + "/" + std::to_string(number) + "/" +
                        std::to_string(g.current));
  };
  group->Create();
  QpGet* after = AddField("b");
  ASSERT_EQ(group->radioButtons.size(), 4u);
  Start();
  EXPECT_EQ(controller->TestGetObjektIndex(group), 2);
  EXPECT_EQ(controller->TestGetObjektIndex(group->radioButtons[0]), 0);
  EXPECT_TRUE(group->radioButtons[1]->checked());  // the read put 2 in

  Type(before, {gui::kKeyTab});
  EXPECT_EQ(gui::AppFocus(), group->radioButtons[1]);
  EXPECT_EQ(tones, std::vector<int>({kRadioToneHz, kRadioToneHz}));
  Type(gui::AppFocus(), {gui::kKeyTab});
  EXPECT_EQ(gui::AppFocus(), after);

  // A click on the third button: the callback sees 3; the variable follows
  // at the next transfer.
  group->radioButtons[2]->SetChecked(true);
  group->radioButtons[2]->Activate();
  EXPECT_EQ(callbacks, std::vector<std::string>({"1/3/3"}));
  EXPECT_EQ(choice.AsNumber(), 2.0);
  controller->getData();
  EXPECT_EQ(choice.AsNumber(), 3.0);

  // Numbers outside the buttons switch nothing.
  EXPECT_EQ(group->setData(0), 0);
  EXPECT_EQ(group->setData(9), 9);
  EXPECT_TRUE(group->radioButtons[2]->checked());
  EXPECT_EQ(group->getData(), 3);
}

TEST_F(RadioGroupTest, NoButtonsOnMeansNothingStored) {
  plat::Value choice = 1;
  auto* group = new JUVRadioGroup(form->drawing_area(), nullptr, gui::Point{10, 100},
                                  gui::Size{200, 100});
  group->captions = {"eins", "zwei"};
  group->data_link = [&choice](const plat::Value* v) {
    if (v != nullptr) choice = *v;
    return choice;
  };
  group->Create();
  EXPECT_EQ(group->getData(), 0);
  EXPECT_EQ(choice.AsNumber(), 1.0);
  auto* empty = new JUVRadioGroup(form->drawing_area(), nullptr, gui::Point{250, 100},
                                  gui::Size{200, 100});
  const gui::Size needed = empty->calcSize();
  EXPECT_EQ(needed.width, 36);
  EXPECT_EQ(needed.height, 4 + empty->fontHeight);
}

}  // namespace
}  // namespace juv
