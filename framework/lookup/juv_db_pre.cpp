#include "framework/lookup/juv_db_pre.h"

#include <algorithm>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/var_block.h"
#include "framework/dialogs/window_list.h"
#include "framework/util/text_file.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"
#include "platform/gui/static_control.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kHintPlus = 90;  // the controls stand this much higher above a hint box
constexpr int kMinHeight = 150;
constexpr int kMinHeightHint = 60;
constexpr int kOptionStep = 17;
constexpr int kFieldHeight = 17;
constexpr int kMinFieldWidth = 28;
constexpr int kDateChars = 10;
constexpr int kFixedTextChars = 10;
constexpr int kMaxStdChars = 20;
constexpr int kPreIcon = 2;
constexpr int kHeadingHeight = 24;
constexpr size_t kLogoFromRows = 10;  // more sort rows than this leave room for the logo
constexpr int kLogoMaxWidth = 280;
constexpr int kHeadingMargin = 4;
constexpr int kEventRebuildFields = plat::gui::kEventUser + 91;
constexpr int kEventFocusField = plat::gui::kEventUser + 92;
constexpr char kLetters[] = "1234567890ABDEFGHIJKL";  // 21; "C" is not used
constexpr char kCaseSensitive[] = "CASE SENSITIVE";

int s(double design) { return SizeBlock(design); }

// The length a start value counts with: a number by its text form.
int ValueLength(const Value& v) {
  if (v.IsNumeric()) return static_cast<int>(plat::xbase::AllTrim(plat::xbase::Str(v.AsNumber())).size());
  return static_cast<int>(v.AsString().size());
}

}  // namespace

std::string ReadHintText(const std::string& file) {
  if (file.empty()) return std::string();
  const std::string path = PublicVars().Tonvera + R"(\Allgem\Hinweistexte\)" + file;
  if (!plat::os::FileExists(path)) {
    MELDUNG({.lines = {"Achtung: Hinweisdatei existiert nicht:", path, "Bitte Service informieren!"},
             .picture = kPictureWarning});
    return std::string();
  }
  std::string text;
  const std::vector<std::string> lines = JUV_READFILE(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

JUV_DB_PreDialog::JUV_DB_PreDialog(Object* owner, const JuvDbPreArgs& args, std::string info)
    : JUVGetDialog(nullptr, owner, Point{0, 0}, Size{500, 200}),
      SortAr(args.SortAr),
      nRadioAktiv(args.nRadioAktiv),
      cInfoText(std::move(info)),
      lSQL_Button(args.lSQL_Button) {
  aOption = args.aOption.value_or(std::vector<DbPreOption>{{"", false}});
  option_values_.reserve(aOption.size());
  for (const DbPreOption& o : aOption) option_values_.push_back(o.value);
  // Closing only ends the dialog's loop; JUV_DB_PRE destroys the window.
  SetSlot(plat::gui::Slot::kClose,
          [](const Value&, const Value&, Object*) { return Value(); });
}

JUVPushButton* JUV_DB_PreDialog::MakeButton(int x, int y, int width, int height,
                                            const Value& caption, const char* tip, bool tab_stop,
                                            std::function<void()> action, bool pre_select) {
  auto* button = new JUVPushButton(drawing_area(), nullptr, {x, y}, {width, height});
  button->tab_stop = tab_stop;
  button->pre_select = pre_select;
  button->SetCaption(caption);
  button->TipText = std::string(tip);
  button->SetSlot(plat::gui::Slot::kActivate,
                  [action = std::move(action)](const Value&, const Value&, Object*) {
                    action();
                    return Value();
                  });
  button->Create();
  button->Show();
  return button;
}

void JUV_DB_PreDialog::Def_Pre_Maske() {
  int min_height = kMinHeight;
  if (!cInfoText.empty()) {
    yStart_Plus = kHintPlus;
    min_height += kMinHeightHint;
  }
  if (aOption.size() > 1) min_height += kOptionStep * static_cast<int>(aOption.size() - 1);

  oRadioGrp = new JUVRadioGroup(drawing_area(), nullptr, {s(20), s(20 + yStart_Plus)},
                                {s(20), s(20)});
  oRadioGrp->SetCaption(" Sortierung: ");
  for (size_t i = 0; i < SortAr.size() && i < kDbPreMaxRows; ++i) {
    oRadioGrp->captions.push_back(std::string("~") + kLetters[i] + " " + SortAr[i].caption);
  }
  oRadioGrp->data_link = VARBLOCK(nRadioAktiv);
  oRadioGrp->tab_stop = false;
  oRadioGrp->selected_callback = [this](bool state, int number, JUVRadioGroup&) {
    if (!state) return;
    // The row that stands already (the controller's read shows it): only the
    // focus leaves the group.
    if (number == built_row_) {
      if (oInput1 != nullptr) plat::gui::PostAppEvent(kEventFocusField, {}, {}, this);
      return;
    }
    // The fields are rebuilt once the button's own handling has ended: it
    // runs inside the field controller that the rebuild replaces.
    nRadioAktiv = number;
    plat::gui::PostAppEvent(kEventRebuildFields, number, {}, this);
  };
  oRadioGrp->Create();
  oRadioGrp->setData();
  oRadioGrp->Show();

  const Size group = oRadioGrp->size();
  nPosRechterTeil = group.width + s(30);
  Size outer{s(290) + group.width, s(50 + yStart_Plus) + group.height};
  outer.height = std::max(outer.height, s(min_height));
  // The heading above the option boxes must stay inside the drawing area,
  // whatever the title bar takes.
  int boxes = 0;
  for (const DbPreOption& o : aOption) boxes += o.caption.empty() ? 0 : 1;
  const int heading_top = 86 + yStart_Plus + 18 * boxes + kHeadingHeight + kHeadingMargin;
  outer.height = std::max(outer.height, s(heading_top) + plat::gui::kNominalFrame.height);
  if (JUVDialog* main = MainWindowObject(); main != nullptr) {
    const Size area = main->drawing_area()->size();
    SetPosition({(area.width - outer.width) / 2 + main->position().x,
                 (area.height - outer.height) / 2 + main->position().y});
  }
  // The window's size is fixed from its creation on: move the limits along.
  SetMinSize(outer);
  SetMaxSize(outer);
  SetSize(outer);

  const int button_y = s(20 + yStart_Plus);
  int x = nPosRechterTeil + s(lSQL_Button ? 5 : 40);
  const int width = lSQL_Button ? 75 : 80;
  if (lSQL_Button) {
    oSql = MakeButton(x, button_y, s(width), s(20), "S~QL-Abfrage", "Öffnet eine SQL-Abfrage",
                      false, [this] { SQLSuche(); });
    (void)oSql->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
    x += s(width) + s(10);
  }
  oStart = MakeButton(x, button_y, s(width), s(20), "~Start Suche",
                      "Start der Suche mit den angezeigten Kriterien", true,
                      [this] { StartSuche(); }, true);
  x += s(width) + s(10);
  oCancel = MakeButton(x, button_y, s(width), s(20), "Abbruch", "Abbrechen der Suchfunktion", true,
                       [this] { plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this); });

  auto label = [this](int y) {
    auto* label = new STD_QpStatic(drawing_area(), nullptr, {nPosRechterTeil, s(y + yStart_Plus)},
                                   {s(80), s(16)});
    label->options = plat::gui::kTextRight | plat::gui::kTextVCenter;
    label->Create();
    return label;
  };
  oStatic1 = label(66);
  oStatic2 = label(50);

  int next_y = 86 + yStart_Plus;
  for (size_t i = 0; i < aOption.size(); ++i) {
    if (aOption[i].caption.empty()) continue;
    if (!option_values_[i].IsLogical()) option_values_[i] = false;
    auto* box = new JUV_CheckBox(drawing_area(), nullptr, {nPosRechterTeil + s(53), s(next_y)},
                                 {s(160), s(16)});
    box->tab_stop = true;
    box->SetCaption(aOption[i].caption);
    // Only the first three boxes write their state back.
    box->data_link = i < 3 ? VARBLOCK(option_values_[i]) : VARBLOCK_Copy(option_values_[i]);
    box->SetSlot(plat::gui::Slot::kSelected, [box](const Value&, const Value&, Object*) {
      (void)box->GetData();
      return Value();
    });
    box->Create();
    (void)box->SetData();
    box->Show();
    lTFOption = true;
    next_y += 18;
  }

  auto* heading = new STD_QpStatic(drawing_area(), nullptr, {nPosRechterTeil + s(53), s(next_y)},
                                   {s(200), s(kHeadingHeight)});
  heading->clip_siblings = true;
  heading->SetColorFG(plat::gui::kColorDarkRed);
  heading->Create();
  (void)heading->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 1.5)));
  heading->SetCaption(SortAr.size() < 5 && cInfoText.size() > 9 ? "" : "Suche ab:");
  heading->Show();
  if (SortAr.size() > kLogoFromRows) ShowLogo(next_y, outer.height);

  if (!cInfoText.empty()) {
    oHinweis = new JUV_MLE(drawing_area(), nullptr, {s(20), s(20)},
                           {outer.width - s(40), s(yStart_Plus - 10)});
    oHinweis->Create();
    oHinweis->SetText(cInfoText);
    oHinweis->SetEditable(false);
    oHinweis->Show();
  }
  JUV_SLE_create(static_cast<int>(nRadioAktiv.AsNumber()));
}

void JUV_DB_PreDialog::ShowLogo(int next_y, int window_height) {
  std::string file;
  for (const char* name : {"\\firmlogo.jpg", "\\firmlogo.gif"}) {
    if (plat::os::FileExists(PublicVars().Tonvera + name)) {
      file = PublicVars().Tonvera + name;
      break;
    }
  }
  if (file.empty()) return;
  const plat::os::OsResult<std::string> bytes = plat::os::ReadWholeFile(file);
  std::optional<plat::gui::RasterPicture> picture;
  if (bytes.ok()) picture = plat::gui::RasterPicture::Decode(*bytes);
  if (!picture) return;  // a damaged logo is left out, the search still opens
  const plat::gui::Size own = picture->size();
  const int y = s(next_y + 25);
  // Centred on the middle of the right part, and only where it fits.
  if (own.width >= kLogoMaxWidth || own.height >= window_height - y - 30) return;
  oLogo = new plat::gui::PictureView(drawing_area(), nullptr,
                                     {nPosRechterTeil + s(125) - own.width / 2, y}, own);
  oLogo->SetPicture(*picture);
  oLogo->Create();
  oLogo->Show();
}

QpGet* JUV_DB_PreDialog::MakeField(int field, int y, const Value& start, bool case_sensitive) {
  const PublicVariables& publics = PublicVars();
  Value& value = InputAr[field - 1];
  value = start;
  double width = 0;
  bool fixed = true;
  std::string picture;
  if (start.IsDate()) {
    width = kDateChars * publics.FixFontPoints + 5;
    picture = "@D";
  } else {
    const int length = ValueLength(start);
    if (start.IsNumeric() || length <= kFixedTextChars) {
      width = length * publics.FixFontPoints + 5;
    } else {
      width = std::min(length, kMaxStdChars) * publics.StdFontPoints;
      fixed = false;
    }
    width = std::max(width, static_cast<double>(kMinFieldWidth));
    picture = case_sensitive ? "@K" : "@K!";
  }
  plat::gui::Presentation unmarked;
  unmarked.bg_color = plat::gui::kSysColorEntryField;
  auto* input = new QpGet(drawing_area(), nullptr, {nPosRechterTeil + s(85), y},
                          {s(width), s(kFieldHeight)}, unmarked);
  if (start.IsChar()) input->buffer_length = static_cast<int>(start.AsString().size());
  input->data_link = VARBLOCK(value);
  input->Picture = picture;
  input->tab_stop = true;
  input->Create();
  input->Show();
  if (fixed) (void)input->SetFontCompoundName(BoldFont(publics.JUV_Font_Fix));

  const DbPreSortRow& row = SortAr[static_cast<size_t>(static_cast<int>(nRadioAktiv.AsNumber()) - 1)];
  const std::optional<std::string>& text = field == 1 ? row.lookup1 : row.lookup2;
  if (text) {
    std::optional<LookupBlock> block = CompileLookup(*text);
    if (!block) {
      MELDUNG({.lines = {"JUV_DB_PRE(): Suchausdruck nicht bekannt:", *text,
                         "Bitte Service informieren!"},
               .picture = kPictureError});
    } else {
      auto* button = MakeButton(nPosRechterTeil + s(85) + s(width), y, s(17), s(17),
                                plat::gui::kPictureSearch + static_cast<int>(publics.IconPlus), "",
                                false, [this, field] {
                                  const std::optional<LookupBlock>& b = field == 1 ? bBlock1 : bBlock2;
                                  if (b) Sek_Auskunft(*b, field);
                                });
      (field == 1 ? oSButton1 : oSButton2) = button;
      (field == 1 ? bBlock1 : bBlock2) = std::move(block);
    }
  }
  return input;
}

void JUV_DB_PreDialog::JUV_SLE_create(int number) {
  GetController.reset();
  for (QpGet** input : {&oInput1, &oInput2}) {
    delete *input;
    *input = nullptr;
  }
  InputAr[0] = InputAr[1] = Value();
  for (JUVPushButton** button : {&oSButton1, &oSButton2}) {
    delete *button;
    *button = nullptr;
  }
  bBlock1.reset();
  bBlock2.reset();
  oStatic2->Hide();
  built_row_ = number;
  if (number < 1 || number > static_cast<int>(SortAr.size())) return;
  const DbPreSortRow& row = SortAr[static_cast<size_t>(number - 1)];
  oInput1 = MakeField(1, s(66 + yStart_Plus), row.value1, row.case_sensitive);
  oStatic1->SetCaption(row.label1);
  oStatic1->Show();
  if (!row.value2.IsNil()) {
    oInput2 = MakeField(2, s(49 + yStart_Plus), row.value2, row.case_sensitive);
    oStatic2->SetCaption(row.label2);
    oStatic2->Show();
  }
  int boxes = 0;
  for (const DbPreOption& o : aOption) boxes += o.caption.empty() ? 0 : 1;
  GetInit(2 + boxes + (cInfoText.empty() ? 0 : 1));
}

void JUV_DB_PreDialog::TakeFields() {
  if (oInput1 != nullptr) (void)oInput1->GetData(false);
  if (oInput2 != nullptr) (void)oInput2->GetData(false);
}

plat::Value JUV_DB_PreDialog::OptionsResult() const {
  if (option_values_.size() == 1) return option_values_[0];
  return Value(plat::ValueArray(option_values_.begin(), option_values_.end()));
}

void JUV_DB_PreDialog::StartSuche() {
  TakeFields();
  aRetAr = {static_cast<int>(nRadioAktiv.AsNumber()), InputAr[0],
            oInput2 != nullptr ? InputAr[1] : Value(std::string()), OptionsResult()};
  done = true;
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this);
}

void JUV_DB_PreDialog::SQLSuche() {
  aRetAr = {kDbPreSql, std::string("   "), std::string(oInput2 != nullptr ? "   " : ""),
            OptionsResult()};
  done = true;
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this);
}

void JUV_DB_PreDialog::Sek_Auskunft(const LookupBlock& block, int field) {
  QpGet* input = field == 1 ? oInput1 : oInput2;
  if (input == nullptr) return;
  Hide();
  (void)input->GetData(false);
  Value value = InputAr[field - 1];
  if (block(value) != 0) {
    InputAr[field - 1] = value;
    input->SetData(value);
  }
  Show();
  ToFront();
  plat::gui::SetAppFocus(input);
}

void JUV_DB_PreDialog::Keyboard(int key) {
  if (key == plat::gui::FunctionKey(3)) {
    Object* focus = plat::gui::AppFocus();
    if (oSButton1 != nullptr && focus == oInput1 && bBlock1) {
      Sek_Auskunft(*bBlock1, 1);
      return;
    }
    if (oSButton2 != nullptr && focus == oInput2 && bBlock2) {
      Sek_Auskunft(*bBlock2, 2);
      return;
    }
  }
  JUVGetDialog::Keyboard(key);
}

DbPreResult JUV_DB_PRE(const JuvDbPreArgs& args) {
  const std::string info = ReadHintText(args.cHinweisDatei);
  JUVDialog* main = MainWindowObject();
  Object* caller = args.oCallWindow != nullptr
                       ? args.oCallWindow
                       : (main != nullptr ? static_cast<Object*>(main->drawing_area()) : nullptr);
  std::optional<DisabledApplication> disabled(std::in_place);
  JUV_DB_PreDialog dialog(caller, args, info);
  dialog.SetIcon(kPreIcon);
  dialog.SetBorder(plat::gui::kBorderNormal);
  dialog.SetButtons(false, false);
  dialog.SetTaskList(true);
  dialog.SetTitle(args.title);
  dialog.Create({.size_block = true});
  dialog.Def_Pre_Maske();
  dialog.InitShortCuts(&dialog);
  dialog.SetModalState(plat::gui::kApplicationModal);
  dialog.Show();
  dialog.ToFront();
  if (dialog.oInput1 != nullptr) plat::gui::SetAppFocus(dialog.oInput1);
  while (!dialog.done) {
    const plat::gui::Event event = plat::gui::AppEvent();
    const int key = static_cast<int>(event.mp1.AsNumber());
    if (event.code == kEventRebuildFields && event.target == &dialog) {
      dialog.JUV_SLE_create(key);
    } else if (event.code == kEventFocusField && event.target == &dialog) {
      if (dialog.oInput1 != nullptr) dialog.oInput1->JUV_ForceFokus(dialog.oInput1);
    } else if (event.code == plat::gui::kEventKeyboard && key == plat::gui::FunctionKey(3)) {
      dialog.Keyboard(key);
    } else {
      plat::gui::Dispatch(event);
    }
    if (event.code == plat::gui::kEventClose && event.target == &dialog) break;
  }
  const DbPreResult result = dialog.aRetAr;
  dialog.SetModalState(plat::gui::kModeless);
  disabled.reset();
  if (main != nullptr) main->ToFront();
  dialog.Destroy();
  if (caller != nullptr) plat::gui::SetAppFocus(caller);
  return result;
}

}  // namespace juv
