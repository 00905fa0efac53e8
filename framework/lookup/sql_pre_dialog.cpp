#include "framework/lookup/sql_pre_dialog.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/qp_get.h"
#include "framework/lookup/juv_db_pre.h"
#include "framework/lookup/lookup_sequence.h"
#include "framework/lookup/stexte_auskunft.h"
#include "framework/util/sql_text.h"
#include "framework/util/text_file.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/data_ref.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;
using plat::xbase::AllTrim;

constexpr int kRowStep = 17;
constexpr int kCodeGap = 22;
constexpr int kInputX = 100;
constexpr int kLabelWidth = 90;
constexpr int kButtonWidth = 100;
constexpr int kSqlPreButtonHeight = 17;
constexpr int kSqlPreHintPlus = 90;
constexpr int kCodeTextChars = 30;
constexpr int kMaxHitsLength = 4;
constexpr int kWindowIcon = 2;

int SqlPreSize(double design) { return SizeBlock(design); }

// The main window's signal tone: the configured tones, or the short
// default signal.
void RingSignalTone() {
  const MainWindowConfig& config = oMainWindow();
  if (!config.lAusgabeSignalTon) return;
  if (config.aSignalToene.empty()) {
    for (int frequency : {100, 200, 100}) plat::gui::Tone(frequency);
    return;
  }
  for (const SignalTone& tone : config.aSignalToene) {
    plat::gui::Tone(tone.frequency, tone.duration * 100 / 18);  // eighteenths to hundredths
  }
}

std::string NumberPicture(const SqlCriterion& row) {
  std::string picture(static_cast<size_t>(std::max(row.length, 0)), '9');
  if (row.decimals > 0) picture += "." + std::string(static_cast<size_t>(row.decimals), '9');
  return picture;
}

}  // namespace

CriterionInput CheckCriterionText(std::string_view value, int length) {
  std::string text = plat::xbase::StrTran(plat::xbase::StrTran(value, "'", " "), "\"", " ");
  const std::string trimmed = AllTrim(text);
  if (!trimmed.empty() && trimmed.find_first_not_of('*') == std::string::npos) {
    return {std::string(static_cast<size_t>(std::max(length, 0)), ' '), true};
  }
  // The input's edit buffer is as long as its value: a trimmed value would
  // leave no room for what the user types next.
  std::string cleaned = JUV_CLEANSTRINGFORSQLSEARCH(text);
  if (static_cast<int>(cleaned.size()) < length) cleaned.resize(static_cast<size_t>(length), ' ');
  return {cleaned, false};
}

std::string CodeOfKind(std::string_view kz, size_t kind_length) {
  if (kind_length == 4) return plat::xbase::SubStr(kz, 2, 2);
  if (kind_length == 5) return plat::xbase::SubStr(kz, 3, 1);
  return std::string(kz);
}

Size JUV_SQL_PreDialog::DesignSize(const std::vector<SqlCriterion>& rows, size_t code_rows,
                                   bool hint) {
  int height = 84 + kRowStep * static_cast<int>(rows.size());
  if (code_rows > 0) height += 5 + kRowStep * static_cast<int>(code_rows);
  height += kRowStep;
  if (hint) height += kSqlPreHintPlus;
  int chars = code_rows > 0 ? 50 : 20;
  for (const SqlCriterion& row : rows) chars = std::max(chars, row.length);
  const int width = 120 + chars * static_cast<int>(PublicVars().StdFontPoints);
  return {width, height};
}

JUV_SQL_PreDialog::JUV_SQL_PreDialog(Object* owner, std::vector<SqlCriterion> rows,
                                     std::vector<SqlCodeCriterion> code_rows, int max_hits,
                                     std::string info)
    : JUVGetDialog(nullptr, owner, std::nullopt,
                   Size{SqlPreSize(DesignSize(rows, code_rows.size(), !info.empty()).width),
                        SqlPreSize(DesignSize(rows, code_rows.size(), !info.empty()).height) +
                            static_cast<int>(FensterPlus().value_or(0))},
                   {}, true, {.lAutoDisable_All = true}),
      aSQL_Def_Std_Inputs(std::move(rows)),
      aSQL_Def_STEXTE_Inputs(std::move(code_rows)),
      nMaxtreffer(max_hits),
      cInfoText(std::move(info)) {
  nFensterBreite =
      DesignSize(aSQL_Def_Std_Inputs, aSQL_Def_STEXTE_Inputs.size(), !cInfoText.empty()).width;
}

void JUV_SQL_PreDialog::Build() {
  Def_Eingabe();
  JUV_MASKE(this, &cargo);
  Def_Buttons();
  InitShortCuts(this);
  Object* area = drawing_area();
  if (!cInfoText.empty()) {
    oHinweis = new JUV_MLE(area, nullptr, {SqlPreSize(20), SqlPreSize(20)},
                           {SqlPreSize(nFensterBreite - 40), SqlPreSize(80)});
    oHinweis->tab_stop = false;
    oHinweis->Create();
    oHinweis->SetText(cInfoText);
    oHinweis->SetEditable(false);
    oHinweis->Show();
  }
  const int frame_width = nFensterBreite - 10;
  JUV_FRAME_DRAW(area, 3, 15, frame_width, yStartPos + 20);
  for (int y : ayPosTrennlinien) JUV_FRAME_DRAW(area, 3, y, frame_width, y);
  const int last_y = static_cast<int>(cargo.back().y.AsNumber());
  JUV_FRAME_DRAW(area, 3, last_y - 3, frame_width, last_y - 3);
  GetInit(1, false);
}

void JUV_SQL_PreDialog::Def_Eingabe() {
  const int n_std = static_cast<int>(aSQL_Def_Std_Inputs.size());
  const int n_code = static_cast<int>(aSQL_Def_STEXTE_Inputs.size());
  yStartPos = 27 + kRowStep * n_std;
  if (n_code > 0) yStartPos += 5 + kRowStep * n_code;
  yStartPos += 22;
  if (!cInfoText.empty()) yStartPos += kSqlPreHintPlus;

  auto base_row = [](int y, const std::string& label) {
    MaskRow row;
    row.x = kInputX;
    row.y = y;
    row.label = label;
    row.label_width = kLabelWidth;
    row.enabled = true;
    row.tip = std::string();
    return row;
  };
  int y = yStartPos;
  for (int i = 0; i < n_std; ++i) {
    const SqlCriterion& def = aSQL_Def_Std_Inputs[static_cast<size_t>(i)];
    const int input = i + 1;
    y = yStartPos - kRowStep * i;
    MaskRow row = base_row(y, def.label);
    if (def.type == "C") {
      row.value = std::string(static_cast<size_t>(std::max(def.length, 0)), ' ');
      row.length = def.length;
      row.picture = "@!";
      row.fixed_pitch = false;
      row.action = [this, input] { return Check_Input(input); };
    } else if (def.type == "N") {
      row.value = 0;
      row.length = def.length + (def.decimals > 0 ? def.decimals + 1 : 0);
      row.picture = NumberPicture(def);
      row.fixed_pitch = true;
    } else {
      row = MaskRow();  // no input; its place stays free
    }
    cargo.push_back(std::move(row));
  }
  int last_y = y;
  if (n_code > 0) {
    ayPosTrennlinien.push_back(last_y - 3);
    for (int k = 0; k < n_code; ++k) {
      const SqlCodeCriterion& def = aSQL_Def_STEXTE_Inputs[static_cast<size_t>(k)];
      const int input = n_std + k + 1;
      const int length = 6 - static_cast<int>(def.kind.size());
      const int row_y = k == 0 ? last_y - kCodeGap : last_y - kRowStep;
      MaskRow row = base_row(row_y, def.label);
      row.value = std::string(static_cast<size_t>(std::max(length, 0)), ' ');
      row.length = length;
      row.picture = "@K!";
      row.fixed_pitch = true;
      row.tip = std::string("F3: Suchen");
      row.action = [this, input] { return Check_Input(input); };
      cargo.push_back(std::move(row));
      aSTEXTE_Kz.emplace_back(input, def.kind);
      last_y = row_y;
    }
  }
  ayPosTrennlinien.push_back(last_y - 3);
  MaskRow max_row = base_row(last_y - kCodeGap, "max. Treffer:");
  max_row.value = nMaxtreffer;
  max_row.length = kMaxHitsLength;
  max_row.picture = "9999";
  max_row.fixed_pitch = true;
  max_row.tip = std::string("je weniger, desto schneller...");
  cargo.push_back(std::move(max_row));
}

void JUV_SQL_PreDialog::Def_Buttons() {
  Object* area = drawing_area();
  // The code-list inputs' picture buttons and code texts.
  for (const auto& [input, kind] : aSTEXTE_Kz) {
    MaskRow& row = cargo[static_cast<size_t>(input - 1)];
    const Point field{static_cast<int>(row.x.AsNumber()), static_cast<int>(row.y.AsNumber())};
    const double length = row.length.AsNumber();
    const int number = input;
    (void)JUV_XBUTTON(
        this, {.field = field,
               .length = length,
               .caption = plat::gui::kPictureSearch + static_cast<int>(PublicVars().IconPlus),
               .tip = "Auswahl Kennzeichen",
               .activate = [this, number] { (void)STEXTE_Auswahl(number); },
               .fixed_pitch = true});
    row.side_label = JUV_STATIC(this, {.field = field,
                                       .length = length,
                                       .buttons = 1,
                                       .text = std::string(kCodeTextChars, ' '),
                                       .fixed_pitch = true});
  }
  const int y = cInfoText.empty() ? 17 : 107;
  auto button = [&](int x, const char* caption, std::function<void()> action) {
    auto* b = new JUVPushButton(area, nullptr, {SqlPreSize(x), SqlPreSize(y)},
                                {SqlPreSize(kButtonWidth), SqlPreSize(kSqlPreButtonHeight)});
    b->tab_stop = true;
    b->SetCaption(caption);
    b->SetSlot(plat::gui::Slot::kActivate,
               [action = std::move(action)](const Value&, const Value&, Object*) {
                 action();
                 return Value();
               });
    b->Create();
    b->Show();
    return b;
  };
  const int x = nFensterBreite / 2 - 110;
  oStart = button(x, "~Start Suche", [this] { StartSuche(); });
  oCancel = button(x + 110, "~Abbruch",
                   [this] { plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this); });
}

const std::string* JUV_SQL_PreDialog::KindOf(int input) const {
  for (const auto& [number, kind] : aSTEXTE_Kz) {
    if (number == input) return &kind;
  }
  return nullptr;
}

bool JUV_SQL_PreDialog::IsTextInput(int input) const {
  return input >= 1 && input <= static_cast<int>(aSQL_Def_Std_Inputs.size()) &&
         aSQL_Def_Std_Inputs[static_cast<size_t>(input - 1)].type == "C";
}

void JUV_SQL_PreDialog::ShowInput(int input) {
  plat::gui::Object* control = cargo[static_cast<size_t>(input - 1)].control;
  // An input field keeps its own value, which it shows again when it is
  // left: that value must become the new one, not only the text shown.
  if (auto* field = dynamic_cast<QpGet*>(control)) {
    field->SetData();
  } else if (auto* data = dynamic_cast<plat::gui::DataRef*>(control)) {
    (void)data->SetData();
  }
}

bool JUV_SQL_PreDialog::Check_Input(int input) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  if (plat::gui::LastAppEvent().code == plat::gui::kEventClose) return true;
  if (input < 1 || input > static_cast<int>(cargo.size())) return true;
  MaskRow& row = cargo[static_cast<size_t>(input - 1)];
  if (auto* field = dynamic_cast<plat::gui::DataRef*>(row.control)) (void)field->GetData();
  const std::string typed = row.value.IsChar() ? row.value.AsString() : std::string();
  if (IsTextInput(input)) {
    const CriterionInput checked =
        CheckCriterionText(typed, static_cast<int>(row.length.AsNumber()));
    if (checked.tone) RingSignalTone();
    row.value = checked.value;
    ShowInput(input);
  } else if (const std::string* kind = KindOf(input)) {
    BorrowedTable stexte("STEXTE");
    if (!LESEN("STEXTE", 1, *kind + typed) && !AllTrim(typed).empty()) {
      RingSignalTone();
      row.value = std::string(typed.size(), ' ');
      ShowInput(input);
    }
    FeldShow(input);
  }
  return true;
}

void JUV_SQL_PreDialog::FeldShow(int input) {
  const std::string* kind = KindOf(input);
  if (kind == nullptr) {
    MsgBox("Fehlerhafter Aufruf FeldShow, nIndex= " + std::to_string(input));
    return;
  }
  MaskRow& row = cargo[static_cast<size_t>(input - 1)];
  const std::string code = row.value.IsChar() ? row.value.AsString() : std::string();
  std::string text;
  if (!AllTrim(code).empty()) {
    BorrowedTable stexte("STEXTE");
    text = LESEN("STEXTE", 1, *kind + code) ? AllTrim(FieldText("STEXTE", "BEZ")) : "UNGÜLTIG!";
  }
  if (row.side_label != nullptr) row.side_label->SetCaption(text);
}

int JUV_SQL_PreDialog::STEXTE_Auswahl(int input) {
  const std::string* kind = KindOf(input);
  if (kind == nullptr) {
    MsgBox("Fehlerhafter Aufruf STEXTE_Auswahl, nIndex= " + std::to_string(input));
    return 0;
  }
  const int chosen = STEXTE_AUSKUNFT(*kind, false, "   ", this);
  if (chosen != 0) {
    BorrowedTable stexte("STEXTE");
    if (GotoChosen("STEXTE", chosen)) {
      cargo[static_cast<size_t>(input - 1)].value =
          CodeOfKind(FieldText("STEXTE", "KZ"), kind->size());
      ShowInput(input);
    }
    (void)Check_Input(input);
  }
  return chosen;
}

void JUV_SQL_PreDialog::StartSuche() {
  aRet.clear();
  for (size_t i = 0; i < cargo.size(); ++i) {
    MaskRow& row = cargo[i];
    if (auto* field = dynamic_cast<plat::gui::DataRef*>(row.control)) (void)field->GetData();
    const bool number = i + 1 == cargo.size() ||
                        (i < aSQL_Def_Std_Inputs.size() && aSQL_Def_Std_Inputs[i].type == "N");
    if (number && row.value.IsChar()) {
      aRet.emplace_back(plat::xbase::Val(row.value.AsString()));  // a number field's text
    } else {
      aRet.push_back(row.value.IsNil() ? Value(std::string()) : row.value);
    }
  }
  started = true;
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this);
}

void JUV_SQL_PreDialog::Keyboard(int key) {
  if (key == plat::gui::FunctionKey(3)) {
    Object* focus = plat::gui::AppFocus();
    for (const auto& entry : aSTEXTE_Kz) {
      const int input = entry.first;
      if (focus == nullptr || cargo[static_cast<size_t>(input - 1)].control != focus) continue;
      if (STEXTE_Auswahl(input) != 0) {
        (void)Check_Input(input);
        return;
      }
      break;
    }
  }
  JUVGetDialog::Keyboard(key);
}

std::vector<Value> SQL_PREFENSTER(const Value& title, const std::vector<SqlCriterion>& rows,
                                  const std::vector<SqlCodeCriterion>& code_rows, int max_hits,
                                  const std::string& hint_file) {
  const std::string caption =
      " " + (title.IsChar() ? title.AsString() : std::string("SQL-Abfrage")) + " (Auto-Wildcard)";
  const std::string info = ReadHintText(hint_file.empty() ? kSqlHintFile : hint_file);

  JUVDialog* main = MainWindowObject();
  JUV_SQL_PreDialog dialog(main, rows, code_rows, max_hits, info);
  dialog.SetIcon(kWindowIcon);
  dialog.SetBorder(plat::gui::kBorderNormal);
  dialog.SetButtons(false, false);
  dialog.SetTaskList(true);
  dialog.SetTitle(caption);
  bool closed = false;
  dialog.SetSlot(plat::gui::Slot::kClose, [&closed](const Value&, const Value&, Object*) {
    closed = true;
    return Value();
  });
  dialog.Create({.size_block = true});
  dialog.Build();
  dialog.SetModalState(plat::gui::kApplicationModal);
  dialog.Show();
  dialog.ToFront();
  if (!dialog.cargo.empty() && dialog.cargo.front().control != nullptr) {
    (void)plat::gui::SetAppFocus(dialog.cargo.front().control);
  }
  while (!closed) {
    const plat::gui::Event event = plat::gui::AppEvent();
    const int key = static_cast<int>(event.mp1.AsNumber());
    if (event.code == plat::gui::kEventKeyboard && key == plat::gui::FunctionKey(3) &&
        plat::gui::AppFocus() != nullptr && plat::gui::AppFocus()->window() == &dialog) {
      dialog.Keyboard(key);
    } else {
      plat::gui::Dispatch(event);
    }
    if (event.code == plat::gui::kEventClose && event.target == &dialog) break;
  }
  std::vector<Value> result = dialog.started ? dialog.aRet : std::vector<Value>();
  dialog.SetModalState(plat::gui::kModeless);
  dialog.Hide();
  dialog.Destroy();
  if (main != nullptr) main->ToFront();
  return result;
}

}  // namespace juv
