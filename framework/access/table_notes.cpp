#include "framework/access/table_notes.h"

#include "platform/os/path_map.h"
#include "platform/sql/session_registry.h"
#include "platform/table/table_events.h"

namespace juv {

void InstallTableNotes() {
  plat::table::SetTableEventHook([](const plat::table::TableEvent& event) {
    if (event.kind != plat::table::TableEventKind::kLocksReleased) return;
    plat::sql::NoteRecordUnlocked(plat::os::SystemPath(event.table), event.recno);
  });
}

}  // namespace juv
