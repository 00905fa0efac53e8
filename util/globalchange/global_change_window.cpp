#include "util/globalchange/global_change_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/linked_controls.h"
#include "framework/input/qp_get.h"
#include "framework/lookup/rkund_auskunft.h"
#include "framework/lookup/stexte_auskunft.h"
#include "framework/windows/choice_window.h"
#include "framework/windows/memo/memo_show.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/data_ref.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/runtime.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_outcome.h"
#include "util/globalchange/work_records.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kRowHeight = 17;
constexpr int kFieldX = 80;
constexpr int kLabelWidth = 70;
constexpr int kPictureSearch = 2012;
constexpr int kToneHz = 100;

STD_QpStatic* Heading(gui::Object* area, int y, const char* text) {
  auto* label = new STD_QpStatic(area, nullptr, {SizeBlock(10), SizeBlock(y)},
                                 {SizeBlock(200), SizeBlock(25.5)});
  label->type = gui::kStaticText;
  label->options = gui::kTextVCenter;
  label->Create();
  (void)label->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 2)));
  label->SetColorFG(gui::kColorDarkRed);
  label->SetCaption(std::string(text));
  label->Show();
  return label;
}

// How a press of "Prüfen" or "Änderungen durchführen" ended. A refused
// selection and a walk stopped before its end are no finished run; a
// change pass that wrote no protocol was not confirmed.
JobOutcome OutcomeOf(bool pruefen, bool refused, bool cancelled,
                     const std::vector<std::string>& protocol_lines) {
  if (refused || cancelled) return JobOutcome::kFailed;
  if (pruefen) return JobOutcome::kDoneTest;
  return protocol_lines.empty() ? JobOutcome::kDeclined : JobOutcome::kDoneReal;
}

void Refresh(gui::Object* control) {
  if (auto* field = dynamic_cast<QpGet*>(control)) {
    field->SetData();
  } else if (auto* data = dynamic_cast<gui::DataRef*>(control)) {
    (void)data->SetData();
  }
}

}  // namespace

const GlobalChangeDescription& Rbet1Description() {
  static const GlobalChangeDescription d{
      .kind = GlobalChangeKind::kRbet1,
      .registry_row = "Win_H_RBET_1",
      .function_name = "WIN_H_RBET_1",
      .title = " Globale Beteiligungsänderung OEM 1.01",
      .height = 350,
      .yStartPos = 252,
      .switches = &Rbet1Switches(),
      .value_lines = {{"GEMA-Anteil (Aufführungen)    ", false, "12tel   "},
                      {"GEMA-Anteil (Mechanisch)    ", false, "%  "},
                      {"Vertragsdatum    ", true, ""},
                      {"Vertragsende    ", true, ""},
                      {"Anteil Herstellungskosten     ", false, "%  "},
                      {"Anteil Autorenkorrekturen    ", false, "%  "}}};
  return d;
}

const GlobalChangeDescription& Rbet2Description() {
  static const GlobalChangeDescription d{
      .kind = GlobalChangeKind::kRbet2,
      .registry_row = "Win_H_RBET_2",
      .function_name = "WIN_H_RBET_2",
      .title = " Globale Beteiligungsänderung (Version Brelvan)",
      .height = 384,
      .yStartPos = 286,
      .switches = &Rbet2Switches(),
      .value_lines = {{"GEMA-Anteil (Aufführungen)    ", false, "12tel   "},
                      {"GEMA-Anteil (Mechanisch)    ", false, "%  "},
                      {"Vertragsdatum    ", true, ""},
                      {"Vertragsende    ", true, ""},
                      {"Abrechnen ab    ", true, ""},
                      {"Abrechnen bis    ", true, ""},
                      {"Anteil Herstellungskosten     ", false, "%  "},
                      {"Anteil Autorenkorrekturen    ", false, "%  "}}};
  return d;
}

const GlobalChangeDescription& Smat01Description() {
  static const GlobalChangeDescription d{.kind = GlobalChangeKind::kSmat01,
                                         .registry_row = "Win_H_SMAT01",
                                         .function_name = "WIN_H_SMAT01",
                                         .title = " Globale Änderung Werkstamm",
                                         .height = 255,
                                         .yStartPos = 167,
                                         .switches = &Smat01Switches()};
  return d;
}

GlobalChangeForm::GlobalChangeForm(const GlobalChangeDescription& d, gui::Object* parent,
                                   gui::Point position, gui::Size size)
    : JUVGetDialog(parent, nullptr, position, size, {}, false),
      description(d),
      yStartPos(d.yStartPos),
      yPosButtons(d.yPosButtons) {}

GlobalChangeForm::~GlobalChangeForm() { FensterSchliessen(); }

void GlobalChangeForm::FensterSchliessen() {
  // Once: the close and the destructor both come here.
  std::function<void()> enable = std::move(bEnable_Other);
  bEnable_Other = nullptr;
  if (enable) enable();
}

std::string GlobalChangeForm::Text(int row) { return cargo[row - 1].value.AsString(); }

void GlobalChangeForm::SetText(int row, const std::string& value) {
  cargo[row - 1].value = plat::Value(value);
  Refresh(cargo[row - 1].control);
}

bool GlobalChangeForm::Ticked(int row) {
  const plat::Value& v = cargo[row - 1].value;
  return v.IsLogical() && v.AsLogical();
}

void GlobalChangeForm::ReadBox(int row) {
  if (auto* data = dynamic_cast<gui::DataRef*>(cargo[row - 1].control)) (void)data->GetData();
}

void GlobalChangeForm::Def_Eingabe() {
  gui::Object* area = drawing_area();
  const int y0 = yStartPos;
  JUV_Statics.push_back(Heading(area, y0 + 23, "Bedingungen:"));
  const struct {
    const char* label;
    int length;
    const char* picture;
    int display;
  } conditions[] = {{"Beteiligt:", 7, "@K!", 35},
                    {"Empfänger:", 7, "@K!", 35},
                    {"Bet.-Art:", 1, nullptr, 25},
                    {"Verlag:", 3, "@K!", 25}};
  for (int i = 0; i < 4; ++i) {
    const int y = y0 - kRowHeight * i;
    MaskRow row;
    row.value = plat::Value(std::string(conditions[i].length, ' '));
    row.x = kFieldX;
    row.y = y;
    row.length = conditions[i].length;
    if (conditions[i].picture != nullptr) row.picture = conditions[i].picture;
    row.label = conditions[i].label;
    row.label_width = kLabelWidth;
    row.enabled = true;
    row.fixed_pitch = true;
    row.side_label = JUV_STATIC(this, {.field = {kFieldX, y},
                                       .length = static_cast<double>(conditions[i].length),
                                       .buttons = 1,
                                       .text = std::string(conditions[i].display, ' '),
                                       .fixed_pitch = true});
    cargo.push_back(std::move(row));
  }
  const int y4 = y0 - 3 * kRowHeight;
  JUV_Statics.push_back(Heading(area, y4 - 25 - 8, "Änderungen:"));

  const auto box = [this](const char* caption, int x, int y, bool value, bool enabled) {
    MaskRow row;
    row.value = plat::Value(value);
    row.x = x;
    row.y = y;
    row.length = 0;
    row.picture = "";
    row.label = caption;
    row.label_width = 0;
    row.enabled = enabled;
    cargo.push_back(std::move(row));
  };
  int y = y0 - 105;
  const bool works = description.kind == GlobalChangeKind::kSmat01;
  box("Sperre  ", 14, y, false, true);
  box("gesperrt  ", 214, y, false, false);
  box("ungesperrt  ", 314, y, true, false);
  if (works) {
    y -= kRowHeight;
    box("Internet-Sperre  ", 14, y, false, true);
    box("gesperrt  ", 214, y, false, false);
    box("ungesperrt  ", 314, y, true, false);
  }
  for (const ValueLine& line : description.value_lines) {
    y -= kRowHeight;
    box(std::string(line.caption).c_str(), 14, y, false, true);
    MaskRow row;
    row.value = line.date ? plat::Value(plat::Date()) : plat::Value(0.0);
    row.x = 214;
    row.y = y;
    row.length = line.date ? 10 : 6;
    row.picture = line.date ? "@K" : "999.99";
    row.label = "";
    row.label_width = 0;
    row.enabled = false;
    row.fixed_pitch = true;
    if (!line.unit.empty()) {
      row.side_label = JUV_STATIC(this, {.field = {214, y},
                                         .length = 6,
                                         .buttons = 0,
                                         .text = std::string(line.unit),
                                         .fixed_pitch = true});
    }
    cargo.push_back(std::move(row));
  }
  for (int n = 1; n <= row_count(); ++n) {
    cargo[n - 1].action = [this, n] { return Check_Input(n); };
  }
}

void GlobalChangeForm::Def_Buttons() {
  gui::Object* area = drawing_area();
  const auto button = [&](int x, const char* caption, const char* action) {
    auto* b = new JUVPushButton(area, nullptr, {SizeBlock(x), SizeBlock(yPosButtons)},
                                {SizeBlock(140), SizeBlock(17)});
    b->tab_stop = true;
    b->SetCaption(std::string(caption));
    const std::string a = action;
    b->SetSlot(gui::Slot::kActivate,
               [this, a](const plat::Value&, const plat::Value&, gui::Object*) {
                 Bet_Aendern(a);
                 return plat::Value();
               });
    b->Create();
    b->Show();
    JUV_PushButtons.push_back(b);
  };
  // Alt letters of their own: D, P and H open the main menu's entries.
  button(40, "Prü~fen", "PRÜFEN");
  button(40 + 140 + 20, "Ä~nderungen durchführen", "ÄNDERN");
  const struct {
    const char* tip;
    std::function<void()> action;
  } lookups[] = {{"Suche nach Beteiligten", [this] { (void)RKUND_Suche(1); }},
                 {"Suche nach Beteiligten", [this] { (void)RKUND_Suche(2); }},
                 {"Suche nach Beteiligungsart", [this] { (void)BetArt_Auswahl(3); }},
                 {"Suche nach Verlagskennzeichen", [this] { (void)STEXTE_Auswahl(4); }}};
  for (int i = 0; i < 4; ++i) {
    const MaskRow& row = cargo[i];
    JUV_PushButtons.push_back(
        JUV_XBUTTON(this, {.field = {kFieldX, static_cast<int>(row.y.AsNumber())},
                           .length = row.length.AsNumber(),
                           .caption = plat::Value(kPictureSearch + PublicVars().IconPlus),
                           .tip = lookups[i].tip,
                           .activate = lookups[i].action,
                           .fixed_pitch = true}));
  }
}

void GlobalChangeForm::FeldShow(int first, int last) {
  for (int n = std::max(first, 1); n <= std::min(last, 4); ++n) {
    STD_QpStatic* label = dynamic_cast<STD_QpStatic*>(cargo[n - 1].side_label);
    if (label == nullptr) continue;
    const std::string value = Text(n);
    std::string text;
    if (n <= 2) {
      const std::optional<std::string> kurz = KontoKurz(value);
      if (kurz) {
        text = plat::xbase::PadR(*kurz, 35);
      } else {
        text = plat::xbase::AllTrim(value).empty() ? "Alle" : "ungültiges Konto!";
      }
    } else if (n == 3) {
      text = value == " " ? "Alle" : BetArtName(value);
    } else if (LESEN("STEXTE", 1, plat::Value("VL " + value))) {
      text = AreaText("STEXTE", "BEZ");
    } else {
      text = plat::xbase::AllTrim(value).empty() ? "Alle" : "ungültiges Kennzeichen!";
    }
    label->SetCaption(text);
  }
}

bool GlobalChangeForm::Check_Input(int n) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  const gui::Event& last = gui::LastAppEvent();
  if (last.code == gui::kEventClose && last.target == this) return true;
  if (n < 1 || n > row_count()) return true;
  if (n <= 2) {
    const std::string typed = Text(n);
    const KontoCheck check = CheckKonto(typed);
    std::string value = check.value;
    if (!check.unknown.empty()) return RefuseUnknown(n, "Konto unbekannt: " + check.unknown);
    if (check.search) {
      (void)LESEN("RKUND", 2, plat::Value(plat::xbase::Upper(typed)));
      std::string konto = typed;
      const int recno = RKUND_AUSKUNFT(konto, std::nullopt, 2, typed, 2, this);
      // No account chosen: the name stays for another try.
      if (recno == 0) return false;
      value = AreaText("RKUND", "KONTO");
    }
    SetText(n, value);
    FeldShow(n, n);
  } else if (n == 3 || n == 4) {
    const std::string typed = Text(n);
    const std::string kept = n == 3 ? CheckBetArt(typed) : CheckVerlag(typed);
    if (n == 4 && kept != typed) {
      return RefuseUnknown(n, "Verlag unbekannt: " + plat::xbase::AllTrim(typed));
    }
    if (kept != typed) {
      gui::Tone(kToneHz);
      SetText(n, kept);
    }
    FeldShow(n, n);
  } else {
    ReadBox(n);
    std::vector<bool> ticked(row_count() + 1, false);
    std::vector<bool> enabled(row_count() + 1, false);
    std::vector<bool> value(row_count() + 1, false);
    for (int r = 5; r <= row_count(); ++r) {
      ticked[r] = value[r] = Ticked(r);
      enabled[r] = cargo[r - 1].control != nullptr && cargo[r - 1].control->enabled();
    }
    const std::vector<bool> before_value = value;
    const std::vector<bool> before_enabled = enabled;
    CheckSwitchRow(*description.switches, n, ticked, value, enabled);
    for (int r = 5; r <= row_count(); ++r) {
      MaskRow& row = cargo[r - 1];
      if (row.value.IsLogical() && value[r] != before_value[r]) {
        row.value = plat::Value(static_cast<bool>(value[r]));
        Refresh(row.control);
      }
      if (row.control != nullptr && enabled[r] != before_enabled[r]) {
        if (enabled[r]) {
          row.control->Enable();
        } else {
          row.control->Disable();
        }
      }
    }
  }
  return true;
}

bool GlobalChangeForm::RefuseUnknown(int n, const std::string& what) {
  // The typed code stays for correction, and the field keeps the focus: a
  // silently emptied condition would widen the change to all records.
  gui::Tone(kToneHz);
  FeldShow(n, n);
  MELDUNG({.lines = {what, "Bitte korrigieren Sie die Eingabe!"}, .picture = kPictureWarning});
  return false;
}

int GlobalChangeForm::STEXTE_Auswahl(int row) {
  if (row != 4) {
    MELDUNG({.lines = {"Falscher Aufruf STEXTE_Auskunft!", "nIndex = " + plat::xbase::Str(row, 3),
                       "Programm wird abgebrochen!"},
             .picture = kPictureError});
    APPQUIT();
  }
  const int recno = STEXTE_AUSKUNFT("VL ", false, Text(row), this);
  if (recno != 0) {
    plat::table::WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
    if (stexte != nullptr && stexte->Goto(recno).ok()) {
      SetText(row, FieldText(*stexte, "KZ"));
      FeldShow(row, row);
      (void)Check_Input(row);
    }
  }
  return recno;
}

int GlobalChangeForm::RKUND_Suche(int row) {
  std::string konto = Text(row);
  long start = 0;
  if (LESEN("RKUND", 1, plat::Value(konto))) {
    if (plat::table::WorkArea* rkund = plat::table::CurrentTableContext().Find("RKUND"))
      start = static_cast<long>(rkund->recno());
  }
  const int result = RKUND_AUSKUNFT(konto, start, 0, "", 2, this);
  if (result != 0) {
    SetText(row, konto);
    FeldShow(row, row);
  }
  return result;
}

int GlobalChangeForm::BetArt_Auswahl(int row) {
  const std::vector<std::pair<const char*, const char*>> kinds = {
      {" ", "alle"},           {"K", "Komponist"},   {"a", "Hauptbearbeiter"}, {"b", "Bearbeiter"},
      {"s", "Subtextdichter"}, {"t", "Textdichter"}, {"v", "Originalverlag"},  {"w", "Subverlag"}};
  FensterChoiceArgs args;
  args.cTitle = "Auswahl Beteiligungsart";
  for (const auto& [letter, text] : kinds) {
    args.aChoiceAr.push_back({plat::Value(letter), plat::Value(text)});
  }
  args.aUeberschrift = {"Kz", "Bezeichnung"};
  args.aColumns = {{3, true}, {40}};
  args.nZeilen = std::min(static_cast<int>(kinds.size()), 15);
  args.nStart = 1;
  args.oParent = this;
  const int index = JUV_FENSTERCHOICE(args);
  if (index > 0 && static_cast<size_t>(index) <= kinds.size()) {
    SetText(row, kinds[index - 1].first);
    FeldShow(row, row);
  }
  return index;
}

void GlobalChangeForm::Keyboard(int key) {
  if (key == gui::FunctionKey(3)) {
    for (int n : {1, 2, 4, 3}) {
      gui::Object* control = cargo[n - 1].control;
      if (control == nullptr || !control->HasInputFocus()) continue;
      const int chosen = n <= 2 ? RKUND_Suche(n) : n == 4 ? STEXTE_Auswahl(n) : BetArt_Auswahl(n);
      if (chosen != 0)
        gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyReturn), {}, control);
      return;
    }
  }
  JUVGetDialog::Keyboard(key);
}

BetForm GlobalChangeForm::ParticipationValues() {
  BetForm form;
  form.beteiligt = Text(1);
  form.empfaenger = Text(2);
  form.art = Text(3);
  form.verlag = Text(4);
  form.sperre = Ticked(5);
  form.gesperrt = Ticked(6);
  form.ungesperrt = Ticked(7);
  for (int r = 8; r + 1 <= row_count(); r += 2) {
    form.values.push_back({Ticked(r), cargo[r].value});
  }
  return form;
}

WerkForm GlobalChangeForm::WorkValues() {
  WerkForm form;
  form.beteiligt = Text(1);
  form.empfaenger = Text(2);
  form.art = Text(3);
  form.verlag = Text(4);
  form.sperre = Ticked(5);
  form.gesperrt = Ticked(6);
  form.ungesperrt = Ticked(7);
  form.inet_sperre = Ticked(8);
  form.inet_gesperrt = Ticked(9);
  form.inet_ungesperrt = Ticked(10);
  return form;
}

void GlobalChangeForm::Bet_Aendern(std::string_view action) {
  if (action != "PRÜFEN" && action != "ÄNDERN") {
    MELDUNG({.lines = {"Programmfehler!", "::BetAendern( cAction ) - cAction ungültig!"},
             .picture = kPictureError});
    return;
  }
  // The fields write back what was typed before a button takes the focus.
  for (MaskRow& row : cargo) {
    if (auto* field = dynamic_cast<QpGet*>(row.control)) (void)field->GetData(false);
  }
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string("Abbruch mit Esc"));
  const EscPoll esc = [] { return JUV_CHECK_FOR_ESC(); };
  const bool pruefen = action == "PRÜFEN";
  if (description.kind == GlobalChangeKind::kSmat01) {
    const WerkForm form = WorkValues();
    const WerkRunResult result =
        pruefen ? Bet_AendernPruefen(form, esc) : Bet_AendernFreigabe(form, esc);
    NoteJobOutcome(OutcomeOf(pruefen, result.refused, result.cancelled, result.protocol_lines));
    return;
  }
  const BetVersion& version =
      description.kind == GlobalChangeKind::kRbet1 ? StandardBetVersion() : DatedBetVersion();
  const BetForm form = ParticipationValues();
  BetRunResult result;
  if (pruefen) {
    result = Bet_AendernPruefen(version, form, esc, [this](const std::string& protocol) {
      MemoShowArgs args;
      args.title = "Prüfung Beteiligungsänderungen";
      args.rows = 40;
      args.cMemo = protocol;
      args.width = 600;
      args.owner = this;
      args.edit = false;
      args.fixed_font = true;
      (void)JUV_MEMOSHOW(args);
    });
  } else {
    result = Bet_AendernFreigabe(version, form, esc);
  }
  NoteJobOutcome(OutcomeOf(pruefen, result.refused, result.cancelled, result.protocol_lines));
}

GlobalChangeForm* MakeGlobalChangeForm(GlobalChangeKind kind) {
  const PublicVariables& pv = PublicVars();
  const GlobalChangeDescription& d = kind == GlobalChangeKind::kRbet1   ? Rbet1Description()
                                     : kind == GlobalChangeKind::kRbet2 ? Rbet2Description()
                                                                        : Smat01Description();
  std::vector<bool> menu = DISABLEMENU();
  std::vector<bool> windows = DISABLEWINDOWS();
  int height = static_cast<int>(d.height * pv.SizeFaktor);
  plat::Value plus;
  if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) height += static_cast<int>(plus.AsNumber());
  const gui::Size size{static_cast<int>(d.width * pv.SizeFaktor), height};
  JUVDialog* main = MainWindowObject();
  gui::Point position{0, 0};
  if (main != nullptr && main->created()) {
    const gui::Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  gui::Object* parent = main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr;
  GlobalChangeForm* form = nullptr;
  switch (kind) {
    case GlobalChangeKind::kRbet1:
      form = new H_RBET_1_JUVGetDialog(parent, position, size);
      break;
    case GlobalChangeKind::kRbet2:
      form = new H_RBET_2_JUVGetDialog(parent, position, size);
      break;
    case GlobalChangeKind::kSmat01:
      form = new H_SMAT01_JUVGetDialog(parent, position, size);
      break;
  }
  form->bEnable_Other = [menu, windows] {
    ENABLEMENU(menu);
    ENABLEWINDOWS(windows);
  };
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetButtons(false, false);
  form->SetTitle(std::string(d.title));
  form->Create({.size_block = true});
  form->Hide();
  gui::Object* area = form->drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);
  form->SetModalState(gui::kApplicationModal);
  form->Def_Eingabe();
  JUV_MASKE(form, &form->cargo);
  const auto row_y = [form](int n) { return static_cast<int>(form->cargo[n - 1].y.AsNumber()); };
  JUV_FRAME_DRAW(area, 3, 15, 399, form->yStartPos + 54, 1);
  JUV_FRAME_DRAW(area, 3, 42, 399, row_y(4) - 3, 1);
  JUV_FRAME_DRAW(area, 3, row_y(5) + 20, 399, form->yStartPos + 20, 1);
  form->Def_Buttons();
  form->InitShortCuts(form);
  form->Show();
  form->GetInit(1, false);
  form->FeldShow(1, form->row_count());
  form->Show();
  if (auto* first = dynamic_cast<QpGet*>(form->cargo[0].control)) first->JUV_ForceFokus();
  return form;
}

}  // namespace juv
