#include "util/texts/code_list_lookups.h"

#include <utility>

#include "framework/lookup/juv_dbinfo.h"
#include "framework/windows/memo/memo_show.h"
#include "framework/windows/memo/smemo_auskunft.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

// The picker over the codes of one kind, key order ART + KZ.
int PickCodes(std::string_view alias, bool second_text, std::string_view kind,
              std::string_view start, plat::gui::Object* parent) {
  JuvDbInfoArgs args;
  args.Datei = std::string(alias);
  args.aFelder = {{.value = "KZ", .start = 1, .length = 3, .heading = "Kz", .picture = "fix"},
                  {.value = "BEZ", .start = 1, .length = 50, .heading = "Bezeichnung"}};
  if (second_text) {
    args.aFelder.push_back({.value = "BEZ2", .start = 1, .length = 50, .heading = "Bezeichnung 2"});
  }
  const std::string art = plat::xbase::PadR(kind, 3);
  args.KeyNr = 1;
  args.SKey = art + plat::xbase::PadR(start, 3);
  args.MinKey = art;
  args.MaxKey = art + "\xFE\xFE\xFE";
  args.oCallWindow = parent;
  const int recno = JUV_DBINFO(args);
  return recno > 0 ? recno : 0;
}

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
  return PickCodes("STEXTE", true, kind, start, parent);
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
