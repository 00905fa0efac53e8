#include "util/texts/code_list_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/access/window_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/linked_controls.h"
#include "framework/input/qp_get.h"
#include "framework/login/access_rights.h"
#include "framework/windows/win_close.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/data_ref.h"
#include "platform/gui/dialog.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/texts/code_list_lookups.h"
#include "util/texts/code_list_print.h"
#include "util/texts/stexte_exchange.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kRowHeight = 17;
constexpr int kButtonSize = 17;
using plat::gui::kPictureDesigner;
using plat::gui::kPictureFirst;
using plat::gui::kPictureLast;
using plat::gui::kPictureNewPage;
using plat::gui::kPictureOpenFolder;
using plat::gui::kPicturePrinter;
using plat::gui::kPictureSave;
using plat::gui::kPictureSearch;
using plat::gui::kPictureUndo;
constexpr int kPictureBack = plat::gui::kPictureArrowLeft;
constexpr int kPictureForward = plat::gui::kPictureArrowRight;
constexpr int kPictureDelete = plat::gui::kPictureRedCross;
constexpr int kPictureImport = plat::gui::kPicturePageArrowLeft;
constexpr int kPictureExport = plat::gui::kPicturePageArrowOut;

constexpr std::array<int, 3> kBrowse = {1, 0, 0};
constexpr std::array<int, 3> kKindEdit = {0, 1, 0};
constexpr std::array<int, 3> kCodeEdit = {0, 0, 1};

int IconPlus() { return static_cast<int>(PublicVars().IconPlus); }

constexpr double kLastRowLength = 70;  // characters of the last row's field
constexpr int kRightRoom = 12;         // the frames end 10 short of the right edge
constexpr int kScreenRoom = 10;        // kept free beside a window as wide as the screen

// Design units of the last row up to its right end, for `length` characters:
// the memo with its button beside it, or the fixed-pitch text field.
double LastRowRight(const CodeListProfile& profile, double length) {
  const PublicVariables& publics = PublicVars();
  return profile.memo ? 100 + length * publics.StdFontPoints + kFieldButtonWidth
                      : 10 + length * publics.FixFontPoints + kFixedFieldExtraWidth;
}

// The design width: the profile's, or more where the last row's field of 70
// characters in the screen's font needs it, but no wider than the screen.
int DesignWidth(const CodeListProfile& profile) {
  const PublicVariables& publics = PublicVars();
  int width =
      std::max(profile.width,
               static_cast<int>(std::ceil(LastRowRight(profile, kLastRowLength))) + kRightRoom);
  if (publics.DeskTopSize[0] > 0 && publics.SizeFaktor > 0) {
    const int screen = static_cast<int>(publics.DeskTopSize[0] / publics.SizeFaktor) - kScreenRoom;
    width = std::max(profile.width, std::min(width, screen));
  }
  return width;
}

// How many characters of the last row show in a window `width` wide: 70, or
// fewer where the window could not grow enough (the field then scrolls).
int LastRowLength(const CodeListProfile& profile, int width) {
  const PublicVariables& publics = PublicVars();
  const double points = profile.memo ? publics.StdFontPoints : publics.FixFontPoints;
  if (points <= 0) return static_cast<int>(kLastRowLength);
  const double room = width - kRightRoom - LastRowRight(profile, 0);
  return std::clamp(static_cast<int>(room / points), 1, static_cast<int>(kLastRowLength));
}

// The editors made so far; a closed one is deleted when the next one opens.
std::vector<CodeListDialog*>& Made() {
  static std::vector<CodeListDialog*> made;
  return made;
}

void ForceFocus(Object* control) {
  if (control == nullptr) return;
  if (auto* field = dynamic_cast<QpGet*>(control)) {
    field->JUV_ForceFokus(field);
  } else {
    (void)plat::gui::SetAppFocus(control);
  }
}

}  // namespace

CodeListDialog::CodeListDialog(const CodeListProfile& profile, Object* parent, Object* owner,
                               std::optional<Point> position, std::optional<Size> size)
    : JUVGetDialog(parent, owner, position, size, {}, false,
                   JUVDialogOptions{.lAutoPosition_Faecherung = true}),
      editor(profile),
      yStartPos(profile.y_start),
      nFensterBreite(DesignWidth(profile)),
      profile_(profile) {
  SetWin_Y_Size_Auto = true;
  EditMode = "READ";
  editor.owner = this;
  Check_Is_Changed = [this] { return Geaendert(); };
  Dlg_Save = [this] { return Speichern_Save(Value("NOINPUT!")); };
  // Without the change right the editor opens for reading.
  editor.lJUV_ReadOnly = !Zugangsberechtigung(profile.change_right, Value(false));
  lJUV_ReadOnly = editor.lJUV_ReadOnly;
}

CodeListDialog::~CodeListDialog() = default;

void CodeListDialog::Create() {
  JUVGetDialog::Create();
  Def_Eingabe();
  JUV_MASKE(this, &cargo);
  Def_Buttons();
  InitShortCuts(this);
  const int inner_top = cargo.at(2).y.IsNumeric() ? static_cast<int>(cargo.at(2).y.AsNumber()) : 0;
  JUV_FRAME_DRAW(drawing_area(), 3, 15, nFensterBreite - (profile_.memo ? 10 : 11), yStartPos + 19,
                 1);
  JUV_FRAME_DRAW(drawing_area(), 3, 15, nFensterBreite - 11, inner_top + 19, 1);
  // The heading above the first row needs more than the title bar leaves of
  // the scaled height on some screens.
  GrowToFit(SizeBlock(2));
  // The write alias stands on no record until an edit begins.
  if (plat::table::WorkArea* write =
          plat::table::CurrentTableContext().Find(profile_.write_alias)) {
    (void)plat::table::CurrentTableContext().Select(profile_.write_alias);
    (void)write->SetOrder(1);
    (void)write->GoBottom();
    (void)write->Skip(1);
  }
  Show();
  GetInit();
  SortFocusOrder();
  Fill_Cargo("CLEAR", Value(0));
}

void CodeListDialog::SortFocusOrder() {
  if (GetController == nullptr) return;
  // A row's buttons stand on the height of its field.
  const int kind_row = Control(1)->position().y;
  const int code_row = Control(3)->position().y;
  (void)GetController->SortFocusOrder([&](const Object* control) {
    for (const MaskRow& row : cargo) {
      if (row.control == control) return 0;
    }
    if (control->position().y == code_row) return 1;
    return control->position().y == kind_row ? 3 : 2;
  });
}

void CodeListDialog::Def_Eingabe() {
  const bool memo = profile_.memo;
  const std::string tip_kind = "Eingabe Kennzeichen-Art  ( F2: Neuanlage; F3: Suchen )";
  const std::string tip_code = "Eingabe Kennzeichen  ( F2: Neuanlage; F3: Suchen )";
  const std::string tip_text = "Eingabe Bezeichnung";
  const auto field = [&](int n, const std::string& label, int x, int y, int length,
                         const std::string& picture, const std::string& tip) {
    MaskRow row;
    row.value = Value(editor.row(n));
    row.x = x;
    row.y = y;
    row.length = length;
    row.picture = Value(picture);
    row.label = Value(label);
    row.label_width = 90;
    row.enabled = true;
    row.fixed_pitch = true;
    row.tip = Value(tip);
    row.action = [this, n] { return Check_Input(n); };
    return row;
  };
  cargo.clear();
  const int y1 = yStartPos;
  const int y2 = y1 - kRowHeight - 3;
  const int y3 = y2 - kRowHeight - 7;
  const int y4 = y3 - kRowHeight - 3;
  const int y5 = y4 - kRowHeight - 3;
  cargo.push_back(field(1, "Kennzeichen-Art:", 100, y1, 3, "@K!", tip_kind));
  cargo.push_back(field(2, "Name:", 100, y2, editor.RowDisplayLength(2), "", tip_text));
  cargo.push_back(field(3, "Kennzeichen:", 100, y3, 3, "@K!", tip_code));
  cargo.push_back(field(4, "Bezeichnung:", 100, y4, editor.RowDisplayLength(4), "", tip_text));
  if (memo) {
    MaskRow row;
    row.value =
        Value(std::string(kMemoMarker) + std::to_string(LastRowLength(profile_, nFensterBreite)));
    row.x = 100;
    row.y = y5;
    row.length = 5;
    row.picture = Value(BoldFont(PublicVars().JUVFont));
    row.label = Value("MEMO:");
    row.label_width = 90;
    row.enabled = true;
    row.fixed_pitch = false;
    row.action = [this] { return Check_Input(5); };
    cargo.push_back(std::move(row));
  } else {
    MaskRow row = field(5, "", 10, y5, static_cast<int>(kLastRowLength), "", tip_text);
    if (const int shown = LastRowLength(profile_, nFensterBreite); shown < kLastRowLength) {
      row.positions = 16;
      row.display_width = shown;
    }
    cargo.push_back(std::move(row));
  }

  const std::string heading_font = BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 1.5));
  auto* heading = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(310), SizeBlock(y1 + 21)},
                                   {SizeBlock(290), SizeBlock(kRowHeight * 1.5)});
  heading->options = plat::gui::kTextRight;
  heading->SetCaption(Value(std::string(profile_.heading)));
  heading->Create();
  heading->SetColorFG(plat::gui::kColorDarkRed);
  (void)heading->SetFontCompoundName(heading_font);
  heading->Show();

  const Point service_at =
      memo ? Point{SizeBlock(10), SizeBlock(y1 + 21)} : Point{SizeBlock(30), SizeBlock(y1 + 23)};
  const Size service_size = memo ? Size{SizeBlock(250), SizeBlock(kRowHeight)}
                                 : Size{SizeBlock(230), SizeBlock(kRowHeight)};
  oServiceStatic = new STD_QpStatic(drawing_area(), nullptr, service_at, service_size);
  oServiceStatic->SetCaption(Value("XXX"));
  oServiceStatic->Create();
  oServiceStatic->SetColorFG(plat::gui::kColorDarkRed);
  (void)oServiceStatic->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
  oServiceStatic->Show();
}

JUVPushButton* CodeListDialog::RowButton(int field_row, int column, int picture, std::string tip,
                                         std::function<void()> action, std::array<int, 3> mask,
                                         bool tab_stop) {
  const MaskRow& row = cargo.at(static_cast<size_t>(field_row - 1));
  const double x0 = row.x.AsNumber() + 3 * PublicVars().FixFontPoints + 40;
  const double y = row.y.AsNumber();
  auto* button = new JUVPushButton(drawing_area(), nullptr,
                                   {SizeBlock(x0 + kButtonSize * column), SizeBlock(y)},
                                   {SizeBlock(kButtonSize), SizeBlock(kButtonSize)});
  button->tab_stop = tab_stop;
  button->SetCaption(Value(picture + IconPlus()));
  button->TipText = Value(std::move(tip));
  button->Create();
  button->Show();
  button->SetSlot(plat::gui::Slot::kActivate,
                  [action = std::move(action)](const Value&, const Value&, Object*) {
                    action();
                    return Value();
                  });
  JUV_PushButtons.push_back(button);
  button_masks.push_back(mask);
  return button;
}

void CodeListDialog::SearchButton(int field_row, std::string tip, std::function<void()> action) {
  const MaskRow& row = cargo.at(static_cast<size_t>(field_row - 1));
  JUVPushButton* button = JUV_XBUTTON(
      this, {.field = {static_cast<int>(row.x.AsNumber()), static_cast<int>(row.y.AsNumber())},
             .length = 3,
             .caption = Value(kPictureSearch + IconPlus()),
             .tip = std::move(tip),
             .activate = std::move(action),
             .fixed_pitch = true,
             .number = 1});
  JUV_PushButtons.push_back(button);
  button_masks.push_back(kBrowse);
}

void CodeListDialog::TakeRows() {
  for (size_t i = 0; i < cargo.size() && i < 5; ++i) {
    Object* control = cargo[i].control;
    if (auto* field = dynamic_cast<QpGet*>(control)) {
      (void)field->GetData(false);
    } else if (auto* data = dynamic_cast<plat::gui::DataRef*>(control)) {
      (void)data->GetData();
    }
    if (cargo[i].value.IsChar()) editor.row(static_cast<int>(i) + 1) = cargo[i].value.AsString();
  }
}

void CodeListDialog::Apply(const CodeListShow& show) {
  for (size_t i = 0; i < cargo.size() && i < 5; ++i) {
    cargo[i].value = Value(editor.row(static_cast<int>(i) + 1));
    Object* control = cargo[i].control;
    if (auto* field = dynamic_cast<QpGet*>(control)) {
      field->SetData();
    } else if (auto* data = dynamic_cast<plat::gui::DataRef*>(control)) {
      (void)data->SetData();
    }
  }
  if (oServiceStatic != nullptr) oServiceStatic->SetCaption(Value(editor.service_text));
  if (show.status && MeldeZeile != nullptr) MeldeZeile->SetCaption(Value(*show.status));
  JUV_Enable(show.focus_row != 0 ? Control(show.focus_row) : nullptr);
  if (show.post_enter_row != 0 && Control(show.post_enter_row) != nullptr) {
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, Value(plat::gui::kKeyReturn), Value(),
                            Control(show.post_enter_row));
  }
}

void CodeListDialog::JUV_Enable(Object* focus) {
  const CodeListEnabling e = editor.JUV_Enable();
  EditMode = editor.EditMode;
  // Qt hands the focus of a control being disabled on to the next one in
  // its chain, the kind's field first after the last button: that field's
  // check would then run and load the kind's first code. So everything to
  // enable first, then the focus, then the rest is disabled.
  std::vector<Object*> to_disable;
  for (int n = 1; n <= 5; ++n) {
    Object* control = Control(n);
    if (control == nullptr) continue;
    if (n == 5 && profile_.memo) {
      // The memo stays scrollable; only its editability follows the mode.
      if (auto* memo = dynamic_cast<plat::gui::MultiLineEdit*>(control)) {
        memo->SetEditable(e.memo_editable);
      }
      continue;
    }
    if (e.fields[static_cast<size_t>(n - 1)]) {
      control->Enable();
    } else {
      to_disable.push_back(control);
    }
  }
  for (size_t i = 0; i < JUV_PushButtons.size(); ++i) {
    if (button_masks[i][static_cast<size_t>(e.mask_flag - 1)] == 1) {
      JUV_PushButtons[i]->Enable();
    } else {
      to_disable.push_back(JUV_PushButtons[i]);
    }
  }
  const bool focus_stays_enabled =
      std::find(to_disable.begin(), to_disable.end(), focus) == to_disable.end();
  if (focus != nullptr && focus_stays_enabled) ForceFocus(focus);
  for (Object* control : to_disable) control->Disable();
  if (focus != nullptr && !focus_stays_enabled) ForceFocus(focus);
}

void CodeListDialog::Fill_Cargo(std::string_view action, const Value& recno) {
  TakeRows();
  Apply(editor.Fill_Cargo(action, recno));
}

bool CodeListDialog::Check_Input(int field) {
  const plat::gui::Event last = plat::gui::LastAppEvent();
  const bool closing = last.code == plat::gui::kEventClose;
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(Value(""));
  if (closing) return true;
  TakeRows();
  CodeListShow show = editor.Check_Input(field);
  // The field controller chose the control after the kind field before this
  // check opened the code field: a kind typed into an empty form moved on to
  // the code row's first button. A kind left forward goes to its code.
  const bool forward = GetController != nullptr && GetController->exitState() == kExitDown;
  if (field == 1 && show.focus_row == 0 && forward && editor.EditMode == "READ" &&
      editor.JUV_Enable().fields[2]) {
    show.focus_row = 3;
  }
  Apply(show);
  return true;
}

void CodeListDialog::Move(std::string_view action, std::string_view what) {
  // The focus goes to the field of the move first, as the user would move
  // it: the check of the field left runs now, not over the moved values.
  Object* target = Control(what == "ART" ? 1 : 3);
  if (target != nullptr && target->enabled()) ForceFocus(target);
  TakeRows();
  Apply(editor.Move(Value(std::string(action)), Value(std::string(what))));
}

int CodeListDialog::Auswahl(int index) {
  TakeRows();
  CodeListShow show;
  const int recno = editor.Auswahl(Value(index), &show);
  if (recno != 0) {
    // A search button took the focus: it goes back to the field chosen for,
    // unless the choice's own check sent it elsewhere.
    if (show.focus_row == 0) show.focus_row = index;
    Apply(show);
  } else {
    ForceFocus(Control(index));
  }
  ShowFieldHint();
  return recno;
}

void CodeListDialog::ReturnToField() {
  if (!IsLiveWindow(static_cast<plat::gui::Dialog*>(this))) return;
  Object* field = last_input_field;
  if (field == nullptr || !plat::gui::ObjectAlive(field) || field->window() != this ||
      !field->enabled()) {
    return;
  }
  ForceFocus(field);
  ShowFieldHint();
}

void CodeListDialog::ShowFieldHint() {
  if (MeldeZeile == nullptr || !MeldeZeile->caption().AsString().empty()) return;
  // The field that kept the focus wrote its hint before the line was emptied.
  if (auto* field = dynamic_cast<QpGet*>(plat::gui::AppFocus());
      field != nullptr && field->window() == this && field->TipText) {
    MeldeZeile->SetCaption(Value(*field->TipText));
  }
}

void CodeListDialog::Neu(std::string_view what) {
  TakeRows();
  Apply(editor.Neu(Value(std::string(what))));
}

void CodeListDialog::Aendern(std::string_view what) {
  TakeRows();
  Apply(editor.Aendern(Value(std::string(what))));
}

void CodeListDialog::Delete() {
  TakeRows();
  Apply(editor.Delete());
}

void CodeListDialog::Undo() {
  TakeRows();
  Apply(editor.Undo());
}

void CodeListDialog::Speichern() {
  TakeRows();
  CodeListShow show;
  if (editor.Speichern(&show)) Apply(show);
}

bool CodeListDialog::Speichern_Save(const Value& argument) {
  TakeRows();
  CodeListShow show;
  const std::string before = editor.EditMode;
  const bool saved = editor.Speichern_Save(argument, &show);
  if (before != editor.EditMode && IsLiveWindow(static_cast<plat::gui::Dialog*>(this))) Apply(show);
  EditMode = editor.EditMode;
  return saved;
}

bool CodeListDialog::Geaendert() {
  TakeRows();
  return editor.Geaendert();
}

void CodeListDialog::before_JUV_Close() {
  editor.DiscardAppended();
  EditMode = editor.EditMode;
}

void CodeListDialog::Keyboard(int key) {
  using namespace plat::gui;
  Object* focus = AppFocus();
  const auto has_focus = [&](int row) { return Control(row) != nullptr && focus == Control(row); };
  if (profile_.save_key && key == kKeyCtrlReturn && editor.EditMode == "WRITE") {
    // Not a text: the save question is asked.
    (void)Speichern_Save(Value(0));
    return;
  }
  if (key == FunctionKey(2) && (has_focus(1) || has_focus(3))) {
    Neu(has_focus(1) ? "ART" : "KZ");
    return;
  }
  if (key == FunctionKey(3) && (has_focus(1) || has_focus(3))) {
    const int row = has_focus(1) ? 1 : 3;
    // A choice moves on as a typed Tab would; a choice the check refused
    // (a locked kind declined) emptied the row and keeps the focus there.
    if (Auswahl(row) != 0 && !plat::xbase::AllTrim(editor.row(row)).empty()) {
      PostAppEvent(kEventKeyboard, Value(kKeyTab), Value(), Control(row));
    }
    return;
  }
  static const std::pair<int, const char*> kCodeKeys[] = {{kKeyCtrl + kKeyPageUp, "ANFANG"},
                                                          {kKeyCtrl + kKeyPageDown, "ENDE"},
                                                          {kKeyCtrl + kKeyLeft, "ZURÜCK"},
                                                          {kKeyCtrl + kKeyRight, "VOR"}};
  for (const auto& [code_key, action] : kCodeKeys) {
    if (key != code_key || editor.EditMode != "READ") continue;
    TakeRows();
    if (LESEN(profile_.read_alias, 1, Value("000" + plat::xbase::PadR(editor.row(1), 3)))) {
      Move(action, "KZ");
      return;
    }
  }
  JUVGetDialog::Keyboard(key);
}

// ---- the standard-text editor ----------------------------------------------

STEXTE_JUVGetDialog::STEXTE_JUVGetDialog(Object* parent, Object* owner,
                                         std::optional<Point> position, std::optional<Size> size)
    : CodeListDialog(StexteProfile(), parent, owner, position, size) {
  cPrinterPath = oMainWindow().JUV_Local_Home + R"(LOCAX\STEXTE)";
  cFRMPath = PublicVars().Tonvera + R"(\ALLGEM\FRM\LOCAX\STEXTE)";
  cFRM_Maske = "Kennzeichen_*.lst";
  cFRM_Standard = "Kennzeichen_Liste.lst";
  BoxTitle = "Druck Standardtexte";
}

void CodeListDialog::StepButtons(int field_row) {
  const bool code = field_row == 3;
  const std::string_view field = code ? "KZ" : "ART";
  const std::array<int, 3> edit = code ? kCodeEdit : kKindEdit;
  RowButton(
      field_row, 0, kPictureFirst, "Zum Dateianfang", [this, field] { Move("ANFANG", field); },
      kBrowse);
  RowButton(
      field_row, 1, kPictureBack, "Datensatz zurück", [this, field] { Move("ZURÜCK", field); },
      kBrowse);
  RowButton(
      field_row, 2, kPictureForward, "nächster Datensatz", [this, field] { Move("VOR", field); },
      kBrowse);
  RowButton(
      field_row, 3, kPictureLast, "letzter Datensatz", [this, field] { Move("ENDE", field); },
      kBrowse);
  RowButton(
      field_row, 4, kPictureNewPage,
      code ? "Neues Kennzeichen anlegen" : "Neue Kennzeichen-Art anlegen",
      [this, field] { Neu(field); }, kBrowse);
  RowButton(
      field_row, 5, kPictureOpenFolder, "Bearbeiten", [this, field] { Aendern(field); }, kBrowse,
      code);
  RowButton(
      field_row, 6, kPictureSave, "Speichern", [this] { Speichern(); }, edit, code);
  RowButton(
      field_row, 7, kPictureUndo, "Änderungen rückgängig machen", [this] { Undo(); }, edit);
}

void STEXTE_JUVGetDialog::Def_Buttons() {
  const std::string kind = "ART";
  const std::string code = "KZ";
  const int y = yStartPos + 21;
  designer_button = new JUVPushButton(drawing_area(), nullptr, {SizeBlock(5), SizeBlock(y)},
                                      {SizeBlock(20), SizeBlock(20)});
  designer_button->tab_stop = false;
  designer_button->SetCaption(Value(kPictureDesigner + IconPlus()));
  designer_button->TipText = Value("Formulardesigner Listendruck");
  designer_button->Create();
  designer_button->Show();
  designer_button->SetSlot(plat::gui::Slot::kActivate, [this](const Value&, const Value&, Object*) {
    DruckStandard::Layout();
    return Value();
  });

  StepButtons(1);
  RowButton(
      1, 8, kPicturePrinter, "Druck Kennzeichen der aktuellen Kennzeichen-Art",
      [this] {
        Drucken();
        ReturnToField();
      },
      kBrowse);
  RowButton(
      1, 10, kPictureDelete, "Kennzeichen-Art löschen", [this] { Delete(); }, kKindEdit);
  RowButton(
      1, 11, kPictureExport, "Aktuelles Kennzeichen exportieren", [this] { STEXTE_Export(); },
      kBrowse);
  RowButton(
      1, 12, kPictureImport, "Kennzeichen importieren", [this] { STEXTE_Import(); }, kBrowse);
  StepButtons(3);
  RowButton(
      3, 10, kPictureDelete, "Kennzeichen löschen", [this] { Delete(); }, kCodeEdit);
  SearchButton(1, "Suche nach Kennzeichen-Art", [this] { (void)Auswahl(1); });
  SearchButton(3, "Suche nach Kennzeichen", [this] { (void)Auswahl(3); });
  (void)kind;
  (void)code;
}

void STEXTE_JUVGetDialog::STEXTE_Export() {
  TakeRows();
  juv::STEXTE_Export(editor.row(1));
}

void STEXTE_JUVGetDialog::STEXTE_Import() {
  ImportOptions options;
  options.owner = this;
  options.locked_kinds = profile_.locked_kinds;
  options.permitted = &editor.lBerechtigung;
  juv::STEXTE_Import(options);
}

std::string STEXTE_JUVGetDialog::Druck_Art() {
  TakeRows();
  return editor.row(1);
}

void STEXTE_JUVGetDialog::Druck_Fenster(bool enable) {
  if (enable) {
    Enable();
  } else {
    Disable();
  }
}

// ---- the standard-memo editor ----------------------------------------------

SMEMO_JUVGetDialog::SMEMO_JUVGetDialog(Object* parent, Object* owner, std::optional<Point> position,
                                       std::optional<Size> size)
    : CodeListDialog(SmemoProfile(), parent, owner, position, size) {}

void SMEMO_JUVGetDialog::Def_Buttons() {
  StepButtons(1);
  RowButton(
      1, 10, kPictureDelete, "Kennzeichen-Art löschen", [this] { Delete(); }, kKindEdit);
  StepButtons(3);
  RowButton(
      3, 8, kPictureDelete, "Kennzeichen löschen", [this] { Delete(); }, kCodeEdit);
  SearchButton(1, "Suche nach Kennzeichen-Art", [this] { (void)Auswahl(1); });
  SearchButton(3, "Suche nach Kennzeichen", [this] { (void)Auswahl(3); });
  const MaskRow& memo = cargo.at(4);
  JUVPushButton* button = JUV_XBUTTON(
      this, {.field = {static_cast<int>(memo.x.AsNumber()), static_cast<int>(memo.y.AsNumber())},
             .length = static_cast<double>(LastRowLength(profile_, nFensterBreite)),
             .caption = Value("..."),
             .tip = "Memo vergrössern",
             .activate = [this] { Memo_Window(); }});
  JUV_PushButtons.push_back(button);
  button_masks.push_back({1, 1, 1});
}

void SMEMO_JUVGetDialog::Memo_Window() {
  TakeRows();
  const bool editing = editor.EditMode == "WRITE" && editor.WriteMode == "KZ";
  const std::optional<std::string> edited =
      JUV_MEMOSHOW_SEAM({.title = editing ? "Standard-MEMO ändern" : "Standard-MEMO",
                         .text = editor.row(5),
                         .rows = 15,
                         .width = static_cast<int>(80 * PublicVars().StdFontPoints),
                         .parent = this,
                         .editable = editing});
  if (!editing || !edited) return;
  editor.row(5) = *edited;
  cargo.at(4).value = Value(*edited);
  if (auto* data = dynamic_cast<plat::gui::DataRef*>(Control(5))) (void)data->SetData();
}

// ---- window functions ------------------------------------------------------

CodeListDialog* OpenCodeListEditor(const CodeListProfile& profile) {
  const Size size{SizeBlock(DesignWidth(profile)), SizeBlock(profile.height)};
  for (size_t i = 0; i < profile.module_checks.size(); ++i) {
    // The first check says it shows its refusal; the second relies on the default.
    if (!Zugangsberechtigung(profile.module_checks[i], i == 0 ? Value(true) : Value()))
      return nullptr;
  }
  Ampel("ROT", profile.light_text);
  const std::string name(profile.registry_row);
  const int WinIndex = DefinedWindowIndex(name);
  if (WinIndex == 0) return nullptr;
  const WindowRow row = aJUVWindows()[static_cast<size_t>(WinIndex - 1)];
  if (IsLiveWindow(row.window)) {
    auto* open = static_cast<CodeListDialog*>(
        static_cast<plat::gui::Dialog*>(const_cast<void*>(row.window)));
    open->SetFrameState(plat::gui::kFrameNormal);
    open->Show();
    (void)plat::gui::SetAppFocus(open);
    Ampel("GRÜN");
    return open;
  }
  if (!OEFFNEN(name)) {
    MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster '" +
                           std::string(profile.function_name) + "'",
                       "ist gescheitert!", "Bitte versuchen Sie es später noch einmal!"},
             .picture = kPictureError});
    Ampel("GRÜN");
    return nullptr;
  }
  ReleaseClosedCodeListEditors();
  JUVDialog* main = MainWindowObject();
  Object* parent = main != nullptr ? main->drawing_area() : nullptr;
  CodeListDialog* form = nullptr;
  if (profile.memo) {
    form = new SMEMO_JUVGetDialog(parent, nullptr, std::nullopt, size);
  } else {
    form = new STEXTE_JUVGetDialog(parent, nullptr, std::nullopt, size);
  }
  Made().push_back(form);
  (void)SetWindowObject(name, static_cast<plat::gui::Dialog*>(form));
  form->SetIcon(main != nullptr ? main->icon() : plat::gui::kPictureWindowIcon);
  form->SetTitle(std::string(profile.title));
  form->SetSlot(plat::gui::Slot::kClose, [WinIndex, name](const Value&, const Value&, Object*) {
    (void)JUV_WIN_CLOSE(WinIndex, name);
    return Value();
  });
  form->Create();
  form->SetModalState(plat::gui::kModeless);
  Ampel("GRÜN");
  return form;
}

void ReleaseClosedCodeListEditors() {
  std::vector<CodeListDialog*>& made = Made();
  for (auto it = made.begin(); it != made.end();) {
    // Gone already with the main window it lived in: only forgotten here.
    if (!IsLiveWindow(static_cast<plat::gui::Dialog*>(*it))) {
      it = made.erase(it);
      continue;
    }
    if ((*it)->created()) {  // still open
      ++it;
      continue;
    }
    delete *it;
    it = made.erase(it);
  }
}

void WIN_STEXTE() { (void)OpenCodeListEditor(StexteProfile()); }
void WIN_SMEMO() { (void)OpenCodeListEditor(SmemoProfile()); }

}  // namespace juv
