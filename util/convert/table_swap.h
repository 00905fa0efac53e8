#pragma once
// The swap of a converted table into place, and its recovery after a kill.
//
// A swap sets the old table's memo, CDX and NTX files aside ("~KA_<name>"),
// moves the new files ("~KV_<name>") into their places, the DBF last, and
// removes what it set aside. Before it renames anything it writes down every
// rename it will make in a journal beside the table, "~KJ_<TABLE>.TXT"
// (temporary file, fsync, rename, folder synced), and removes the journal
// last. The DBF's move is the point of no return: while the new DBF still
// stands under its temporary name the swap is undone (the new files back
// under their temporary names and removed, the old ones put back); once it
// is in place the swap is finished (the rest moved in, the old files
// removed). So a table is never left without its files, whenever the
// program stops.
//
// Journal lines, tab-separated system paths in 1252:
//   "TABELLE" target DBF
//   "BEISEITE" old name, name aside      (in the order they are made)
//   "EIN" new file, its place            (in order; the DBF last)
//
// Thread safety: the UI thread.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace juv::convert {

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

// Carries out `plan`. A rename that fails undoes what was done; the error
// names the file and the operating system's reason.
SwapResult SwapIntoPlace(const SwapPlan& plan);

struct SwapRecovery {
  // kBusy: the old table is held, so the swap is still running elsewhere.
  enum class Kind { kNone, kFinished, kUndone, kFailed, kBusy };
  Kind kind = Kind::kNone;
  std::vector<std::string> lines;  // what was done, or why it could not be
};

// Finishes or undoes the swap the journal beside `target_file` records (an
// undo only when it can hold the old table EXCLUSIVE, as the converter holds
// it while it swaps; kBusy else, and nothing is touched). Without
// a journal, a file set aside ("~KA_") whose place is free goes back; one whose
// place is taken is named and stays. kNone when there was nothing to do.
SwapRecovery RecoverSwap(const std::string& target_file);

// RecoverSwap, naming what it did in a message ("Unterbrochener Austausch
// ..."). False when the table is not whole (the message says why).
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
