#include "framework/input/radio_group.h"

#include <algorithm>

#include "framework/base/main_window_config.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/qp_get_controller.h"
#include "platform/gui/runtime.h"
#include "platform/xbase/number_format.h"

namespace juv {

namespace gui = plat::gui;

namespace {

std::string WithoutMnemonic(const std::string& caption) {
  std::string out;
  for (char c : caption) {
    if (c != '~') out += c;
  }
  return out;
}

}  // namespace

JUVRadioGroup::JUVRadioGroup(gui::Object* parent, gui::Object* owner, gui::Point position,
                             gui::Size size, gui::Presentation presentation, bool visible)
    : Static(parent, owner, position, size, std::move(presentation), visible) {
  type = gui::kStaticGroupBox;
  SetCaption("");
  tab_stop = true;
}

gui::Size JUVRadioGroup::calcSize() {
  fontHeight = gui::TextBoxOf(this, "^g").height + 4;
  int widest = 0;
  for (const std::string& caption : captions) {
    widest = std::max(widest, gui::TextBoxOf(this, WithoutMnemonic(caption)).width);
  }
  int height = static_cast<int>(captions.size()) * fontHeight + 4;
  if (type == gui::kStaticGroupBox) height += fontHeight;
  return {widest + 36, height};
}

void JUVRadioGroup::Create() {
  Static::Create();
  const gui::Size needed = calcSize();
  if (autoSize) {
    SetSize(needed);
    size_ = needed;
  } else {
    size_ = size();
  }
  const int n = static_cast<int>(captions.size());
  radioButtons.clear();
  const gui::Size button_size{size_->width - 8, fontHeight};
  int y = size_->height - fontHeight - 2;
  if (type == gui::kStaticGroupBox) y -= fontHeight;
  for (int i = 0; i < n; ++i) {
    auto* button = new JUV_RadioButton(this, this, gui::Point{4, y}, button_size);
    button->tab_stop = i == 0;
    button->group = i == 0 ? gui::kGroupStart : (i == n - 1 ? gui::kGroupEnd : gui::kGroupMember);
    button->SetCaption(captions[i]);
    button->SetSlot(gui::Slot::kSelected,
                    [this](const plat::Value& state, const plat::Value&, gui::Object* b) {
                      selected(state.AsLogical(), b);
                      return plat::Value();
                    });
    button->Create();
    radioButtons.push_back(button);
    y -= fontHeight;
  }
}

void JUVRadioGroup::Destroy() {
  Static::Destroy();
  // The buttons are children: they go with the group object; only the list
  // is forgotten here.
  radioButtons.clear();
  captions.clear();
  size_.reset();
}

JUVRadioGroup& JUVRadioGroup::selected(bool state, gui::Object* button) {
  int number = 0;
  if (state) {
    const auto it = std::find(radioButtons.begin(), radioButtons.end(), button);
    if (it != radioButtons.end()) number = static_cast<int>(it - radioButtons.begin()) + 1;
  }
  setData(number);
  if (selected_callback) selected_callback(state, number, *this);
  return *this;
}

void JUVRadioGroup::ShowValue(const plat::Value& value) {
  current = static_cast<int>(value.AsNumber());
  if (current > 0 && current <= static_cast<int>(radioButtons.size())) {
    radioButtons[current - 1]->SetChecked(true);
  }
}

int JUVRadioGroup::setData(std::optional<plat::Value> value) {
  DataRef::SetData(std::move(value));
  return current;
}

int JUVRadioGroup::getData() {
  current = 0;
  for (size_t i = 0; i < radioButtons.size(); ++i) {
    if (radioButtons[i]->checked()) {
      current = static_cast<int>(i) + 1;
      break;
    }
  }
  if (current > 0) DataRef::GetData();
  return current;
}

void JUVRadioGroup::SetInputFocus() {
  current = 1;
  for (size_t i = 0; i < radioButtons.size(); ++i) {
    if (radioButtons[i]->checked()) {
      current = static_cast<int>(i) + 1;
      break;
    }
  }
  if (current > 0 && current <= static_cast<int>(radioButtons.size())) {
    JUV_RadioButton* button = radioButtons[current - 1];
    gui::SetAppFocus(button);
    if (Controller != nullptr) {
      Controller->JUV_CurrentFokus(button);
      Controller->JUV_ForceFokus(button);
      gui::Tone(kRadioToneHz);
      gui::Tone(kRadioToneHz);
    }
  }
}

void JUVRadioGroup::Keyboard(int key) {
  // A trace for the test protocol only: it pauses the UI thread.
  if (oMainWindow().lTestProtokoll && Controller != nullptr) {
    if (auto* window = dynamic_cast<JUVDialog*>(Controller->oWindow);
        window != nullptr && window->MeldeZeile != nullptr) {
      window->MeldeZeile->SetCaption("JUVRadioGroup Keyboard: " +
                                     plat::xbase::Str(static_cast<double>(key)));
      gui::Tone(kRadioToneHz);
      gui::Pause(100);
    }
  }
  Static::Keyboard(key);
}

bool JUVRadioGroup::MemberKey(int key) {
  if (Controller == nullptr) return false;
  // A button is no control of the focus order: moves start from the group.
  if (Controller->nCurrent == 0) Controller->JUV_CurrentFokus(this);
  const bool took = Controller->keyboard(key);
  return took && !Controller->kept_by_control();
}

}  // namespace juv
