#include "util/accounts/konto_ansprechpartner.h"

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
#include "framework/business/accounts/contact_memo.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/qp_get.h"
#include "framework/util/starters.h"
#include "framework/windows/win_close.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"
#include "platform/gui/static_control.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/accounts/contact_memo_view.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;
using plat::xbase::AllTrim;

constexpr int kRows = kMemoContacts * kMemoContactFields;
constexpr int kLineHeight = 17;
constexpr int kButtonWidth = 100;
constexpr int kButtonGap = 20;
constexpr int kXButtonWidth = 18;
constexpr std::array<int, 4> kDisplayLengths = {20, 15, 18, 30};
constexpr std::array<int, 4> kColumnGaps = {0, 10, 10, 27};  // before each column

std::unique_ptr<KUNDE_Ansprechpartner_JUVGetDialog>& Made() {
  static std::unique_ptr<KUNDE_Ansprechpartner_JUVGetDialog> made;
  return made;
}

bool CountsAs(std::string_view mode, std::string_view word) {
  return mode.substr(0, word.size()) == word;
}

plat::table::WorkArea* KontoAnsprechpartnerArea(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

// The x of each column: name at 10, each next one after the width of the one
// before and its gap.
std::array<int, 4> Columns(const std::array<int, 4>& lengths) {
  const double points = PublicVars().StdFontPoints;
  std::array<int, 4> x{};
  x[0] = 10;
  for (size_t i = 1; i < x.size(); ++i) {
    x[i] = static_cast<int>(x[i - 1] + lengths[i - 1] * points + kColumnGaps[i]);
  }
  return x;
}

// The form's column widths in characters, widened (up to twice) where a
// stored value would be cut by its field in the program's font
// ("Geschäftsführung" in a field of 15 characters of StdFontPoints each).
std::array<int, 4> DisplayLengths(std::string_view memo) {
  const PublicVariables& publics = PublicVars();
  std::array<int, 4> lengths = kDisplayLengths;
  if (publics.StdFontPoints <= 0 || publics.SizeFaktor <= 0) return lengths;
  for (const ContactRow& row : Get_Ansprechpartner_Array_aus_MEMO(memo)) {
    const std::array<const std::string*, 4> values = {&row.name, &row.funktion, &row.telefon,
                                                      &row.email};
    for (size_t i = 0; i < values.size(); ++i) {
      const int pixels = plat::gui::FieldWidthForText(publics.JUVFont, *values[i]);
      // One design unit more than the scaled width needs: scaling truncates.
      const double design = pixels / publics.SizeFaktor + 1;
      const int needed = static_cast<int>(std::ceil(design / publics.StdFontPoints));
      // A value beyond twice the column scrolls in its field, from its start.
      lengths[i] = std::clamp(needed, lengths[i], 2 * kDisplayLengths[i]);
    }
  }
  return lengths;
}

std::string MemoOf(plat::table::WorkArea* account) {
  if (account == nullptr || account->eof()) return {};
  plat::Result<Value> v = account->Get("APARTNER");
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

}  // namespace

KUNDE_Ansprechpartner_JUVGetDialog::KUNDE_Ansprechpartner_JUVGetDialog(
    Object* parent, Object* owner, std::optional<Point> position, std::optional<Size> size)
    : JUVGetDialog(parent, owner, position, size, {}, true) {
  EditMode = "READ";
  Check_Is_Changed = [this] { return Geaendert(); };
  Dlg_Save = [this] {
    closing_ = true;
    const bool saved = Datensatz_Speichern();
    closing_ = false;
    return saved;
  };
}

std::string KUNDE_Ansprechpartner_JUVGetDialog::StoredMemo() const {
  return MemoOf(KontoAnsprechpartnerArea(cXKUND_Alias));
}

bool KUNDE_Ansprechpartner_JUVGetDialog::OnRecord() const {
  plat::table::WorkArea* area = KontoAnsprechpartnerArea(cXKUND_Alias);
  return area != nullptr && !area->eof();
}

void KUNDE_Ansprechpartner_JUVGetDialog::Create() {
  // No stored value may be cut by its field.
  const std::array<int, 4> widths = ContactFieldWidths(StoredMemo());
  nLEN_Name = widths[0];
  nLEN_Funktion = widths[1];
  nLEN_Telefon = widths[2];
  nLEN_EMail = widths[3];
  JUVGetDialog::Create();
  Def_Eingabe();
  JUV_MASKE(this, &cargo);
  Def_Buttons();
  Def_Statics();
  InitShortCuts(this);
  JUV_FRAME_DRAW(drawing_area(), 3, 15, nFensterBreite - 11, yStartPos + 19, 1);
  JUV_FRAME_DRAW(drawing_area(), 3, 15, nFensterBreite - 11, 37, 1);
}

void KUNDE_Ansprechpartner_JUVGetDialog::Def_Eingabe() {
  const std::array<int, 4> x = Columns(display_lengths);
  const std::array<int, 4> widths = {nLEN_Name, nLEN_Funktion, nLEN_Telefon, nLEN_EMail};
  cargo.clear();
  for (int k = 1; k <= kMemoContacts; ++k) {
    for (int f = 0; f < kMemoContactFields; ++f) {
      const int n = 4 * (k - 1) + f + 1;
      MaskRow row;
      row.value = Value(std::string(static_cast<size_t>(widths[static_cast<size_t>(f)]), ' '));
      row.x = x[static_cast<size_t>(f)];
      row.y = yStartPos - kLineHeight * k;
      row.length = display_lengths[static_cast<size_t>(f)];
      row.picture = Value("");
      row.label = Value("");
      row.label_width = 0;
      row.enabled = false;
      row.action = [this, n] { return Check_Input(n); };
      row.fixed_pitch = false;
      row.tip = Value("");
      cargo.push_back(std::move(row));
    }
  }
}

void KUNDE_Ansprechpartner_JUVGetDialog::Def_Statics() {
  static constexpr std::array<const char*, 4> kHeadings = {"Name", "Funktion", "Telefon", "E-Mail"};
  const std::array<int, 4> x = Columns(display_lengths);
  const double points = PublicVars().StdFontPoints;
  for (size_t i = 0; i < kHeadings.size(); ++i) {
    auto* heading =
        new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x[i]), SizeBlock(yStartPos)},
                         {SizeBlock(display_lengths[i] * points), SizeBlock(kLineHeight)});
    heading->options = plat::gui::kTextBottom;
    heading->SetCaption(Value(kHeadings[i]));
    heading->Create();
    heading->SetColorFG(plat::gui::kColorDarkRed);
    (void)heading->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
    heading->Show();
  }
}

void KUNDE_Ansprechpartner_JUVGetDialog::Def_Buttons() {
  struct Push {
    const char* caption;
    const char* tip;
    std::function<void()> action;
    std::array<int, 2> pair;
  };
  const std::array<Push, 3> pushes = {{
      {"~Bearbeiten", "", [this] { Datensatz_Bearbeiten(); }, {1, 0}},
      {"~Speichern", "", [this] { (void)Datensatz_Speichern(); }, {0, 1}},
      {"~Abbruch",
       "Änderungen verwerfen",
       [this] { plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this); },
       {1, 1}},
  }};
  double x = nFensterBreite / 2.0 - 1.5 * kButtonWidth - kButtonGap;
  for (const Push& p : pushes) {
    auto* button = new JUVPushButton(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(17)},
                                     {SizeBlock(kButtonWidth), SizeBlock(kLineHeight)});
    button->SetCaption(Value(p.caption));
    button->TipText = Value(p.tip);
    button->tab_stop = true;
    button->Create();
    button->Show();
    button->SetSlot(plat::gui::Slot::kActivate,
                    [action = p.action](const Value&, const Value&, Object*) {
                      action();
                      return Value();
                    });
    JUV_PushButtons.push_back(button);
    button_pairs.push_back(p.pair);
    x += kButtonWidth + kButtonGap;
  }
  const int icon_plus = static_cast<int>(PublicVars().IconPlus);
  const auto beside = [&](int row, int picture, const char* tip, std::function<void()> action) {
    const MaskRow& r = cargo.at(static_cast<size_t>(row - 1));
    JUVPushButton* button = JUV_XBUTTON(
        this, {.field = {static_cast<int>(r.x.AsNumber()), static_cast<int>(r.y.AsNumber())},
               .length = r.length.AsNumber(),
               .caption = Value(picture + icon_plus),
               .tip = tip,
               .activate = std::move(action),
               .fixed_pitch = false,
               .number = 1});
    JUV_PushButtons.push_back(button);
    button_pairs.push_back({1, 1});
  };
  for (int k = 1; k <= kMemoContacts; ++k) {
    beside(4 * k, plat::gui::kPictureMail, "Sende eMail", [this, k] { SendMail(k); });
  }
  for (int k = 1; k <= kMemoContacts; ++k) {
    beside(4 * k - 1, plat::gui::kPictureDial, "Nummer wählen", [this, k] { Dial(k); });
  }
}

void KUNDE_Ansprechpartner_JUVGetDialog::Fill_Cargo() {
  loaded_memo_ = StoredMemo();
  const std::vector<ContactRow> contacts = Get_Ansprechpartner_Array_aus_MEMO(loaded_memo_);
  const std::array<int, 4> widths = {nLEN_Name, nLEN_Funktion, nLEN_Telefon, nLEN_EMail};
  for (int k = 1; k <= kMemoContacts; ++k) {
    const ContactRow blank;
    const ContactRow& c =
        static_cast<size_t>(k) <= contacts.size() ? contacts[static_cast<size_t>(k - 1)] : blank;
    const std::array<const std::string*, 4> values = {&c.name, &c.funktion, &c.telefon, &c.email};
    for (int f = 0; f < kMemoContactFields; ++f) {
      MaskRow& row = cargo.at(static_cast<size_t>(4 * (k - 1) + f));
      row.value =
          Value(plat::xbase::PadR(*values[static_cast<size_t>(f)], widths[static_cast<size_t>(f)]));
      // Fields are wider than they show: the start of a value is what counts.
      if (auto* field = dynamic_cast<QpGet*>(row.control)) {
        field->SetData();
        field->SetMarked({1, 1});
      }
    }
  }
}

void KUNDE_Ansprechpartner_JUVGetDialog::JUV_Enable() {
  const bool reading = CountsAs(EditMode, "READ");
  const bool on_record = OnRecord();
  for (const MaskRow& row : cargo) {
    if (row.control == nullptr) continue;
    if (!reading && on_record) {
      row.control->Enable();
    } else {
      row.control->Disable();
    }
  }
  for (size_t i = 0; i < JUV_PushButtons.size(); ++i) {
    bool on = button_pairs[i][reading ? 0 : 1] == 1;
    // Without a record there is nothing to edit or save.
    if (i < 2 && !on_record) on = false;
    if (on) {
      JUV_PushButtons[i]->Enable();
    } else {
      JUV_PushButtons[i]->Disable();
    }
  }
}

std::vector<std::string> KUNDE_Ansprechpartner_JUVGetDialog::FieldValues() {
  std::vector<std::string> values;
  for (MaskRow& row : cargo) {
    if (auto* field = dynamic_cast<QpGet*>(row.control)) (void)field->GetData(false);
    values.push_back(row.value.IsChar() ? row.value.AsString() : std::string());
  }
  return values;
}

bool KUNDE_Ansprechpartner_JUVGetDialog::Check_Input(int row) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(Value(""));
  if (plat::gui::LastAppEvent().code == plat::gui::kEventClose) return true;
  if (row % kMemoContactFields == 0) {
    const MaskRow& r = cargo.at(static_cast<size_t>(row - 1));
    const std::string value = r.value.IsChar() ? AllTrim(r.value.AsString()) : std::string();
    if (!value.empty() &&
        (value.find('@') == std::string::npos || value.find('.') == std::string::npos)) {
      MsgBox("Eine E-Mail-Adresse muss '@' und einen Punkt enthalten!");
    }
  }
  return true;
}

bool KUNDE_Ansprechpartner_JUVGetDialog::Geaendert() {
  const std::vector<std::string> values = FieldValues();
  return Make_AP_MEMO_aus_Cargo(values) != StoredMemo();
}

void KUNDE_Ansprechpartner_JUVGetDialog::Datensatz_Bearbeiten() {
  plat::table::WorkArea* area = KontoAnsprechpartnerArea(cXKUND_Alias);
  if (area == nullptr || area->eof()) return;
  const bool held_before = area->record_locked(area->recno());
  if (!SATZSPERRE(cXKUND_Alias)) {
    MELDUNG({.lines = {"Konflikt SatzSperre(" + cXKUND_Alias + ")!",
                       "Der Datensatz wird gerade bearbeitet, bitte versuchen",
                       "Sie es später noch einmal..."},
             .picture = kPictureWarning});
    return;
  }
  // The lock has read the record again. Contacts saved at another
  // workstation since the fields were filled are what is edited now;
  // otherwise the save would put the old ones back over them.
  const std::string stored = StoredMemo();
  if (stored != loaded_memo_) {
    const std::array<int, 4> needed = ContactFieldWidths(stored);
    if (needed[0] > nLEN_Name || needed[1] > nLEN_Funktion || needed[2] > nLEN_Telefon ||
        needed[3] > nLEN_EMail) {
      if (!held_before) (void)area->Unlock();
      MELDUNG({.lines = {"Die Ansprechpartner wurden inzwischen an einem anderen",
                         "Arbeitsplatz geändert. Bitte öffnen Sie das Fenster neu!"},
               .picture = kPictureWarning});
      return;
    }
    Fill_Cargo();
  }
  if (!held_before) lock_taken_ = true;
  EditMode = "WRITE";
  JUV_Enable();
  if (auto* first = dynamic_cast<QpGet*>(cargo.at(0).control)) first->JUV_ForceFokus(first);
}

bool KUNDE_Ansprechpartner_JUVGetDialog::Datensatz_Speichern() {
  plat::table::WorkArea* area = KontoAnsprechpartnerArea(cXKUND_Alias);
  if (area == nullptr || area->eof()) return false;
  const std::vector<std::string> values = FieldValues();
  const std::string memo = Make_AP_MEMO_aus_Cargo(values);
  // The caller's lock or this window's (both on this alias); otherwise the
  // save takes one, and the close gives it back.
  bool locked_here = false;
  if (!area->record_locked(area->recno()) && !area->file_locked()) {
    if (!SATZSPERRE(cXKUND_Alias)) {
      MELDUNG({.lines = {"Konflikt SatzSperre(" + cXKUND_Alias + ")!",
                         "Der Datensatz wird gerade bearbeitet, bitte versuchen",
                         "Sie es später noch einmal..."},
               .picture = kPictureWarning});
      return false;
    }
    lock_taken_ = true;
    locked_here = true;
  }
  const auto declined = [&] {
    // A lock taken for this save alone goes with it.
    if (locked_here) {
      (void)area->Unlock();
      lock_taken_ = false;
    }
    return false;
  };
  // Edited without a lock: the lock has just read the record again, and
  // contacts saved at another workstation meanwhile would be overwritten.
  if (locked_here && StoredMemo() != loaded_memo_) {
    const int answer =
        MELDUNG({.lines = {"Die Ansprechpartner wurden inzwischen an einem anderen",
                           "Arbeitsplatz geändert. Diese Änderungen gehen beim Speichern verloren.",
                           "Trotzdem speichern?"},
                 .buttons = {{10, "~Ja"}, {kKeyEsc, "~Nein"}},
                 .picture = kPictureWarning});
    if (answer != 10) return declined();
  }
  if (ContactMemoHoldsMore(StoredMemo())) {
    const int answer = MELDUNG({.lines = {"Das Memo enthält weitere Angaben, die beim Speichern "
                                          "verloren gehen.",
                                          "Trotzdem speichern?"},
                                .buttons = {{10, "~Ja"}, {kKeyEsc, "~Nein"}},
                                .picture = kPictureWarning});
    if (answer != 10) return declined();
  }
  (void)plat::table::CurrentTableContext().Select(cXKUND_Alias);
  const MainWindowConfig& main = oMainWindow();
  plat::Status s = area->Put("APARTNER", Value(memo));
  if (s.ok()) s = area->Put("AENDDAT", Value(plat::os::Today()));
  if (s.ok() && area->FieldPosition("PORT_ID")) s = area->Put("PORT_ID", Value(main.PORT_ID));
  if (s.ok() && area->FieldPosition("USER_ID")) {
    // The code, as every other writer stamps it; a name would be cut to a code.
    s = area->Put("USER_ID", Value(AllTrim(main.User_ID).empty() ? main.PORT_ID : main.User_ID));
  }
  if (s.ok()) s = area->Commit();
  if (!s.ok()) {
    MELDUNG({.lines = {"Fehler beim Speichern der Ansprechpartner!", "Bitte Service informieren!"},
             .picture = kPictureError});
    return false;
  }
  if (!closing_) plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this);
  return true;
}

void KUNDE_Ansprechpartner_JUVGetDialog::SendMail(int contact) {
  const MaskRow& row = cargo.at(static_cast<size_t>(4 * contact - 1));
  if (auto* field = dynamic_cast<QpGet*>(row.control)) (void)field->GetData(false);
  const std::string value = row.value.IsChar() ? row.value.AsString() : std::string();
  if (AllTrim(value).empty()) {
    MELDUNG({.lines = {"Keine Adresse eingetragen!"}, .picture = kPictureWarning});
    return;
  }
  (void)JUV_SENDEMAIL(value);
}

void KUNDE_Ansprechpartner_JUVGetDialog::Dial(int contact) {
  const MaskRow& row = cargo.at(static_cast<size_t>(4 * contact - 2));
  if (auto* field = dynamic_cast<QpGet*>(row.control)) (void)field->GetData(false);
  const std::string value = row.value.IsChar() ? row.value.AsString() : std::string();
  if (AllTrim(value).empty()) {
    MELDUNG({.lines = {"Keine Telefonnummer eingetragen!"}, .picture = kPictureError});
    return;
  }
  // Blanks the field pads with would reach the dialler as part of the number.
  (void)JUV_TELEFONANRUF(plat::xbase::Trim(value));
}

void KUNDE_Ansprechpartner_JUVGetDialog::before_JUV_Close() {
  // Only a lock this window took goes; the caller's stays with the caller.
  if (lock_taken_) {
    if (plat::table::WorkArea* area = KontoAnsprechpartnerArea(cXKUND_Alias)) (void)area->Unlock();
    lock_taken_ = false;
  }
  if (oCallWindow != nullptr) {
    oCallWindow->enable();
    oCallWindow->JUV_Enable();
  }
  if (bUpdateAfterChange) bUpdateAfterChange();
  if (oCallWindow != nullptr) oCallWindow->TakeFocus();
}

KUNDE_Ansprechpartner_JUVGetDialog* OpenContactWindow() {
  const std::optional<WindowRow> row = FindWindow(kContactWindowRow);
  if (!row || !IsLiveWindow(row->window)) return nullptr;
  return Made().get();
}

void KONTO_ANSPRECHPARTNER(KontoCallWindow* call_window, std::string_view alias,
                           std::function<void()> after_close) {
  Ampel("ROT", "Erzeuge Fenster...");
  const std::string name(kContactWindowRow);
  const int WinIndex = DefinedWindowIndex(name);
  if (WinIndex == 0) return;
  if (IsLiveWindow(aJUVWindows()[static_cast<size_t>(WinIndex - 1)].window) && Made()) {
    KUNDE_Ansprechpartner_JUVGetDialog* open = Made().get();
    open->SetFrameState(plat::gui::kFrameNormal);
    open->Show();
    (void)plat::gui::SetAppFocus(open);
    Ampel("GRÜN");
    return;
  }
  if (!OEFFNEN(name)) {
    MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster 'KONTO_ANSPRECHPARTNER'",
                       "ist gescheitert!", "Bitte versuchen Sie es später noch einmal!"},
             .picture = kPictureError});
    Ampel("GRÜN");
    return;
  }
  if (call_window != nullptr) call_window->disable();
  // The mail buttons stand right of the e-mail column, whose place follows
  // the font: the window grows where a large font would cut them off.
  plat::table::WorkArea* account = KontoAnsprechpartnerArea(alias);
  const std::array<int, 4> lengths = DisplayLengths(MemoOf(account));
  const int width = std::max(650, Columns(lengths)[3] +
                                      static_cast<int>(lengths[3] * PublicVars().StdFontPoints) +
                                      kXButtonWidth + 14);
  Size size{SizeBlock(width), SizeBlock(264)};
  if (const std::optional<double> plus = FensterPlus()) size.height += static_cast<int>(*plus);
  JUVDialog* main = MainWindowObject();
  Object* parent = main != nullptr ? main->drawing_area() : nullptr;
  Point position{0, 0};
  if (main != nullptr) {
    const Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  Made() = std::make_unique<KUNDE_Ansprechpartner_JUVGetDialog>(parent, nullptr, position, size);
  KUNDE_Ansprechpartner_JUVGetDialog* form = Made().get();
  form->nFensterBreite = width;
  form->display_lengths = lengths;
  (void)SetWindowObject(name, static_cast<plat::gui::Dialog*>(form));
  form->SetIcon(main != nullptr ? main->icon() : plat::gui::kPictureWindowIcon);
  form->SetButtons(false, false);
  std::string konto;
  std::string kurz;
  if (account != nullptr && !account->eof()) {
    plat::Result<Value> k = account->Get("KONTO");
    plat::Result<Value> s = account->Get("KURZ");
    if (k.ok() && k->IsChar()) konto = k->AsString();
    if (s.ok() && s->IsChar()) kurz = AllTrim(s->AsString());
  }
  form->SetTitle(" Ansprechpartner Konto " + konto + " " + kurz);
  form->SetSlot(plat::gui::Slot::kClose, [WinIndex, name](const Value&, const Value&, Object*) {
    (void)JUV_WIN_CLOSE(WinIndex, name);
    return Value();
  });
  form->oCallWindow = call_window;
  form->cXKUND_Alias = std::string(alias);
  form->bUpdateAfterChange = std::move(after_close);
  form->Create();
  form->SetModalState(plat::gui::kModeless);
  form->EditMode = call_window != nullptr ? call_window->CallerEditMode() : "READ";
  form->Show();
  form->GetInit();
  form->Fill_Cargo();
  form->JUV_Enable();
  if (auto* first = dynamic_cast<QpGet*>(form->cargo.at(0).control)) first->JUV_ForceFokus(first);
  Ampel("GRÜN");
}

}  // namespace juv
