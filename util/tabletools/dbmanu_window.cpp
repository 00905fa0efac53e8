#include "util/tabletools/dbmanu_window.h"

#include <functional>
#include <string>

#include "framework/access/parameter_files.h"
#include "framework/base/busy_light.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/qp_get.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/dbmanu_fields.h"
#include "util/tabletools/dbmanu_operation.h"
#include "util/tabletools/dbmanu_search.h"
#include "util/tabletools/tool_window_place.h"

namespace juv::dbmanu {
namespace {

namespace gui = plat::gui;
using plat::xbase::PadR;

constexpr int kDbmanuWindowRowX = 70;
constexpr int kDbmanuWindowLabelWidth = 60;
constexpr int kDbmanuWindowDisplayWidth = 50;
constexpr int kRecordLength = 8;
constexpr int kLine = 17;
constexpr std::array<int, 3> kOpen = {0, 1, 1};
constexpr std::array<int, 3> kClosed = {1, 0, 0};
constexpr std::array<int, 3> kExclusive = {0, 0, 1};
constexpr std::array<int, 3> kShared = {0, 1, 0};

QpGet* DbmanuWindowInput(U_DBMANU_JUVGetDialog& form, int row) {
  if (row < 1 || static_cast<size_t>(row) > form.rows.size()) return nullptr;
  return dynamic_cast<QpGet*>(form.rows[row - 1].control);
}

STD_QpStatic* MakeStatic(gui::Object* area, int x, int y, int w, int h, int options,
                         const std::string& caption = {}) {
  auto* label =
      new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)}, {SizeBlock(w), SizeBlock(h)});
  label->type = gui::kStaticText;
  label->options = options;
  label->Create();
  if (!caption.empty()) label->SetCaption(caption);
  return label;
}

constexpr int kLeft = gui::kTextVCenter;
constexpr int kRight = gui::kTextRight | gui::kTextVCenter;

// Runs an editor function on the form: the fields' values in, the state out.
void Run(U_DBMANU_JUVGetDialog& form, const std::function<void(DbManuState&)>& work) {
  TakeInputs(form);
  work(form.state);
  ShowState(form);
}

// The check when field `row` is left; nothing is checked while the window
// closes.
bool Leave(U_DBMANU_JUVGetDialog& form, int row) {
  const gui::Event& last = gui::LastAppEvent();
  if (last.code == gui::kEventClose && last.target == &form) return true;
  Run(form, [row](DbManuState& s) { (void)Check_Input(s, row); });
  return true;
}

void Def_Eingabe(U_DBMANU_JUVGetDialog& form) {
  MaskRow path;
  path.value = PadR(ProposedPath(form.state), kPathLength);
  path.x = kDbmanuWindowRowX;
  path.y = form.nYpos;
  path.length = kPathLength;
  path.picture = std::string();
  path.label = std::string("Datei:");
  path.label_width = kDbmanuWindowLabelWidth;
  path.enabled = true;
  path.fixed_pitch = false;
  path.tip = std::string("Eingabe Pfad  ( F3: Suchen, F4: Vorschlagsliste )");
  path.positions = 16;
  path.display_width = kDbmanuWindowDisplayWidth;
  path.action = [&form] { return Leave(form, 1); };
  form.rows.push_back(std::move(path));

  MaskRow record;
  record.value = 0;
  record.x = kDbmanuWindowRowX;
  record.y = form.nYpos - 2 * kLine - 25;
  record.length = kRecordLength;
  record.picture = std::string("9999,999");
  record.label = std::string("Satz Nr.:");
  record.label_width = kDbmanuWindowLabelWidth;
  record.enabled = false;
  record.fixed_pitch = true;
  record.tip = std::string("Eingabe Satznummer  ( F3: Suchen )");
  record.action = [&form] { return Leave(form, 2); };

  form.rows.push_back(std::move(record));
}

void Def_Statics(U_DBMANU_JUVGetDialog& form) {
  gui::Object* area = form.drawing_area();
  const PublicVariables& pv = PublicVars();
  const int y1 = form.nYpos;
  const int y2 = y1 - 2 * kLine - 25;
  form.oUeberschrift = MakeStatic(area, 10, y1 + 21, 590, 30, gui::kTextRight | gui::kTextBottom);
  form.oUeberschrift->SetColorFG(gui::kColorDarkRed);
  (void)form.oUeberschrift->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(pv.JUVFont, 2)));

  const int yt = y1 - kLine;
  const auto value = [&](int x, int w, int options) {
    STD_QpStatic* v = MakeStatic(area, x, yt, w, kLine, options);
    (void)v->SetFontCompoundName(BoldFont(pv.JUVFont));
    form.JUV_Statics.push_back(v);
  };
  // Labels grow to the left, away from what they name, where the font
  // needs it: their right edges stay.
  MakeStatic(area, kDbmanuWindowRowX - 60, yt, 55, kLine, kRight, "Schlüssel:");
  value(kDbmanuWindowRowX, 15, kRight);
  MakeStatic(area, kDbmanuWindowRowX + 35, yt, 35, kLine, kRight, "Größe:");
  value(kDbmanuWindowRowX + 75, 80, kRight);
  MakeStatic(area, kDbmanuWindowRowX + 160, yt, 35, kLine, kLeft, "Bytes");
  value(kDbmanuWindowRowX + 205, 55, kRight);
  MakeStatic(area, kDbmanuWindowRowX + 265, yt, 35, kLine, kLeft, "Sätze");
  MakeStatic(area, kDbmanuWindowRowX + 325, yt, 35, kLine, kRight, "Felder:");
  value(kDbmanuWindowRowX + 365, 30, kLeft);

  const int xs = kDbmanuWindowRowX + static_cast<int>(kRecordLength * pv.FixFontPoints) + 25;
  STD_QpStatic* status = MakeStatic(area, xs, y2, 50, kLine, kLeft);
  (void)status->SetFontCompoundName(BoldFont(pv.JUVFont));
  form.JUV_Statics.push_back(status);
  MakeStatic(area, xs + 50, y2, 30, kLine, kRight, "Key:");
  STD_QpStatic* key = MakeStatic(area, xs + 85, y2, 250, kLine, kLeft);
  // The fixed-pitch font at its own size: at half of it ("4.Courier") the
  // key could not be read.
  (void)key->SetFontCompoundName(BoldFont(pv.JUV_Font_Fix));
  form.JUV_Statics.push_back(key);

  const int yh = y2 - 25;
  MakeStatic(area, 5, yh, 20, kLine, kRight, "Nr");
  MakeStatic(area, 27, yh, 20, kLine, kRight, "Typ");
  MakeStatic(area, 49, yh, 20, kLine, kRight, "Len");
  MakeStatic(area, 71, yh, 20, kLine, kRight, "Nk");
  MakeStatic(area, 93, yh, 80, kLine, kLeft, "Name");
  MakeStatic(area, 178, yh, 90, kLine, kLeft, "Inhalt");
  MakeStatic(area, 273, yh, 95, kLine, kRight, "Felder:");
  form.nXposFeldScrollButtons = 273 + 95 + 5;

  form.nFirstFeldStatic = static_cast<int>(form.JUV_Statics.size()) + 1;
  for (int i = 1; i <= kGridRows; ++i) {
    const int y = yh - kLine * i;
    for (int x : {5, 27, 49, 71})
      form.JUV_Statics.push_back(MakeStatic(area, x, y, 20, kLine, kRight));
    auto* button = new JUVPushButton(area, nullptr, {SizeBlock(93), SizeBlock(y)},
                                     {SizeBlock(80), SizeBlock(kLine)});
    button->tab_stop = false;
    button->TipText = "Feldinhalt bearbeiten";
    button->SetSlot(gui::Slot::kActivate,
                    [&form, i](const plat::Value&, const plat::Value&, gui::Object*) {
                      Run(form, [i](DbManuState& s) { Feld_Manipulation(s, i); });
                      return plat::Value();
                    });
    button->Create();
    button->Hide();
    form.aFeldButtons.push_back(button);
    STD_QpStatic* content = MakeStatic(area, 178, y, 325, kLine, kLeft);
    (void)content->SetFontCompoundName(BoldFont(pv.JUVFont));
    form.JUV_Statics.push_back(content);
  }
}

void AddButton(U_DBMANU_JUVGetDialog& form, int x, int y, int w, int h, const plat::Value& caption,
               const char* tip, bool tab_stop, std::array<int, 3> flags,
               std::function<void(DbManuState&)> action) {
  auto* button = new JUVPushButton(form.drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                                   {SizeBlock(w), SizeBlock(h)});
  button->tab_stop = tab_stop;
  button->SetCaption(caption);
  button->TipText = tip;
  button->Create();
  button->Show();
  button->SetSlot(gui::Slot::kActivate,
                  [&form, action](const plat::Value&, const plat::Value&, gui::Object*) {
                    Run(form, action);
                    return plat::Value();
                  });
  form.JUV_PushButtons.push_back(button);
  form.button_flags.push_back(flags);
}

void Def_Buttons(U_DBMANU_JUVGetDialog& form) {
  const PublicVariables& pv = PublicVars();
  const int y1 = form.nYpos;
  const int y2 = y1 - 2 * kLine - 25;
  const auto picture = [&](int number) { return plat::Value(number + pv.IconPlus); };

  const struct {
    int picture;
    const char* tip;
    const char* action;
  } paging[] = {
      {2007, "Feldanzeige: Anfang", "ANFANG"},
      {2006, "Feldanzeige: Seite zurück", "SEITEZURÜCK"},
      {2005, "Feldanzeige: zurück", "ZURÜCK"},
      {2008, "Feldanzeige: vorwärts", "VOR"},
      {2009, "Feldanzeige: Seite vorwärts", "SEITEVOR"},
      {2010, "Feldanzeige: Ende", "ENDE"},
  };
  for (int i = 0; i < 6; ++i) {
    const std::string action = paging[i].action;
    AddButton(form, form.nXposFeldScrollButtons + 17 * i, y2 - 25, 17, 17,
              picture(paging[i].picture), paging[i].tip, false, kOpen,
              [action](DbManuState& s) { Feld_Anzeige(s, action); });
  }

  MakeStatic(form.drawing_area(), 500, 41, 95, 17, kRight, "Datensatzzeiger:");
  const struct {
    int picture;
    const char* tip;
    const char* action;
  } moves[] = {
      {2007, "Erster Datensatz  (Alt + Seite nach oben)", "ANFANG"},
      {2005, "Datensatz zurück (Alt + Cursor nach links)", "ZURÜCK"},
      {2008, "nächster Datensatz (Alt + Cursor nach rechts)", "VOR"},
      {2010, "letzter Datensatz (Alt + Seite nach unten)", "ENDE"},
  };
  for (int i = 0; i < 4; ++i) {
    const std::string action = moves[i].action;
    AddButton(form, 515 + 20 * i, 20, 20, 20, picture(moves[i].picture), moves[i].tip, false, kOpen,
              [action](DbManuState& s) { SatzZeiger_Move(s, action); });
  }

  const struct {
    const char* caption;
    const char* tip;
    const char* action;  // for Datei_Operation; "FIND", "CLIP": the others
    int offset;
    bool tab_stop;
    std::array<int, 3> flags;
  } operations[] = {
      {"Ö~ffnen", "Datei öffnen (SHARED)", "SHARED", 0, true, kClosed},
      {"~Exclusiv", "Datei öffnen (EXCLUSIVE)", "EXCLUSIVE", 17, false, kClosed},
      {"~Schließen", "Datei Schließen", "CLOSE", 42, true, kOpen},
      {"(Un-) ~Delete", "Datensatz löschen/reaktivieren", "DELETE", 59, false, kOpen},
      {"~Neu", "neuen Datensatz erzeugen", "CREATE", 84, false, kOpen},
      {"F~ind", "Volltextsuche in der Datei", "FIND", 101, false, kOpen},
      {"~Prüfen", "Indexdateien prüfen", "CHECK", 118, false, kOpen},
      {"Packen", "gelöschte Datensätze physikalisch entfernen", "PACKEN", 135, false, kExclusive},
      {"Reindex", "Schlüsseldateien neu aufbauen", "REINDEX", 152, false, kExclusive},
      {"Löschen", "Alle Datensätze löschen", "DATEI LÖSCHEN", 169, false, kExclusive},
      {"Clipboard", "Dateibeschreibung in die Zwischenablage kopieren", "CLIP", 186, false, kOpen},
  };
  for (const auto& op : operations) {
    const std::string action = op.action;
    std::function<void(DbManuState&)> work;
    if (action == "FIND") {
      work = [](DbManuState& s) { Volltext_Suche(s); };
    } else if (action == "CLIP") {
      work = [](DbManuState& s) { Dateibeschreibung(s); };
    } else {
      work = [action](DbManuState& s) { Datei_Operation(s, action); };
    }
    AddButton(form, 515, y1 - op.offset, 80, 17, plat::Value(std::string(op.caption)), op.tip,
              op.tab_stop, op.flags, std::move(work));
  }

  const auto field_button = [&](int row, int number, int pic, const char* tip,
                                std::array<int, 3> flags, std::function<void(DbManuState&)> work) {
    JUVPushButton* button = JUV_XBUTTON(
        &form, {.field = {kDbmanuWindowRowX, row == 1 ? y1 : y2},
                .length = static_cast<double>(row == 1 ? kDbmanuWindowDisplayWidth : kRecordLength),
                .caption = picture(pic),
                .tip = tip,
                .activate = [&form, work] { Run(form, work); },
                .fixed_pitch = row == 2,
                .number = number});
    form.JUV_PushButtons.push_back(button);
    form.button_flags.push_back(flags);
    return button;
  };
  field_button(1, 1, 2012, "Datei auswählen", kClosed, [](DbManuState& s) { (void)Wahl_Datei(s); });
  field_button(1, 2, 2037, "Datei auswählen (Vorschlagsliste letzte Dateien)", kClosed,
               [](DbManuState& s) { (void)HistoryWahl(s); });
  field_button(1, 3, 2044, "Datei auswählen (nach Definition in TONVERA.INI)", kClosed,
               [](DbManuState& s) { (void)Def_Wahl(s); });
  form.oButtonAuskunft = field_button(2, 1, 2012, "Suche Datensatz", kShared,
                                      [](DbManuState& s) { (void)Wahl_Datensatz(s); });

  const int h = pv.SizeFaktor == 1 ? 16 : 15;
  MakeStatic(form.drawing_area(), kDbmanuWindowRowX - kDbmanuWindowLabelWidth - 5, y1 - 38,
             kDbmanuWindowLabelWidth, 16, kRight, "Sortierung:");
  // The drop-down list opens below the entry row by itself: the box is one
  // row high, level with its label.
  auto* combo = new JUV_ComboBox(form.drawing_area(), nullptr,
                                 {SizeBlock(kDbmanuWindowRowX), SizeBlock(y1 - 38)},
                                 {SizeBlock(430), SizeBlock(h)});
  combo->tab_stop = false;
  combo->Create();
  combo->SetItems({kNoIndex});
  combo->SetCurrent(1);
  combo->SetSlot(gui::Slot::kItemSelected,
                 [&form](const plat::Value&, const plat::Value&, gui::Object*) {
                   const int item = form.oSortierung->current();
                   if (item == form.state.aKeyWahl) return plat::Value();
                   Run(form, [item](DbManuState& s) { CheckComboBox(s, item); });
                   return plat::Value();
                 });
  form.oSortierung = combo;
}

}  // namespace

void TakeInputs(U_DBMANU_JUVGetDialog& form) {
  if (QpGet* path = DbmanuWindowInput(form, 1)) (void)path->GetData();
  if (QpGet* record = DbmanuWindowInput(form, 2)) (void)record->GetData();
  if (form.rows.size() < 2) return;
  if (form.rows[0].value.IsChar()) form.state.cPfad = form.rows[0].value.AsString();
  if (form.rows[1].value.IsNumeric()) form.state.nSatzNr = form.rows[1].value.AsNumber();
}

void ShowState(U_DBMANU_JUVGetDialog& form) {
  DbManuState& s = form.state;
  if (form.rows.size() >= 2) {
    form.rows[0].value = s.cPfad;
    form.rows[1].value = s.nSatzNr;
    if (QpGet* path = DbmanuWindowInput(form, 1)) path->SetData();
    if (QpGet* record = DbmanuWindowInput(form, 2)) record->SetData();
  }
  if (form.JUV_Statics.size() < 6) return;
  for (int i = 0; i < 6; ++i) form.JUV_Statics[i]->SetCaption(s.view.statics[i]);
  form.JUV_Statics[4]->SetColorFG(s.view.status_deleted ? gui::kColorDarkRed : gui::kColorBlack);
  if (form.oUeberschrift != nullptr) form.oUeberschrift->SetCaption(s.view.heading);
  if (form.oSortierung != nullptr) {
    if (form.oSortierung->items() != s.view.combo_items)
      form.oSortierung->SetItems(s.view.combo_items);
    if (form.oSortierung->current() != s.aKeyWahl) form.oSortierung->SetCurrent(s.aKeyWahl);
  }
  for (int i = 0; i < kGridRows && static_cast<size_t>(i) < form.aFeldButtons.size(); ++i) {
    const GridRow& row = s.view.grid[i];
    const size_t first = static_cast<size_t>(form.nFirstFeldStatic - 1 + 5 * i);
    STD_QpStatic* cells[] = {form.JUV_Statics[first], form.JUV_Statics[first + 1],
                             form.JUV_Statics[first + 2], form.JUV_Statics[first + 3],
                             form.JUV_Statics[first + 4]};
    JUVPushButton* button = form.aFeldButtons[i];
    if (!row.visible) {
      for (STD_QpStatic* cell : cells) cell->Hide();
      button->Disable();
      button->Hide();
      continue;
    }
    const std::string texts[] = {row.nr, row.type, row.length, row.decimals, row.content};
    for (int c = 0; c < 5; ++c) {
      cells[c]->SetCaption(texts[c]);
      cells[c]->Show();
    }
    button->SetCaption(row.name);
    button->Enable();
    button->Show();
  }
}

void JUV_Enable(U_DBMANU_JUVGetDialog& form) {
  const std::string& mode = form.state.OpenMode;
  int slot = -1;
  if (mode == "CLOSE") slot = 0;
  if (mode == "SHARED") slot = 1;
  if (mode == "EXCLUSIVE") slot = 2;
  if (slot < 0) return;
  const bool closed = slot == 0;
  if (QpGet* path = DbmanuWindowInput(form, 1)) closed ? path->Enable() : path->Disable();
  if (QpGet* record = DbmanuWindowInput(form, 2)) closed ? record->Disable() : record->Enable();
  if (form.oSortierung != nullptr)
    closed ? form.oSortierung->Disable() : form.oSortierung->Enable();
  for (size_t i = 0; i < form.JUV_PushButtons.size(); ++i) {
    if (form.button_flags[i][slot] == 1) {
      form.JUV_PushButtons[i]->Enable();
    } else {
      form.JUV_PushButtons[i]->Disable();
    }
  }
}

void U_DBMANU_JUVGetDialog::Keyboard(int key) {
  QpGet* path = DbmanuWindowInput(*this, 1);
  QpGet* record = DbmanuWindowInput(*this, 2);
  const auto post_enter = [](QpGet* field) {
    gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyReturn), {}, field);
  };
  if (key == gui::FunctionKey(3) && path != nullptr && path->HasInputFocus()) {
    bool chosen = false;
    Run(*this, [&chosen](DbManuState& s) { chosen = Wahl_Datei(s); });
    if (chosen) post_enter(path);
    return;
  }
  if (key == gui::FunctionKey(3) && record != nullptr && record->HasInputFocus()) {
    // The picker opens the table a second time: an EXCLUSIVE open refuses that.
    if (state.OpenMode == "SHARED") Run(*this, [](DbManuState& s) { (void)Wahl_Datensatz(s); });
    return;
  }
  if (key == gui::FunctionKey(4) && path != nullptr && path->HasInputFocus()) {
    bool chosen = false;
    Run(*this, [&chosen](DbManuState& s) { chosen = HistoryWahl(s); });
    if (chosen) post_enter(path);
    return;
  }
  const struct {
    int key;
    const char* action;
  } moves[] = {
      {gui::kKeyAlt + gui::kKeyPageUp, "ANFANG"},
      {gui::kKeyAlt + gui::kKeyLeft, "ZURÜCK"},
      {gui::kKeyAlt + gui::kKeyRight, "VOR"},
      {gui::kKeyAlt + gui::kKeyPageDown, "ENDE"},
  };
  for (const auto& move : moves) {
    if (key == move.key && state.OpenMode != "CLOSE") {
      const std::string action = move.action;
      Run(*this, [&action](DbManuState& s) { SatzZeiger_Move(s, action); });
      return;
    }
  }
  JUVGetDialog::Keyboard(key);
}

void U_DBMANU_JUVGetDialog::before_JUV_Close() {
  Close_Dateien(state);
  // The main window no longer shows a table of this window.
  SetMainTitle(state, ProgramTitle());
}

void U_DBMANU_JUVGetDialog::Dateibeschreibung() {
  Run(*this, [](DbManuState& s) { dbmanu::Dateibeschreibung(s); });
}

U_DBMANU_JUVGetDialog* U_DBMANU_Make() {
  const PublicVariables& pv = PublicVars();
  const ToolWindowPlace place = PlaceToolWindow(kDbManuWidth, kDbManuHeight);
  JUVDialog* main = MainWindowObject();
  auto* form =
      new U_DBMANU_JUVGetDialog(place.parent, nullptr, place.position, place.size, {}, true);
  LoadHistory(form->state);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string("Manuelle Tabellenbearbeitung 2.01"));
  form->Create({.size_block = true});
  form->Hide();
  gui::Object* area = form->drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);
  form->SetModalState(gui::kModeless);
  for (int top : {211, 254, 294}) JUV_FRAME_DRAW(area, 3, 15, 599, top, 1);
  Def_Eingabe(*form);
  JUV_MASKE(form, &form->rows);
  Def_Statics(*form);
  Def_Buttons(*form);
  form->InitShortCuts(form);

  DbManuState& s = form->state;
  s.cPfad = form->rows[0].value.AsString();
  s.hooks.enable = [form] { JUV_Enable(*form); };
  s.hooks.redraw = [form] { ShowState(*form); };
  s.hooks.focus = [form](int row) {
    if (QpGet* field = DbmanuWindowInput(*form, row)) (void)field->JUV_ForceFokus(field);
  };
  s.hooks.status = [form](std::string_view text) {
    if (form->MeldeZeile != nullptr) form->MeldeZeile->SetCaption(std::string(text));
  };
  s.hooks.window_enabled = [form](bool on) { on ? form->Enable() : form->Disable(); };

  form->GetInit(1, false);
  form->Show();
  Feld_Anzeige(s);
  ShowState(*form);
  JUV_Enable(*form);
  if (QpGet* first = DbmanuWindowInput(*form, 1)) (void)first->JUV_ForceFokus(first);
  Ampel("GRÜN");
  return form;
}

}  // namespace juv::dbmanu
