#include "framework/windows/memo/memo_show.h"

#include <cmath>
#include <functional>

#include "framework/access/parameter_files.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/var_block.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/linked_controls.h"
#include "framework/windows/juv_clipboard.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/static_control.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kDefaultRows = 10;
constexpr int kDefaultWidth = 400;
constexpr int kMemoY = 50;
constexpr int kRowHeight = 12;
constexpr int kInfoHeight = 14;
constexpr int kButtonY = 20;
constexpr int kButtonHeight = 20;
constexpr int kTextButton = 80;
constexpr int kPictureButton = 20;
constexpr int kSmallRows = 28;
constexpr int kSmallWindow = 900;

int Int(double v) { return static_cast<int>(std::trunc(v)); }

std::optional<double> MemoZeilen() {
  Value rows;
  if (!JUV_GETPARAMETER("MEMO_ZEILEN", 'N', rows)) return std::nullopt;
  return rows.AsNumber();
}

// The application window's current height: the main window's, or the
// desktop's before there is one.
int ApplicationHeight() {
  if (JUVDialog* main = MainWindowObject(); main != nullptr && main->created()) {
    return main->size().height;
  }
  return PublicVars().DeskTopSize[1];
}

bool OwnButtons(const MemoShowArgs& args) {
  return args.aButtons && !args.aButtons->empty() && args.aButtons->size() <= 3;
}

}  // namespace

MemoShowLayout LayoutMemoShow(const MemoShowArgs& args, std::optional<double> memo_zeilen,
                              int application_height, std::optional<double> fensterplus) {
  MemoShowLayout l;
  l.rows = args.rows.value_or(kDefaultRows);
  // Only the configured row count is kept small on a small screen; a
  // caller's own count stands.
  if (memo_zeilen && *memo_zeilen > 10 && *memo_zeilen < 50) {
    l.rows = Int(*memo_zeilen);
    if (application_height <= kSmallWindow && l.rows > kSmallRows) l.rows = kSmallRows;
  }
  l.width = args.width.value_or(kDefaultWidth);
  l.design_width = l.width + 20;
  l.design_height = Int(90 + l.rows * kRowHeight +
                        static_cast<double>(args.info_lines.size()) * kInfoHeight +
                        fensterplus.value_or(0));

  const bool edit = args.edit.value_or(false);
  const std::string kind = args.cSMEMO_Kz.value_or("");
  const bool special = args.special_texts.value_or(false) && args.aSpecialTexte.has_value();
  const double w = l.design_width;
  double x = 0;
  const auto advance = [&x] { x += kTextButton + 10; };
  if (OwnButtons(args)) {
    const size_t n = args.aButtons->size();
    x = w / 2 - (n == 1 ? 60 : n == 2 ? 120 : 150) - (edit ? 20 : 0);
    for (size_t i = 0; i < n; ++i) {
      l.buttons.push_back({MemoButtonKind::kOwn, x, kTextButton, static_cast<int>(i)});
      advance();
    }
  } else {
    x = w / 2 - 30;
    if (edit) x -= 80 + (kind.empty() ? 0 : 30) + (special ? 30 : 0);
    if (edit) {
      l.buttons.push_back({MemoButtonKind::kSave, x, kTextButton});
      advance();
    }
    l.buttons.push_back({MemoButtonKind::kBack, x, kTextButton});
    if (edit && !kind.empty()) {
      advance();
      l.buttons.push_back({MemoButtonKind::kStandard, x, kTextButton});
    }
    if (edit && special) {
      advance();
      l.buttons.push_back({MemoButtonKind::kSpecial, x, kPictureButton});
      // A picture button is 20 wide: a text button's step after it would
      // push the last buttons out of the window.
      x += kPictureButton + 10;
    } else {
      advance();
    }
  }
  if (edit) {
    l.buttons.push_back({MemoButtonKind::kLineBreaks, x, kPictureButton});
    x += kPictureButton + 10;
  }
  l.buttons.push_back({MemoButtonKind::kCopy, x, kPictureButton});
  return l;
}

std::string KILL_CRLF_AMMEMOENDE(std::string_view text) {
  while (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
    text.remove_suffix(2);
  }
  return std::string(text);
}

std::string WithoutHardLineBreaks(std::string_view text) {
  return plat::xbase::StrTran(plat::xbase::StrTran(text, "\r\n", " "), "  ", " ");
}

std::string JUV_MEMOSHOW(const MemoShowArgs& args) {
  using namespace plat::gui;
  const PublicVariables& pv = PublicVars();
  const MemoShowLayout layout =
      LayoutMemoShow(args, MemoZeilen(), ApplicationHeight(), FensterPlus());
  const bool edit = args.edit.value_or(false);
  const std::string kind = args.cSMEMO_Kz.value_or("");
  std::string title = " " + args.title.value_or("JUV Memo Anzeige");
  if (args.cSMEMO_Kz) title += " [" + kind + "]";

  JUVDialog* main = MainWindowObject();
  const bool maximized = main != nullptr && main->created() &&
                         main->frame_state() == kFrameMaximized;
  Object* owner = main != nullptr ? main->drawing_area() : nullptr;
  if (args.owner != nullptr && maximized) owner = args.owner;

  const Size client{SizeBlock(layout.design_width), Int(layout.design_height * pv.SizeFaktor)};
  const Size outer{client.width + kNominalFrame.width, client.height + kNominalFrame.height};
  Point at{0, 0};
  if (args.position && *args.position != std::array<int, 2>{0, 0}) {
    at = {(*args.position)[0], (*args.position)[1]};
  } else {
    at = CentredInReferenceArea(outer);
  }

  std::string cMemo_Safe = args.cMemo;
  Value cMemo = args.cMemo;
  const std::vector<bool> disabled = DISABLEWINDOWS();
  JUVGetDialog window(nullptr, owner, at, outer, {}, false);
  window.SetIcon(main != nullptr ? main->icon() : kPictureWindowIcon);
  window.SetButtons(false, false);
  window.SetBorder(kBorderNormal);
  window.SetTaskList(true);
  window.SetTitle(title);
  window.Create({.size_block = true});
  window.SetModalState(kApplicationModal);
  Object* area = window.drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);

  auto* memo = new JUV_MLE(area, &window, {SizeBlock(10), SizeBlock(kMemoY)},
                           {SizeBlock(layout.width), SizeBlock(layout.rows * kRowHeight)});
  memo->tab_stop = true;
  memo->Create();
  const std::string font = args.font ? *args.font
                           : args.fixed_font.value_or(false) ? pv.JUV_Font_Fix + " bold"
                                                             : pv.JUVFont + " bold";
  (void)memo->SetFontCompoundName(font);
  memo->SetEditable(edit);
  memo->data_link = VARBLOCK(cMemo);
  (void)memo->SetData();

  const int info_count = static_cast<int>(args.info_lines.size());
  int y = kMemoY + layout.rows * kRowHeight + info_count * kInfoHeight;
  for (const MemoInfoLine& line : args.info_lines) {
    const auto make_static = [&](int x, int width, const std::string& text, int options) {
      auto* s = new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)},
                                 {SizeBlock(width), SizeBlock(kInfoHeight)});
      s->options = options;
      s->Create();
      s->SetCaption(text);
      return s;
    };
    if (line.value) {
      (void)make_static(15, 60, line.label, kTextRight | kTextVCenter);
      STD_QpStatic* value = make_static(80, 400, *line.value, kTextVCenter);
      (void)value->SetFontCompoundName(pv.JUVFont + " bold");
      if (line.color) value->SetColorFG(*line.color);
    } else {
      (void)make_static(10, 400, line.label, kTextVCenter);
    }
    y -= kInfoHeight;
  }

  const auto close = [&window] { PostAppEvent(kEventClose, {}, {}, &window); };
  const auto take_data = [memo] { (void)memo->GetData(); };
  const int icon_plus = static_cast<int>(pv.IconPlus);
  for (const MemoButtonPlace& place : layout.buttons) {
    Value caption;
    std::string tip;
    std::function<void()> action;
    switch (place.kind) {
      case MemoButtonKind::kSave:
        caption = "~Speichern";
        tip = "Änderungen speichern und Fensterschliessen";
        action = [&, take_data, close] {
          take_data();
          cMemo_Safe = cMemo.AsString();
          close();
        };
        break;
      case MemoButtonKind::kBack:
        caption = "~Zurück";
        tip = "Fenster schliessen";
        action = close;
        break;
      case MemoButtonKind::kOwn: {
        const MemoButton& row = (*args.aButtons)[static_cast<size_t>(place.own)];
        caption = row.caption;
        tip = row.tip;
        action = [&cMemo_Safe, result = row.result, close] {
          cMemo_Safe = result;
          close();
        };
        break;
      }
      case MemoButtonKind::kStandard:
        caption = "Stan~dard";
        tip = "Standard-Text (SMEMO) in die Zwischenablage laden";
        action = [&kind, memo, take_data] {
          take_data();
          (void)MEMO_CLIPBOARD(kind, memo);
        };
        break;
      case MemoButtonKind::kSpecial:
        caption = kPicturePageArrowLeft + icon_plus;
        tip = "Spezielle Texte in die Zwischenablage laden";
        action = [&args, memo, take_data] {
          take_data();
          (void)MEMO_SPECIAL_CLIPBOARD(*args.aSpecialTexte, memo);
        };
        break;
      case MemoButtonKind::kLineBreaks:
        caption = kPictureRemoveLineBreaks + icon_plus;
        tip = "Alle 'harten' Zeilenumbrüche und doppelte Leerzeichen löschen";
        action = [&cMemo, memo, take_data] {
          take_data();
          cMemo = WithoutHardLineBreaks(cMemo.AsString());
          (void)memo->SetData();
          (void)SetAppFocus(memo);
        };
        break;
      case MemoButtonKind::kCopy:
        caption = kPictureCopy + icon_plus;
        tip = "Text in Zwischenablage kopieren";
        action = [&cMemo, take_data] {
          take_data();
          JUV_CLIPBOARD(cMemo.AsString());
        };
        break;
    }
    auto* button = new JUVPushButton(area, nullptr, {SizeBlock(place.x), SizeBlock(kButtonY)},
                                     {SizeBlock(place.width), SizeBlock(kButtonHeight)});
    button->tab_stop = true;
    button->SetCaption(caption);
    button->TipText = tip;
    button->cargo = static_cast<int>(place.kind);
    button->SetSlot(Slot::kActivate, [action = std::move(action)](const Value&, const Value&,
                                                                  Object*) {
      action();
      return Value();
    });
    button->Create();
    if (place.kind == MemoButtonKind::kSpecial && args.aSpecialTexte->empty()) button->Disable();
  }

  bool closed = false;
  window.SetSlot(Slot::kClose, [&closed](const Value&, const Value&, Object*) {
    closed = true;
    return Value();
  });
  window.Show();
  window.InitShortCuts(&window);
  window.GetInit();
  window.ToFront();
  // Read-only: the focus passes on from the text to the first button.
  if (!edit) PostAppEvent(kEventKeyboard, kKeyTab, {}, memo);

  while (!closed) {
    const Event e = AppEvent();
    // Enter presses the focused button; in the text it stays the text's.
    if (e.code == kEventKeyboard && e.mp1.IsNumeric() && e.mp1.AsNumber() == kKeyReturn &&
        dynamic_cast<PushButton*>(e.target) != nullptr) {
      e.target->HandleEvent(kEventKeyboard, kKeySpace, e.mp2);
      continue;
    }
    Dispatch(e);
    if (e.code == kEventClose) break;
  }
  window.SetModalState(kModeless);
  window.Destroy();
  ENABLEWINDOWS(disabled);
  if (owner != nullptr && owner->created()) {
    if (Dialog* w = owner->window()) w->ToFront();
    (void)SetAppFocus(owner);
  }
  if (edit) cMemo_Safe = KILL_CRLF_AMMEMOENDE(cMemo_Safe);
  return cMemo_Safe;
}

}  // namespace juv
