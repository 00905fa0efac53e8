#pragma once
// The code-list editor without its window: the five field values, the edit
// modes and every action of the form (moves, choice, field checks, new,
// change, delete, undo, save) as functions over the read and the write alias
// of the editor's table. Each action changes the values and answers what the
// form has to do besides showing them (focus, a posted key, the status
// line); the form only takes its controls' values in before a call and shows
// the values and the enabling afterwards.
//
// Rows: 1 kind, 2 the kind's name, 3 code, 4 the code's text, 5 the second
// text (BEZ2) or the memo (BEZMEMO). Values are kept at full field width.
//
// REQUIRES: the read and the write alias of the profile are open in the calling
// thread's table context, soft seek on and deleted records hidden.
// Thread safety: UI thread only.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/status.h"
#include "platform/base/value.h"
#include "platform/gui/object.h"
#include "util/texts/code_list_profile.h"

namespace juv {

// What the form does after an action, beyond showing the values.
struct CodeListShow {
  int focus_row = 0;       // 0: the focus stays
  int post_enter_row = 0;  // a typed Enter for this row's field, after the move
  std::optional<std::string> status{};  // the status line's new text
};

// Which fields and buttons are open in the current mode.
struct CodeListEnabling {
  std::array<bool, 5> fields{};
  int mask_flag = 1;           // 1 browsing, 2 kind edited, 3 code edited
  bool memo_editable = false;  // the memo (row 5 of the memo editor)
};

class CodeListEditor {
 public:
  explicit CodeListEditor(const CodeListProfile& profile);
  CodeListEditor(const CodeListEditor&) = delete;
  CodeListEditor& operator=(const CodeListEditor&) = delete;

  const CodeListProfile& profile() const { return profile_; }

  std::string& row(int n) { return rows_.at(static_cast<size_t>(n - 1)); }
  const std::string& row(int n) const { return rows_.at(static_cast<size_t>(n - 1)); }
  // The width a row's value is kept at (the memo: 0, free).
  int RowWidth(int n) const;
  // The columns a row shows (BEZ at most 50).
  int RowDisplayLength(int n) const;

  std::string EditMode = "READ";
  std::string WriteMode = "XX";
  bool lBerechtigung = false;
  bool lJUV_ReadOnly = false;
  std::string service_text = "XXX";  // until the first fill
  plat::gui::Object* owner = nullptr;  // the form, as parent of the look-ups

  // Loads the rows from the read alias: "CLEAR", "ART" (a head record) or
  // "KZ" (a code of the shown kind). Program errors end the program.
  CodeListShow Fill_Cargo(std::string_view action, const plat::Value& recno = plat::Value(0));
  // The check of a field when it is left; `closing`: the window is closing.
  CodeListShow Check_Input(int field, bool closing = false);
  // Which fields and buttons are open; browsing seeks the kind's head record.
  CodeListEnabling JUV_Enable();

  // "ANFANG", "ZURÜCK", "VOR", "ENDE" over "ART" (kinds) or "KZ" (codes).
  CodeListShow Move(const plat::Value& action, const plat::Value& what);
  // The choice list of row 1 (kinds) or 3 (codes); the record chosen or 0.
  int Auswahl(const plat::Value& index, CodeListShow* show);
  CodeListShow Undo();
  [[nodiscard]] bool Geaendert();
  // "NOINPUT!" saves without asking; false when a save failed.
  [[nodiscard]] bool Speichern_Save(const plat::Value& argument, CodeListShow* show);
  // False when nothing could be saved (a message said why).
  [[nodiscard]] bool Speichern(CodeListShow* show);
  CodeListShow Neu(const plat::Value& what);
  CodeListShow Aendern(const plat::Value& what);
  CodeListShow Delete();
  // The window closes while editing: a record this edit appended goes again.
  void DiscardAppended();

 private:
  std::string ReadText(std::string_view alias, std::string_view field) const;
  unsigned long RecNo(std::string_view alias) const;
  int FieldWidth(std::string_view field) const;
  std::string SecondField() const { return profile_.memo ? "BEZMEMO" : "BEZ2"; }
  bool IsLocked(const std::string& kind) const;
  void ClearRows();
  void BlankCodeRows();
  // After a deleted code or kind: the next code of the kind, the kind, or
  // nothing.
  void ShowAfterCodeGone(const std::string& kind, const std::string& code, CodeListShow* show);
  void ShowAfterKindGone(const std::string& kind, CodeListShow* show);
  // Marks the current record of the write alias deleted, commits, unlocks.
  plat::Status DeleteWriteRecord();
  // Locks the current record of the write alias, asking after each refusal;
  // false when the user gave up.
  bool LockWithRetry();
  void Message(std::vector<std::string> lines, int picture);
  [[noreturn]] void ProgramError(const std::string& text);

  const CodeListProfile& profile_;
  std::array<std::string, 5> rows_;
  unsigned long appended_recno_ = 0;  // the record the current edit appended
};

// A record's line of the standard-text exchange file and the reverse are in
// stexte_exchange.h.

}  // namespace juv
