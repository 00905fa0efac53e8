#include "framework/windows/choice_window.h"

#include <cmath>
#include <functional>

#include "framework/base/busy_light.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kRowsY = 40;
constexpr int kChoiceRowHeight = 16;
constexpr int kButtonsY = 18;
constexpr int kButtonHeight = 20;

int ChoiceInt(double v) { return static_cast<int>(std::trunc(v)); }

// Gives back, in this order, what the choice list disabled, however it ends.
class DisabledAroundChoice {
 public:
  DisabledAroundChoice()
      : buttons_(Disable_SchnellstartButtons()), menu_(DISABLEMENU()), windows_(DISABLEWINDOWS()) {}
  ~DisabledAroundChoice() {
    Enable_SchnellstartButtons(buttons_);
    ENABLEMENU(menu_);
    ENABLEWINDOWS(windows_);
  }
  DisabledAroundChoice(const DisabledAroundChoice&) = delete;
  DisabledAroundChoice& operator=(const DisabledAroundChoice&) = delete;

 private:
  std::vector<Object*> buttons_;
  std::vector<bool> menu_;
  std::vector<bool> windows_;
};

// The automatic place: near the upper right corner of the main window, or
// 20 below its centre.
std::array<int, 2> AutoPosition(Size outer, bool centred) {
  Size area{1024, 768};
  Point at{0, 0};
  if (JUVDialog* main = MainWindowObject(); main != nullptr && main->created()) {
    area = main->ClientSize();
    at = main->position();
  } else if (const auto& desk = PublicVars().DeskTopSize; desk[0] > 0) {
    area = {desk[0], desk[1]};
  }
  if (centred) {
    return {(area.width - outer.width) / 2 + at.x, (area.height - outer.height) / 2 - 20 + at.y};
  }
  return {area.width - outer.width - 10 + at.x, area.height - outer.height - 10 + at.y};
}

}  // namespace

ChoiceLayout LayoutChoice(const std::vector<ChoiceColumn>& columns, int nZeilen,
                          double std_font_points, double fix_font_points,
                          std::optional<double> fensterplus) {
  ChoiceLayout l;
  for (const ChoiceColumn& c : columns) {
    const int width =
        c.fixed ? ChoiceInt(fix_font_points * c.n + 5) : ChoiceInt(std_font_points * (c.n + 1));
    l.column_widths.push_back(width);
    l.design_width += width;
  }
  l.design_height = ChoiceInt(kRowsY + kChoiceRowHeight * nZeilen + 35 + fensterplus.value_or(0));
  return l;
}

int JUV_FENSTERCHOICE(FensterChoiceArgs& args) {
  using namespace plat::gui;
  Ampel("ROT");
  const bool view_only = args.lUebersicht.value_or(false);
  const std::string title = args.cTitle.value_or(view_only ? "Übersicht" : "Bitte auswählen");
  std::vector<ChoiceColumn> columns = args.aColumns;
  if (columns.size() > static_cast<size_t>(kChoiceMaxColumns)) columns.resize(kChoiceMaxColumns);
  if (columns.empty()) columns.push_back({10, false});
  const int column_count = static_cast<int>(columns.size());
  DisabledAroundChoice disabled;

  // The first page's Down keys (lMarkLast) are handled at once: they would
  // be the loop's first keys anyway.
  ChoicePage page(args.aChoiceAr, column_count, args.nZeilen.value_or(20),
                  args.cNumMaske.value_or("@E 9999,999.99"), args.aColors, args.nStart.value_or(1),
                  args.lMarkLast.value_or(false));
  for (int i = page.pending_downs(); i > 0; --i) page.Down();
  const int rows = page.nZeilen();

  const PublicVariables& pv = PublicVars();
  const ChoiceLayout layout =
      LayoutChoice(columns, rows, pv.StdFontPoints, pv.FixFontPoints, FensterPlus());
  const Size client{ChoiceInt(layout.design_width * pv.SizeFaktor),
                    ChoiceInt(layout.design_height * pv.SizeFaktor)};
  const Size outer{client.width + kNominalFrame.width, client.height + kNominalFrame.height};
  std::array<int, 2> pos = args.aPos.value_or(std::array<int, 2>{0, 0});
  if (pos == std::array<int, 2>{0, 0}) {
    pos = AutoPosition(outer, args.lCenter.value_or(false));
    args.aPos = pos;
  }

  JUVDialog* main = MainWindowObject();
  Object* owner = args.oParent;
  if (owner == nullptr && main != nullptr) owner = main->drawing_area();
  JUVDialog window(nullptr, owner, Point{pos[0], pos[1]}, outer, {}, false);
  window.SetIcon(main != nullptr ? main->icon() : kPictureWindowIcon);
  window.SetBorder(kBorderNormal);
  window.SetTaskList(true);
  window.SetTitle(" " + title);
  window.Create({.size_block = true});
  window.SetModalState(kApplicationModal);
  Object* area = window.drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);

  Object* focus_button = nullptr;  // oPb_Focus
  std::vector<std::vector<LineEdit*>> cells(rows);
  const auto refresh = [&] {
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= column_count; ++j) {
        LineEdit* cell = cells[i - 1][j - 1];
        const std::string text = page.CellText(i, j);
        if (cell->text() != text) cell->SetText(text);
        const int color = page.CellColor(i, j);
        if (cell->color_bg() != color) cell->SetColorBG(color);
      }
    }
  };

  for (int i = 1; i <= rows; ++i) {
    int x = 0;
    for (int j = 1; j <= column_count; ++j) {
      const int width = layout.column_widths[j - 1];
      auto* cell = new LineEdit(area, nullptr,
                                {SizeBlock(x), SizeBlock(kRowsY + kChoiceRowHeight * (i - 1))},
                                {SizeBlock(width), SizeBlock(kChoiceRowHeight)});
      x += width;
      cell->buffer_length = 70;
      cell->cargo = i;
      cell->SetSlot(Slot::kLbDown, [&, i](const plat::Value&, const plat::Value&, Object*) {
        page.Click(i);
        refresh();
        // The cell never keeps the focus.
        if (focus_button != nullptr) (void)SetAppFocus(focus_button);
        return plat::Value();
      });
      cell->SetSlot(Slot::kLbDblClick, [&, i](const plat::Value&, const plat::Value&, Object*) {
        page.DblClick(i);
        return plat::Value();
      });
      cell->Create();
      cell->SetEditable(false);
      cell->Show();
      (void)cell->SetFontCompoundName(columns[j - 1].fixed ? pv.JUV_Font_Fix : pv.JUVFont);
      cells[i - 1].push_back(cell);
    }
  }
  {
    int x = 0;
    for (int j = 1; j <= column_count; ++j) {
      const int width = layout.column_widths[j - 1];
      auto* heading = new STD_QpStatic(area, nullptr,
                                       {SizeBlock(x), SizeBlock(kRowsY + kChoiceRowHeight * rows)},
                                       {SizeBlock(width), SizeBlock(kChoiceRowHeight)});
      x += width;
      heading->type = kStaticText;
      heading->options = kTextBottom;
      heading->Create();
      if (j <= static_cast<int>(args.aUeberschrift.size())) heading->SetCaption(args.aUeberschrift[j - 1]);
    }
  }

  const auto make_button = [&](int x, int width, const plat::Value& caption, const char* tip,
                               std::function<void()> action) {
    auto* button = new JUVPushButton(area, nullptr, {SizeBlock(x), SizeBlock(kButtonsY)},
                                     {SizeBlock(width), SizeBlock(kButtonHeight)});
    button->tab_stop = true;
    button->SetCaption(caption);
    button->TipText = std::string(tip);
    button->SetSlot(Slot::kActivate,
                    [action = std::move(action)](const plat::Value&, const plat::Value&, Object*) {
                      action();
                      return plat::Value();
                    });
    button->Create();
    button->Show();
    return button;
  };
  const int icon_plus = static_cast<int>(pv.IconPlus);
  struct Paging {
    int x;
    int picture;
    const char* tip;
    void (ChoicePage::*move)();
  };
  const Paging paging[] = {
      {5, kPictureFirst, "Zum Dateianfang (Strg+Bild oben/PgUp)", &ChoicePage::Top},
      {25, kPicturePageBack, "Eine Seite zurückblättern (Bild oben/PgUp)", &ChoicePage::PageUp},
      {45, kPictureArrowLeft, "Eine Zeile zurück (Cursor nach oben)", &ChoicePage::Up},
      {65, kPictureArrowRight, "nächster Datensatz  (Cursor nach unten)", &ChoicePage::Down},
      {85, kPicturePageForward, "Eine Seite vorblättern (Bild unten/PgDn)", &ChoicePage::PageDown},
      {105, kPictureLast, "Zum Dateiende gehen (Strg+Bild unten/PgDn)", &ChoicePage::Bottom},
  };
  for (const Paging& p : paging) {
    make_button(p.x, 20, p.picture + icon_plus, p.tip, [&page, &refresh, move = p.move] {
      (page.*move)();
      refresh();
    });
  }
  Object* cancel = make_button(135, 60, view_only ? "Zurück" : "Abbrechen",
                               view_only ? "Fenster schließen" : "Zurück ohne eine Auswahl zu treffen",
                               [&window] { PostAppEvent(kEventClose, {}, {}, &window); });
  focus_button = cancel;
  if (!view_only) {
    focus_button = make_button(205, 60, "~Auswählen", "Die markierte Zeile auswählen",
                               [&page] { page.Enter(); });
  }
  if (args.aExtraButton) {
    make_button(view_only ? 205 : 275, 60, args.aExtraButton->caption,
                args.aExtraButton->tip.c_str(), [&page] { page.Enter(-1); });
  }

  refresh();
  window.Show();
  window.InitShortCuts(&window);
  window.ToFront();
  (void)SetAppFocus(&window);
  (void)SetAppFocus(focus_button);
  Ampel("GRÜN");

  while (page.ret() == 0) {
    const Event e = AppEvent();
    bool taken = e.code == kEventKeyboard;
    if (e.code == kEventWheel) {
      taken = true;
      if (WheelDistance(e) > 0) {
        page.Up();
      } else {
        page.Down();
      }
    } else if (taken) {
      switch (static_cast<int>(e.mp1.AsNumber())) {
        case kKeyUp:
          page.Up();
          break;
        case kKeyDown:
          page.Down();
          break;
        case kKeyPageUp:
          page.PageUp();
          break;
        case kKeyPageDown:
          page.PageDown();
          break;
        case kKeyCtrl + kKeyPageUp:
          page.Top();
          break;
        case kKeyCtrl + kKeyPageDown:
          page.Bottom();
          break;
        case kKeyReturn:
        case kKeyCtrlReturn:
          page.Enter();
          break;
        default:
          taken = false;
      }
    }
    if (taken) {
      refresh();
    } else {
      Dispatch(e);
    }
    if (e.code == kEventClose) break;
  }
  const int result = page.ret();
  window.SetModalState(kModeless);
  window.Destroy();
  if (owner != nullptr) (void)SetAppFocus(owner);
  return result;
}

}  // namespace juv
