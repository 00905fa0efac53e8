#include "framework/lookup/sland_auskunft.h"

#include "framework/lookup/lookup_sequence.h"
#include "platform/gui/events.h"
#include "platform/xbase/text_functions.h"

namespace juv {

int SLAND_AUSKUNFT(std::string& kfz, std::optional<long> recno, int order, const std::string& key,
                   plat::gui::Object* call_window) {
  if (call_window == nullptr) call_window = plat::gui::AppFocus();
  BorrowedTable sland("SLAND");
  if (recno && *recno != 0) (void)GotoChosen("SLAND", *recno);

  std::string search_key = key;
  if (order == 0) {
    JuvDbPreArgs pre;
    pre.SortAr = {
        {.caption = "KFZ-Kz", .label1 = "KFZ-Kz:", .value1 = FieldText("SLAND", "KFZ")},
        {.caption = "Landesname",
         .label1 = "Land:",
         .value1 = plat::xbase::Upper(plat::xbase::Left(FieldText("SLAND", "LAND"), 8))}};
    pre.nRadioAktiv = 1;
    pre.title = " Suche nach KFZ-Kennzeichen";
    const DbPreResult answer = LookupPreSearch(pre);
    if (answer.choice < 1 || answer.choice > static_cast<int>(pre.SortAr.size())) return 0;
    order = answer.choice;
    search_key = PreSearchKey(answer, pre.SortAr[static_cast<size_t>(order - 1)]);
  }

  JuvDbInfoArgs args = SequencePickerArgs(
      "SLAND",
      {{.value = "KFZ", .start = 1, .length = 3, .heading = "KFZ", .picture = "fix"},
       {.value = "LAND", .start = 1, .length = 35, .heading = "Landesname"}},
      order, search_key, {}, call_window);
  const int chosen = LookupPicker(args);
  if (chosen == 0 || !GotoChosen("SLAND", chosen)) return 0;
  kfz = FieldText("SLAND", "KFZ");
  return chosen;
}

}  // namespace juv
