#pragma once
// A form window with input fields on it, run by a field controller, for the
// offscreen tests: keys go through the event queue as typed keys do, and
// tones are recorded.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/input/controller_member.h"
#include "framework/input/qp_get.h"
#include "framework/input/qp_get_controller.h"
#include "platform/gui/buttons.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"

namespace juv {

// A form that records the keys its own key handling receives.
class RecordingForm : public plat::gui::Dialog, public FormKeyMembers {
 public:
  RecordingForm()
      : Dialog(nullptr, nullptr, plat::gui::Point{40, 40}, plat::gui::Size{520, 420}) {}
  void Keyboard(int key) override { keys.push_back(key); }
  std::vector<int> keys;
};

class InputFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gui::EnsureApplication();
    saved_sink_ = plat::gui::SetToneSink([this](int hz, int) { tones.push_back(hz); });
    plat::gui::SetInsertMode(false);
    saved_highlight_ = oMainWindow().lInputHervorheben;
    form = std::make_unique<RecordingForm>();
    form->Create();
  }

  void TearDown() override {
    controller.reset();
    Pump();
    form->Destroy();
    form.reset();
    Pump();
    plat::gui::SetToneSink(saved_sink_);
    plat::gui::SetInsertMode(false);
    oMainWindow().lInputHervorheben = saved_highlight_;
  }

  QpGet* AddField(plat::Value initial, std::optional<std::string> picture = std::nullopt) {
    plat::Value& store = values.emplace_back(std::move(initial));
    const int y = 380 - 30 * static_cast<int>(values.size());
    auto* field = new QpGet(form->drawing_area(), nullptr, plat::gui::Point{10, y},
                            plat::gui::Size{300, 24});
    field->data_link = [&store](const plat::Value* assign) {
      if (assign != nullptr) store = *assign;
      return store;
    };
    field->Picture = std::move(picture);
    field->Create();
    return field;
  }

  plat::gui::PushButton* AddButton() {
    auto* button = new plat::gui::PushButton(form->drawing_area(), nullptr,
                                             plat::gui::Point{350, 20}, plat::gui::Size{80, 24});
    button->SetCaption("OK");
    button->Create();
    return button;
  }

  void Start(int start = 1) {
    controller = QpGetController::Make(form.get());
    controller->create();
    controller->read(start, false);
    Pump();
  }

  static void Pump() {
    while (plat::gui::NextAppEvent() != plat::gui::kEventNone) {
      plat::gui::Dispatch(plat::gui::AppEvent(1));
    }
  }

  static void Type(plat::gui::Object* target, const std::vector<int>& keys) {
    for (int key : keys) plat::gui::PostAppEvent(plat::gui::kEventKeyboard, key, {}, target);
    Pump();
  }

  std::unique_ptr<RecordingForm> form;
  QpGetController::Owner controller;
  std::deque<plat::Value> values;  // what the data links hold
  std::vector<int> tones;

 private:
  plat::gui::ToneSink saved_sink_;
  bool saved_highlight_ = true;
};

}  // namespace juv
