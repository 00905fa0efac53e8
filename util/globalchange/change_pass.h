#pragma once
// What the passes of the global changes share: the key range of a walk, the
// Esc question at every tenth record, the record lock with its conflict box
// and the count picture of the closing messages.
//
// Thread safety: the thread that owns the work areas (the UI thread).

#include <functional>
#include <string>
#include <string_view>

namespace plat::table {
class WorkArea;
}

namespace juv {

// Polls for Esc; the windows pass JUV_CHECK_FOR_ESC.
using EscPoll = std::function<bool()>;

// The walk's end key is compared over its own length: every key that begins
// with the account sorts below account + "zzz".
bool KeyInRange(const std::string& key, const std::string& end);

// At every tenth examined record: when `esc` reports Esc, asks whether to
// stop. True when the user chose "~Ja".
bool EscStopConfirmed(long examined, const EscPoll& esc);

// The lock of one record of a change pass. Lock locks the current record of
// `alias` (the area `area`), asking after each refusal with "Konflikt
// SatzSperre(<alias>)!" and the work number; false when the user chose
// "~Abbruch". Release writes the record and gives the lock up, so the
// record reaches the file before others may lock it; when the record cannot
// be written, or `written` says a field was refused, it shows "Fehler beim
// Schreiben ( <alias> )" with the work number and answers false, and the
// caller ends its pass without counting the record. Both tell the server
// diagnosis, which names this workstation to others while it holds a record.
class ChangeLock {
 public:
  ChangeLock(plat::table::WorkArea& area, std::string_view alias);
  [[nodiscard]] bool Lock();
  [[nodiscard]] bool Release(bool written = true);

 private:
  plat::table::WorkArea& area_;
  std::string alias_;
  std::string path_;  // the table as the diagnosis names it, found once
};

// Skips the walk one record on in `order`; the order is set only when some
// look-up moved it, since setting it makes the next skip seek the key again.
[[nodiscard]] bool SkipInOrder(plat::table::WorkArea& area, int order);

// "@E 999,999": "  2.500".
std::string CountText(long n);

}  // namespace juv
