#include "framework/lookup/splz_auskunft.h"

#include "framework/lookup/lookup_sequence.h"
#include "platform/xbase/text_functions.h"

namespace juv {

int SPLZ_AUSKUNFT(std::string& plz, std::string& ort, plat::gui::Object* call_window) {
  JuvDbPreArgs pre;
  pre.SortAr = {{.caption = "PLZ", .label1 = "PLZ:", .value1 = plat::xbase::Left(plz, 5)},
                {.caption = "Ortsname",
                 .label1 = "Ort:",
                 .value1 = plat::xbase::Upper(plat::xbase::Left(ort, 10))}};
  pre.nRadioAktiv = 1;
  pre.title = " Suche nach PLZ";
  const DbPreResult answer = LookupPreSearch(pre);
  if (answer.choice < 1 || answer.choice > static_cast<int>(pre.SortAr.size())) return 0;
  const std::string key = PreSearchKey(answer, pre.SortAr[static_cast<size_t>(answer.choice - 1)]);

  JuvDbInfoArgs args =
      SequencePickerArgs("SPLZ",
                         {{.value = "PLZ", .start = 1, .length = 5, .heading = "PLZ"},
                          {.value = "ORT", .start = 1, .length = 34, .heading = "Ort"}},
                         answer.choice, key, {}, call_window);
  const int chosen = LookupPicker(args);
  if (chosen == 0 || !GotoChosen("SPLZ", chosen)) return 0;
  plz = plat::xbase::PadR(FieldText("SPLZ", "PLZ"), static_cast<int>(plz.size()));
  ort = plat::xbase::PadR(FieldText("SPLZ", "ORT"), static_cast<int>(ort.size()));
  return chosen;
}

}  // namespace juv
