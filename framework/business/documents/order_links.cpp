#include "framework/business/documents/order_links.h"

#include <optional>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr std::string_view kDeleteMode = "LÖSCHEN";
constexpr size_t kOrderRefWidth = 8;

// A row the table refused: the caller must not take the link as written.
bool WriteFailed(std::string_view alias) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area != nullptr) (void)area->Unlock();
  MELDUNG({.lines = {"Fehler beim Schreiben in AUFVRB!", "Bitte Service informieren!"},
           .picture = kPictureError});
  return false;
}

// Writes or removes the one row `key` (AUFTRAG1 + AUFTRAG2). False when the
// user gave up on its lock or the table refused the write.
bool HandleRow(std::string_view alias, bool remove, const std::string& key,
               std::string_view comment) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (LESEN(alias, 1, plat::Value(key))) {
    if (!LockForWrite(alias, "Konflikt SatzSperre(AUFVRB)!")) return false;
    const bool changed =
        remove ? area->Delete().ok() : area->Put("KOMMENTAR", plat::Value(comment)).ok();
    if (!CommitAndUnlock(alias) || !changed) return WriteFailed(alias);
    return true;
  }
  if (remove) return true;
  if (!SATZNEU(alias)) {
    MELDUNG(
        {.lines = {"Fehler SatzNeu( AUFVRB )!", "Bitte umgehend den Service anfordern - Abbruch!"},
         .picture = kPictureError});
    APPQUIT();
  }
  const bool filled =
      area->Put("AUFTRAG1", plat::Value(key.substr(0, kOrderRefWidth))).ok() &&
      area->Put("AUFTRAG2", plat::Value(key.substr(kOrderRefWidth, kOrderRefWidth))).ok() &&
      area->Put("KOMMENTAR", plat::Value(comment)).ok();
  if (!CommitAndUnlock(alias) || !filled) return WriteFailed(alias);
  return true;
}

}  // namespace

bool AUFVRB_SCHREIBEN_LOESCHEN(std::string_view alias, std::string_view mode,
                               std::string_view order1, std::string_view order2,
                               std::string_view comment) {
  // The fields are cut from the joined key at fixed places: a longer
  // reference would link the wrong orders.
  if (order1.size() > kOrderRefWidth || order2.size() > kOrderRefWidth) return false;
  if (plat::table::CurrentTableContext().Find(alias) == nullptr) return false;
  const std::string first = plat::xbase::PadR(order1, kOrderRefWidth);
  const std::string second = plat::xbase::PadR(order2, kOrderRefWidth);
  const bool remove = mode == kDeleteMode;
  return HandleRow(alias, remove, first + second, comment) &&
         HandleRow(alias, remove, second + first, comment);
}

std::string GETAUFTRAGSART(std::string_view department, std::string_view kind) {
  std::optional<std::string> code;
  if (department.starts_with("L") || department.starts_with("B")) {
    code = "AR";
  } else if (department == "A") {
    code = "BR";
  } else if (department == "R") {
    code = "CR";
  } else if (department == "N") {
    code = "NR";
  } else if (department == "K") {
    code = "KR";
  } else if (department == "V") {
    return {};
  } else {
    return "Abteilung ungültig: " + std::string(department);
  }
  if (!LESEN("STEXTE", 1, plat::Value("PAR" + *code + std::string(kind)))) return {};
  plat::table::WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
  plat::Result<plat::Value> bez = stexte->Get("BEZ");
  return bez.ok() ? bez->AsString() : std::string();
}

}  // namespace juv
