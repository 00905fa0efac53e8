#pragma once
// The memo window's two clipboard loaders: a standard memo of one kind
// (MEMO_CLIPBOARD, through the record picker over SMEMO) and one of a
// caller's list of texts (MEMO_SPECIAL_CLIPBOARD, through the choice list).
// The text goes on the clipboard unchanged but for the soft line breaks,
// which become blanks.
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

#include "platform/gui/object.h"

namespace juv {

// A text offered by the special-texts button: where it comes from, and it.
struct SpecialText {
  std::string source;
  std::string text;
};

// The record number of the chosen SMEMO record (0: none). The caller's
// SMEMO work area, which must be open, is then current and on that record.
// `focus` (none: the main window) gets the focus back.
int MEMO_CLIPBOARD(const std::string& kind, plat::gui::Object* focus = nullptr);

// The chosen row's index from 1 (0: none, or the list was empty, which
// says so). `focus` (none: the main window) gets the focus back.
int MEMO_SPECIAL_CLIPBOARD(const std::vector<SpecialText>& rows,
                           plat::gui::Object* focus = nullptr);

}  // namespace juv
