#pragma once
// The swap of a converted table into place, and its recovery after a kill.
//
// A swap moves the new files ("~KV_<name>") into their places and sets the
// old table's memo, CDX and NTX files aside ("~KA_<name>"), in an order that
// leaves whichever DBF stands with its own memo and index files at every
// moment: first the new files whose places are free (an FPT and a CDX
// beside an old DBF with a DBT and NTX files, which that DBF does not use),
// then, only where an old file holds the name a new one takes, that old
// file aside and the new one in, then the DBF in one rename, then the rest
// of the old files aside; last what was set aside is removed. Before it
// renames anything it writes down every rename, in that order, in a journal
// beside the table, "~KJ_<TABLE>.TXT" (temporary file under a lock, fsync,
// rename, folder synced; never over a journal that stands), and removes the
// journal last. The DBF's move is the point of no return: before it the
// swap is undone (the new files back under their temporary names and
// removed, the old ones put back), after it the swap is finished.
//
// Journal lines, tab-separated system paths in 1252:
//   "TABELLE" target DBF                 (first, once)
//   "BEISEITE" old name, name aside      (in the order they are made,
//   "EIN" new file, its place             the DBF among the EIN lines last)
//
// The journal is a file in the data folder like any other: anyone can put
// one there. A recovery acts only on what it proves is one swap of that
// very table by this program: a plain file (no link) of at most
// kMaxSwapJournalBytes; the TABELLE line naming the table's DBF in the
// table's own folder; every other path in that same folder, one of the
// table's own names (the DBF, its DBT, FPT and CDX, "K1.NTX" to "K9.NTX")
// or its "~KA_" or "~KV_" form, each rename of the one kind this program
// makes (a name set aside under "~KA_" and that very name, a "~KV_" file
// into the name it stands for), no name taken twice, the last EIN naming
// the DBF; and the files on disk, each a plain file of one name and in one
// spelling, standing exactly as one step of that swap leaves them. Anything
// else is named ("Journal nicht eindeutig: ...") and nothing is touched. A
// file set aside without a journal is named and stays where it is: nothing
// proves who put it there.
//
// Thread safety: the UI thread.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace juv::convert {

// A journal this program writes holds a few hundred bytes.
inline constexpr size_t kMaxSwapJournalBytes = 16 * 1024;

struct SwapPlan {
  std::string target_file;                                 // the table's DBF
  std::vector<std::pair<std::string, std::string>> aside;  // old name, name aside
  std::vector<std::pair<std::string, std::string>> moves;  // new file, its place; DBF last
};

// The journal of the table `target_file` (a system path ending in ".DBF").
std::string SwapJournalName(const std::string& target_file);
// The name a file of the table's folder is set aside under.
std::string AsideName(const std::string& file);

struct SwapResult {
  std::string error;      // empty: the new table is in place
  bool old_whole = true;  // on an error: the old table stands as it was
};

// Carries out `plan`. A rename that fails before the DBF's undoes what was
// done; the error names the file and the operating system's reason. A name
// to set aside that is taken, or a journal that stands, refuses the swap
// before anything is renamed.
SwapResult SwapIntoPlace(const SwapPlan& plan);

struct SwapRecovery {
  // kBusy: the old table is held, so the swap is still running elsewhere.
  // kUnproven: a journal or a file set aside that proves no swap of ours;
  // nothing was touched. kStray: files set aside that no journal accounts
  // for, named and left where they are.
  enum class Kind { kNone, kFinished, kUndone, kFailed, kBusy, kUnproven, kStray };
  Kind kind = Kind::kNone;
  std::vector<std::string> lines;  // what was done, or why it could not be
};

// Finishes or undoes the swap the journal beside `target_file` records (an
// undo only when it can hold the old table EXCLUSIVE, as the converter holds
// it while it swaps; kBusy else, and nothing is touched). Removes the
// temporary journals a killed run left beside it. kNone when there was
// nothing to do.
SwapRecovery RecoverSwap(const std::string& target_file);

// RecoverSwap, naming what it did in a message ("Unterbrochener Austausch
// ..."). False when the table is not known whole (the message says why): a
// swap that could not be resolved, one running elsewhere, a journal that
// proves nothing. A file set aside without a journal is named and the
// table taken as it stands.
[[nodiscard]] bool RecoverInterruptedSwap(const std::string& target_file);

// Test seam: called before each step of a swap (1, 2, ...: each rename, then
// the removal of what was set aside) with what it does; false makes that step
// fail as the operating system would. Empty: no seam.
struct SwapStep {
  int number = 0;
  std::string from;
  std::string to;  // empty for a removal
};
using SwapFaultHook = std::function<bool(const SwapStep&)>;
void SetSwapFaultHookForTest(SwapFaultHook hook);

}  // namespace juv::convert
