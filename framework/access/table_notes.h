#pragma once
// Keeps the session list that other workstations read (who holds which
// record) in step with locks the table layer ends on its own: a lock given
// up for another lock, an append or an unlock. Opens and closes are noted
// where tables are opened and closed.

namespace juv {

// Installs the table layer's event hook for the whole process; idempotent.
void InstallTableNotes();

}  // namespace juv
