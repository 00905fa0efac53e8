#pragma once
// JUVRadioGroup: a framed group of radio buttons, one per caption, that acts
// as one numeric data field: the number of the selected button (1 for the
// first caption, 0 for none). The field controller treats it as one control
// that keeps every key but Tab and Esc.
//
// Build: construct, set `captions`, the data link, `selected` and perhaps the
// frame title (SetCaption), then Create builds the buttons.
// Thread safety: UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/input/controller_member.h"
#include "framework/input/linked_controls.h"
#include "platform/gui/data_ref.h"
#include "platform/gui/static_control.h"

namespace juv {

inline constexpr int kRadioToneHz = 300;

class JUVRadioGroup : public plat::gui::Static,
                      public plat::gui::DataRef,
                      public ControllerMember,
                      public KeepsKeys,
                      public OwnDataTransfer {
 public:
  JUVRadioGroup(plat::gui::Object* parent, plat::gui::Object* owner, plat::gui::Point position,
                plat::gui::Size size, plat::gui::Presentation presentation = {},
                bool visible = true);

  void Create() override;
  void Destroy() override;

  // The size the captions need; sets fontHeight.
  plat::gui::Size calcSize();
  // A button's selection: state, ignored, the button.
  JUVRadioGroup& selected(bool state, plat::gui::Object* button);
  int setData(std::optional<plat::Value> value = std::nullopt);
  int getData();
  int editBuffer() const { return current; }
  void SetInputFocus() override;
  void Keyboard(int key) override;
  bool MemberKey(int key) override;
  void TransferIn() override { setData(); }
  void TransferOut() override { getData(); }

  std::vector<JUV_RadioButton*> radioButtons;
  std::optional<plat::gui::Size> size_;  // the computed size after Create
  int fontHeight = 0;
  int current = 0;
  std::vector<std::string> captions;
  // The creator's selection callback: state, button number, group.
  std::function<void(bool state, int number, JUVRadioGroup& group)> selected_callback;
  bool autoSize = true;

 protected:
  plat::Value ReadControl() const override { return current; }
  void ShowValue(const plat::Value& value) override;
};

}  // namespace juv
