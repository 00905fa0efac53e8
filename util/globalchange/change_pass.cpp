#include "util/globalchange/change_pass.h"

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "platform/base/value.h"
#include "platform/os/path_map.h"
#include "platform/sql/session_registry.h"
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

ChangeLock::ChangeLock(plat::table::WorkArea& area, std::string_view alias)
    : area_(area), alias_(alias), path_(plat::os::SystemPath(area.path())) {}

bool ChangeLock::Lock() {
  // The first attempt directly: SATZSPERRE would work out the table's path
  // again for every record of the pass.
  plat::Result<bool> locked = area_.LockRecord();
  if (locked.ok() && *locked) {
    plat::sql::NoteRecordLocked(path_, area_.recno());
    return true;
  }
  while (!SATZSPERRE(alias_)) {
    const int key = MELDUNG(
        {.lines = {"Konflikt SatzSperre(" + alias_ + ")!", "Werk: " + FieldText(area_, "WERKNR"),
                   "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint!"},
         .buttons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != kKeyReturn) return false;
  }
  return true;
}

bool ChangeLock::Release(bool written) {
  const uint32_t recno = area_.recno();
  // Writes the record first; a record it cannot write keeps its lock.
  const bool unlocked = area_.Unlock().ok();
  if (unlocked) plat::sql::NoteRecordUnlocked(path_, recno);
  if (unlocked && written) return true;
  MELDUNG({.lines = {"Fehler beim Schreiben ( " + alias_ + " )",
                     "Werk: " + FieldText(area_, "WERKNR"), "Abbruch!"},
           .picture = kPictureError});
  return false;
}

bool SkipInOrder(plat::table::WorkArea& area, int order) {
  if (area.order() != order && !area.SetOrder(order).ok()) return false;
  return area.Skip(1).ok();
}

std::string CountText(long n) {
  return plat::xbase::Transform(plat::Value(static_cast<double>(n)), "@E 999,999");
}

}  // namespace juv
