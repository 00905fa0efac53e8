#include "util/texts/code_list_editor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/login/identity_tools.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/texts/code_list_lookups.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::PadR;

constexpr int kCodeWidth = 3;
constexpr int kMaxShownColumns = 50;
constexpr std::string_view kHeadKind = "000";

plat::table::WorkArea* Area(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

std::string Kind(const std::string& value) { return PadR(value, kCodeWidth); }

bool IsText(const plat::Value& v) { return v.IsChar(); }

// An argument as the messages name it.
std::string ArgumentText(const plat::Value& v) {
  if (v.IsChar()) return v.AsString();
  if (v.IsNumeric()) return AllTrim(plat::xbase::Str(v.AsNumber()));
  return "NIL";
}

}  // namespace

CodeListEditor::CodeListEditor(const CodeListProfile& profile) : profile_(profile) { ClearRows(); }

int CodeListEditor::FieldWidth(std::string_view field) const {
  plat::table::WorkArea* area = Area(profile_.read_alias);
  if (area == nullptr) return 0;
  const std::optional<int> pos = area->FieldPosition(field);
  if (!pos) return 0;
  return area->header().fields.at(static_cast<size_t>(*pos - 1)).length;
}

int CodeListEditor::RowWidth(int n) const {
  switch (n) {
    case 1:
    case 3:
      return kCodeWidth;
    case 2:
    case 4:
      return profile_.fixed_text_width > 0 ? profile_.fixed_text_width : FieldWidth("BEZ");
    default:
      return profile_.memo ? 0 : FieldWidth("BEZ2");
  }
}

int CodeListEditor::RowDisplayLength(int n) const {
  if (n == 2 || n == 4) return std::min(RowWidth(n), kMaxShownColumns);
  if (n == 5 && !profile_.memo) return 70;
  return RowWidth(n);
}

std::string CodeListEditor::ReadText(std::string_view alias, std::string_view field) const {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return {};
  plat::Result<plat::Value> v = area->Get(field);
  if (!v.ok() || !v->IsChar()) return {};
  return v->AsString();
}

unsigned long CodeListEditor::RecNo(std::string_view alias) const {
  plat::table::WorkArea* area = Area(alias);
  return area == nullptr ? 0 : area->recno();
}

bool CodeListEditor::IsLocked(const std::string& kind) const {
  return std::find(profile_.locked_kinds.begin(), profile_.locked_kinds.end(), Kind(kind)) !=
         profile_.locked_kinds.end();
}

void CodeListEditor::Message(std::vector<std::string> lines, int picture) {
  MELDUNG({.lines = std::move(lines), .picture = picture});
}

void CodeListEditor::ProgramError(const std::string& text) {
  MsgBox(text);
  APPQUIT();
}

void CodeListEditor::ClearRows() {
  row(1) = std::string(kCodeWidth, ' ');
  row(2) = std::string(static_cast<size_t>(RowWidth(2)), ' ');
  BlankCodeRows();
}

void CodeListEditor::BlankCodeRows() {
  row(3) = std::string(kCodeWidth, ' ');
  row(4) = std::string(static_cast<size_t>(RowWidth(4)), ' ');
  row(5) = profile_.memo ? std::string() : std::string(static_cast<size_t>(RowWidth(5)), ' ');
}

CodeListShow CodeListEditor::Fill_Cargo(std::string_view action, const plat::Value& recno_value) {
  CodeListShow show;
  if (action.empty()) ProgramError("Programmfehler Fill_Cargo: cAction undefiniert - Abbruch!");
  const unsigned long recno =
      recno_value.IsNumeric() ? static_cast<unsigned long>(recno_value.AsNumber()) : 0;
  plat::table::WorkArea* area = Area(profile_.read_alias);
  const auto go = [&] {
    (void)plat::table::CurrentTableContext().Select(profile_.read_alias);
    if (area != nullptr) (void)area->Goto(static_cast<plat::table::RecNo>(recno));
  };
  const auto width = [this](int n, const std::string& v) {
    return RowWidth(n) > 0 ? PadR(v, RowWidth(n)) : v;
  };
  if (action == "CLEAR") {
    ClearRows();
    service_text.clear();
  } else if (action == "ART") {
    go();
    if (ReadText(profile_.read_alias, "ART") != kHeadKind) {
      ProgramError("Programmfehler Fill_Cargo/ART: " + plat::xbase::Str(recno, 10) + " Abbruch!");
    }
    row(1) = Kind(ReadText(profile_.read_alias, "KZ"));
    row(2) = width(2, ReadText(profile_.read_alias, "BEZ"));
    (void)LESEN(profile_.read_alias, 1, plat::Value(row(1)));
    if (area != nullptr && !area->eof() && ReadText(profile_.read_alias, "ART") == row(1)) {
      row(3) = Kind(ReadText(profile_.read_alias, "KZ"));
      row(4) = width(4, ReadText(profile_.read_alias, "BEZ"));
      row(5) = width(5, ReadText(profile_.read_alias, SecondField()));
      if (profile_.focus_after_fill) show.focus_row = 3;
    } else {
      BlankCodeRows();
    }
    service_text = IsLocked(row(1)) ? "[Service-Only-Kennzeichen]" : "";
  } else if (action == "KZ") {
    go();
    if (ReadText(profile_.read_alias, "ART") != Kind(row(1))) {
      if (!profile_.clear_on_foreign_code) {
        ProgramError("Programmfehler Fill_Cargo/KZ: " + plat::xbase::Str(recno, 10) + " Abbruch!");
      }
      show = Fill_Cargo("CLEAR", plat::Value(0));
      show.focus_row = 1;
    } else {
      row(3) = Kind(ReadText(profile_.read_alias, "KZ"));
      row(4) = width(4, ReadText(profile_.read_alias, "BEZ"));
      row(5) = width(5, ReadText(profile_.read_alias, SecondField()));
    }
  } else {
    ProgramError("Programmfehler Fill_Cargo/cAction: " + std::string(action) + " Abbruch!");
  }
  return show;
}

CodeListEnabling CodeListEditor::JUV_Enable() {
  CodeListEnabling e;
  if (EditMode == "READ") {
    e.fields[0] = true;
    e.fields[2] = LESEN(profile_.read_alias, 1, plat::Value(std::string(kHeadKind) + Kind(row(1))));
    e.mask_flag = 1;
  } else if (EditMode == "WRITE" && WriteMode == "ART") {
    e.fields[1] = true;
    e.mask_flag = 2;
  } else if (EditMode == "WRITE" && WriteMode == "KZ") {
    e.fields[3] = true;
    e.fields[4] = true;
    e.mask_flag = 3;
    e.memo_editable = true;
  } else {
    ProgramError("Programmfehler JUV_Enable/Edit/WriteMode= " + EditMode + "/" + WriteMode +
                 " Abbruch!");
  }
  return e;
}

CodeListShow CodeListEditor::Check_Input(int field, bool closing) {
  CodeListShow show;
  show.status = "";
  if (closing) return show;
  const std::string kind = Kind(row(1));
  const std::string head_key = std::string(kHeadKind) + kind;
  if (field == 1) {
    if (kind.find('!') != std::string::npos || AllTrim(kind).empty() || kind == kHeadKind) {
      CodeListShow fill = Fill_Cargo("CLEAR", plat::Value(0));
      fill.status = "";
      return fill;
    }
    if (LESEN(profile_.read_alias, 1, plat::Value(head_key))) {
      const unsigned long recno = RecNo(profile_.read_alias);
      if (IsLocked(kind) && !lBerechtigung) {
        const int key = MELDUNG(
            {.lines = {"Diese Kennzeichen-Art darf nur durch den Service verändert werden:", kind,
                       "...oder es gibt ein Programm zur Pflege der Kennzeichen-Art."},
             .title = "Kennzeichen gesperrt!",
             .picture = kPictureError});
        if (key != kKeySpecialFunctions) {
          // The kind field again, for another kind: the form is empty now
          // and the controls after the field are closed.
          CodeListShow fill = Fill_Cargo("CLEAR", plat::Value(0));
          fill.status = "";
          fill.focus_row = 1;
          return fill;
        }
        lBerechtigung = true;
      }
      CodeListShow fill = Fill_Cargo("ART", plat::Value(static_cast<double>(recno)));
      fill.status = "";
      return fill;
    }
    // A new kind: F2 creates it; until then no code can be typed under it.
    row(2) = std::string(static_cast<size_t>(RowWidth(2)), ' ');
    BlankCodeRows();
    return show;
  }
  if (field == 3) {
    const std::string code = Kind(row(3));
    bool blank_branch = AllTrim(code).empty();
    if (blank_branch && profile_.memo) {
      // A memo may have the blank code; only without one the kind is shown.
      blank_branch = !LESEN(profile_.read_alias, 1, plat::Value(kind + code));
    }
    if (blank_branch) {
      CodeListShow fill =
          LESEN(profile_.read_alias, 1, plat::Value(head_key))
              ? Fill_Cargo("ART", plat::Value(static_cast<double>(RecNo(profile_.read_alias))))
              : Fill_Cargo("CLEAR", plat::Value(0));
      fill.status = "";
      return fill;
    }
    if (!LESEN(profile_.read_alias, 1, plat::Value(kind + code))) {
      show.status = "Kennzeichen nicht angelegt: " + code;
      return show;
    }
    CodeListShow fill =
        Fill_Cargo("KZ", plat::Value(static_cast<double>(RecNo(profile_.read_alias))));
    fill.status = "";
    return fill;
  }
  return show;
}

CodeListShow CodeListEditor::Move(const plat::Value& action_value, const plat::Value& what_value) {
  CodeListShow show;
  const std::string what = IsText(what_value) ? what_value.AsString() : std::string();
  if (what != "KZ" && what != "ART") {
    Message({"cArt nicht definiert:" + ArgumentText(what_value)},
            kPictureError);
    return show;
  }
  const std::string action = IsText(action_value) ? action_value.AsString() : std::string();
  plat::table::WorkArea* area = Area(profile_.read_alias);
  if (area == nullptr) return show;
  const auto seek = [this](const std::string& key) {
    (void)LESEN(profile_.read_alias, 1, plat::Value(key));
  };
  const auto art = [this] { return ReadText(profile_.read_alias, "ART"); };
  const std::string k = Kind(row(1));
  const std::string first_kind = profile_.head_000_record ? "000000" : "000   ";
  const auto seek_first_kind = [&] {
    seek(first_kind);
    if (profile_.head_000_record) (void)area->Skip(1);
  };
  if (what == "ART") {
    if (action == "ANFANG") {
      seek_first_kind();
    } else if (action == "VOR") {
      seek(std::string(kHeadKind) + k);
      (void)area->SetOrder(1);
      (void)area->Skip(1);
      if (art() != kHeadKind || area->eof()) {
        (void)area->Skip(-1);
        Message({"Dateiende erreicht!"}, kPictureInfo);
      }
    } else if (action == "ZURÜCK") {
      seek(std::string(kHeadKind) + k);
      (void)area->SetOrder(1);
      (void)area->Skip(-1);
      const bool past_first = art() != kHeadKind || area->bof() ||
                              (profile_.head_000_record && ReadText(profile_.read_alias, "KZ") == kHeadKind);
      if (past_first) {
        Message({"Dateianfang erreicht!"}, kPictureInfo);
        if (profile_.head_000_record) {
          seek_first_kind();
        } else {
          seek(std::string(kHeadKind) + k);
        }
      }
    } else if (action == "ENDE") {
      seek(std::string(kHeadKind) + std::string(profile_.sentinel));
      (void)area->Skip(-1);
    } else {
      Message({"Action nicht definiert:" + ArgumentText(action_value)},
              kPictureError);
      return show;
    }
    // The kind field's own check loads the kind, as if the user typed Enter.
    row(1) = Kind(ReadText(profile_.read_alias, "KZ"));
    show.focus_row = 1;
    show.post_enter_row = 1;
    return show;
  }
  const std::string c = Kind(row(3));
  if (action == "ANFANG") {
    seek(k);
    if (art() != k) {
      Message({"Keine Kennzeichen angelegt!"}, kPictureError);
      return show;
    }
  } else if (action == "VOR") {
    seek(k + c);
    (void)area->SetOrder(1);
    (void)area->Skip(1);
    if (art() != k || area->eof()) {
      (void)area->Skip(-1);
      Message({"Dateiende erreicht!"}, kPictureInfo);
    }
  } else if (action == "ZURÜCK") {
    seek(k + c);
    (void)area->SetOrder(1);
    (void)area->Skip(-1);
    if (art() != k || area->bof()) {
      Message({"Dateianfang erreicht!"}, kPictureInfo);
      seek(k + c);
    }
  } else if (action == "ENDE") {
    seek(k + std::string(profile_.sentinel));
    (void)area->Skip(-1);
    if (art() != k) {
      Message({"Keine Kennzeichen angelegt!"}, kPictureError);
      return show;
    }
  } else {
    Message({"Action nicht definiert:" + ArgumentText(action_value)},
            kPictureError);
    return show;
  }
  if (art() == k) {
    row(3) = Kind(ReadText(profile_.read_alias, "KZ"));
    show = Fill_Cargo("KZ", plat::Value(static_cast<double>(RecNo(profile_.read_alias))));
    show.focus_row = 3;
  }
  return show;
}

int CodeListEditor::Auswahl(const plat::Value& index_value, CodeListShow* show) {
  const int index = index_value.IsNumeric() ? static_cast<int>(index_value.AsNumber()) : 999;
  if (index != 1 && index != 3) {
    MELDUNG({.lines = {"Falscher Aufruf " + MethodName(profile_, "Auswahl") + "!",
                       "nIndex = " + plat::xbase::Str(index, 3), "Programm wird abgebrochen!"},
             .picture = kPictureError});
    APPQUIT();
  }
  const std::string kind = index == 1 ? std::string(kHeadKind) : Kind(row(1));
  const int recno = profile_.memo ? SMEMO_AUSKUNFT_SEAM(kind, row(index), owner)
                               : STEXTE_AUSKUNFT_SEAM(kind, row(index), owner);
  if (recno != 0) {
    (void)plat::table::CurrentTableContext().Select(profile_.read_alias);
    plat::table::WorkArea* area = Area(profile_.read_alias);
    if (area != nullptr) (void)area->Goto(static_cast<plat::table::RecNo>(recno));
    row(index) = Kind(ReadText(profile_.read_alias, "KZ"));
    CodeListShow checked = Check_Input(index);
    if (show != nullptr) *show = checked;
  }
  return recno;
}

CodeListShow CodeListEditor::Undo() {
  CodeListShow show;
  plat::table::WorkArea* write = Area(profile_.write_alias);
  (void)plat::table::CurrentTableContext().Select(profile_.write_alias);
  EditMode = "READ";
  if (write != nullptr && appended_recno_ != 0 && write->recno() == appended_recno_) {
    // A record this edit appended holds no texts yet: it goes again, so no
    // empty kind or code stays behind.
    const std::string kind = Kind(row(1));
    const std::string code = Kind(row(3));
    (void)DeleteWriteRecord();
    if (WriteMode == "ART") {
      ShowAfterKindGone(kind, &show);
    } else {
      ShowAfterCodeGone(kind, code, &show);
    }
    show.focus_row = WriteMode == "ART" ? 1 : 3;
    return show;
  }
  if (write != nullptr) (void)write->Unlock();
  show = Fill_Cargo(WriteMode, plat::Value(static_cast<double>(RecNo(profile_.write_alias))));
  show.focus_row = WriteMode == "ART" ? 1 : 3;
  return show;
}

void CodeListEditor::DiscardAppended() {
  plat::table::WorkArea* write = Area(profile_.write_alias);
  if (write == nullptr || appended_recno_ == 0 || !EditMode.starts_with("WRITE")) return;
  if (write->recno() == appended_recno_) (void)DeleteWriteRecord();
  EditMode = "READ";
}

bool CodeListEditor::Geaendert() {
  const std::string art = ReadText(profile_.write_alias, "ART");
  const std::string kz = ReadText(profile_.write_alias, "KZ");
  const auto padded = [this](int n) { return RowWidth(n) > 0 ? PadR(row(n), RowWidth(n)) : row(n); };
  const auto stored = [this](std::string_view field, int n) {
    const std::string v = ReadText(profile_.write_alias, field);
    return RowWidth(n) > 0 ? PadR(v, RowWidth(n)) : v;
  };
  if (WriteMode == "ART") {
    if (art != kHeadKind || kz != Kind(row(1))) {
      Message({"Programmfehler Geaendert() - WriteMode-Positionierungsfehler!"}, kPictureError);
      return false;
    }
    return stored("BEZ", 2) != padded(2);
  }
  if (WriteMode == "KZ") {
    if (art != Kind(row(1)) || kz != Kind(row(3))) {
      Message({"Programmfehler Geaendert() - WriteMode-Positionierungsfehler!"}, kPictureError);
      return false;
    }
    return stored("BEZ", 4) != padded(4) || stored(SecondField(), 5) != padded(5);
  }
  Message({"Programmfehler Geaendert - WriteMode"}, kPictureError);
  return false;
}

bool CodeListEditor::Speichern_Save(const plat::Value& argument, CodeListShow* show) {
  const std::string arg = argument.IsChar() ? argument.AsString() : std::string("Dummy");
  int answer = kKeyReturn;
  if (arg != "NOINPUT!") {
    answer = MELDUNG({.lines = {"Änderungen Speichern?"},
                      .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Nein"}},
                      .picture = kPictureQuestion});
  }
  if (answer != kKeyReturn || EditMode != "WRITE") return true;
  return Speichern(show);
}

bool CodeListEditor::Speichern(CodeListShow* show) {
  const std::string positioning =
      "Programmfehler " + MethodName(profile_, "Speichern") + " - WriteMode-Positionierungsfehler!";
  plat::table::WorkArea* write = Area(profile_.write_alias);
  if (write == nullptr) return false;
  const std::string art = ReadText(profile_.write_alias, "ART");
  const std::string kz = ReadText(profile_.write_alias, "KZ");
  plat::Status written;
  if (WriteMode == "ART") {
    if (art != kHeadKind || kz != Kind(row(1))) {
      Message({positioning}, kPictureError);
      return false;
    }
    written = write->Put("BEZ", plat::Value(row(2)));
  } else if (WriteMode == "KZ") {
    if (art != Kind(row(1)) || kz != Kind(row(3))) {
      Message({positioning}, kPictureError);
      return false;
    }
    written = write->Put("BEZ", plat::Value(row(4)));
    if (written.ok()) written = write->Put(SecondField(), plat::Value(row(5)));
  } else {
    Message({"Programmfehler " + MethodName(profile_, "Speichern") + " - WriteMode"}, kPictureError);
    return false;
  }
  (void)plat::table::CurrentTableContext().Select(profile_.write_alias);
  if (written.ok()) written = write->Commit();
  if (!written.ok()) {
    // The record stays locked and in edit: nothing of the form is lost.
    Message({"Die Änderungen konnten nicht gespeichert werden:", written.message(),
             "Bitte versuchen Sie es später noch einmal!"},
            kPictureError);
    return false;
  }
  (void)write->Unlock();
  appended_recno_ = 0;
  EditMode = "READ";
  CodeListShow filled = Fill_Cargo(WriteMode, plat::Value(static_cast<double>(write->recno())));
  filled.focus_row = 3;
  if (show != nullptr) *show = filled;
  return true;
}

CodeListShow CodeListEditor::Neu(const plat::Value& what_value) {
  CodeListShow show;
  if (lJUV_ReadOnly) {
    JUV_INFO_KEINAENDERUNGSRECHT();
    return show;
  }
  const std::string what = what_value.IsChar() ? what_value.AsString() : std::string();
  const std::string kind = Kind(row(1));
  std::string code;
  const std::vector<std::string> instructions = {
      "Bitte geben Sie erst das neue Kennzeichen in das Eingabefeld",
      "ein und klicken Sie dann auf 'Neu' bzw. drücken Sie danach", "auf F2!"};
  if (what == "ART") {
    if (LESEN(profile_.read_alias, 1, plat::Value(std::string(kHeadKind) + kind))) {
      Message({"Das Kennzeichen: " + kind + " ist bereits angelegt..."}, kPictureError);
      return show;
    }
    if (kind == kHeadKind || AllTrim(kind).empty()) {
      std::vector<std::string> lines = {"Das Kennzeichen: " + kind + " ist ungültig!"};
      if (profile_.long_invalid_kind_message) {
        lines.insert(lines.end(), instructions.begin(), instructions.end());
      }
      Message(std::move(lines), kPictureError);
      return show;
    }
    const int answer =
        MELDUNG({.lines = {"Neue Kennzeichen-Art: " + kind + " anlegen?", "Achtung: Service-Funktion!"},
                 .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Nein"}},
                 .title = "Neuanlage Kennzeichen-Art",
                 .picture = kPictureQuestion});
    if (answer != kKeySpecialFunctions) return show;
  } else if (what == "KZ") {
    if (!LESEN(profile_.read_alias, 1, plat::Value(std::string(kHeadKind) + kind))) {
      Message({"Die Kennzeichen-Art: " + kind + " ist ungültig!"}, kPictureError);
      return show;
    }
    const std::string name = AllTrim(ReadText(profile_.read_alias, "BEZ"));
    const plat::Value entered = JUV_CD_INPUT({.lines = {"Neues Kennzeichen anlegen für " + name,
                                                        "Bitte geben Sie das neue Kennzeichen ein."},
                                              .label = "Kennzeichen:",
                                              .xInputVar = plat::Value(Kind(row(3))),
                                              .title = " Kennzeichen Neuanlage",
                                              .picture = "@K!",
                                              .fixed_font = true});
    if (!entered.IsChar()) return show;
    code = Kind(plat::xbase::Upper(entered.AsString()).substr(
        0, std::min<size_t>(entered.AsString().size(), kCodeWidth)));
    if (LESEN(profile_.read_alias, 1, plat::Value(kind + code))) {
      Message({"Das Kennzeichen: " + code + " ist bereits angelegt..."}, kPictureError);
      return show;
    }
    if (AllTrim(code).empty()) {
      std::vector<std::string> lines = {"Das Kennzeichen: " + code + " ist ungültig!"};
      lines.insert(lines.end(), instructions.begin(), instructions.end());
      Message(std::move(lines), kPictureError);
      return show;
    }
    const int answer = MELDUNG({.lines = {"Neues Kennzeichen: " + code + " anlegen?"},
                                .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Nein"}},
                                .title = "Neuanlage Kennzeichen",
                                .picture = kPictureQuestion});
    if (answer != kKeyReturn) return show;
  } else {
    Message({"Programmfehler " + MethodName(profile_, "Neu") + " - cArt"}, kPictureError);
    return show;
  }
  // Sought again: another workstation may have made it while the question
  // waited, and a second record of one kind and code is never reached.
  const std::string made = what == "ART" ? kind : code;
  if (LESEN(profile_.read_alias, 1,
            plat::Value(what == "ART" ? std::string(kHeadKind) + kind : kind + code))) {
    Message({"Das Kennzeichen: " + made + " ist bereits angelegt..."}, kPictureError);
    return show;
  }
  plat::table::WorkArea* write = Area(profile_.write_alias);
  if (write == nullptr || !SATZNEU(profile_.write_alias)) {
    MELDUNG({.lines = {"Fehler SatzNeu(" + std::string(profile_.write_alias) + ")!",
                       "Abbruch - Service anfordern!"}});
    APPQUIT();
  }
  plat::Status s = write->Put("ART", plat::Value(what == "ART" ? std::string(kHeadKind) : kind));
  if (s.ok()) s = write->Put("KZ", plat::Value(what == "ART" ? kind : code));
  if (s.ok()) s = write->Commit();
  appended_recno_ = write->recno();
  if (!s.ok()) {
    // Half a record helps nobody: it goes again before anyone edits it.
    (void)DeleteWriteRecord();
    Message({"Fehler SatzNeu(" + std::string(profile_.write_alias) + ")!", s.message()},
            kPictureError);
    return show;
  }
  EditMode = "WRITE";
  WriteMode = what;
  if (what == "KZ") row(3) = code;
  show = Fill_Cargo(what, plat::Value(static_cast<double>(appended_recno_)));
  show.focus_row = what == "ART" ? 2 : 4;
  return show;
}

CodeListShow CodeListEditor::Aendern(const plat::Value& what_value) {
  CodeListShow show;
  if (lJUV_ReadOnly) {
    JUV_INFO_KEINAENDERUNGSRECHT();
    return show;
  }
  const std::string kind = Kind(row(1));
  if (profile_.guard_locked_kinds_on_change && IsLocked(kind) && !lBerechtigung) {
    const int key =
        MELDUNG({.lines = {"Diese Kennzeichen-Art darf nur durch den Service verändert werden:", kind,
                           "...oder es gibt ein Programm zur Pflege der Kennzeichen-Art."},
                 .title = "Kennzeichen gesperrt!",
                 .picture = kPictureError});
    if (key != kKeySpecialFunctions) return show;
    lBerechtigung = true;
  }
  const std::string what = what_value.IsChar() ? what_value.AsString() : std::string();
  if (what == "ART") {
    if (!LESEN(profile_.write_alias, 1, plat::Value(std::string(kHeadKind) + kind))) {
      Message({"Das Kennzeichen: " + kind + " existiert nicht..."}, kPictureError);
      return show;
    }
  } else if (what == "KZ") {
    const std::string code = Kind(row(3));
    if (!LESEN(profile_.write_alias, 1, plat::Value(kind + code))) {
      Message({"Das Kennzeichen: " + code + " existiert nicht..."}, kPictureError);
      return show;
    }
  } else {
    Message({"Programmfehler " + MethodName(profile_, "Aendern") + " - cArt"}, kPictureError);
    return show;
  }
  if (!SATZSPERRE(profile_.write_alias)) {
    Message({"Datensatz wird z.Zt. bearbeitet,", "bitte versuchen Sie es später noch einmal..."},
            kPictureError);
    return show;
  }
  appended_recno_ = 0;
  EditMode = "WRITE";
  WriteMode = what;
  show = Fill_Cargo(what, plat::Value(static_cast<double>(RecNo(profile_.write_alias))));
  show.focus_row = what == "ART" ? 2 : 4;
  return show;
}

plat::Status CodeListEditor::DeleteWriteRecord() {
  plat::table::WorkArea* write = Area(profile_.write_alias);
  if (write == nullptr) return plat::Status::NotFound(std::string(profile_.write_alias));
  (void)plat::table::CurrentTableContext().Select(profile_.write_alias);
  plat::Status s = write->Delete();
  if (s.ok()) s = write->Commit();
  // Taken back: a deletion still pending would be written later, behind the
  // message that says it failed.
  if (!s.ok()) (void)write->Recall();
  (void)write->Unlock();
  if (write->recno() == appended_recno_) appended_recno_ = 0;
  return s;
}

bool CodeListEditor::LockWithRetry() {
  while (!SATZSPERRE(profile_.write_alias)) {
    const int key = MELDUNG(
        {.lines = {"Konflikt SatzSperre( " + std::string(profile_.write_alias) + " )!",
                   "Bitte klicken Sie so oft 'OK' bis diese Meldung nicht mehr erscheint..."},
         .buttons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != kKeyReturn) return false;
  }
  return true;
}

void CodeListEditor::ShowAfterCodeGone(const std::string& kind, const std::string& code,
                                       CodeListShow* show) {
  plat::table::WorkArea* read = Area(profile_.read_alias);
  (void)LESEN(profile_.read_alias, 1, plat::Value(kind + code));
  if (read != nullptr && !read->eof() && ReadText(profile_.read_alias, "ART") == kind) {
    *show = Fill_Cargo("KZ", plat::Value(static_cast<double>(read->recno())));
    show->focus_row = 3;
  } else if (LESEN(profile_.read_alias, 1, plat::Value(std::string(kHeadKind) + kind))) {
    *show = Fill_Cargo("ART", plat::Value(static_cast<double>(RecNo(profile_.read_alias))));
  } else {
    *show = Fill_Cargo("CLEAR", plat::Value(0));
  }
}

void CodeListEditor::ShowAfterKindGone(const std::string& kind, CodeListShow* show) {
  plat::table::WorkArea* read = Area(profile_.read_alias);
  (void)LESEN(profile_.read_alias, 1, plat::Value(std::string(kHeadKind) + kind));
  const bool head = read != nullptr && !read->eof() && ReadText(profile_.read_alias, "ART") == kHeadKind &&
                    !(profile_.head_000_record && ReadText(profile_.read_alias, "KZ") == kHeadKind);
  *show = head ? Fill_Cargo("ART", plat::Value(static_cast<double>(read->recno())))
               : Fill_Cargo("CLEAR", plat::Value(0));
  show->focus_row = 1;
}

CodeListShow CodeListEditor::Delete() {
  CodeListShow show;
  const std::string service_line =
      "Das Löschen von Kennzeichen ist dem Service vorbehalten...";
  if (profile_.service_key_for_every_delete &&
      MELDUNG({.lines = {service_line}, .picture = kPictureError}) != kKeySpecialFunctions) {
    return show;
  }
  const std::string positioning =
      "Programmfehler " + MethodName(profile_, "Delete") + " - WriteMode-Positionierungsfehler!";
  plat::table::WorkArea* write = Area(profile_.write_alias);
  const std::string kind = Kind(row(1));
  const std::string code = Kind(row(3));
  if (write == nullptr || EditMode != "WRITE" || (WriteMode != "KZ" && WriteMode != "ART")) {
    Message({positioning}, kPictureError);
    return show;
  }
  const std::string art = ReadText(profile_.write_alias, "ART");
  const std::string kz = ReadText(profile_.write_alias, "KZ");
  if (WriteMode == "KZ") {
    if (art != kind || kz != code) {
      Message({positioning}, kPictureError);
      return show;
    }
    if (profile_.ask_before_code_delete &&
        MELDUNG({.lines = {"Kennzeichen löschen?"},
                 .buttons = {{kKeyEsc, "~Nein"}, {kKeyReturn, "~Ja"}},
                 .picture = kPictureQuestion}) != kKeyReturn) {
      return show;
    }
    // Committed before the lock goes: another workstation never sees the
    // record unlocked and still there.
    const plat::Status deleted = DeleteWriteRecord();
    EditMode = "READ";
    if (!deleted.ok()) {
      Message({"Das Kennzeichen: " + code + " konnte nicht gelöscht werden!", deleted.message()},
              kPictureError);
    }
    ShowAfterCodeGone(kind, code, &show);
    return show;
  }
  // A kind.
  if (!profile_.service_key_for_every_delete &&
      MELDUNG({.lines = {"Das Löschen von Kennzeichen-Arten ist dem Service vorbehalten..."},
               .picture = kPictureError}) != kKeySpecialFunctions) {
    return show;
  }
  if (art != kHeadKind || kz != kind) {
    Message({positioning}, kPictureError);
    return show;
  }
  std::vector<MessageButton> buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Nein"}};
  if (profile_.delete_kind_keeps_head_option) buttons.push_back({10, "~Inhalt"});
  const int answer = MELDUNG(
      {.lines = {"Kennzeichen-Art löschen?"}, .buttons = buttons, .picture = kPictureQuestion});
  const bool keep_head = profile_.delete_kind_keeps_head_option && answer == 10;
  if (answer != kKeyReturn && !keep_head) return show;
  const plat::table::RecNo head = write->recno();
  // Codes first, the head record last: an interrupted deletion leaves no
  // codes without their kind.
  bool complete = true;
  plat::Status failed;  // the first write that failed; giving up is none
  while (LESEN(profile_.write_alias, 1, plat::Value(kind)) && !write->eof() &&
         ReadText(profile_.write_alias, "ART") == kind) {
    if (!LockWithRetry()) {
      complete = false;
      break;
    }
    failed = write->Delete();
    if (failed.ok()) failed = write->Commit();
    if (!failed.ok()) (void)write->Recall();  // as in DeleteWriteRecord
    (void)write->Unlock();
    if (!failed.ok()) {
      complete = false;
      break;
    }
  }
  (void)plat::table::CurrentTableContext().Select(profile_.write_alias);
  (void)write->Goto(head);
  if (complete && !keep_head) {
    // Locking each code gave up the head record's lock.
    if (LockWithRetry()) failed = DeleteWriteRecord();
  } else {
    (void)write->Unlock();
  }
  appended_recno_ = 0;
  EditMode = "READ";
  if (!failed.ok()) {
    Message({"Die Kennzeichen-Art: " + kind + " konnte nicht gelöscht werden!", failed.message()},
            kPictureError);
  }
  ShowAfterKindGone(kind, &show);
  return show;
}

}  // namespace juv
