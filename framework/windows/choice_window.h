#pragma once
// JUV_FENSTERCHOICE: the standard choice list. A modal window shows an
// in-memory list as a table of display cells under column headings, with a
// marked line, six paging buttons, a cancel button, a choose button (not in
// view-only mode) and an optional extra button; it runs its own event loop
// until an entry is chosen or the window is closed. The page model
// (choice_page.h) decides what the cells show; this window only shows it.
//
// While it is open the main menu, the registered windows and the quick-start
// buttons are disabled; exactly those that were enabled come back.
//
// Thread safety: UI thread only.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows/choice_page.h"
#include "platform/gui/object.h"

namespace juv {

// A column width: n characters of the standard font, or, with `fixed`, n
// characters of the fixed-pitch font, in which the column's values then show.
struct ChoiceColumn {
  int n = 0;
  bool fixed = false;
};

struct ExtraButton {
  std::string caption{};
  std::string tip{};
};

// The arguments in their order; an empty optional takes the default.
struct FensterChoiceArgs {
  std::optional<std::string> cTitle{};  // "Übersicht" in view-only mode, else "Bitte auswählen"
  std::vector<ChoiceEntry> aChoiceAr{};
  std::vector<std::string> aUeberschrift{};
  std::vector<ChoiceColumn> aColumns{};
  std::optional<int> nZeilen{};                  // 20
  std::optional<int> nStart{};                   // 1
  std::optional<std::string> cNumMaske{};        // "@E 9999,999.99"
  std::optional<std::array<int, 2>> aPos{};      // {0, 0} or none: automatic, written back
  plat::gui::Object* oParent = nullptr;          // none: the main window's drawing area
  std::optional<bool> lCenter{};                 // false: at the main window's upper right
  std::optional<bool> lUebersicht{};             // false: view-only mode
  std::optional<bool> lMarkLast{};               // false
  std::optional<ExtraButton> aExtraButton{};
  ChoiceColors aColors{};
};

// The window's size before scaling: the sum of the column widths, and the
// rows, headings and buttons plus "FENSTERPLUS"; these are the sizes of the
// drawing area.
struct ChoiceLayout {
  std::vector<int> column_widths;
  int design_width = 0;
  int design_height = 0;
};
ChoiceLayout LayoutChoice(const std::vector<ChoiceColumn>& columns, int nZeilen,
                          double std_font_points, double fix_font_points,
                          std::optional<double> fensterplus);

// The entry number chosen, its negative for the extra button, 0 when the
// window was closed without a choice. The automatic position is written
// into args.aPos.
int JUV_FENSTERCHOICE(FensterChoiceArgs& args);
inline int JUV_FENSTERCHOICE(FensterChoiceArgs&& args) { return JUV_FENSTERCHOICE(args); }

}  // namespace juv
