#include "framework/input/juv_get_dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/window_registry.h"
#include "framework/base/meldung.h"
#include "framework/base/test_responder.h"
#include "framework/input/qp_get.h"
#include "platform/gui/events.h"

namespace juv {
namespace {

namespace gui = plat::gui;

class JUVGetDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::EnsureApplication();
    form_ = std::make_unique<JUVGetDialog>(nullptr, nullptr, gui::Point{30, 30},
                                           gui::Size{500, 300});
    form_->Create();
  }
  void TearDown() override {
    form_->Destroy();
    form_.reset();
    Pump();
  }
  static void Pump() {
    while (gui::NextAppEvent() != gui::kEventNone) gui::Dispatch(gui::AppEvent(1));
  }
  QpGet* AddField(plat::Value initial, int y) {
    plat::Value& store = values_.emplace_back(std::move(initial));
    auto* field = new QpGet(form_->drawing_area(), nullptr, gui::Point{10, y}, gui::Size{200, 24});
    field->data_link = [&store](const plat::Value* assign) {
      if (assign != nullptr) store = *assign;
      return store;
    };
    field->Create();
    return field;
  }

  std::unique_ptr<JUVGetDialog> form_;
  std::deque<plat::Value> values_;
};

TEST_F(JUVGetDialogTest, GetInitStartsAtTheChosenFieldAndReplacesTheController) {
  QpGet* first = AddField("eins", 200);
  QpGet* second = AddField("zwei", 160);
  form_->GetInit();
  Pump();
  EXPECT_EQ(gui::AppFocus(), first);
  EXPECT_EQ(first->Controller, form_->GetController.get());

  values_[1] = "drei";
  form_->GetInit(2);
  Pump();
  EXPECT_EQ(gui::AppFocus(), second);
  EXPECT_EQ(second->text(), "drei");  // the read fills the fields again
  EXPECT_EQ(second->Controller, form_->GetController.get());
  EXPECT_TRUE(form_->enabled());
}

TEST_F(JUVGetDialogTest, UndoAsksOnlyWhenChangedOrUnknown) {
  struct Row {
    const char* name;
    std::optional<bool> check;       // the check method's answer; none: no method
    std::optional<bool> block;       // Check_Is_Changed; none: not set
    std::optional<int> answer;       // none: no question expected
    bool result;
    const char* first_line;
  };
  const std::vector<Row> rows = {
      {"unchanged by the method", false, true, std::nullopt, true, nullptr},
      {"unchanged by the block", std::nullopt, false, std::nullopt, true, nullptr},
      {"changed, yes", true, std::nullopt, kKeyReturn, true, "Der Datensatz wurde geändert:"},
      {"changed, no", true, std::nullopt, kKeyEsc, false, "Der Datensatz wurde geändert:"},
      {"unknown, closed", std::nullopt, std::nullopt, kKeyNone, false,
       "Der Datensatz wurde eventuell geändert:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestResponder responder;
    ResponderScope scope(responder);
    if (row.answer) responder.AnswerKey(*row.answer);
    form_->Check_Is_Changed = {};
    if (row.block) form_->Check_Is_Changed = [v = *row.block] { return v; };
    std::function<bool()> check;
    if (row.check) check = [v = *row.check] { return v; };
    EXPECT_EQ(JUVGetDialog::Undo_Bestaetigt(form_.get(), check), row.result);
    const std::vector<TestResponder::Shown> shown = responder.shown();
    if (row.first_line == nullptr) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].lines,
              (std::vector<std::string>{row.first_line,
                                        "Möchten Sie Ihre Änderungen wirklich verwerfen?"}));
    EXPECT_EQ(shown[0].buttons,
              (std::vector<MessageButton>{{kKeyEsc, "~Nein"}, {kKeyReturn, "~Ja"}}));
    EXPECT_EQ(shown[0].picture, kPictureQuestion);
  }
  EXPECT_TRUE(JUVGetDialog::Undo_Bestaetigt(nullptr));
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

TEST_F(JUVGetDialogTest, ARegisteredFormGetsItsStartFieldAfterTheSetUp) {
  InitWindowRegistry(kUtilitiesWindowRegistry);
  ASSERT_TRUE(RegisterWindow("FORMULAR", {}).ok());
  ASSERT_TRUE(SetWindowObject("FORMULAR", static_cast<gui::Dialog*>(form_.get())));
  AddField("eins", 200);
  QpGet* second = AddField("zwei", 160);
  form_->GetInit(2);
  Pump();
  EXPECT_TRUE(form_->enabled());
  EXPECT_EQ(gui::AppFocus(), second);
  EXPECT_EQ(form_->GetController->thisQp, second);
  EXPECT_TRUE(SetWindowObject("FORMULAR", nullptr));
  InitWindowRegistry(kUtilitiesWindowRegistry);
}

}  // namespace
}  // namespace juv
