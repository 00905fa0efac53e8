#pragma once
// JUV_WIN_CLOSE: the one way a registered window ends. It offers to save a
// form's unsaved edits, lets the form clean up (before_JUV_Close), closes the
// tables of the window's registry row (JUV_CLOSE), destroys the window and
// clears the row, and keeps some window on the screen: when no other open,
// enabled window is left that is not minimised, the first enabled one comes
// back to its normal size.
//
// A form is asked "Änderungen speichern? " when it is a JUVGetDialog with a
// Dlg_Save, its EditMode begins with "WRITE", the question is not skipped and
// its Check_Is_Changed (when it has one) answers true.
//
// Thread safety: UI thread only.

#include <string_view>

namespace juv {

// `WinIndex`: the window's registry row (from 1); `Win_Name`: its name.
// Returns false when the save failed (Dlg_Save answered false): the window
// then stays open, except at the program end (`program_end`), where it
// closes all the same. Also false, doing nothing, for a window whose close
// is already under way (a request read while its save question is open).
bool JUV_WIN_CLOSE(int WinIndex, std::string_view Win_Name, bool skip_question = false,
                   bool program_end = false);

// The registry row (from 1) of a window about to open, found regardless of
// case. 0 when the registry has no such row: then "Fenster <name> ist noch
// nicht definiert!" has been shown and the busy light is green again.
int DefinedWindowIndex(std::string_view Win_Name);

}  // namespace juv
