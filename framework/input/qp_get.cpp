#include "framework/input/qp_get.h"

#include <algorithm>
#include <cstdlib>

#include "framework/base/meldung.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/input/input_trace.h"
#include "framework/input/qp_get_controller.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/runtime.h"
#include "platform/os/clock.h"
#include "platform/text/case_1252.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {

namespace gui = plat::gui;

namespace {

constexpr int kCtrlA = 1;
constexpr int kCtrlB = 2;
constexpr int kCtrlC = 3;
constexpr int kQpCtrlD = 4;
constexpr int kCtrlG = 7;
constexpr int kCtrlK = 11;
constexpr int kCtrlN = 14;
constexpr int kCtrlT = 20;
constexpr int kCtrlU = 21;
constexpr int kCtrlV = 22;
constexpr int kCtrlX = 24;
constexpr int kCtrlY = 25;
constexpr int kCtrlZ = 26;
constexpr int kCtrlBackspace = gui::kKeyCtrl + 127;
constexpr int kShiftRight = gui::kKeyShift + gui::kKeyRight;
constexpr int kShiftLeft = gui::kKeyShift + gui::kKeyLeft;
constexpr int kShiftEnd = gui::kKeyShift + gui::kKeyEnd;
constexpr int kShiftHome = gui::kKeyShift + gui::kKeyHome;
constexpr int kShiftDelete = gui::kKeyShift + gui::kKeyDelete;
constexpr int kCtrlLeft = gui::kKeyCtrl + gui::kKeyLeft;
constexpr int kCtrlRight = gui::kKeyCtrl + gui::kKeyRight;

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Trim(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

std::string PadTo(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// Whether `back`, the value an unchanged edit text stands for, lost part of
// `value`. The letter case a picture forces is no loss.
bool TakingBackLoses(const plat::Value& value, const plat::Value& back) {
  if (value.IsChar() && back.IsChar()) {
    return plat::text::Upper1252(value.AsString()) != plat::text::Upper1252(back.AsString());
  }
  return !value.ExactlyEquals(back);
}

bool DaysInMonthOk(int y, int m, int d) {
  return !plat::Date::FromYmd(y, m, d).empty();
}

}  // namespace

std::string QpGet::TraceIndex(gui::Object* control) const {
  return TraceNumber(Controller != nullptr ? Controller->TestGetObjektIndex(control) : 0);
}

plat::Date AddMonths(plat::Date date, int months) {
  if (date.empty()) return date;
  int total = date.year() * 12 + (date.month() - 1) + months;
  const int y = total / 12;
  const int m = total % 12 + 1;
  int d = date.day();
  while (d > 28 && !DaysInMonthOk(y, m, d)) --d;
  return plat::Date::FromYmd(y, m, d);
}

QpGet::QpGet(gui::Object* parent, gui::Object* owner, gui::Point position, gui::Size size,
             gui::Presentation presentation, bool visible)
    : LineEdit(parent, owner, position, size, std::move(presentation), visible) {
  tab_stop = true;
  dGetMinGueltig = plat::Date::FromYmd(1950, 1, 1);
  dGetMaxGueltig = AddMonths(plat::os::Today(), 120);
}

QpGet::~QpGet() = default;

void QpGet::Create() {
  value = data_link(nullptr);
  original = value;
  Get = std::make_unique<InvisibleGet>(
      InvisibleGet::ValueBlock{[this] { return value; },
                               [this](const plat::Value& v) { value = v; }},
      "", Picture);
  setFocus();
  buffer_length = static_cast<int>(Get->buffer().size());
  Get->KillFocus();
  Get->Reset();
  LineEdit::Create();
}

void QpGet::MarkCursor() {
  const int pos = Get->pos();
  SetMarked(gui::InsertMode() ? gui::Marked{pos, pos} : gui::Marked{pos, pos + 1});
}

QpGet& QpGet::SetData(std::optional<plat::Value> new_value) {
  value = new_value ? *new_value : data_link(nullptr);
  original = value;
  SetChanged(false);
  if (Get == nullptr) return *this;
  SetEditBuffer(Get->Format(value));
  if (Get->has_focus()) {
    Get->UpdateBuffer();
    MarkCursor();
  }
  return *this;
}

plat::Value QpGet::GetData(bool reset) {
  if (Get != nullptr && Get->has_focus()) {
    // A text that still shows the value unchanged is not taken back when
    // that would lose part of it: a value its picture cannot show in full
    // (more digits, a longer text) would come back as stars or cut.
    if (Get->buffer() != Get->Format(value) || !TakingBackLoses(value, Get->Unformat())) {
      Get->Assign();
    }
    Get->SetPos(QueryMarked().start);
  }
  value = data_link(&value);
  if (reset) {
    original = value;
    SetChanged(false);
  }
  return value;
}

QpGet& QpGet::Undo() {
  value = original;
  SetChanged(false);
  if (Get->has_focus()) {
    Get->Reset();
    return SetEditBuffer(Get->buffer());
  }
  return SetEditBuffer(Get->Format(value));
}

QpGet& QpGet::SetEditBuffer(const plat::Value& text) {
  if (text.IsChar()) SetText(text.AsString());
  return *this;
}

bool QpGet::Clear() {
  if (Get != nullptr) Get->clear = true;
  LineEdit::Clear();
  return true;
}

QpGet& QpGet::home() {
  const bool keep_clear = Get->clear;
  if (Get->has_focus()) {
    Get->Home();
  } else {
    Get->SetPos(1);
  }
  Get->clear = keep_clear;
  SetFirstChar(Get->pos());
  const int pos = Get->pos();
  gui::Marked marked = gui::InsertMode() ? gui::Marked{pos, pos} : gui::Marked{pos, pos + 1};
  if (Picture && Picture->find('K') != std::string::npos) marked = {1, buffer_length + 1};
  SetMarked(marked);
  return *this;
}

const std::optional<std::string>& QpGet::picture(const plat::Value& new_picture) {
  if (!new_picture.IsChar()) return Picture;
  Picture = new_picture.AsString();
  if (Get != nullptr) {
    Get->SetPicture(Picture);
    Get->Reset();
  }
  return Picture;
}

bool QpGet::postValidate() {
  if (badDate()) {
    // The date typed stays, to be mended where it is wrong, and the user is
    // told why; the stored date is untouched until a good one is typed.
    ShowBadDate(text());
    return false;
  }
  GetData(false);
  if (postBlock) return postBlock(*this);
  return true;
}

bool QpGet::badDate() const {
  if (Get == nullptr || Get->type() != 'D') return false;
  if (Get->has_focus()) {
    if (Get->BadDate()) return true;
    // The runtime's inexact comparison: equal when the buffer begins with
    // the shown text.
    const std::string shown = text();
    return Get->buffer().compare(0, shown.size(), shown) != 0;
  }
  return !value.ExactlyEquals(original) && value.Empty();
}

QpGet& QpGet::JUV_ForceFokus(gui::Object* target) {
  if (Controller != nullptr) Controller->JUV_ForceFokus(target ? target : this, true);
  return *this;
}

QpGet& QpGet::JUV_ForceAutoFokus(gui::Object* target) {
  if (Controller != nullptr) Controller->JUV_ForceFokus(target);
  return *this;
}

void QpGet::setFocus() {
  const int keep = Get->pos() != 0 ? Get->pos() : 1;
  if (!Get->has_focus()) Get->SetFocus();
  Get->SetPos(keep);
  if (Controller != nullptr) {
    InputTrace("********* QpGet:setFocus() auf: " + TraceIndex(this) +
                   " ::Get:Pos = " + TraceNumber(Get->pos()) + " <-----------",
               this);
  }
}

void QpGet::OwnKeyHandling(int key) {
  if (Controller != nullptr && Controller->passed_to_window()) {
    (void)ReplayToWidget(key);
    return;
  }
  DefaultKeyboard(key);
}

void QpGet::TakeBufferIntoValue() {
  if (!Get->has_buffer()) return;
  if (text() != Get->buffer()) {
    SetEditBuffer(Get->type() == 'N' ? RTrim(Get->buffer()) : Get->buffer());
    Get->Assign();
    SetChanged(!value.ExactlyEquals(original));
  }
}

void QpGet::Keyboard(int key) {
  nLastKeyBoardEvent = key;
  if (Get == nullptr) {  // not created yet
    LineEdit::Keyboard(key);
    return;
  }
  const gui::Marked m = QueryMarked();
  int start = m.start;
  int end = m.end;
  InputTrace("QpGet:Keyboard -----> behandelt: " + TraceNumber(key), this);
  if (!Get->has_focus()) {
    InputTrace("QpGet:Keyboard -----> JUV_ForceFokus ----> Self-Count=" + TraceIndex(this), this);
    JUV_ForceFokus(this);
  }
  if (!Get->has_focus()) {
    InputTrace("QpGet:Keyboard -----> ::get hat nicht den Fokus!", this);
    if (Controller != nullptr) (void)Controller->keyboard(key);
    return;
  }
  bool remark = true;
  bool handled = true;
  const bool insert = gui::InsertMode();
  const char type = Get->type();
  FormKeyMembers* form =
      Controller != nullptr ? dynamic_cast<FormKeyMembers*>(Controller->oWindow) : nullptr;

  if (key == '+' && form != nullptr && form->lHandle_Num_Plus_Taste_declared) {
    GetData(false);
    Controller->oWindow->Keyboard(key);
  } else if (key == '-' && lHandle_Num_Minus_Taste.value_or(false) && Controller != nullptr) {
    GetData(false);
    Controller->oWindow->Keyboard(key);
  } else if (key == kShiftRight || key == kShiftLeft) {
    const int limit = buffer_length + 1;
    const auto step = [&](int e) {
      return key == kShiftRight ? std::min(e + 1, limit) : std::max(e - 1, 1);
    };
    end = step(end);
    if (!insert && start == end) {
      start = key == kShiftRight ? start - 1 : start + 1;
      end = step(end);
    }
    SetMarked({start, end});
    Get->SetPos(end < start ? end : end - 1);
    remark = false;
  } else if (key == kShiftEnd) {
    if (type == 'N') Get->ToDecPos();
    Get->End();
    end = buffer_length + 1;
    Get->SetPos(buffer_length);
    SetMarked({start, end});
    remark = false;
  } else if (key == kShiftHome) {
    if (end - start == 1) start = end;
    home();
    end = Get->pos();
    SetMarked({start, end});
    remark = false;
  } else if (key == kCtrlU) {
    Undo();
  } else if (key == kCtrlLeft) {
    SetMarked({Get->pos(), Get->pos()});
    (void)ReplayToWidget(key);
    Get->SetPos(QueryMarked().end);
  } else if (key == kCtrlRight) {
    (void)ReplayToWidget(key);
    Get->SetPos(QueryMarked().end);
  } else if (key == gui::kKeyLeft) {
    InputTrace("QpGet:Keyboard:qpeK_LEFT :pos/Marked1: " + TraceNumber(Get->pos()) + "/" +
                   TraceNumber(start),
               this);
    if (end > start) Get->SetPos(std::min(Get->pos(), start));
    Get->Left();
  } else if (key == gui::kKeyRight) {
    if (start > end) Get->SetPos(std::max(Get->pos(), start - 1));
    Get->Right();
    if (Get->type_out() && type != 'L') Get->SetPos(Get->pos() + 1);
  } else if (key == gui::kKeyHome) {
    home();
  } else if (key == gui::kKeyEnd) {
    if (type == 'N') Get->ToDecPos();
    Get->End();
    SetFirstChar(static_cast<int>(Get->buffer().size()));
    if (insert) Get->SetPos(Get->pos() + 1);
  } else if (key == gui::kKeyInsert) {
    gui::SetInsertMode(!insert);
  } else if (key == kCtrlC) {
    CopyMarked();
    remark = false;
  } else if (!editable) {
    if (Controller != nullptr) handled = Controller->keyboard(key);
  } else if (key == kCtrlV) {
    PasteMarked();
  } else if (key == gui::kKeyBackspace) {
    // A marked text (Ctrl+A, Shift+arrows) goes as a whole, as it does for a
    // typed character; the overwrite cursor alone marks one character.
    if (insert ? start != end : std::abs(end - start) > 1) {
      DeleteMarked();
    } else {
      Get->BackSpace();
    }
  } else if (key == gui::kKeyDelete) {
    if (insert && start == end) SetMarked({start, start + 1});
    DeleteMarked();
  } else if (key == kShiftDelete || key == kCtrlX) {
    CutMarked();
  } else if (key == kCtrlA) {
    SetMarked({1, static_cast<int>(text().size()) + 1});
    return;
  } else if (key == kCtrlG) {
    Upper_Lower_Marked("UPPER");
  } else if (key == kCtrlK) {
    Upper_Lower_Marked("LOWER");
  } else if (key == kCtrlZ) {
    Upper_Lower_Marked("MIX");
  } else if (key == kCtrlB) {
    Namen_Umdrehen("VORNE");
  } else if (key == kCtrlN) {
    Namen_Umdrehen("HINTEN");
  } else if (key == kQpCtrlD) {
    Paste_Date();
  } else if (key == kCtrlT) {
    Get->DelWordRight();
  } else if (key == kCtrlY) {
    Get->DelEnd();
  } else if (key == kCtrlBackspace) {
    Get->DelWordLeft();
  } else if (key >= 32 && key <= 255) {
    const char c = static_cast<char>(key);
    InvisibleGet::Typed typed = InvisibleGet::Typed::kRefused;
    if (type == 'N' && (c == '.' || c == ',')) {
      Get->ToDecPos();
    } else if (insert) {
      if (start != end) DeleteMarked();
      typed = Get->Insert(c);
    } else if (std::abs(end - start) > 1) {
      DeleteMarked();
      typed = Get->Insert(c);
    } else {
      typed = Get->Overstrike(c);
    }
    if (typed == InvisibleGet::Typed::kOutsideCodePage) gui::Tone(kToneFailHz);
    if (typed == InvisibleGet::Typed::kTaken && Get->type_out() && type != 'L') {
      Get->SetPos(Get->pos() + 1);
    }
  } else if (Controller != nullptr) {
    handled = Controller->keyboard(key);
    InputTrace("QpGet:Keyboard -----> durchgereicht an Controller: " + TraceNumber(key), this);
  } else {
    handled = false;
  }

  if (Get->has_buffer()) {
    TakeBufferIntoValue();
    if (remark) MarkCursor();
  }
  if (!handled) OwnKeyHandling(key);
}

void QpGet::SetInputFocus() {
  if (Controller != nullptr) {
    InputTrace("********** QpGet:setInputFocus             selbst = " + TraceIndex(this) +
                   " hat Fokus: " + TraceIndex(gui::AppFocus()),
               this);
  }
  setFocus();
  LineEdit::SetInputFocus();
  // The same text again would put the cursor to the end and lose a marking
  // kept across a window switch.
  if (text() != Get->buffer()) SetEditBuffer(Get->buffer());
  if (Controller == nullptr) return;
  if (value.IsChar() && !value.AsString().empty() && value.AsString()[0] == ' ') {
    SetMarked({1, static_cast<int>(value.AsString().size()) + 1});
  }
  if (mark_all_on_return_) {
    // The edit control drops a marking made while it had no focus.
    SetMarked({1, static_cast<int>(text().size()) + 1});
    mark_all_on_return_ = false;
  }
  Controller->setHome = false;
  SetChanged(!value.ExactlyEquals(original));
  if (auto* form = dynamic_cast<JUVDialog*>(Controller->oWindow); form != nullptr) {
    form->last_input_field = this;
    if (form->MeldeZeile != nullptr) {
      form->MeldeZeile->SetCaption(TipText ? *TipText : std::string());
    }
  }
}

void QpGet::KillInputFocus() {
  InputTrace("********* QpGet:killInputFocus() von: " + TraceIndex(this) +
                 " pos auf 1 gesetzt <-------------------",
             this);
  if (Controller != nullptr && Controller->postValidate(this)) {
    if (Get->has_focus()) {
      if (Get->type() == 'N') {
        Get->ToDecPos();
        SetEditBuffer(RTrim(Get->buffer()));
      }
      Get->KillFocus();
    }
    SetData(value);
    LineEdit::KillInputFocus();
  } else {
    home();
    SetMarked({1, static_cast<int>(text().size()) + 1});
    mark_all_on_return_ = true;
    JUV_ForceFokus(this);
  }
  Get->SetPos(1);
}

void QpGet::LbUp(const plat::Value& at) {
  const auto current = [this] {
    return TraceNumber(Controller != nullptr ? Controller->nCurrent : 0);
  };
  InputTrace("          QpGet:LbUp                      ::nCurrent = " + current(), this);
  if (Controller != nullptr && Controller->thisQp != this) {
    InputTrace("          -JUV_ForceFokus-                 ::nCurrent = " + current(), this);
    JUV_ForceAutoFokus(this);
  }
  if (Get->type() == 'L') {
    LineEdit::LbUp(at);
    home();
    return;
  }
  const gui::Marked m = QueryMarked();
  Get->SetPos(m.start);
  if (m.start == m.end && !gui::InsertMode()) SetMarked({m.start, m.start + 1});
  LineEdit::LbUp(at);
  if (value.IsChar() && Trim(value.AsString()).empty()) {
    SetMarked({1, static_cast<int>(value.AsString().size()) + 1});
  }
}

// ---- context menu and clipboard ----

const std::array<const char*, kContextMenuItems>& QpGet::MenuCaptions() {
  static const std::array<const char*, kContextMenuItems> captions = {
      "Ausschneiden (Strg + X)",
      "Kopieren (Strg + C)",
      "Einfügen (Strg + V)",
      "Alles markieren (Strg + A)",
      "Grossschreibung (Strg + G)",
      "Kleinschreibung (Strg + K)",
      "Gross-/Kleinschreibung (Strg + Z)",
      "Vorname Name -> Name, Vorname (Strg + B)",
      "Name, Vorname -> Vorname Name (Strg + N)",
  };
  return captions;
}

void QpGet::RbDown(const plat::Value& at) {
  if (Controller != nullptr && Controller->thisQp != this) JUV_ForceAutoFokus(this);
  LineEdit::RbDown(at);
}

void QpGet::RbUp(const plat::Value& at) {
  if (!HasInputFocus()) return;
  const std::array<bool, kContextMenuItems> open = enableMenuItems();
  // One menu at a time; made for the field that opens it.
  gui::Menu menu(this);
  menu.SetCaption("QpGet Popup");
  for (int i = 0; i < kContextMenuItems; ++i) {
    const int item = menu.AddItem(MenuCaptions()[i]);
    menu.SetItemEnabled(item, open[i]);
  }
  menu.Create();
  gui::Point where;
  if (at.IsArray() && at.AsArray().size() >= 2) {
    where = {static_cast<int>(at.AsArray()[0].AsNumber()),
             static_cast<int>(at.AsArray()[1].AsNumber())};
  }
  const int chosen = menu.Popup(this, where);
  if (chosen > 0) itemSelected(chosen);
}

std::array<bool, kContextMenuItems> QpGet::enableMenuItems() {
  std::array<bool, kContextMenuItems> open;
  open.fill(true);
  const plat::Value v = GetData();
  const gui::Marked m = QueryMarked();
  if (m.start == m.end) open[0] = open[1] = false;
  if (!v.IsChar()) {
    for (int i = 4; i < 9; ++i) open[i] = false;
  }
  if (std::abs(m.end - m.start) == static_cast<int>(text().size())) open[3] = false;
  if (!gui::ClipboardText()) open[2] = false;
  return open;
}

QpGet& QpGet::itemSelected(int item) {
  bool replaced = false;
  switch (item) {
    case 1: CutMarked(); break;
    case 2: CopyMarked(); break;
    case 3: PasteMarked(); break;
    case 4: SetMarked({1, static_cast<int>(text().size()) + 1}); break;
    case 5: Upper_Lower_Marked("UPPER"); replaced = true; break;
    case 6: Upper_Lower_Marked("LOWER"); replaced = true; break;
    case 7: Upper_Lower_Marked("MIX"); replaced = true; break;
    case 8: Namen_Umdrehen("VORNE"); replaced = true; break;
    case 9: Namen_Umdrehen("HINTEN"); replaced = true; break;
    default: break;
  }
  if (!replaced && text() != Get->buffer()) {
    SetEditBuffer(Get->type() == 'N' ? RTrim(Get->buffer()) : Get->buffer());
    if (Get->has_buffer()) {
      Get->Assign();
    } else {
      gui::Tone(kToneNoTextHz);
      gui::Pause(20);
      gui::Tone(kToneNoTextHz);
    }
    SetChanged(!value.ExactlyEquals(original));
  }
  return *this;
}

QpGet& QpGet::CutMarked() {
  CopyMarked();
  return DeleteMarked();
}

QpGet& QpGet::DeleteMarked() {
  const gui::Marked m = QueryMarked();
  const int n = std::abs(m.end - m.start);
  if (n == 1) {
    Get->Delete();
  } else if (n > 1) {
    Get->SetPos(std::max(m.start, m.end));
    for (int i = 0; i < n; ++i) Get->BackSpace();
  }
  return *this;
}

void QpGet::PasteText(const std::string& text, bool check_length) {
  const gui::Marked m = QueryMarked();
  DeleteMarked();
  Get->SetPos(std::min(m.start, m.end));
  const int distance = std::abs(m.end - m.start);
  const int length = static_cast<int>(text.size());
  const int count = distance <= 1 ? length : std::min(length, distance);
  for (int i = 0; i < count; ++i) (void)Get->Insert(text[i]);
  if (check_length && gui::InsertMode() && std::max(m.start, m.end) + count > buffer_length) {
    Get->SetPos(1);
  }
}

QpGet& QpGet::PasteMarked() {
  const std::optional<std::string> clip = gui::ClipboardText();
  if (!clip) {
    gui::Tone(kToneFailHz);
    return *this;
  }
  // One line: a line end of any kind and every other control character
  // becomes "|".
  std::string line;
  const std::string& t = *clip;
  for (size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
      line += '|';
      ++i;
    } else if (c < 32 || c == 127) {
      line += '|';
    } else {
      line += t[i];
    }
  }
  PasteText(line, true);
  return *this;
}

QpGet& QpGet::Paste_Date() {
  PasteText("[" + plat::xbase::Transform(plat::os::Today(), "@D") + "]", false);
  return *this;
}

QpGet& QpGet::Upper_Lower_Marked(std::string_view mode) {
  const gui::Marked m = QueryMarked();
  const plat::Value v = GetData();
  if (!v.IsChar()) return *this;
  if (Picture && Picture->find('!') != std::string::npos) return *this;
  int start = m.start;
  int end = m.end;
  if (end < start) std::swap(start, end);
  const std::string& old = v.AsString();
  int n = end - start;
  if (start == end) {
    start = 1;
    end = static_cast<int>(old.size());
    n = end;
  } else {
    end = end - 1;
  }
  if (n <= 0) return *this;
  std::string out = old;
  for (int p = start; p <= end && p <= static_cast<int>(out.size()); ++p) {
    char& c = out[p - 1];
    if (mode == "UPPER") {
      c = plat::text::UpperByte1252(c);
    } else if (mode == "LOWER") {
      c = plat::text::LowerByte1252(c);
    } else if (mode == "MIX") {
      const bool initial = p == start || (p >= 2 && old[p - 2] == ' ');
      c = initial ? plat::text::UpperByte1252(c) : plat::text::LowerByte1252(c);
    }
  }
  SetData(out);
  return *this;
}

QpGet& QpGet::Namen_Umdrehen(std::string_view direction) {
  const plat::Value v = GetData();
  if (!v.IsChar()) return *this;
  const std::string t = Trim(v.AsString());
  const size_t w = v.AsString().size();
  std::optional<std::string> turned;
  if (direction == "VORNE") {
    const size_t blank = t.rfind(' ');
    if (t.find(',') == std::string::npos && blank != std::string::npos) {
      turned = t.substr(blank + 1) + ", " + t.substr(0, blank);
    }
  } else if (direction == "HINTEN") {
    const size_t comma = t.find(',');
    if (comma != std::string::npos && t.find(',', comma + 1) == std::string::npos) {
      turned = Trim(t.substr(comma + 1)) + " " + Trim(t.substr(0, comma));
    }
  }
  if (!turned) return *this;
  const std::string padded = PadTo(*turned, w);
  SetData(padded);
  return *this;
}

void ShowBadDate(std::string_view typed) {
  MELDUNG({.lines = {"Kein gültiges Datum: " + plat::xbase::AllTrim(typed)},
           .picture = kPictureWarning});
}

}  // namespace juv
