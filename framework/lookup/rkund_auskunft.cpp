#include "framework/lookup/rkund_auskunft.h"

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/lookup/lookup_sequence.h"
#include "framework/lookup/standard_lookups.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::Left;
using plat::xbase::Upper;

constexpr int kAccountBase = 1000000;

std::string R(std::string_view field) { return FieldText("RKUND", field); }

std::vector<DbPreSortRow> RkundPreSearchRows() {
  const std::string pseudo = Upper(Left(FieldText("RPSEUD", "PSEUDO"), 10));
  return {
      {.caption = "KontoNummer", .label1 = "Konto:", .value1 = R("KONTO")},
      {.caption = "Suchbegriff", .label1 = "Suchbegriff:", .value1 = Upper(R("KURZ"))},
      {.caption = "KFZ/PLZ",
       .label1 = "KFZ:",
       .value1 = R("KFZ"),
       .label2 = "PLZ:",
       .value2 = R("PLZ"),
       .lookup1 = std::string(kCountryLookupExpression)},
      {.caption = "KFZ/Ort",
       .label1 = "KFZ",
       .value1 = R("KFZ"),
       .label2 = "Ort",
       .value2 = Upper(Left(R("ORT"), 10)),
       .lookup1 = std::string(kCountryLookupExpression)},
      {.caption = "Kundenart/Suchbegriff",
       .label1 = "Kundenart",
       .value1 = R("KART"),
       .label2 = "Suchbegriff",
       .value2 = Upper(Left(R("KURZ"), 10)),
       .lookup1 = std::string(kCustomerKindLookupExpression)},
      {.caption = "Pseudonym", .label1 = "Pseudonym:", .value1 = pseudo},
  };
}

std::vector<PickerColumn> AccountColumns() {
  return {{.value = "KONTO", .start = 1, .length = 7, .heading = "Konto", .picture = "fix"},
          {.value = "KURZ", .start = 1, .length = 20, .heading = "Suchbegriff"},
          {.value = "KFZ", .start = 1, .length = 3, .heading = "KFZ"},
          {.value = "PLZ", .start = 1, .length = 10, .heading = "PLZ"},
          {.value = "ORT", .start = 1, .length = 15, .heading = "Ort"},
          {.value = "KART", .start = 1, .length = 5, .heading = "Art"}};
}

std::vector<PickerColumn> PseudonymColumns() {
  return {{.value = "PSEUDO", .start = 1, .length = 20, .heading = "Pseudonym"},
          {.value = "KOMPNR", .start = 1, .length = 7, .heading = "Konto", .picture = "fix"},
          {.value = "RKUND->KURZ", .start = 1, .length = 20, .heading = "Suchbegriff"},
          {.value = "RKUND->KFZ", .start = 1, .length = 3, .heading = "KFZ", .picture = "fix"},
          {.value = "RKUND->PLZ", .start = 1, .length = 10, .heading = "PLZ", .picture = "fix"},
          {.value = "RKUND->ORT", .start = 1, .length = 15, .heading = "Ort"},
          {.value = "RKUND->KART", .start = 1, .length = 5, .heading = "Art", .picture = "fix"}};
}

// The start records of the pre-search.
void PlaceStartRecords(std::optional<long> recno) {
  if (!recno) return;
  if (*recno == 0) {
    GoPastEnd("RKUND");
    GoPastEnd("RPSEUD");
    return;
  }
  (void)GotoChosen("RKUND", *recno);
  const std::string konto = R("KONTO");
  (void)LESEN("RPSEUD", 1, konto);
  // The pseudonym found must belong to this account; another one's would
  // start the pseudonym input with a stranger's name.
  if (FieldText("RPSEUD", "KOMPNR") != konto) GoPastEnd("RPSEUD");
}

}  // namespace

std::string AccountSearchKey(const std::string& key) {
  const double number = plat::xbase::Val(key);
  if (number >= kAccountBase) return key;
  return "1" + plat::xbase::StrTran(plat::xbase::Str(number, 6), " ", "0");
}

int RKUND_AUSKUNFT(std::string& konto, std::optional<long> recno, int order,
                   const std::string& key, int kind, plat::gui::Object* call_window) {
  EnsureStandardLookups();
  PlaceStartRecords(recno);

  std::string search_key = key;
  if (order == 0) {
    JuvDbPreArgs pre;
    pre.SortAr = RkundPreSearchRows();
    pre.nRadioAktiv = kind;
    pre.title = " Suche nach Konten";
    const DbPreResult answer = LookupPreSearch(pre);
    if (answer.choice < 1 || answer.choice > static_cast<int>(pre.SortAr.size())) return 0;
    order = answer.choice;
    search_key = PreSearchKey(answer, pre.SortAr[static_cast<size_t>(order - 1)]);
    if (order == 1) search_key = AccountSearchKey(search_key);
  }

  const bool pseudonyms = order >= kRkundPseudonymKind;
  const std::string alias = pseudonyms ? "RPSEUD" : "RKUND";
  JuvDbInfoArgs args =
      pseudonyms
          ? SequencePickerArgs(alias, PseudonymColumns(), 2, search_key,
                               {{.alias = "RKUND", .order = 1, .key = "RPSEUD->KOMPNR"}},
                               call_window)
          : SequencePickerArgs(alias, AccountColumns(), order, search_key, {}, call_window);
  long chosen = LookupPicker(args);
  if (chosen == 0 || !GotoChosen(alias, chosen)) return 0;
  if (pseudonyms) {
    const std::string account = FieldText("RPSEUD", "KOMPNR");
    if (!LESEN("RKUND", 1, account)) {
      MELDUNG({.lines = {"Programmfehler RKUND_Auskunft!",
                         "Pseudonym: " + FieldText("RPSEUD", "PSEUDO"),
                         "-SatzNr.: " + plat::xbase::Str(static_cast<double>(chosen), 10),
                         "Konto: " + account, "- Konto unbekannt -"}});
      return 0;
    }
    chosen = RecordNumber("RKUND");
  }
  konto = R("KONTO");
  return static_cast<int>(chosen);
}

}  // namespace juv
