#pragma once
// The code-list editor windows: one form class over CodeListEditor, with the
// standard-text editor (STEXTE_JUVGetDialog, which also exports, imports and
// prints one kind) and the standard-memo editor (SMEMO_JUVGetDialog, whose
// fifth field is a memo) on top. The form only takes its controls' values,
// calls the editor and shows what it answers; WIN_STEXTE and WIN_SMEMO open
// one window each.
//
// Thread safety: UI thread only.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/texts/code_list_editor.h"
#include "util/texts/code_list_print.h"

namespace juv {

class CodeListDialog : public JUVGetDialog {
 public:
  CodeListDialog(const CodeListProfile& profile, plat::gui::Object* parent,
                 plat::gui::Object* owner, std::optional<plat::gui::Point> position,
                 std::optional<plat::gui::Size> size);
  ~CodeListDialog() override;

  // Builds fields, buttons and frames, starts the field controller and shows
  // the form empty.
  void Create() override;
  void Keyboard(int key) override;
  // A record this edit appended and the user did not save goes again.
  void before_JUV_Close() override;

  // The form's actions, as the buttons and keys call them.
  void Fill_Cargo(std::string_view action, const plat::Value& recno = plat::Value(0));
  bool Check_Input(int field);
  // Enables the controls of the mode; with `focus`, moves the focus there
  // after the enabling and before the disabling, so that it never passes
  // through another field on its way (a field left runs its check).
  void JUV_Enable(plat::gui::Object* focus = nullptr);
  void Move(std::string_view action, std::string_view what);
  int Auswahl(int index);
  void Neu(std::string_view what);
  void Aendern(std::string_view what);
  void Delete();
  void Undo();
  void Speichern();
  bool Speichern_Save(const plat::Value& argument);
  bool Geaendert();

  CodeListEditor editor;
  MaskRows cargo;                                // the five field rows
  std::vector<JUVPushButton*> JUV_PushButtons;   // switched by JUV_Enable
  std::vector<std::array<int, 3>> button_masks;  // beside each button: browse, kind, code
  JUVPushButton* designer_button = nullptr;      // never switched
  STD_QpStatic* oServiceStatic = nullptr;
  int yStartPos = 0;
  int nFensterBreite = 610;

 protected:
  const CodeListProfile& profile_;
  void Def_Eingabe();
  virtual void Def_Buttons() = 0;
  // Adds a button of a button row (column c of the row on `field_row`).
  JUVPushButton* RowButton(int field_row, int column, int picture, std::string tip,
                           std::function<void()> action, std::array<int, 3> mask,
                           bool tab_stop = false);
  // The first eight buttons of the kind row (1) or the code row (3): moves,
  // new, edit, save, undo.
  void StepButtons(int field_row);
  // The search button right of a field.
  void SearchButton(int field_row, std::string tip, std::function<void()> action);
  // The fields first, then the code row's buttons, the other buttons, and
  // the kind row's last: a Tab from the code field stays in its row.
  void SortFocusOrder();
  plat::gui::Object* Control(int row) const {
    return cargo.at(static_cast<size_t>(row - 1)).control;
  }

  // Controls -> editor rows; editor rows -> controls, enabling and focus.
  void TakeRows();
  void Apply(const CodeListShow& show);
  // After an action of a picture button, which took the focus when it was
  // clicked: the input field that had it takes it back.
  void ReturnToField();
  // A hint line left empty shows the hint of the field with the focus.
  void ShowFieldHint();
};

class STEXTE_JUVGetDialog : public CodeListDialog, public StexteDruck {
 public:
  STEXTE_JUVGetDialog(plat::gui::Object* parent, plat::gui::Object* owner,
                      std::optional<plat::gui::Point> position,
                      std::optional<plat::gui::Size> size);

  void STEXTE_Export();
  void STEXTE_Import();
  // The print (Drucken) and the designer button (Layout) come from
  // StexteDruck over the kind shown.
  EngineOwner GetHWND() const override { return this; }

 protected:
  void Def_Buttons() override;
  std::string Druck_Art() override;
  void Druck_Fenster(bool enable) override;
};

class SMEMO_JUVGetDialog : public CodeListDialog {
 public:
  SMEMO_JUVGetDialog(plat::gui::Object* parent, plat::gui::Object* owner,
                     std::optional<plat::gui::Point> position, std::optional<plat::gui::Size> size);

  void Memo_Window();

 protected:
  void Def_Buttons() override;
};

// The window functions of the menu items "~4 Standardtexte" and
// "~5 Standard-MEMOs": one window each, brought to the front when open.
void WIN_STEXTE();
void WIN_SMEMO();
// The open editor of a profile, or null.
CodeListDialog* OpenCodeListEditor(const CodeListProfile& profile);
// Deletes the objects of editors closed meanwhile.
void ReleaseClosedCodeListEditors();

}  // namespace juv
