#pragma once
// The look-ups the code-list editors call: the choice list of one kind of
// STEXTE or SMEMO (the standard look-ups) and the memo window (JUV_MEMOSHOW).
// Each goes through a seam that a test may replace.
//
// Thread safety: UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/object.h"

namespace juv {

// The codes of `kind` in the record picker, opened at `start` (the field's
// value); the chosen record number, 0 when none was chosen.
using CodeListPicker =
    std::function<int(std::string_view kind, std::string_view start, plat::gui::Object* parent)>;

// Each setter returns the picker installed before; an empty one restores the
// standard look-up.
CodeListPicker SetStexteAuskunft(CodeListPicker picker);
CodeListPicker SetSmemoAuskunft(CodeListPicker picker);
int STEXTE_AUSKUNFT_SEAM(std::string_view kind, std::string_view start, plat::gui::Object* parent);
int SMEMO_AUSKUNFT_SEAM(std::string_view kind, std::string_view start, plat::gui::Object* parent);

// The memo window: `editable` false shows the text; true lets the user edit
// it and answers the edited text (nullopt: unchanged).
struct CodeListMemoArgs {
  std::string title{};
  std::string text{};
  int rows = 15;
  int width = 0;
  plat::gui::Object* parent = nullptr;
  bool editable = false;
};
using MemoShower = std::function<std::optional<std::string>(const CodeListMemoArgs& args)>;
MemoShower SetMemoShower(MemoShower shower);
std::optional<std::string> JUV_MEMOSHOW_SEAM(const CodeListMemoArgs& args);

}  // namespace juv
