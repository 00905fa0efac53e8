#include "util/accounts/konto_docs.h"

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
#include "framework/input/qp_get.h"
#include "framework/login/access_rights.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/util/conversions.h"
#include "framework/util/file_names.h"
#include "framework/util/file_ops.h"
#include "framework/util/starters.h"
#include "framework/windows/win_close.h"
#include "framework/windows/window_helpers.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/data_ref.h"
#include "platform/gui/dialog.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/static_control.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/accounts/document_records.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;
using plat::xbase::AllTrim;

constexpr int kKontoDocsLineHeight = 17;
constexpr int kLabelWidth = 72;  // "Dokument Nr.:" whole at the program font, 3 from the edge
constexpr int kFieldX = 80;
constexpr int kMemoWidth = 50;
constexpr int kKeyYes = 10;  // the "~Ja" of these questions
constexpr int kCopyNames = 1000;
constexpr const char* kRight = "Stammdaten Konten Dokumentablage";

std::unique_ptr<Konto_Dokumente_JUVGetDialog>& KontoDocsMade() {
  static std::unique_ptr<Konto_Dokumente_JUVGetDialog> made;
  return made;
}

DocumentPicker& Picker() {
  static DocumentPicker picker;
  return picker;
}

DocumentMemoShower& MemoShower() {
  static DocumentMemoShower shower;
  return shower;
}

plat::table::WorkArea* KontoDocsArea(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

int IconPlus() { return static_cast<int>(PublicVars().IconPlus); }

const std::vector<std::string> kLockRefused = {
    "Der Datensatz wird zur Zeit bearbeitet und kann nicht", "gesperrt werden!",
    "Bitte versuchen Sie es später noch einmal!"};

}  // namespace

DocumentPicker SetDocumentPicker(DocumentPicker picker) {
  return std::exchange(Picker(), std::move(picker));
}

DocumentMemoShower SetDocumentMemoShower(DocumentMemoShower shower) {
  return std::exchange(MemoShower(), std::move(shower));
}

Konto_Dokumente_JUVGetDialog::Konto_Dokumente_JUVGetDialog(Object* parent, Object* owner,
                                                           std::optional<Point> position,
                                                           std::optional<Size> size)
    : JUVGetDialog(parent, owner, position, size, {}, true,
                   JUVDialogOptions{.lAutoDisable_All = true}) {
  SetWin_Y_Size_Auto = true;
  EditMode = "READ";
  Check_Is_Changed = [this] { return Geaendert(); };
  Dlg_Save = [this] { return Datensatz_Speichern(); };
}

// ---- rows, fields and the record --------------------------------------------

std::string Konto_Dokumente_JUVGetDialog::Row(int n) const {
  const Value& v = cargo.at(static_cast<size_t>(n - 1)).value;
  return v.IsChar() ? v.AsString() : std::string();
}

void Konto_Dokumente_JUVGetDialog::SetRow(int n, const std::string& value) {
  MaskRow& row = cargo.at(static_cast<size_t>(n - 1));
  row.value = Value(value);
  if (auto* field = dynamic_cast<QpGet*>(row.control)) {
    field->SetData();
  } else if (auto* data = dynamic_cast<plat::gui::DataRef*>(row.control)) {
    (void)data->SetData();
  }
}

void Konto_Dokumente_JUVGetDialog::TakeControls() {
  for (MaskRow& row : cargo) {
    if (auto* field = dynamic_cast<QpGet*>(row.control)) {
      (void)field->GetData(false);
    } else if (auto* data = dynamic_cast<plat::gui::DataRef*>(row.control)) {
      (void)data->GetData();
    }
  }
}

void Konto_Dokumente_JUVGetDialog::Focus(int row) {
  Object* control = cargo.at(static_cast<size_t>(row - 1)).control;
  if (auto* field = dynamic_cast<QpGet*>(control)) {
    field->JUV_ForceFokus(field);
  } else if (control != nullptr) {
    (void)plat::gui::SetAppFocus(control);
  }
}

std::string Konto_Dokumente_JUVGetDialog::Field(std::string_view name) const {
  plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
  if (area == nullptr || area->eof()) return {};
  plat::Result<Value> v = area->Get(name);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

void Konto_Dokumente_JUVGetDialog::SelectDocuments() const {
  (void)plat::table::CurrentTableContext().Select(cDOK_Alias);
}

std::string Konto_Dokumente_JUVGetDialog::Konto() const {
  plat::table::WorkArea* area = KontoDocsArea(cStamm_Alias);
  if (area == nullptr || area->eof()) return {};
  plat::Result<Value> v = area->Get("KONTO");
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

bool Konto_Dokumente_JUVGetDialog::ValidDocument() const {
  plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
  if (area == nullptr || area->eof()) return false;
  const std::string nr = Field("DOK_NR");
  return nr == Row(1) && plat::xbase::Val(nr) > 0;
}

// ---- building the form ---------------------------------------------------------

void Konto_Dokumente_JUVGetDialog::Create() {
  JUVGetDialog::Create();
  Def_Eingabe();
  JUV_MASKE(this, &cargo);
  Def_Buttons();
  Def_Statics();
  InitShortCuts(this);
  JUV_FRAME_DRAW(drawing_area(), 3, 15, nFensterBreite - 10, yStartPos + 19, 1);
  SetModalState(plat::gui::kApplicationModal);
  GetInit();
  // The account's last document: soft seek stops behind its documents.
  const std::string konto = Konto();
  (void)LESEN(cDOK_Alias, 2, Value(konto + "9999999"));
  plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
  (void)area->Skip(-1);
  if (!area->eof() && !area->bof() && Field("KONTO") == konto) {
    Fill_Cargo(area->recno());
  } else {
    Fill_Cargo(0, "CLEAR");
  }
  JUV_Enable();
}

void Konto_Dokumente_JUVGetDialog::Def_Eingabe() {
  cargo.clear();
  const auto row = [&](const std::string& label, Value value, int y, int length, Value picture,
                       bool enabled, bool fixed, int n, std::string tip) {
    MaskRow r;
    r.value = std::move(value);
    r.x = kFieldX;
    r.y = y;
    r.length = length;
    r.picture = std::move(picture);
    r.label = Value(label);
    r.label_width = kLabelWidth;
    r.enabled = enabled;
    r.action = [this, n] { return Check_Input(n); };
    r.fixed_pitch = fixed;
    r.tip = Value(std::move(tip));
    cargo.push_back(std::move(r));
  };
  row("Dokument Nr.:", Value(std::string(7, ' ')), yStartPos, 7, Value("@K"), true, true, 1, "");
  row("Kurzinfo:", Value(std::string(30, ' ')), yStartPos - kKontoDocsLineHeight, 30, Value(""),
      true, false, 2, "");
  row("Info:", Value(std::string(kMemoMarker) + std::to_string(kMemoWidth)),
      yStartPos - 2 * kKontoDocsLineHeight, 5, Value(BoldFont(PublicVars().JUVFont)), false, false,
      3, "Zum Bearbeiten bitte Schaltfläche rechts neben dem Textfeld anklicken.");
}

void Konto_Dokumente_JUVGetDialog::Def_Buttons() {
  const auto add = [this](JUVPushButton* button, std::function<void()> action,
                          std::array<int, 2> pair, bool push) {
    button->SetSlot(plat::gui::Slot::kActivate,
                    [action = std::move(action)](const Value&, const Value&, Object*) {
                      action();
                      return Value();
                    });
    if (push) {
      JUV_PushButtons.push_back(button);
      button_pairs.push_back(pair);
    }
  };
  const auto make = [this](Point at, Size size, Value caption, std::string tip, bool tab_stop) {
    auto* button = new JUVPushButton(drawing_area(), nullptr, at, size);
    button->SetCaption(std::move(caption));
    button->TipText = Value(std::move(tip));
    button->tab_stop = tab_stop;
    button->Create();
    button->Show();
    return button;
  };
  struct Picture {
    int picture;
    const char* tip;
    std::function<void()> action;
    bool tab_stop;
    std::array<int, 2> pair;
  };
  const std::vector<Picture> pictures = {
      {plat::gui::kPictureNewPage,
       "Neues Dokument hinterlegen",
       [this] { Datensatz_Neu(); },
       false,
       {1, 0}},
      {plat::gui::kPictureOpenFolder, "Bearbeiten", [this] { Datensatz_Aendern(); }, true, {1, 0}},
      {plat::gui::kPictureUndo,
       "Änderungen rückgängig machen",
       [this] { Datensatz_Undo(); },
       false,
       {0, 1}},
      {plat::gui::kPictureSave,
       "Speichern",
       [this] { (void)Datensatz_Speichern(); },
       false,
       {0, 1}},
      {plat::gui::kPictureFirst,
       "Zum Dateianfang Tastatur: <Alt>+<Seite nach oben>",
       [this] { Satzzeiger_Move("ANFANG"); },
       false,
       {1, 0}},
      {plat::gui::kPictureArrowLeft,
       "Datensatz zurück Tastatur: <Alt>+<Links>",
       [this] { Satzzeiger_Move("ZURÜCK"); },
       false,
       {1, 0}},
      {plat::gui::kPictureArrowRight,
       "nächster Datensatz  Tastatur: <Alt>+<Rechts>",
       [this] { Satzzeiger_Move("VOR"); },
       false,
       {1, 0}},
      {plat::gui::kPictureLast,
       "letzter Datensatz  Tastatur: <Alt>+<Seite nach unten>",
       [this] { Satzzeiger_Move("ENDE"); },
       false,
       {1, 0}},
  };
  int x = 5;
  for (const Picture& p : pictures) {
    add(make({SizeBlock(x), SizeBlock(yStartPos + 21)}, {SizeBlock(20), SizeBlock(20)},
             Value(p.picture + IconPlus()), p.tip, p.tab_stop),
        p.action, p.pair, true);
    x += 20;
  }
  struct Text {
    const char* caption;
    const char* tip;
    std::function<void()> action;
    bool tab_stop;
    std::array<int, 2> pair;
  };
  const std::vector<Text> texts = {
      {"~Neu", "", [this] { Datensatz_Neu(); }, false, {1, 0}},
      {"~Bearbeiten", "", [this] { Datensatz_Aendern(); }, false, {1, 0}},
      {"~Rücknahme", "Änderungen rückgängig machen", [this] { Datensatz_Undo(); }, false, {0, 1}},
      {"~Speichern", "Änderungen Speichern", [this] { (void)Datensatz_Speichern(); }, true, {0, 1}},
      {"~Löschen", "Dokument löschen", [this] { Datensatz_Loeschen(); }, false, {0, 1}},
  };
  int y = yStartPos;
  for (const Text& t : texts) {
    add(make({SizeBlock(nFensterBreite - 80 - 10), SizeBlock(y)}, {SizeBlock(80), SizeBlock(17)},
             Value(t.caption), t.tip, t.tab_stop),
        t.action, t.pair, true);
    y -= kKontoDocsLineHeight;
  }
  const MaskRow& number = cargo.at(0);
  JUVPushButton* search =
      JUV_XBUTTON(this, {.field = {kFieldX, static_cast<int>(number.y.AsNumber())},
                         .length = 7,
                         .caption = Value(plat::gui::kPictureSearch + IconPlus()),
                         .tip = "Suche nach Dokumenten",
                         .activate = [this] { (void)Dokument_Suche(); },
                         .fixed_pitch = true,
                         .number = 1});
  JUV_PushButtons.push_back(search);
  button_pairs.push_back({1, 0});
  const MaskRow& memo = cargo.at(2);
  JUVPushButton* memo_button =
      JUV_XBUTTON(this, {.field = {kFieldX, static_cast<int>(memo.y.AsNumber())},
                         .length = kMemoWidth,
                         .caption = Value("..."),
                         .tip = "Memo vergrössern",
                         .activate = [this] { Div_Memo(3); },
                         .fixed_pitch = false,
                         .number = 1});
  JUV_PushButtons.push_back(memo_button);
  button_pairs.push_back({1, 1});
  const double open_x = kFieldX + 7 * PublicVars().FixFontPoints + 23;
  oButton_Bearbeiten =
      make({SizeBlock(open_x), SizeBlock(yStartPos)}, {SizeBlock(120), SizeBlock(17)},
           Value("Dokument öffnen"), "Öffnet eine Kopie des Dokuments", true);
  add(
      oButton_Bearbeiten, [this] { Dokument_Oeffnen(); }, {0, 0}, false);
}

void Konto_Dokumente_JUVGetDialog::Def_Statics() {
  const MaskRow& memo = cargo.at(2);
  const int x = static_cast<int>(memo.x.AsNumber());
  int y = static_cast<int>(memo.y.AsNumber()) - 5 * kKontoDocsLineHeight;
  const double value_width = 40 * PublicVars().StdFontPoints;
  for (const char* label : {"Datum:", "Mitarbeiter:"}) {
    auto* caption =
        new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x - kLabelWidth - 5), SizeBlock(y)},
                         {SizeBlock(kLabelWidth), SizeBlock(kKontoDocsLineHeight)});
    caption->options = plat::gui::kTextRight | plat::gui::kTextVCenter;
    caption->SetCaption(Value(label));
    caption->Create();
    caption->Show();
    auto* value = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                                   {SizeBlock(value_width), SizeBlock(kKontoDocsLineHeight)});
    value->options = plat::gui::kTextVCenter;
    value->SetCaption(Value(""));
    value->Create();
    (void)value->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
    value->Show();
    JUV_Statics.push_back(value);
    y -= kKontoDocsLineHeight;
  }
}

// ---- showing and switching ------------------------------------------------------

void Konto_Dokumente_JUVGetDialog::Fill_Cargo(unsigned long recno, std::string_view mode) {
  if (mode == "CLEAR") {
    plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
    int kurz_width = 30;
    if (area != nullptr) {
      if (const std::optional<int> pos = area->FieldPosition("INFO_KURZ")) {
        kurz_width = area->header().fields.at(static_cast<size_t>(*pos - 1)).length;
      }
    }
    cargo.at(0).value = Value(std::string(7, ' '));
    cargo.at(1).value = Value(std::string(static_cast<size_t>(kurz_width), ' '));
    cargo.at(2).value = Value("");
  } else if (recno != 0) {
    SelectDocuments();
    plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
    if (area == nullptr || !area->Goto(recno).ok()) return;
    if (Field("KONTO") != Konto()) {
      MELDUNG({.lines = {"Daten-/Programmfehler: Falsche Satznummer Fill_Cargo!",
                         "Abbruch - Bitte Service anfordern!"},
               .picture = kPictureError});
      return;
    }
    cargo.at(0).value = Value(Field("DOK_NR"));
    cargo.at(1).value = Value(Field("INFO_KURZ"));
    cargo.at(2).value = Value(Field("INFO_MEMO"));
  } else {
    MELDUNG(
        {.lines = {"Daten-/Programmfehler: Fill_Cargo undefiniert!"}, .picture = kPictureError});
  }
  for (int n = 1; n <= 3; ++n) SetRow(n, Row(n));
  ShowStatics();
  JUV_Enable();
}

void Konto_Dokumente_JUVGetDialog::ShowStatics() {
  if (JUV_Statics.size() < 2) return;
  if (!ValidDocument()) {
    JUV_Statics[0]->SetCaption(Value(""));
    JUV_Statics[1]->SetCaption(Value(""));
    return;
  }
  plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
  plat::Result<Value> datum = area->Get("DATUM");
  JUV_Statics[0]->SetCaption(
      Value(datum.ok() ? plat::xbase::Transform(*datum, "@D") : std::string()));
  const std::string user = Field("USER_ID");
  std::string shown = user;
  if (KontoDocsArea("STEXTE") != nullptr && LESEN("STEXTE", 1, Value("PMT" + user))) {
    plat::Result<Value> bez = KontoDocsArea("STEXTE")->Get("BEZ");
    if (bez.ok() && bez->IsChar()) shown = AllTrim(bez->AsString()) + " [" + AllTrim(user) + "]";
  }
  SelectDocuments();
  JUV_Statics[1]->SetCaption(Value(shown));
}

void Konto_Dokumente_JUVGetDialog::JUV_Enable() {
  const bool reading = EditMode == "READ";
  const auto set = [](Object* control, bool on) {
    if (control == nullptr) return;
    if (on) {
      control->Enable();
    } else {
      control->Disable();
    }
  };
  set(cargo.at(0).control, reading);
  set(cargo.at(1).control, !reading);
  for (size_t i = 0; i < JUV_PushButtons.size(); ++i) {
    set(JUV_PushButtons[i], button_pairs[i][reading ? 0 : 1] == 1);
  }
  set(oButton_Bearbeiten, reading && ValidDocument());
  // The memo is read and scrolled here; it is changed through "...".
  set(cargo.at(2).control, true);
  if (auto* memo = dynamic_cast<plat::gui::MultiLineEdit*>(cargo.at(2).control)) {
    memo->SetEditable(false);
  }
}

// ---- keys and checks ------------------------------------------------------------

void Konto_Dokumente_JUVGetDialog::Keyboard(int key) {
  using namespace plat::gui;
  if (key == FunctionKey(3) && AppFocus() == cargo.at(0).control &&
      cargo.at(0).control != nullptr) {
    if (Dokument_Suche() != 0)
      PostAppEvent(kEventKeyboard, Value(kKeyReturn), Value(), cargo.at(0).control);
    return;
  }
  static const std::pair<int, const char*> kMoves[] = {{kKeyAlt + kKeyPageUp, "ANFANG"},
                                                       {kKeyAlt + kKeyPageDown, "ENDE"},
                                                       {kKeyAlt + kKeyLeft, "ZURÜCK"},
                                                       {kKeyAlt + kKeyRight, "VOR"}};
  for (const auto& [move_key, action] : kMoves) {
    if (key == move_key && EditMode == "READ") {
      Satzzeiger_Move(action);
      return;
    }
  }
  JUVGetDialog::Keyboard(key);
}

bool Konto_Dokumente_JUVGetDialog::Check_Input(int row) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(Value(""));
  if (plat::gui::LastAppEvent().code == plat::gui::kEventClose) return true;
  if (row == 1) {
    TakeControls();
    const std::string nr = DocumentNumber(plat::xbase::Val(AllTrim(Row(1))));
    SetRow(1, nr);
    if (LESEN(cDOK_Alias, 1, Value(nr)) && Field("KONTO") == Konto()) {
      Fill_Cargo(KontoDocsArea(cDOK_Alias)->recno());
    } else {
      Fill_Cargo(0, "CLEAR");
    }
  } else if (row == 3) {
    if (auto* data = dynamic_cast<plat::gui::DataRef*>(cargo.at(2).control)) (void)data->GetData();
  }
  return true;
}

// ---- record actions -------------------------------------------------------------

int Konto_Dokumente_JUVGetDialog::Dokument_Suche() {
  TakeControls();
  JuvDbInfoArgs args = DocumentPickerArgs(cDOK_Alias, Konto(), Row(1));
  args.oCallWindow = this;
  const int recno = Picker() ? Picker()(args) : JUV_DBINFO(args);
  if (recno > 0) {
    Fill_Cargo(static_cast<unsigned long>(recno));
  } else {
    Focus(1);
  }
  return recno;
}

bool Konto_Dokumente_JUVGetDialog::Geaendert() {
  TakeControls();
  if (!ValidDocument()) return false;
  return plat::xbase::Trim(Field("INFO_KURZ")) != plat::xbase::Trim(Row(2)) ||
         Field("INFO_MEMO") != Row(3);
}

std::string Konto_Dokumente_JUVGetDialog::Datei_Auswahl() {
  const std::optional<std::string> chosen =
      GETFILENAME(R"(C:\*.*)", " Dokument wählen", {{"Alle Dateien", "*.*"}});
  if (!chosen) return {};
  if (!plat::os::FileExists(*chosen)) {
    MELDUNG({.lines = {"Dateiname ist ungültig:", *chosen}, .picture = kPictureError});
    return {};
  }
  return *chosen;
}

void Konto_Dokumente_JUVGetDialog::Datensatz_Neu() {
  const std::string source = Datei_Auswahl();
  if (source.empty() || !plat::os::FileExists(source)) return;
  const DocumentType type = DocumentTypeOf(source);
  if (type.refused) {
    MELDUNG({.lines = {"Das Speichern von ausführbaren Dateien ist nicht",
                       "zulässig - Datei wird abgewiesen!"},
             .title = " Das ist illegal!!",
             .picture = kPictureError});
    return;
  }
  std::vector<std::string> lines = {"Möchten Sie das Dokument:", CONV_BEDINGT_TOOEMCP(source),
                                    "für das aktuelle Konto hinterlegen?"};
  if (type.as_text) {
    lines.insert(lines.end(), {"Achtung: Der Dateityp der ausgewählten Datei hat keine",
                               "übliche Ergänzung (1-4 Zeichen) und wird als Textdatei",
                               "mit der Ergänzung .TXT gespeichert!"});
  }
  if (MELDUNG({.lines = std::move(lines),
               .buttons = {{kKeyYes, "~Ja"}, {kKeyEsc, "~Nein"}},
               .title = " Dokument speichern",
               .picture = type.as_text ? kPictureWarning : kPictureQuestion}) != kKeyYes) {
    return;
  }
  const StoreResult stored =
      StoreDocument(cDOK_Alias, Konto(), cPfad_Dokumente, source, type.extension);
  switch (stored.outcome) {
    case StoreOutcome::kStored:
      break;
    case StoreOutcome::kBusy:
      MELDUNG({.lines = {"Konflikt SatzSperre(" + cDOK_Alias + ")!",
                         "Der Datensatz wird gerade bearbeitet, bitte versuchen",
                         "Sie es später noch einmal..."},
               .picture = kPictureWarning});
      return;
    case StoreOutcome::kNumbersExhausted:
      MELDUNG({.lines = {"Die nächste freie Nummer wäre: " + plat::xbase::Str(stored.number, 8),
                         "...und die ist ungültig! Bitte Service anfordern!"}});
      return;
    case StoreOutcome::kAppendFailed:
      MELDUNG({.lines = {"Fehler SatzNeu( " + cDOK_Alias + " )", "Abbruch!"},
               .picture = kPictureError});
      return;
    case StoreOutcome::kCopyFailed:
      MELDUNG({.lines = {"Fehler beim Archivieren der Datei:", source, "Zieldatei:", stored.target,
                         "Bitte Service informieren!"},
               .picture = kPictureError});
      return;
  }
  StampImported(cDOK_Alias, type.extension, source);
  EditMode = "WRITE";
  Fill_Cargo(stored.recno);
  JUV_Enable();
  Focus(2);
}

void Konto_Dokumente_JUVGetDialog::Datensatz_Aendern() {
  TakeControls();
  if (!FindAccountDocument(cDOK_Alias, Konto(), Row(1))) {
    MELDUNG({.lines = {"Bitte wählen Sie eine gültige Dokumentennummer aus!",
                       "Aktuelle Dokumentennummer: " + Row(1)}});
    return;
  }
  if (!SATZSPERRE(cDOK_Alias)) {
    MELDUNG({.lines = kLockRefused});
    return;
  }
  EditMode = "WRITE";
  Fill_Cargo(KontoDocsArea(cDOK_Alias)->recno());
  JUV_Enable();
  Focus(2);
}

bool Konto_Dokumente_JUVGetDialog::Datensatz_Speichern() {
  TakeControls();
  SelectDocuments();
  plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
  if (area == nullptr || area->eof()) return false;
  plat::Status s = area->Put("INFO_KURZ", Value(Row(2)));
  if (s.ok()) s = area->Put("INFO_MEMO", Value(Row(3)));
  if (s.ok()) s = area->Commit();
  if (!s.ok()) {
    // The record stays locked and the form keeps the text: the user can
    // save again or undo.
    MELDUNG({.lines = {"Fehler beim Speichern des Dokuments!", "Dokument Nr.: " + Row(1),
                       "Bitte Service informieren!"},
             .picture = kPictureError});
    return false;
  }
  const bool saved = CommitAndUnlock(cDOK_Alias);
  EditMode = "READ";
  if (IsLiveWindow(static_cast<plat::gui::Dialog*>(this))) {
    Fill_Cargo(area->recno());
    JUV_Enable();
    Focus(1);
  }
  return saved;
}

void Konto_Dokumente_JUVGetDialog::Datensatz_Undo() {
  SelectDocuments();
  plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
  if (area == nullptr) return;
  (void)area->Unlock();
  EditMode = "READ";
  if (!area->eof()) {
    Fill_Cargo(area->recno());
  } else {
    Fill_Cargo(0, "CLEAR");
  }
  JUV_Enable();
  Focus(1);
}

void Konto_Dokumente_JUVGetDialog::Datensatz_Loeschen() {
  if (MELDUNG({.lines = {"Dokument wirklich löschen?"},
               .buttons = {{kKeyEsc, "~Nein"}, {kKeyYes, "~Ja"}},
               .title = " Dokument löschen",
               .picture = kPictureQuestion}) != kKeyYes) {
    return;
  }
  const std::string file = DocumentFile(cPfad_Dokumente, Field("DOK_NR"), Field("EXTENSION"));
  if (!plat::os::FileExists(file)) {
    MELDUNG(
        {.lines = {"Achtung: Dokument ist nicht vorhanden:", file, "Bitte Service informieren!"},
         .title = " Fehler Dokument löschen",
         .picture = kPictureWarning});
    return;
  }
  if (!JUV_FILEDELETE(file)) {
    MELDUNG(
        {.lines = {"Achtung: Dokument kann nicht gelöscht werden!", "Bitte Service informieren!"},
         .title = " Fehler Dokument löschen",
         .picture = kPictureWarning});
    return;
  }
  SelectDocuments();
  plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
  if (!area->Delete().ok() || !area->Commit().ok()) {
    MELDUNG({.lines = {"Achtung: Dokument gelöscht, Datensatz nicht!",
                       "Dokument Nr.: " + Field("DOK_NR"), "Bitte Service informieren!"},
             .title = " Fehler Dokument löschen",
             .picture = kPictureError});
    return;
  }
  (void)CommitAndUnlock(cDOK_Alias);
  EditMode = "READ";
  // From the deleted record itself: the next record in the account's order
  // (a number typed meanwhile may have left order 1 in charge).
  (void)area->SetOrder(2);
  const bool hidden = plat::CurrentSettings().deleted_hidden;
  plat::CurrentSettings().deleted_hidden = false;
  (void)area->Skip(1);
  plat::CurrentSettings().deleted_hidden = hidden;
  const std::string konto = Konto();
  if (!area->eof() && Field("KONTO") == konto) {
    Fill_Cargo(area->recno());
  } else {
    (void)area->Skip(-1);
    if (!area->bof() && !area->eof() && Field("KONTO") == konto) {
      Fill_Cargo(area->recno());
    } else {
      Fill_Cargo(0, "CLEAR");
    }
  }
  JUV_Enable();
  Focus(1);
}

void Konto_Dokumente_JUVGetDialog::Satzzeiger_Move(std::string_view action) {
  plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias);
  if (area == nullptr) return;
  const unsigned long remembered = area->eof() ? 0 : area->recno();
  SelectDocuments();
  (void)area->SetOrder(2);
  const std::string konto = Konto();
  const auto back = [&] {
    if (remembered != 0) {
      (void)area->Goto(remembered);
    } else {
      (void)area->GoBottom();
      (void)area->Skip(1);
    }
  };
  if (action == "ANFANG") {
    (void)LESEN(cDOK_Alias, 2, Value(konto));
  } else if (action == "VOR") {
    (void)area->Skip(1);
    if (area->eof() || Field("KONTO") != konto) {
      MELDUNG({.lines = {"Dateiende erreicht!"}, .picture = kPictureInfo});
      back();
    }
  } else if (action == "ZURÜCK") {
    (void)area->Skip(-1);
    if (area->bof() || area->eof() || Field("KONTO") != konto) {
      MELDUNG({.lines = {"Dateianfang erreicht!"}, .picture = kPictureInfo});
      back();
    }
  } else if (action == "ENDE") {
    (void)LESEN(cDOK_Alias, 2, Value(konto + "zzz"));
    (void)area->Skip(-1);
  } else {
    MELDUNG({.lines = {"Satzzeiger_Move/Action nicht definiert:" + std::string(action)},
             .picture = kPictureError});
    return;
  }
  if (area->eof() || area->bof() || Field("KONTO") != konto) back();
  if (!area->eof() && Field("KONTO") == konto) {
    Fill_Cargo(area->recno());
  } else {
    Fill_Cargo(0, "CLEAR");
  }
  Focus(1);
}

void Konto_Dokumente_JUVGetDialog::Dokument_Oeffnen() {
  const std::string extension = AllTrim(Field("EXTENSION"));
  const std::string source = DocumentFile(cPfad_Dokumente, Field("DOK_NR"), extension);
  // Another program may have stored a type this one refuses: the desktop
  // would run it rather than show it.
  if (DocumentTypeOf("." + extension).refused) {
    MELDUNG({.lines = {"Das Öffnen von ausführbaren Dateien ist nicht",
                       "zulässig - Dokument wird nicht geöffnet!",
                       AllTrim(Field("DOK_NR")) + "." + extension},
             .title = " Das ist illegal!!",
             .picture = kPictureError});
    return;
  }
  const std::string temp = LocalTempFolder();
  // The copy below makes no folder: a missing temp folder is made here.
  if (!JUV_CHECKPATH(temp, true)) (void)JUV_DIRNEU(temp.substr(0, temp.size() - 1));
  std::string candidate;
  bool taken = false;
  for (int n = 0; n < kCopyNames && !taken; ++n) {
    candidate = temp + "Kontendokument_" + plat::xbase::StrZero(n, 3) + "." + extension;
    // A copy still open in some program cannot go; its name is skipped.
    taken = !plat::os::FileExists(candidate) || JUV_FILEDELETE(candidate, false);
  }
  if (!taken) {
    MELDUNG({.lines = {"Keinen Namen für die Kopie des Originaldokuments gefunden!",
                       "Bitte löschen Sie ggf. manuell Dateien im Verzeichnis:", temp,
                       "Name: " + candidate},
             .picture = kPictureError});
    return;
  }
  // As data: an execute bit the stored file may have does not reach the
  // copy the desktop opens.
  if (!plat::os::FileCopyAsData(source, candidate).ok()) {
    MELDUNG({.lines = {"Fehler beim Erzeugen der Datei:", source, "Zieldatei:", candidate,
                       "Bitte Service informieren!"},
             .picture = kPictureError});
    return;
  }
  // The desktop may have no program for the type: say so, naming the file,
  // instead of leaving the user waiting for a window that never comes.
  const int result = ShellOpen(candidate);
  if (result > 32) return;
  const std::string name = AllTrim(Field("DOK_NR")) + "." + extension;
  if (result == kShellNoAssociation) {
    MELDUNG({.lines = {"Kein Programm zum Öffnen des Dokuments gefunden:", name,
                       "Dateityp: ." + extension, "Kopie: " + candidate},
             .picture = kPictureWarning});
  } else {
    MELDUNG({.lines = {"Das Dokument konnte nicht geöffnet werden:", name, "Kopie: " + candidate,
                       "Rückgabewert: " + std::to_string(result)},
             .picture = kPictureWarning});
  }
}

void Konto_Dokumente_JUVGetDialog::Div_Memo(int row) {
  TakeControls();
  if (!ValidDocument()) {
    MELDUNG({.lines = {"Bitte wählen Sie ein gültiges Dokument aus!",
                       "Aktuelles Dokument: " + Row(1)}});
    return;
  }
  const bool editing = EditMode == "WRITE";
  if (row != 3) {
    MELDUNG({.lines = {"Falscher Aufruf Div_Memo( nIndex )!", "Bitte Service informieren!"},
             .picture = kPictureError});
    return;
  }
  // While editing the memo window shows the form's text, which may already
  // differ from the record; it reaches the record with the save.
  MemoShowArgs args{.title = "Hinweis ",
                    .rows = 15,
                    .cMemo = editing ? Row(3) : Field("INFO_MEMO"),
                    .width = 400,
                    .owner = this,
                    .edit = editing};
  const std::string text = MemoShower() ? MemoShower()(args) : JUV_MEMOSHOW(args);
  if (editing && text != Row(3)) SetRow(3, text);
}

void Konto_Dokumente_JUVGetDialog::before_JUV_Close() {
  // Closed while editing (after the save question): the record is free again.
  if (EditMode == "WRITE") {
    if (plat::table::WorkArea* area = KontoDocsArea(cDOK_Alias)) (void)area->Unlock();
    EditMode = "READ";
  }
  if (oCallWindow != nullptr && oCallWindow->bRefresh) oCallWindow->bRefresh();
}

// ---- the window function -----------------------------------------------------------

Konto_Dokumente_JUVGetDialog* OpenDocumentWindow() {
  const std::optional<WindowRow> row = FindWindow(kDocumentWindowRow);
  if (!row || !KontoDocsMade() ||
      row->window != static_cast<plat::gui::Dialog*>(KontoDocsMade().get()) ||
      !IsLiveWindow(row->window)) {
    return nullptr;
  }
  return KontoDocsMade().get();
}

void KONTO_DOCS(KontoCallWindow* call_window, std::string_view konto, std::string_view stamm_alias,
                std::string_view dok_alias, std::string_view folder) {
  if (!Zugangsberechtigung(kRight)) return;
  Ampel("ROT", "Erzeuge Fenster...");
  const std::string name(kDocumentWindowRow);
  const int WinIndex = DefinedWindowIndex(name);
  if (WinIndex == 0) return;
  if (Konto_Dokumente_JUVGetDialog* open = OpenDocumentWindow()) {
    open->SetFrameState(plat::gui::kFrameNormal);
    open->Show();
    (void)plat::gui::SetAppFocus(open);
    Ampel("GRÜN");
    return;
  }
  if (!OEFFNEN(name)) {
    MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster 'KONTO_DOCS'", "ist gescheitert!",
                       "Bitte versuchen Sie es später noch einmal!"},
             .picture = kPictureError});
    Ampel("GRÜN");
    return;
  }
  if (!LESEN(stamm_alias, 1, Value(std::string(konto)))) {
    MELDUNG({.lines = {"Konto unbekannt: " + std::string(konto),
                       "Tabellen-Alias: " + std::string(stamm_alias), "Bitte Service anfordern!"},
             .picture = kPictureError});
    Ampel("GRÜN");
    return;
  }
  std::string documents = AllTrim(folder);
  if (documents.empty() || documents.back() != '\\') documents += '\\';
  // A folder that cannot be made keeps the window shut, not the program.
  if (!JUV_CHECKPATH(documents, true) && !JUV_DIRNEU(documents.substr(0, documents.size() - 1))) {
    MELDUNG({.lines = {"Pfad konnte nicht angelegt werden:", documents}, .picture = kPictureError});
    Ampel("GRÜN");
    return;
  }
  JUVDialog* main = MainWindowObject();
  Object* owner = main != nullptr ? main->drawing_area() : nullptr;
  if (KontoDocsMade() && !IsLiveWindow(static_cast<plat::gui::Dialog*>(KontoDocsMade().get())))
    KontoDocsMade().reset();
  KontoDocsMade() = std::make_unique<Konto_Dokumente_JUVGetDialog>(
      owner, nullptr, std::nullopt, Size{SizeBlock(540), SizeBlock(225)});
  Konto_Dokumente_JUVGetDialog* form = KontoDocsMade().get();
  (void)SetWindowObject(name, static_cast<plat::gui::Dialog*>(form));
  form->SetIcon(main != nullptr ? main->icon() : plat::gui::kPictureWindowIcon);
  form->SetBorder(4);
  form->SetTaskList(true);
  std::string kurz;
  if (plat::table::WorkArea* account = KontoDocsArea(stamm_alias)) {
    plat::Result<Value> v = account->Get("KURZ");
    if (v.ok() && v->IsChar()) kurz = AllTrim(v->AsString());
  }
  form->SetTitle(" Hinterlegte Dokumente 1.03 - für Konto: " + std::string(konto) + " " + kurz);
  form->SetSlot(plat::gui::Slot::kClose, [WinIndex, name](const Value&, const Value&, Object*) {
    (void)JUV_WIN_CLOSE(WinIndex, name);
    return Value();
  });
  form->oCallWindow = call_window;
  form->cPfad_Dokumente = documents;
  form->cDOK_Alias = std::string(dok_alias);
  form->cStamm_Alias = std::string(stamm_alias);
  form->Create();
  Ampel("GRÜN");
}

}  // namespace juv
