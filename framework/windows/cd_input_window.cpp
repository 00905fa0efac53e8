#include "framework/windows/cd_input_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/var_block.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/qp_get.h"
#include "framework/windows/choice_window.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

int Int(double v) { return static_cast<int>(std::trunc(v)); }

constexpr int kMaxProposalRows = 15;

}  // namespace

CdInputLayout LayoutCdInput(const CdInputArgs& args, double std_font_points,
                            double fix_font_points, std::optional<double> fensterplus) {
  CdInputLayout l;
  double width = 330;
  double height = 95;
  const size_t lines = args.lines.size();
  height += lines > 1 ? 14.0 * static_cast<double>(lines) : 20.0;
  height += fensterplus.value_or(0);
  const plat::Value& v = args.xInputVar;
  const int text_length = v.IsChar() ? static_cast<int>(v.AsString().size()) : 0;
  if (text_length > 30) width += (text_length - 30) * std_font_points;
  l.design_width = Int(width);
  l.design_height = Int(height);
  const int middle = l.design_width / 2;
  const int buttons =
      std::clamp(static_cast<int>(args.aButtons ? args.aButtons->size() : 0), 0, kMaxMessageButtons);
  int x = middle - (buttons == 1 ? 40 : buttons == 2 ? 90 : 140);
  for (int k = 0; k < buttons; ++k, x += 100) l.button_x.push_back(x);

  const bool fixed = args.fixed_font.value_or(false);
  if (v.IsChar() && fixed) {
    l.field_length = std::max(text_length, 3);
    l.field_width = Int(l.field_length * fix_font_points + 5);
  } else if (v.IsChar()) {
    l.field_length = std::max(text_length, 4);
    l.field_width = Int(l.field_length * std_font_points);
  } else if (v.IsDate()) {
    l.field_length = 0;
    l.field_width = Int(10 * fix_font_points + 5);
  } else if (v.IsNumeric()) {
    const std::string picture = args.picture.value_or("");
    l.field_length = static_cast<int>(picture.size()) - (picture.rfind("@E ", 0) == 0 ? 3 : 0);
    l.field_width = Int(l.field_length * fix_font_points + 5);
  }
  return l;
}

void JUV_CD_INPUT_UEBERNAHME_VORSCHLAG(QpGet* field, const std::vector<std::string>& proposals,
                                       plat::Value& value) {
  if (!value.IsChar()) {
    MELDUNG({.lines = {"Aufruf Vorschlagsliste für JUV_CD_Input mit ungültigem",
                       std::string("Datentyp: ") + value.type(), "Funktion wird beendet!"},
             .picture = kPictureError});
    return;
  }
  const int length = static_cast<int>(value.AsString().size());
  FensterChoiceArgs choice{.cTitle = "Auswahl aus Vorschlagsliste",
                           .aUeberschrift = {"Vorschlag"},
                           .aColumns = {{std::max(length, 60), false}},
                           .nZeilen = std::min(static_cast<int>(proposals.size()), kMaxProposalRows),
                           .nStart = 1,
                           .oParent = field,
                           .lCenter = true};
  for (const std::string& p : proposals) choice.aChoiceAr.push_back({plat::Value(p)});
  const int chosen = JUV_FENSTERCHOICE(choice);
  if (chosen < 1 || chosen > static_cast<int>(proposals.size())) return;
  value = plat::xbase::PadR(proposals[chosen - 1], length);
  if (field == nullptr) return;
  field->SetData();
  field->JUV_ForceFokus(field);
}

CdInputAnswer RunCdInputWindow(const CdInputArgs& args) {
  using namespace plat::gui;
  const PublicVariables& pv = PublicVars();
  plat::Value xInputVar = args.xInputVar;
  const CdInputLayout layout =
      LayoutCdInput(args, pv.StdFontPoints, pv.FixFontPoints, FensterPlus());
  const Size client{SizeBlock(layout.design_width), SizeBlock(layout.design_height)};
  const Size outer{client.width + kNominalFrame.width, client.height + kNominalFrame.height};
  const auto& desk = pv.DeskTopSize;
  const Size screen = desk[0] > 0 ? Size{desk[0], desk[1]} : Size{1024, 768};
  const Point position{(screen.width - outer.width) / 2, (screen.height - outer.height) / 2};

  JUVDialog* main = MainWindowObject();
  Object* owner = main;
  JUVGetDialog window(nullptr, owner, position, outer);
  window.SetIcon(main != nullptr ? main->icon() : kPictureWindowIcon);
  window.SetButtons(false, false);
  window.SetTaskList(true);
  window.SetTitle(args.title.value_or(" Datum-/Texteingabe"));
  window.SetBorder(kBorderNormal);
  // A box keeps its size: the desktop then draws no grip strip below it.
  window.SetMinSize(outer);
  window.SetMaxSize(outer);
  window.Create({.size_block = false});
  window.Show();
  Object* area = window.drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);

  int nRetVar = 0;
  const std::vector<MessageButton> rows = args.aButtons.value_or(CdInputDefaultButtons());
  for (size_t k = 0; k < layout.button_x.size(); ++k) {
    auto* button = new PushButton(area, nullptr, {SizeBlock(layout.button_x[k]), SizeBlock(10)},
                                  {SizeBlock(80), SizeBlock(20)});
    button->tab_stop = true;
    button->SetCaption(rows[k].caption);
    button->SetSlot(Slot::kActivate,
                    [&nRetVar, key = rows[k].key](const plat::Value&, const plat::Value&, Object*) {
                      nRetVar = key;
                      return plat::Value();
                    });
    button->Create();
  }
  const int line_count = static_cast<int>(args.lines.size());
  for (int i = line_count - 1, c = 1; i >= 0; --i, ++c) {
    auto* line = new STD_QpStatic(area, nullptr, {SizeBlock(10), SizeBlock(52 + 14 * c)},
                                  {SizeBlock(layout.design_width) - SizeBlock(20), SizeBlock(14)});
    line->options = 0;
    line->Create();
    line->SetCaption(args.lines[i]);
  }
  auto* label = new STD_QpStatic(area, nullptr, {SizeBlock(20), SizeBlock(40)},
                                 {SizeBlock(70), SizeBlock(16)});
  label->options = kTextRight | kTextVCenter;
  label->Create();
  label->SetCaption(args.label);

  if (!xInputVar.IsChar() && !xInputVar.IsDate() && !xInputVar.IsNumeric()) {
    MsgBox("Programmfehler Datentyp JUV_Text_Input <> C/D Abbruch!");
    APPQUIT();
  }

  const bool fixed = args.fixed_font.value_or(false);
  auto* field = new QpGet(area, nullptr, {SizeBlock(95), SizeBlock(40)},
                          {SizeBlock(layout.field_width), SizeBlock(17)},
                          Presentation{.fg_color = {}, .bg_color = kSysColorEntryField, .font = {}});
  field->postBlock = [](QpGet&) { return true; };
  field->data_link = VARBLOCK(xInputVar);
  field->tab_stop = true;
  if (args.picture) field->Picture = *args.picture;
  field->unreadable = args.hidden.value_or(false);
  field->Create();
  if (fixed) (void)field->SetFontCompoundName(pv.JUV_Font_Fix + " bold");
  field->Show();

  if (!args.aVorschlag_Auswahl.empty()) {
    (void)JUV_XBUTTON(area, {.field = {95, 40},
                             .length = static_cast<double>(layout.field_length),
                             .caption = kPictureSearch + static_cast<int>(pv.IconPlus),
                             .tip = "Auswahl aus Vorschlagsliste",
                             .activate =
                                 [field, &args, &xInputVar] {
                                   JUV_CD_INPUT_UEBERNAHME_VORSCHLAG(
                                       field, args.aVorschlag_Auswahl, xInputVar);
                                 },
                             .fixed_pitch = fixed,
                             .number = 1});
  }

  window.InitShortCuts(&window);
  // The close event ends the loop, also when the set-up of the field
  // controller below has read it.
  bool closed = false;
  window.SetSlot(Slot::kClose, [&closed](const plat::Value&, const plat::Value&, Object*) {
    closed = true;
    return plat::Value();
  });
  window.GetInit(1, false);
  // The field has the focus, also before the desktop reports it. Modal only
  // now: a key that arrives while the field controller starts up would be
  // read by it and lost.
  (void)SetAppFocus(field);
  window.SetModalState(kApplicationModal);
  for (int key : args.keys) PostAppEvent(kEventKeyboard, key, {}, field);

  while (nRetVar == 0 && !closed) {
    const Event e = AppEvent();
    // Enter presses the focused button; in the field it stays the field's.
    if (e.code == kEventKeyboard && e.target != nullptr && e.mp1.IsNumeric() &&
        e.mp1.AsNumber() == kKeyReturn && dynamic_cast<PushButton*>(e.target) != nullptr) {
      e.target->HandleEvent(kEventKeyboard, kKeySpace, e.mp2);
      continue;
    }
    Dispatch(e);
    if (e.code == kEventClose) break;
  }
  // A button reached by its Alt letter leaves the focus in the field, which
  // then has not handed its value back yet.
  if (field->HasInputFocus()) (void)field->GetData();
  const CdInputAnswer answer{nRetVar, xInputVar};
  window.SetModalState(kModeless);
  window.Destroy();
  if (owner != nullptr && owner->created()) (void)SetAppFocus(owner);
  return answer;
}

}  // namespace juv
