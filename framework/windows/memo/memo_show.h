#pragma once
// JUV_MEMOSHOW, the standard window for one long text: information lines
// above a multi-line field, read-only or for editing, and a row of buttons
// below it ("~Speichern", "~Zurück" or the caller's own, a standard memo
// of one kind, special texts, hard line breaks out, copy). The window is
// application-modal and runs its own event loop in the caller's table
// context; the call returns the text when the window is closed.
//
// Thread safety: UI thread only.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/windows/memo/memo_clipboard.h"
#include "platform/gui/object.h"

namespace juv {

// An information line: a text across the window, or, with a value, a
// right-aligned label and the value in bold beside it, in its own colour
// when one is given.
struct MemoInfoLine {
  std::string label;
  std::optional<std::string> value = std::nullopt;
  std::optional<int> color = std::nullopt;
};

// A caller's button: caption ("~" marks its shortcut), tip text, and what
// the window returns when it is pressed.
struct MemoButton {
  std::string caption;
  std::string tip;
  std::string result;
};

// The arguments in their order; an empty optional takes the default.
struct MemoShowArgs {
  std::optional<std::string> title{};          // 1 "JUV Memo Anzeige"
  std::vector<MemoInfoLine> info_lines{};      // 2
  std::optional<int> rows{};                   // 3 10; see MEMO_ZEILEN
  std::string cMemo{};                         // 4 the text
  std::optional<int> width{};                  // 5 400
  std::optional<std::array<int, 2>> position{};  // 6 {0, 0}: centred
  plat::gui::Object* owner = nullptr;          // 7 kept only while the main window is maximised
  std::optional<bool> edit{};                  // 8 false
  std::optional<std::string> cSMEMO_Kz{};      // 9 kind of the standard memos; shown in the title
  std::optional<bool> fixed_font{};            // 10 false
  std::optional<std::vector<MemoButton>> aButtons{};  // 11 1 to 3 rows replace the standard ones
  std::optional<bool> special_texts{};         // 12 false; needs 13
  std::optional<std::vector<SpecialText>> aSpecialTexte{};  // 13
  std::optional<std::string> font{};           // 14 compound name; overrides 10
};

// The kinds of button the window can show.
enum class MemoButtonKind { kSave, kBack, kOwn, kStandard, kSpecial, kLineBreaks, kCopy };
struct MemoButtonPlace {
  MemoButtonKind kind;
  double x = 0;   // design x, before scaling
  int width = 0;  // 80 for text buttons, 20 for pictures
  int own = 0;    // kOwn: the row's index from 0
};

// The sizes before scaling. `memo_zeilen`, `fensterplus`: the local
// parameters, none when not configured; `application_height`: the current
// height of the application window.
struct MemoShowLayout {
  int rows = 0;
  int width = 0;          // of the memo field
  int design_width = 0;   // W
  int design_height = 0;  // H
  std::vector<MemoButtonPlace> buttons;  // left to right
};
MemoShowLayout LayoutMemoShow(const MemoShowArgs& args, std::optional<double> memo_zeilen,
                              int application_height, std::optional<double> fensterplus);

// The text without the CR LF pairs at its end; a lone CR or LF stays.
std::string KILL_CRLF_AMMEMOENDE(std::string_view text);

// Every CR LF becomes one blank, then each pair of blanks one blank, in a
// single pass from the left (four blanks become two).
std::string WithoutHardLineBreaks(std::string_view text);

// After "~Speichern" the edited text; after "~Zurück" or the close box the
// text passed in; after a caller's button that button's result. In edit
// mode without the CR LF pairs at the end.
std::string JUV_MEMOSHOW(const MemoShowArgs& args);

}  // namespace juv
