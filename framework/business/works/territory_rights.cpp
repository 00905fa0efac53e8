#include "framework/business/works/territory_rights.h"

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::table::WorkArea;

WorkArea* Area(std::string_view alias) { return plat::table::CurrentTableContext().Find(alias); }

plat::Value Field(std::string_view alias, std::string_view field) {
  WorkArea* area = Area(alias);
  if (area == nullptr || area->eof()) return {};
  plat::Result<plat::Value> value = area->Get(field);
  return value.ok() ? *value : plat::Value();
}

std::string Text(std::string_view alias, std::string_view field) {
  return Field(alias, field).AsString();
}

bool HasTerritoryFields() {
  WorkArea* smat01 = Area("SMAT01");
  if (smat01 == nullptr) return false;
  for (std::string_view name : {"FREI_AB", "TR_WELT_JN", "TR_KFZ_INC", "TR_KFZ_EXC"}) {
    if (!smat01->FieldPosition(name)) return false;
  }
  return true;
}

bool Listed(const std::string& list, std::string_view kfz) {
  return list.find("*" + std::string(kfz) + "*") != std::string::npos;
}

// The house publisher's account: "0000000" when the code has no "VLN" row.
std::string HousePublisherAccount() {
  if (!LESEN("STEXTE", 1, plat::Value("VLN" + Text("SMAT01", "VERLAG")))) return "0000000";
  return plat::xbase::Left(Text("STEXTE", "BEZ2"), 7);
}

bool ContractEndedBefore(std::string_view werknr, plat::Date datum) {
  const std::string account = HousePublisherAccount();
  (void)LESEN("RBET", 2, plat::Value(account + std::string(werknr)));
  WorkArea* rbet = Area("RBET");
  bool ended = false;
  while (rbet != nullptr && !rbet->eof() && Text("RBET", "WERKNR") == werknr &&
         Text("RBET", "BETNR") == account) {
    const std::string art = Text("RBET", "ART");
    const plat::Value end = Field("RBET", "VTABLAUF");
    if ((art == "v" || art == "w") && end.IsDate() && !end.AsDate().empty() &&
        end.AsDate() < datum) {
      ended = true;
    }
    if (!plat::table::CurrentTableContext().Select("RBET").ok() || !rbet->SetOrder(2).ok() ||
        !rbet->Skip(1).ok()) {
      break;
    }
  }
  return ended;
}

}  // namespace

bool Verlag_hat_Rechte_in_Territorium_opt_Datum(std::string_view werknr, std::string_view kfz,
                                                std::optional<plat::Date> datum) {
  std::optional<bool>& check = oMainWindow().lCheckTerritorium;
  if (!check) check = HasTerritoryFields();
  if (!*check) return true;

  WorkArea* smat01 = Area("SMAT01");
  if (smat01 == nullptr) return true;  // cannot happen once the fields were found
  const plat::table::RecNo noted = smat01->recno();
  bool result = LESEN("SMAT01", 1, plat::Value(werknr));

  const double frei_ab = Field("SMAT01", "FREI_AB").AsNumber();
  // Without a date there is no year to compare with: the free-from check is
  // skipped like the contract check. The empty date counts as year 0.
  if (datum && frei_ab != 0) {
    const int year = datum->empty() ? 0 : datum->year();
    if (frei_ab <= year) result = false;
  }
  if (Text("SMAT01", "TR_WELT_JN") != "J") {
    // Stored texts unchanged: a blank-filled list is not empty.
    const std::string inc = Text("SMAT01", "TR_KFZ_INC");
    const std::string exc = Text("SMAT01", "TR_KFZ_EXC");
    if (!inc.empty()) {
      if (!Listed(inc, kfz)) result = false;
    } else if (!exc.empty() && Listed(exc, kfz)) {
      result = false;
    }
  }
  if (result && datum && !datum->empty() && ContractEndedBefore(werknr, *datum)) result = false;

  (void)plat::table::CurrentTableContext().Select("SMAT01");
  (void)smat01->SetOrder(1);
  (void)smat01->Goto(noted);
  return result;
}

}  // namespace juv
