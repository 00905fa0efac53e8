#include "framework/business/cards/bank_codes.h"

#include <algorithm>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/business/cards/choice_list.h"
#include "framework/business/record_fields.h"
#include "framework/lookup/lookup_sequence.h"
#include "platform/xbase/text_functions.h"

namespace juv {

int SBLZ_Std_Auskunft(std::string& blz, std::string& bankname, std::string* bic, int order,
                      plat::gui::Object* call_window) {
  JuvDbPreArgs pre;
  pre.SortAr = {{.caption = "Bankleitzahl", .label1 = "ab BLZ", .value1 = blz},
                {.caption = "Bankname",
                 .label1 = "ab Name",
                 .value1 = plat::xbase::Upper(plat::xbase::Left(bankname, 20))}};
  pre.nRadioAktiv = order == 1 || order == 2 ? order : 2;
  pre.title = " Suche nach Bankleitzahlen";
  const DbPreResult answer = LookupPreSearch(pre);
  if (answer.choice < 1 || answer.choice > static_cast<int>(pre.SortAr.size())) return 0;
  const bool has_bic = FIELD_EXIST_IN_TABLE("SWIFT_BIC", "SBLZ");
  const std::string key = PreSearchKey(answer, pre.SortAr[static_cast<size_t>(answer.choice - 1)]);

  std::vector<PickerColumn> columns = {
      {.value = "BLZ", .start = 1, .length = 8, .heading = "BLZ", .picture = "", .options = "fett"},
      {.value = "BANKBEZ", .start = 1, .length = 40, .heading = "Bankname"}};
  if (has_bic) {
    columns.push_back(
        {.value = "SWIFT_BIC", .start = 1, .length = 11, .heading = "SWIFT/BIC", .picture = ""});
  }
  JuvDbInfoArgs args;
  args.Datei = "SBLZ";
  args.aFelder = std::move(columns);
  args.KeyNr = answer.choice;
  args.SKey = key;
  args.MinKey = std::string(20, ' ');
  args.MaxKey = std::string(5, '\xFE');  // the whole table
  args.nZeilen = 20;
  args.oCallWindow = call_window;
  const int chosen = LookupPicker(args);
  if (chosen != 0 && GotoChosen("SBLZ", chosen)) {
    blz = fields::Text("SBLZ", "BLZ");
    bankname = fields::Text("SBLZ", "BANKBEZ");
    if (has_bic && bic != nullptr) *bic = fields::Text("SBLZ", "SWIFT_BIC");
  }
  return chosen;
}

std::optional<BankChoice> SBLZ_Std_Wahl(std::string_view blz, plat::gui::Object* call_window) {
  std::vector<ChoiceEntry> rows;
  (void)LESEN("SBLZ", 1, plat::Value(blz));
  while (!fields::AtEnd("SBLZ") && fields::Text("SBLZ", "BLZ").starts_with(blz)) {
    rows.push_back({fields::Text("SBLZ", "BLZ"), fields::Text("SBLZ", "BANKBEZ"),
                    fields::Text("SBLZ", "SWIFT_BIC")});
    fields::SkipNext("SBLZ");
  }
  if (rows.empty()) {
    MELDUNG({.lines = {"Programmfehler ::SBLZ_Std_Wahl!", "Bitte Service anfordern!"}});
    return std::nullopt;
  }
  FensterChoiceArgs args;
  args.cTitle = "Bitte wählen Sie:";
  args.aUeberschrift = {"BLZ", "Bankname", "SWIFT/BIC"};
  args.aColumns = {{8, true}, {25}, {11, true}};
  args.nZeilen = std::min<int>(20, static_cast<int>(rows.size()) + 1);
  args.nStart = 1;
  args.oParent = call_window;
  const size_t count = rows.size();
  args.aChoiceAr = std::move(rows);
  const int chosen = BusinessChoiceList(args);
  if (chosen <= 0 || static_cast<size_t>(chosen) > count) return std::nullopt;
  const ChoiceEntry& row = args.aChoiceAr[static_cast<size_t>(chosen) - 1];
  return BankChoice{row[1].AsString(), row[2].AsString()};
}

}  // namespace juv
