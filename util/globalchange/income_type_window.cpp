#include "util/globalchange/income_type_window.h"

#include <string>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/qp_get.h"
#include "framework/lookup/stexte_auskunft.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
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

constexpr int kIncomeTypeWindowFieldX = 120;
constexpr int kIncomeTypeWindowLabelWidth = 110;
constexpr int kIncomeTypeWindowRowHeight = 17;
constexpr int kIncomeTypeWindowToneHz = 100;

bool IsIncomeType(const std::string& code) { return LESEN("STEXTE", 1, plat::Value("EIN" + code)); }

}  // namespace

H_EinArt_JUVGetDialog::H_EinArt_JUVGetDialog(gui::Object* parent, gui::Point position,
                                             gui::Size size)
    : JUVGetDialog(parent, nullptr, position, size, {}, false), aDateien(KzTables()) {}

H_EinArt_JUVGetDialog::~H_EinArt_JUVGetDialog() { FensterSchliessen(); }

void H_EinArt_JUVGetDialog::FensterSchliessen() {
  std::function<void()> enable = std::move(bEnable_Other);
  bEnable_Other = nullptr;
  if (enable) enable();
}

void H_EinArt_JUVGetDialog::Def_Eingabe() {
  const struct {
    const char* label;
    int y;
  } rows[] = {{"Einnahme-Art-Kz. alt:", yStartPos},
              {"neu:", yStartPos - kIncomeTypeWindowRowHeight}};
  for (int i = 0; i < 2; ++i) {
    MaskRow row;
    row.value = plat::Value(std::string("   "));
    row.x = kIncomeTypeWindowFieldX;
    row.y = rows[i].y;
    row.length = 3;
    row.picture = "@K!";
    row.label = rows[i].label;
    row.label_width = kIncomeTypeWindowLabelWidth;
    row.enabled = true;
    row.fixed_pitch = true;
    const int n = i + 1;
    row.action = [this, n] { return Check_Input(n); };
    if (i == 0) {
      row.side_label = JUV_STATIC(this, {.field = {kIncomeTypeWindowFieldX, rows[i].y},
                                         .length = 3,
                                         .buttons = 1,
                                         .text = std::string(35, ' '),
                                         .fixed_pitch = true});
    }
    cargo.push_back(std::move(row));
  }
}

void H_EinArt_JUVGetDialog::Def_Buttons() {
  const int y = yStartPos - kIncomeTypeWindowRowHeight - 4 - kIncomeTypeWindowRowHeight;
  auto* button =
      new JUVPushButton(drawing_area(), nullptr, {SizeBlock(kIncomeTypeWindowFieldX), SizeBlock(y)},
                        {SizeBlock(nWinBreite - 2 * kIncomeTypeWindowFieldX), SizeBlock(17)});
  button->tab_stop = true;
  button->SetCaption(std::string("~Kennzeichen ändern"));
  button->SetSlot(gui::Slot::kActivate,
                  [this](const plat::Value&, const plat::Value&, gui::Object*) {
                    Kz_Aendern();
                    return plat::Value();
                  });
  button->Create();
  button->Show();
}

void H_EinArt_JUVGetDialog::Def_Statics() {
  const int y = yStartPos - kIncomeTypeWindowRowHeight - 2 * (kIncomeTypeWindowRowHeight + 4);
  const auto label = [this](int x, int y, int width, int options) {
    auto* s = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                               {SizeBlock(width), SizeBlock(17)});
    s->type = gui::kStaticText;
    s->options = options;
    s->Create();
    s->Show();
    return s;
  };
  label(kIncomeTypeWindowFieldX - kIncomeTypeWindowLabelWidth - 5, y, kIncomeTypeWindowLabelWidth,
        gui::kTextRight | gui::kTextVCenter)
      ->SetCaption(std::string("Aktion:"));
  STD_QpStatic* progress =
      label(kIncomeTypeWindowFieldX, y, static_cast<int>(50 * PublicVars().StdFontPoints),
            gui::kTextVCenter);
  progress->SetCaption(std::string());
  JUV_Statics.push_back(progress);
}

void H_EinArt_JUVGetDialog::FeldShow(int first, int last) {
  if (first > 1 || last < 1) return;  // only the old code has a text
  auto* label = dynamic_cast<STD_QpStatic*>(cargo[0].side_label);
  if (label == nullptr) return;
  const std::string code = cargo[0].value.AsString();
  std::string text;
  if (IsIncomeType(code)) {
    text = AreaText("STEXTE", "BEZ");
  } else if (!code.empty() && code[0] != ' ') {
    text = "ungültiges Kennzeichen!";
  }
  label->SetCaption(text);
}

bool H_EinArt_JUVGetDialog::Check_Input(int row) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  const gui::Event& last = gui::LastAppEvent();
  if (last.code == gui::kEventClose && last.target == this) return true;
  if (row != 1 && row != 2) return true;
  MaskRow& r = cargo[row - 1];
  const std::string code = r.value.AsString();
  // "000" heads the kind; it is never a code to rename or to rename to.
  // A blank field is left as it is: nothing was typed.
  const bool blank = plat::xbase::AllTrim(code).empty();
  const bool refused =
      !blank && (row == 1 ? code == "000" || !IsIncomeType(code) : code == "000" || IsIncomeType(code));
  if (refused) {
    // The code stays in the field for the user to correct, and the field
    // keeps the focus: an emptied field alone told nobody why.
    gui::Tone(kIncomeTypeWindowToneHz);
    FeldShow(row, row);
    MELDUNG({.lines = {row == 1 ? "ungültiges Kennzeichen!"
                                : "Das Kennzeichen: " + code + " ist bereits angelegt..."},
             .picture = kPictureWarning});
    return false;
  }
  FeldShow(row, row);
  return true;
}

int H_EinArt_JUVGetDialog::STEXTE_Auswahl(int row) {
  if (row != 1) {
    MELDUNG({.lines = {"Falscher Aufruf STEXTE_Auskunft!", "nIndex = " + plat::xbase::Str(row, 3),
                       "Programm wird abgebrochen!"},
             .picture = kPictureError});
    APPQUIT();
  }
  const int recno = STEXTE_AUSKUNFT("EIN", false, cargo[0].value.AsString(), this);
  if (recno != 0) {
    plat::table::WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
    if (stexte != nullptr && stexte->Goto(recno).ok()) {
      cargo[0].value = plat::Value(FieldText(*stexte, "KZ"));
      if (auto* field = dynamic_cast<QpGet*>(cargo[0].control)) field->SetData();
      (void)Check_Input(1);
    }
  }
  return recno;
}

void H_EinArt_JUVGetDialog::Keyboard(int key) {
  if (key == gui::FunctionKey(3) && cargo[0].control != nullptr &&
      cargo[0].control->HasInputFocus()) {
    if (STEXTE_Auswahl(1) != 0)
      gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyReturn), {}, cargo[0].control);
    return;
  }
  JUVGetDialog::Keyboard(key);
}

void H_EinArt_JUVGetDialog::Kz_Aendern() {
  for (MaskRow& row : cargo) {
    if (auto* field = dynamic_cast<QpGet*>(row.control)) (void)field->GetData(false);
  }
  const std::string alt = cargo[0].value.AsString();
  const std::string neu = cargo[1].value.AsString();
  // The run holds the nine tables alone; the window's own read-only STEXTE
  // would stop its exclusive open.
  JUV_CLOSE(kEinArtRegistryRow);
  const KzResult result = Kz_AendernExklusiv(alt, neu, [this](const std::string& line) {
    if (!JUV_Statics.empty()) JUV_Statics[0]->SetCaption(line);
  });
  // A refused code or a failed write is no finished run.
  NoteJobOutcome(result.ran        ? JobOutcome::kDoneReal
                 : result.declined ? JobOutcome::kDeclined
                                   : JobOutcome::kFailed);
  if (!OEFFNEN(kEinArtRegistryRow)) {
    MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster 'WIN_H_EINART'", "ist gescheitert!",
                       "Bitte versuchen Sie es später noch einmal!"},
             .picture = kPictureError});
    gui::PostAppEvent(gui::kEventClose, {}, {}, this);
    return;
  }
  FeldShow(1, 1);
}

H_EinArt_JUVGetDialog* MakeEinArtForm() {
  const PublicVariables& pv = PublicVars();
  std::vector<bool> menu = DISABLEMENU();
  std::vector<bool> windows = DISABLEWINDOWS();
  int height = static_cast<int>(pv.SizeFaktor * 140);
  plat::Value plus;
  if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) height += static_cast<int>(plus.AsNumber());
  const gui::Size size{static_cast<int>(pv.SizeFaktor * 500), height};
  JUVDialog* main = MainWindowObject();
  gui::Point position{0, 0};
  if (main != nullptr && main->created()) {
    const gui::Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  auto* form = new H_EinArt_JUVGetDialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, position, size);
  form->bEnable_Other = [menu, windows] {
    ENABLEMENU(menu);
    ENABLEWINDOWS(windows);
  };
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetButtons(false, false);
  form->SetTitle(std::string(" Globale Änderung eines Einnahme-Art-Kennzeichens"));
  form->Create({.size_block = true});
  form->Hide();
  gui::Object* area = form->drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);
  form->SetModalState(gui::kApplicationModal);
  form->Def_Eingabe();
  JUV_MASKE(form, &form->cargo);
  form->Def_Buttons();
  form->Def_Statics();
  form->InitShortCuts(form);
  const int row2_y = form->yStartPos - kIncomeTypeWindowRowHeight;
  JUV_FRAME_DRAW(area, 3, 15, form->nWinBreite - 10, form->yStartPos + 19, 1);
  JUV_FRAME_DRAW(area, 3, row2_y - 23, form->nWinBreite - 10, row2_y - 2, 1);
  form->Show();
  form->GetInit(1, false);
  form->FeldShow(1, 2);
  form->Show();
  if (auto* first = dynamic_cast<QpGet*>(form->cargo[0].control)) first->JUV_ForceFokus();
  return form;
}

}  // namespace juv
