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

// Locks the current record of `alias` (the area `area`), asking after each
// refusal with "Konflikt SatzSperre(<alias>)!" and the work number; false
// when the user chose "~Abbruch".
bool LockForChange(plat::table::WorkArea& area, std::string_view alias);

// "@E 999,999": "  2.500".
std::string CountText(long n);

}  // namespace juv
