#include "framework/lookup/stexte_auskunft.h"

#include "framework/lookup/lookup_sequence.h"
#include "platform/xbase/text_functions.h"

namespace juv {

int STEXTE_AUSKUNFT(std::string_view kind, bool pre_search, std::string_view start_code,
                    plat::gui::Object* call_window, bool second_text) {
  const std::string kind_text(kind);
  const int code_length = static_cast<int>(start_code.size());
  std::string key = kind_text + std::string(start_code);
  if (pre_search) {
    JuvDbPreArgs pre;
    pre.SortAr = {{.caption = "Kennzeichen",
                   .label1 = "Kennzeichen:",
                   .value1 = std::string(start_code)}};
    pre.nRadioAktiv = 1;
    pre.title = " Suche nach Textkennzeichen";
    const DbPreResult answer = LookupPreSearch(pre);
    if (answer.choice < 1) return 0;
    key = kind_text + PadTo(answer.first, start_code.size());
  }

  std::vector<PickerColumn> columns = {
      {.value = "KZ", .start = 4 - code_length, .length = code_length, .heading = "Kz",
       .picture = "fix"}};
  const std::string heading = "Bezeichnung (Kz. " + kind_text + ")";
  if (second_text) {
    columns.push_back({.value = "BEZ", .start = 1, .length = 25, .heading = heading});
    columns.push_back({.value = "BEZ2", .start = 1, .length = 40, .heading = "Bezeichnung-2"});
  } else {
    columns.push_back({.value = "BEZ", .start = 1, .length = 40, .heading = heading});
  }
  JuvDbInfoArgs args = SequencePickerArgs("STEXTE", std::move(columns), 1, key, {}, call_window);
  args.MinKey = kind_text + "   ";
  args.MaxKey = kind_text + "\xFF\xFF";
  return LookupPicker(args);
}

int STEXTE_WAHL(std::string_view kind, std::string& code, plat::gui::Object* call_window) {
  const int recno = STEXTE_AUSKUNFT(kind, false, code, call_window);
  if (recno == 0 || !GotoChosen("STEXTE", recno)) return 0;
  const int length = static_cast<int>(kind.size());
  code = plat::xbase::SubStr(FieldText("STEXTE", "KZ"), length - 2, length);
  return recno;
}

}  // namespace juv
