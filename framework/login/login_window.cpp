#include "framework/login/login_window.h"

#include <string>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/window_list.h"
#include "framework/login/employees.h"
#include "framework/lookup/juv_dbinfo.h"
#include "platform/gui/buttons.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "platform/gui/pictures.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kFormWidth = 350;  // base units before scaling
constexpr int kFormHeight = 238;
constexpr int kFieldX = 120;
constexpr int kRowStep = 17;
constexpr int kFirstRowY = 185;
constexpr int kPasswordLength = 20;
constexpr int kCodeLength = 3;
constexpr int kSearchButtonSize = 17;
constexpr int kEmployeeListLines = 20;

class LoginWindow : public JUVDialog {
 public:
  LoginWindow(Size size, const LoginFormStart& start)
      : JUVDialog(nullptr, MainWindowObject(), std::nullopt, size) {
    SetTitle(" Tonvera Authentifizierung");
    SetButtons(false, false);
    start_ = start;
  }

  void Build() {
    Create({.size_block = false});
    const int y1 = SizeBlock(kFirstRowY);
    const int y2 = y1 - SizeBlock(kRowStep);
    const int y3 = y2 - SizeBlock(2 * kRowStep + 5);
    const int y4 = y3 - SizeBlock(74);
    const int y5 = y4 - SizeBlock(kRowStep);
    code_ = AddField(y1, "Mitarbeiter:", kCodeLength, false);
    // Trimmed and marked: the first key typed replaces the preset code.
    const std::string preset = plat::xbase::AllTrim(start_.code);
    code_->SetText(preset);
    code_->SetMarked({1, static_cast<int>(preset.size()) + 1});
    search_ = new JUVPushButton(drawing_area(), nullptr, {SizeBlock(kFieldX + 38), y1},
                                {SizeBlock(kSearchButtonSize), SizeBlock(kSearchButtonSize)});
    search_->SetCaption(plat::gui::kPictureSearch + static_cast<int>(PublicVars().IconPlus));
    search_->TipText = std::string("Auswahl Mitarbeiterkennzeichen");
    search_->SetSlot(plat::gui::Slot::kActivate,
                     [this](const plat::Value&, const plat::Value&, Object*) {
                       (void)Mitarbeiter_Auswahl();
                       return plat::Value();
                     });
    search_->Create();
    name_ = AddStatic({SizeBlock(kFieldX + 60), y1}, SizeBlock(200), start_.name_label, 0);
    password_ = AddField(y2, "Passwort:", kPasswordLength, true);
    login_ = AddButton({SizeBlock(8), y2 - SizeBlock(kRowStep + 3)}, "~Anmelden", false);
    change_box_ = new plat::gui::CheckBox(drawing_area(), nullptr, {SizeBlock(10), y3},
                                          {SizeBlock(150), SizeBlock(16)});
    change_box_->Create();
    change_box_->SetCaption("Passwort ändern  ");
    change_box_->SetSlot(plat::gui::Slot::kSelected,
                         [this](const plat::Value&, const plat::Value&, Object*) {
                           ApplyEnabling();
                           plat::gui::SetAppFocus(change_box_->value() != 0 ? fresh_ : password_);
                           return plat::Value();
                         });
    const char* help[] = {"Um Ihr Passwort zu ändern, geben Sie bitte oben Ihr",
                          "aktuelles (altes) Passwort ein. Ihr neues Passwort geben",
                          "Sie unten bitte 2x ein. Um die Änderung zu speichern,",
                          "klicken Sie anschließend bitte auf 'Anmelden und Passwort ändern'."};
    for (int i = 0; i < 4; ++i) {
      AddStatic({SizeBlock(10), y3 - SizeBlock(14 * (i + 1))}, SizeBlock(kFormWidth - 20), help[i],
                plat::gui::kTextCenter | plat::gui::kTextVCenter);
    }
    fresh_ = AddField(y4, "Neues Passwort:", kPasswordLength, true);
    again_ = AddField(y5, "...wiederholen:", kPasswordLength, true);
    change_ = AddButton({SizeBlock(8), y5 - SizeBlock(kRowStep + 3)},
                        "~Anmelden und Passwort ändern", true);
    InitShortCuts(drawing_area());
    ApplyEnabling();
  }

  // The employee list from the code typed so far; a choice fills the code.
  // Answers the chosen record number, 0 when nothing was chosen.
  int Mitarbeiter_Auswahl() {
    JuvDbInfoArgs args;
    args.Datei = "STEXTE";
    args.aFelder = {{.value = "KZ", .start = 1, .length = 3, .heading = "Kz", .picture = "fix"},
                    {.value = "BEZ", .start = 1, .length = 50, .heading = "Bezeichnung"}};
    args.KeyNr = 1;
    args.SKey = "PMT" + plat::xbase::PadR(code_->text(), kCodeLength);
    args.MinKey = "PMT   ";
    args.MaxKey = std::string("PMT\xFE\xFE\xFE");
    args.nZeilen = kEmployeeListLines;
    args.oCallWindow = this;
    const int recno = JUV_DBINFO(args);
    plat::gui::SetAppFocus(code_);  // the picker gave the focus back to the form
    plat::table::WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
    if (recno > 0 && stexte != nullptr && stexte->Goto(static_cast<uint32_t>(recno)).ok()) {
      plat::Result<plat::Value> kz = stexte->Get("KZ");
      if (kz.ok()) code_->SetText(plat::xbase::AllTrim(kz->AsString()));
    }
    name_->SetCaption(EmployeeLabel(code_->text()));
    return recno;
  }

  void Keyboard(int key) override {
    if (key == plat::gui::FunctionKey(3) && plat::gui::AppFocus() == code_) {
      // A choice leaves the field as Return would.
      if (Mitarbeiter_Auswahl() != 0) {
        plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyReturn, {}, code_);
      }
      return;
    }
    if (key == plat::gui::kKeyTab || key == plat::gui::kKeyShiftTab) {
      MoveFocus(key == plat::gui::kKeyTab ? 1 : -1);
      return;
    }
    if (key != plat::gui::kKeyReturn) {
      JUVDialog::Keyboard(key);
      return;
    }
    Object* focus = plat::gui::AppFocus();
    if (focus != nullptr && dynamic_cast<plat::gui::PushButton*>(focus) != nullptr) {
      focus->Activate();
    } else if (focus == code_) {
      name_->SetCaption(EmployeeLabel(code_->text()));
      plat::gui::SetAppFocus(password_);
    } else if (focus == password_ && change_box_->value() == 0) {
      Finish(false);
    } else if (focus == password_) {
      plat::gui::SetAppFocus(fresh_);
    } else if (focus == fresh_) {
      plat::gui::SetAppFocus(again_);
    } else if (focus == again_) {
      Finish(true);
    }
  }

  std::optional<LoginInput> Run() {
    using namespace plat::gui;
    SetModalState(kApplicationModal);
    Show();
    ToFront();
    SetAppFocus(start_.start_row == 2 ? password_ : code_);
    while (!done_) {
      const Event e = AppEvent();
      Dispatch(e);
      if (e.code == kEventClose && e.target == this) break;
    }
    SetModalState(kModeless);
    Hide();
    return result_;
  }

 private:
  plat::gui::LineEdit* AddField(int y, const char* label, int length, bool hidden) {
    AddStatic({SizeBlock(10), y}, SizeBlock(kFieldX - 15), label,
              plat::gui::kTextRight | plat::gui::kTextVCenter);
    auto* field = new plat::gui::LineEdit(drawing_area(), nullptr, {SizeBlock(kFieldX), y},
                                          {SizeBlock(12 + 8 * length), SizeBlock(17)});
    field->buffer_length = length;
    field->unreadable = hidden;
    field->Create();
    return field;
  }

  STD_QpStatic* AddStatic(Point at, int width, const std::string& text, int options) {
    auto* line = new STD_QpStatic(drawing_area(), nullptr, at, {width, SizeBlock(14)});
    line->options = options;
    line->Create();
    line->SetCaption(text);
    return line;
  }

  JUVPushButton* AddButton(Point at, const char* caption, bool change) {
    auto* button =
        new JUVPushButton(drawing_area(), nullptr, at, {SizeBlock(kFormWidth - 20), SizeBlock(17)});
    button->SetCaption(caption);
    button->SetSlot(plat::gui::Slot::kActivate,
                    [this, change](const plat::Value&, const plat::Value&, Object*) {
                      Finish(change);
                      return plat::Value();
                    });
    button->Create();
    return button;
  }

  // Tab order: the rows from top to bottom, then the usable button.
  void MoveFocus(int step) {
    const std::vector<Object*> order = {code_,  password_, login_, change_box_,
                                        fresh_, again_,    change_};
    Object* focus = plat::gui::AppFocus();
    size_t at = 0;
    while (at < order.size() && order[at] != focus) ++at;
    const int n = static_cast<int>(order.size());
    int next = at < order.size() ? static_cast<int>(at) : 0;
    for (int i = 0; i < n; ++i) {
      next = (next + step + n) % n;
      if (order[static_cast<size_t>(next)]->enabled()) break;
    }
    plat::gui::SetAppFocus(order[static_cast<size_t>(next)]);
  }

  // The change rows and their button only while the box is ticked.
  void ApplyEnabling() {
    const bool change = change_box_->value() != 0;
    for (Object* o : std::vector<Object*>{fresh_, again_, change_}) {
      if (change)
        o->Enable();
      else
        o->Disable();
    }
    if (change)
      login_->Disable();
    else
      login_->Enable();
  }

  void Finish(bool change) {
    result_ = LoginInput{code_->text(), password_->text(), change,
                         change ? fresh_->text() : std::string(),
                         change ? again_->text() : std::string()};
    done_ = true;
  }

  LoginFormStart start_;
  plat::gui::LineEdit* code_ = nullptr;  // owned by the drawing area, as all controls
  plat::gui::LineEdit* password_ = nullptr;
  plat::gui::LineEdit* fresh_ = nullptr;
  plat::gui::LineEdit* again_ = nullptr;
  plat::gui::CheckBox* change_box_ = nullptr;
  STD_QpStatic* name_ = nullptr;
  JUVPushButton* search_ = nullptr;
  JUVPushButton* login_ = nullptr;
  JUVPushButton* change_ = nullptr;
  bool done_ = false;
  std::optional<LoginInput> result_;
};

}  // namespace

std::optional<LoginInput> RunLoginWindow(const LoginFormStart& start) {
  double height = kFormHeight;
  plat::Value plus;
  if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) height += plus.AsNumber();
  DisabledApplication disabled;
  LoginWindow window({SizeBlock(kFormWidth), SizeBlock(height)}, start);
  window.Build();
  std::optional<LoginInput> input = window.Run();
  window.Destroy();
  return input;
}

void InstallLoginWindow() { SetLoginForm(RunLoginWindow); }

}  // namespace juv
