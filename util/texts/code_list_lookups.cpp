#include "util/texts/code_list_lookups.h"

#include <utility>

#include "framework/lookup/stexte_auskunft.h"
#include "framework/windows/memo/memo_show.h"
#include "framework/windows/memo/smemo_auskunft.h"

namespace juv {
namespace {

CodeListPicker& StextePicker() {
  static CodeListPicker picker;
  return picker;
}
CodeListPicker& SmemoPicker() {
  static CodeListPicker picker;
  return picker;
}
MemoShower& Shower() {
  static MemoShower shower;
  return shower;
}

}  // namespace

CodeListPicker SetStexteAuskunft(CodeListPicker picker) {
  return std::exchange(StextePicker(), std::move(picker));
}

CodeListPicker SetSmemoAuskunft(CodeListPicker picker) {
  return std::exchange(SmemoPicker(), std::move(picker));
}

int STEXTE_AUSKUNFT_SEAM(std::string_view kind, std::string_view start,
                         plat::gui::Object* parent) {
  if (StextePicker()) return StextePicker()(kind, start, parent);
  // The editor's field holds the start: no pre-search; code, text and second text.
  return STEXTE_AUSKUNFT(kind, false, start, parent, /*second_text=*/true);
}

int SMEMO_AUSKUNFT_SEAM(std::string_view kind, std::string_view start, plat::gui::Object* parent) {
  if (SmemoPicker()) return SmemoPicker()(kind, start, parent);
  // The editor's field holds the start: no pre-search, the list opens at once.
  return SMEMO_AUSKUNFT(kind, false, start, parent);
}

MemoShower SetMemoShower(MemoShower shower) { return std::exchange(Shower(), std::move(shower)); }

std::optional<std::string> JUV_MEMOSHOW_SEAM(const CodeListMemoArgs& args) {
  if (Shower()) return Shower()(args);
  std::string text = JUV_MEMOSHOW({.title = args.title,
                                   .rows = args.rows,
                                   .cMemo = args.text,
                                   .width = args.width > 0 ? std::optional<int>(args.width)
                                                           : std::nullopt,
                                   .owner = args.parent,
                                   .edit = args.editable});
  if (!args.editable) return std::nullopt;
  return text;
}

}  // namespace juv
