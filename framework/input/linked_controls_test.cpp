#include "framework/input/linked_controls.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/input/input_test_fixture.h"
#include "framework/input/juv_get_dialog.h"
#include "platform/os/clock.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

namespace gui = plat::gui;

using LinkedControlsTest = InputFormTest;

template <typename T>
T* Add(gui::Object* parent, int y) {
  auto* control = new T(parent, nullptr, gui::Point{10, y}, gui::Size{200, 60});
  control->tab_stop = true;
  return control;
}

TEST_F(LinkedControlsTest, CheckBoxShowsItsTipAndRunsItsBlockAfterTheFocus) {
  const bool saved = oMainWindow().lCheckBoxHervorheben;
  oMainWindow().lCheckBoxHervorheben = true;
  auto form = std::make_unique<JUVGetDialog>(nullptr, nullptr, gui::Point{30, 30},
                                             gui::Size{500, 300});
  form->Create();
  ASSERT_NE(form->MeldeZeile, nullptr);
  QpGet* field = new QpGet(form->drawing_area(), nullptr, {10, 200}, {200, 24});
  plat::Value store = "x";
  field->data_link = [&store](const plat::Value* v) {
    if (v != nullptr) store = *v;
    return store;
  };
  field->Create();
  auto* box = Add<JUV_CheckBox>(form->drawing_area(), 150);
  std::vector<std::string> seen;
  box->PostBlock = [&] { seen.push_back("post, colour " + std::to_string(*box->color_bg())); };
  box->Create();
  form->GetInit();
  Pump();
  EXPECT_EQ(box->Controller, form->GetController.get());

  form->MeldeZeile->SetCaption("alt");
  Type(field, {gui::kKeyTab});
  ASSERT_EQ(gui::AppFocus(), box);
  EXPECT_EQ(form->MeldeZeile->caption().AsString(), "");  // no tip: an empty one
  EXPECT_EQ(box->TipText, std::optional<std::string>(""));
  EXPECT_EQ(box->color_bg(), kColorFocusControl);

  box->TipText = "Ankreuzen, wenn bezahlt";
  Type(box, {gui::kKeyTab});
  Type(field, {gui::kKeyTab});
  EXPECT_EQ(form->MeldeZeile->caption().AsString(), "Ankreuzen, wenn bezahlt");
  Type(box, {gui::kKeyTab});
  EXPECT_EQ(gui::AppFocus(), field);
  EXPECT_EQ(form->MeldeZeile->caption().AsString(), "");
  EXPECT_EQ(box->color_bg(), kColorCheckBoxNormal);
  // The block runs after the focus loss, before the colour goes back.
  EXPECT_EQ(seen, std::vector<std::string>(2, "post, colour 7"));
  form->Destroy();
  form.reset();
  Pump();
  oMainWindow().lCheckBoxHervorheben = saved;
}

TEST_F(LinkedControlsTest, MemoStampsTheDateAndSwitchesFieldsByCtrlReturn) {
  QpGet* field = AddField("x");
  auto* memo = Add<JUV_MLE>(form->drawing_area(), 100);
  memo->Create();
  QpGet* after = AddField("y");
  Start();
  Type(field, {gui::kKeyTab});
  ASSERT_EQ(gui::AppFocus(), memo);
  Type(memo, {4});
  const std::string stamp = "[" + plat::xbase::Transform(plat::os::Today(), "@D") + "] ";
  EXPECT_EQ(stamp.size(), 13u);
  EXPECT_EQ(memo->text(), stamp);
  // Without a form controller above it, Tab goes to the window's keys.
  Type(memo, {gui::kKeyCtrlReturn});
  EXPECT_EQ(form->keys, std::vector<int>({gui::kKeyTab}));
  (void)after;
}

TEST_F(LinkedControlsTest, ComboBoxHandsEscToItsParent) {
  QpGet* field = AddField("x");
  auto* combo = Add<JUV_ComboBox>(form->drawing_area(), 100);
  combo->SetItems({"eins", "zwei"});
  combo->Create();
  Start();
  Type(field, {gui::kKeyTab});
  ASSERT_EQ(gui::AppFocus(), combo);
  EXPECT_EQ(controller->thisQp, combo);
  Type(combo, {gui::kKeyEsc});
  EXPECT_EQ(form->keys, std::vector<int>({gui::kKeyEsc}));
  Type(combo, {gui::kKeyTab});
  EXPECT_EQ(gui::AppFocus(), field);
}

}  // namespace
}  // namespace juv
