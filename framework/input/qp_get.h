#pragma once
// QpGet: the single-line input field of every form. The edit control only
// shows: the text lives in a picture edit buffer (`Get`) that formats the
// value and takes every key; the field reads and writes its value through
// its data link and keeps the value read (`original`) for Undo and the
// changed flag. It works with its form's field controller, which collects
// it, checks it when it is left and moves the focus.
//
// Marked range {start, end}: characters start .. end-1 are marked. The
// cursor shows as {pos, pos} in insert mode and {pos, pos+1} in overwrite
// mode (the UI thread's insert mode, plat::gui::InsertMode()).
//
// Thread safety: UI thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/input/controller_member.h"
#include "framework/input/invisible_get.h"
#include "platform/gui/edits.h"

namespace juv {

inline constexpr int kToneFailHz = 1000;
inline constexpr int kToneNoTextHz = 100;
inline constexpr int kContextMenuItems = 9;

class QpGet : public plat::gui::LineEdit, public ControllerMember, public PostValidating {
 public:
  QpGet(plat::gui::Object* parent, plat::gui::Object* owner, plat::gui::Point position,
        plat::gui::Size size, plat::gui::Presentation presentation = {}, bool visible = true);
  ~QpGet() override;

  // REQUIRES: data_link set.
  void Create() override;

  // Data.
  QpGet& SetData(std::optional<plat::Value> value = std::nullopt);
  plat::Value GetData(bool reset = true);
  QpGet& Undo();
  QpGet& SetEditBuffer(const plat::Value& text);
  bool Clear();
  QpGet& home();
  const std::optional<std::string>& picture() const { return Picture; }
  const std::optional<std::string>& picture(const plat::Value& new_picture);

  bool preValidate() const { return true; }
  bool postValidate() override;
  bool badDate() const;

  QpGet& JUV_ForceFokus(plat::gui::Object* target = nullptr);
  QpGet& JUV_ForceAutoFokus(plat::gui::Object* target);

  // Keys, focus, mouse.
  void Keyboard(int key) override;
  void SetInputFocus() override;
  void KillInputFocus() override;
  void setFocus();
  void LbUp(const plat::Value& at) override;
  void RbDown(const plat::Value& at) override;
  void RbUp(const plat::Value& at) override;

  // Context menu and clipboard.
  static const std::array<const char*, kContextMenuItems>& MenuCaptions();
  // Which of the nine items are open for this field; stores the value
  // through the data link first.
  std::array<bool, kContextMenuItems> enableMenuItems();
  QpGet& itemSelected(int item);
  QpGet& CutMarked();
  QpGet& PasteMarked();
  QpGet& DeleteMarked();
  QpGet& Paste_Date();
  QpGet& Upper_Lower_Marked(std::string_view mode);
  QpGet& Namen_Umdrehen(std::string_view direction);

  plat::Value original;
  std::unique_ptr<InvisibleGet> Get;
  plat::Value value;
  std::optional<std::string> Picture;
  std::function<plat::Value(QpGet&)> preBlock;  // not consulted
  std::function<bool(QpGet&)> postBlock;
  std::optional<std::string> TipText;
  int nLastKeyBoardEvent = 0;
  plat::Date dGetMinGueltig;
  plat::Date dGetMaxGueltig;
  std::optional<bool> lHandle_Num_Minus_Taste;

 private:
  bool mark_all_on_return_ = false;  // the check failed: the whole text is marked again
  void MarkCursor();
  // The control's number in the controller's list, for trace lines.
  std::string TraceIndex(plat::gui::Object* control) const;
  void TakeBufferIntoValue();
  // Lets the edit control do what it does with the key; a key the
  // controller already gave the window does not go there a second time.
  void OwnKeyHandling(int key);
  void PasteText(const std::string& text, bool check_length);
};

// `date` plus `months` calendar months, the day cut to the month's last.
plat::Date AddMonths(plat::Date date, int months);

// The warning of a date field that refused `typed` (IsBadDateText):
// "Kein gültiges Datum: " and the text, trimmed.
void ShowBadDate(std::string_view typed);

}  // namespace juv
