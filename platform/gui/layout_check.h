#pragma once
// Checks that a window can be read as it stands on the screen: no two visible
// controls cover each other, no text is wider than its control, no control
// reaches past its parent or the window, and every text stands out from its
// background by a contrast ratio of at least 4.5:1 (WCAG 2, level AA).
//
// The check looks at the widgets as Qt placed and styled them, so it sees
// the fonts and frames of the machine it runs on. Group boxes, frames and
// filled rectangles are decoration: controls may lie on them. A static text
// counts with the part its text covers, since the rest of it shows nothing.
// Child windows on a window's drawing area are windows of their own and are
// left out. Disabled controls count too: their text is still to be read.
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

namespace plat::gui {

class Dialog;

inline constexpr double kMinContrastRatio = 4.5;

// WCAG 2 contrast ratio of two colours given as 0xRRGGBB, from 1 to 21.
double ContrastRatio(unsigned rgb_a, unsigned rgb_b);

// What is wrong with `window`'s layout, one line per finding (UTF-8, for a
// test's output), naming the control by its kind, text and place; empty when
// nothing is. REQUIRES: the window is created.
std::vector<std::string> LayoutProblems(Dialog& window);

// What of `window` cannot be reached as it shows on the screen, one line per
// finding (UTF-8): a button that lies outside what shows of the window (cut
// by the window's edge, its host's or the screen's free part, or scrolled out
// of view), and a control that is cut off where no scroll bar brings the rest
// into view, and a scroll bar that shows in part only (cut by an edge).
// REQUIRES: the window is created and shown.
std::vector<std::string> ReachProblems(Dialog& window);

// The scroll bars of `window` that show in part only, cut by the edge of
// the window, of what holds them or of the screen's free part: one line per
// bar (UTF-8), naming what it scrolls. Part of ReachProblems.
// REQUIRES: the window is created and shown.
std::vector<std::string> ScrollBarsShownInPart(Dialog& window);

// Alt letters that more than one control of `window` marks ("~Speichern",
// "~Schließen"): one line per letter (UTF-8), naming the captions. Buttons,
// check boxes, radio buttons, tab pages and texts count while they show,
// each by its caption's first "~". Child windows are left out.
// REQUIRES: the window is created.
std::vector<std::string> ShortcutClashes(Dialog& window);

}  // namespace plat::gui
