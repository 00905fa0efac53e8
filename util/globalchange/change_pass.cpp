#include "util/globalchange/change_pass.h"

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "platform/base/value.h"
#include "platform/table/work_area.h"
#include "platform/xbase/transform.h"
#include "util/globalchange/work_records.h"

namespace juv {

bool KeyInRange(const std::string& key, const std::string& end) {
  return key.compare(0, end.size(), end) <= 0;
}

bool EscStopConfirmed(long examined, const EscPoll& esc) {
  if (examined % 10 != 0 || !esc || !esc()) return false;
  return MELDUNG({.lines = {"Esc gedrückt: Verarbeitung abbrechen?"},
                  .buttons = {{10, "~Ja"}, {kKeyEsc, "~Nein"}},
                  .picture = kPictureQuestion}) == 10;
}

bool LockForChange(plat::table::WorkArea& area, std::string_view alias) {
  while (!SATZSPERRE(alias)) {
    const int key = MELDUNG(
        {.lines = {"Konflikt SatzSperre(" + std::string(alias) + ")!",
                   "Werk: " + FieldText(area, "WERKNR"),
                   "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint!"},
         .buttons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != kKeyReturn) return false;
  }
  return true;
}

std::string CountText(long n) {
  return plat::xbase::Transform(plat::Value(static_cast<double>(n)), "@E 999,999");
}

}  // namespace juv
