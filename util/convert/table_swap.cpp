#include "util/convert/table_swap.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "platform/os/atomic_file.h"
#include "platform/os/directory.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_file.h"
#include "platform/xbase/text_functions.h"

namespace juv::convert {
namespace {

constexpr int kMaxNtxNumber = 9;

SwapFaultHook& SwapFaultHookSlot() {
  static SwapFaultHook hook;
  return hook;
}

std::string SwapFolderOf(const std::string& file) { return file.substr(0, file.rfind('\\') + 1); }

std::string SwapShown(const std::string& path) { return plat::os::ShownPath(path); }

std::string BaseOf(const std::string& file) {
  std::string name = file.substr(SwapFolderOf(file).size());
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

std::string SwapJoined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// One rename of a swap, in the order it is made.
struct JournalStep {
  bool aside = false;  // BEISEITE (an old file set aside); else EIN (a new one in)
  std::string from;
  std::string to;
};

// The renames of `plan` in the order that keeps every standing DBF with its
// own files: new files into free places, old files aside only where a new
// one takes their name, those new files in, the DBF, the other old files aside.
std::vector<JournalStep> OrderedSteps(const SwapPlan& plan) {
  std::set<std::string> taken;  // places of new files, upper case
  for (const auto& [from, to] : plan.moves) taken.insert(plat::xbase::Upper(to));
  std::set<std::string> old;
  for (const auto& [name, kept] : plan.aside) old.insert(plat::xbase::Upper(name));
  std::vector<JournalStep> steps;
  const size_t last = plan.moves.size() - 1;  // the DBF
  for (size_t i = 0; i < last; ++i) {
    if (old.count(plat::xbase::Upper(plan.moves[i].second)) == 0) {
      steps.push_back({false, plan.moves[i].first, plan.moves[i].second});
    }
  }
  for (const auto& [name, kept] : plan.aside) {
    if (taken.count(plat::xbase::Upper(name)) != 0) steps.push_back({true, name, kept});
  }
  for (size_t i = 0; i < last; ++i) {
    if (old.count(plat::xbase::Upper(plan.moves[i].second)) != 0) {
      steps.push_back({false, plan.moves[i].first, plan.moves[i].second});
    }
  }
  steps.push_back({false, plan.moves[last].first, plan.moves[last].second});
  for (const auto& [name, kept] : plan.aside) {
    if (taken.count(plat::xbase::Upper(name)) == 0) steps.push_back({true, name, kept});
  }
  return steps;
}

std::string SwapJournalText(const std::string& target, const std::vector<JournalStep>& steps) {
  std::string text = "TABELLE\t" + target + "\r\n";
  for (const JournalStep& s : steps) {
    text += std::string(s.aside ? "BEISEITE\t" : "EIN\t") + s.from + "\t" + s.to + "\r\n";
  }
  return text;
}

// One of the table's own names ("H11W3.DBT", "H11W3K2.NTX"), upper case.
bool IsOwnName(const std::string& upper, const std::string& upper_base) {
  if (upper.size() <= upper_base.size() || upper.compare(0, upper_base.size(), upper_base) != 0) {
    return false;
  }
  const std::string rest = upper.substr(upper_base.size());
  if (rest == ".DBF" || rest == ".DBT" || rest == ".FPT" || rest == ".CDX") return true;
  return rest.size() == 6 && rest[0] == 'K' && rest[1] >= '1' &&
         rest[1] <= static_cast<char>('0' + kMaxNtxNumber) && rest.substr(2) == ".NTX";
}

// A folder as a list of its components, none of them "." or "..", for
// comparing two spellings of one folder.
std::optional<std::string> PlainFolder(const std::string& folder) {
  std::string out;
  size_t from = 0;
  while (from < folder.size()) {
    size_t end = folder.find_first_of("\\/", from);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(from, end - from);
    if (part == "." || part == "..") return std::nullopt;
    if (!part.empty()) out += plat::xbase::Upper(part) + "\\";
    from = end + 1;
  }
  return out;
}

bool SameFolder(const std::string& a, const std::string& b) {
  const std::optional<std::string> pa = PlainFolder(a), pb = PlainFolder(b);
  if (!pa || !pb) return false;
  if (*pa == *pb) return true;
  return plat::os::HostPath(a).lexically_normal() == plat::os::HostPath(b).lexically_normal();
}

// A swap as its journal records it, proven to be one of `target_file`.
struct ProvenJournal {
  std::string folder;              // as the journal spells it
  std::vector<JournalStep> steps;  // in the order they were made
  size_t dbf_step = 0;             // the DBF's move
};

// The journal `text` as one swap of `target_file` by this program; the
// reason when it is not.
std::optional<ProvenJournal> ReadSwapJournal(const std::string& text,
                                             const std::string& target_file, std::string& why) {
  ProvenJournal journal;
  std::string target;
  const std::string upper_base = plat::xbase::Upper(BaseOf(target_file));
  const std::string upper_dbf =
      plat::xbase::Upper(target_file.substr(SwapFolderOf(target_file).size()));
  // The name of `path` in the journal's folder; empty when it lies elsewhere.
  const auto name_in_folder = [&](const std::string& path) -> std::string {
    if (path.size() <= journal.folder.size() ||
        path.compare(0, journal.folder.size(), journal.folder) != 0) {
      return {};
    }
    const std::string name = path.substr(journal.folder.size());
    for (const char c : name) {
      if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20) return {};
    }
    return name;
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cells;
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      cells.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    if (cells[0] == "TABELLE" && cells.size() == 2 && target.empty() && journal.steps.empty()) {
      target = cells[1];
      journal.folder = SwapFolderOf(target);
      if (!SameFolder(journal.folder, SwapFolderOf(target_file)) ||
          plat::xbase::Upper(target.substr(journal.folder.size())) != upper_dbf) {
        why = "nennt eine andere Tabelle: " + target;
        return std::nullopt;
      }
      continue;
    }
    if (target.empty()) {
      why = "beginnt nicht mit der Tabelle";
      return std::nullopt;
    }
    if ((cells[0] != "BEISEITE" && cells[0] != "EIN") || cells.size() != 3) {
      why = "unbekannte Zeile: " + line.substr(0, 80);
      return std::nullopt;
    }
    const bool aside = cells[0] == "BEISEITE";
    const std::string from = name_in_folder(cells[1]);
    const std::string to = name_in_folder(cells[2]);
    if (from.empty() || to.empty()) {
      why = "Datei außerhalb des Ordners der Tabelle: " + (from.empty() ? cells[1] : cells[2]);
      return std::nullopt;
    }
    // The one kind of rename this program makes of each line.
    const std::string own = aside ? from : to;
    const std::string other = aside ? to : from;
    const bool proper =
        IsOwnName(plat::xbase::Upper(own), upper_base) &&
        (aside ? other == "~KA_" + own && plat::xbase::Upper(own) != upper_dbf
               : other.size() > 4 && other.compare(0, 4, "~KV_") == 0 &&
                     plat::xbase::Upper(other.substr(4)) == plat::xbase::Upper(own));
    if (!proper) {
      why = "keine Datei der Tabelle: " +
            (IsOwnName(plat::xbase::Upper(own), upper_base) ? other : own);
      return std::nullopt;
    }
    journal.steps.push_back({aside, cells[1], cells[2]});
  }
  if (target.empty()) {
    why = "ohne Tabelle";
    return std::nullopt;
  }
  // The DBF comes last of the files moved in, and exactly once.
  std::optional<size_t> last_in;
  for (size_t i = 0; i < journal.steps.size(); ++i) {
    if (!journal.steps[i].aside) last_in = i;
  }
  if (!last_in ||
      plat::xbase::Upper(journal.steps[*last_in].to.substr(journal.folder.size())) != upper_dbf) {
    why = "ohne den Austausch der Tabelle selbst (abgeschnitten?)";
    return std::nullopt;
  }
  journal.dbf_step = *last_in;
  // Each name taken once from and once to: a rename that goes back and
  // forth is none of ours.
  std::set<std::string> froms, tos;
  for (const JournalStep& s : journal.steps) {
    if (!froms.insert(plat::xbase::Upper(s.from)).second ||
        !tos.insert(plat::xbase::Upper(s.to)).second) {
      why = "nennt eine Datei zweimal: " + s.from;
      return std::nullopt;
    }
  }
  return journal;
}

// Which of the journal's names stand, by upper-case path.
using Presence = std::map<std::string, bool>;

// The states a swap passes through: before any step, after each rename,
// after each removal of a file set aside. `dbf_stood`: the old DBF was
// there (the DBF's move replaced it). Empty when the steps cannot follow
// one another (a rename onto a taken name, from a missing one).
std::vector<Presence> SwapStates(const ProvenJournal& journal, bool dbf_stood) {
  Presence state;
  const std::string dbf = plat::xbase::Upper(journal.steps[journal.dbf_step].to);
  // A name stands before the swap when it is first met as a rename's source.
  for (const JournalStep& s : journal.steps) {
    state.try_emplace(plat::xbase::Upper(s.from), true);
    state.try_emplace(plat::xbase::Upper(s.to), false);
  }
  state[dbf] = dbf_stood;
  std::vector<Presence> states = {state};
  for (size_t i = 0; i < journal.steps.size(); ++i) {
    const std::string from = plat::xbase::Upper(journal.steps[i].from);
    const std::string to = plat::xbase::Upper(journal.steps[i].to);
    if (!state[from] || (state[to] && i != journal.dbf_step)) return {};
    state[from] = false;
    state[to] = true;
    states.push_back(state);
  }
  for (const JournalStep& s : journal.steps) {
    if (!s.aside) continue;
    state[plat::xbase::Upper(s.to)] = false;
    states.push_back(state);
  }
  return states;
}

// Back to the state before the swap from state `done` (renames made):
// the new files under their temporary names and removed, the old ones in
// their places. Returns the files it could not put back.
std::vector<std::string> UndoSwap(const ProvenJournal& journal, size_t done,
                                  std::vector<std::string>& put_back) {
  std::vector<std::string> failed;
  for (size_t i = done; i-- > 0;) {
    const JournalStep& s = journal.steps[i];
    const plat::os::OsStatus r = plat::os::FileRename(s.to, s.from, plat::os::IfExists::kFail);
    if (!r.ok()) {
      failed.push_back(SwapShown(s.to) + ": " + r.message());
      return failed;
    }
    if (s.aside) put_back.push_back(SwapShown(s.from));
  }
  for (const JournalStep& s : journal.steps) {
    if (!s.aside) (void)plat::os::FileDelete(s.from);
  }
  return failed;
}

// The swap carried to its end from state `done` (renames and removals made).
// Returns the files it could not move or remove.
std::vector<std::string> FinishSwap(const ProvenJournal& journal, size_t done,
                                    std::vector<std::string>& finished) {
  std::vector<std::string> failed;
  for (size_t i = done; i < journal.steps.size(); ++i) {
    const JournalStep& s = journal.steps[i];
    const plat::os::OsStatus r = plat::os::FileRename(s.from, s.to, plat::os::IfExists::kFail);
    if (!r.ok()) {
      failed.push_back(SwapShown(s.to) + ": " + r.message());
      return failed;
    }
    if (!s.aside) finished.push_back(SwapShown(s.to));
  }
  size_t removal = journal.steps.size();
  for (const JournalStep& s : journal.steps) {
    if (!s.aside || removal++ < done) continue;
    const plat::os::OsStatus r = plat::os::FileDelete(s.to);
    if (!r.ok()) {
      failed.push_back(SwapShown(s.to) + ": " + r.message());
      return failed;
    }
    finished.push_back(SwapShown(s.to) + " entfernt");
  }
  return failed;
}

// What stands on disk of the journal's names; the reason when one of them
// is not a plain file of one name in one spelling.
std::optional<Presence> PresenceOnDisk(const ProvenJournal& journal, std::string& why) {
  Presence on_disk;
  for (const JournalStep& s : journal.steps) {
    for (const std::string& name : {s.from, s.to}) {
      const std::string key = plat::xbase::Upper(name);
      if (on_disk.count(key) != 0) continue;
      const plat::os::EntryKind kind = plat::os::EntryAt(name);
      if (kind == plat::os::EntryKind::kOther) {
        why = "keine einfache Datei: " + SwapShown(name);
        return std::nullopt;
      }
      if (kind == plat::os::EntryKind::kPlainFile) {
        const plat::os::OsResult<std::vector<plat::os::DirEntry>> spellings =
            plat::os::ListDirectory(name, "H");
        if (spellings.ok() && spellings->size() > 1) {
          why = "Datei in mehreren Schreibweisen: " + SwapShown(name);
          return std::nullopt;
        }
      }
      on_disk[key] = kind == plat::os::EntryKind::kPlainFile;
    }
  }
  return on_disk;
}

SwapRecovery Unproven(const std::string& journal, const std::string& why) {
  SwapRecovery out;
  out.kind = SwapRecovery::Kind::kUnproven;
  out.lines.push_back("Journal nicht eindeutig: " + SwapShown(journal) + " (" + why + ")");
  out.lines.push_back("Nichts verändert.");
  return out;
}

// Files set aside that no journal accounts for: named, never moved.
SwapRecovery StrayAside(const std::string& target_file) {
  SwapRecovery out;
  const std::string folder = SwapFolderOf(target_file);
  const std::string upper_base = plat::xbase::Upper(BaseOf(target_file));
  std::vector<std::string> stray;
  for (const std::string& name : JUV_FILESEEK(folder + "~KA_" + BaseOf(target_file) + "*.*")) {
    if (IsOwnName(plat::xbase::Upper(name.substr(4)), upper_base)) {
      stray.push_back(SwapShown(folder + name));
    }
  }
  if (stray.empty()) return out;
  out.kind = SwapRecovery::Kind::kStray;
  out.lines.push_back("Beiseite gelegt ohne Journal, bleibt liegen: " + SwapJoined(stray));
  return out;
}

}  // namespace

std::string SwapJournalName(const std::string& target_file) {
  return SwapFolderOf(target_file) + "~KJ_" + plat::xbase::Upper(BaseOf(target_file)) + ".TXT";
}

std::string AsideName(const std::string& file) {
  const std::string folder = SwapFolderOf(file);
  return folder + "~KA_" + file.substr(folder.size());
}

void SetSwapFaultHookForTest(SwapFaultHook hook) { SwapFaultHookSlot() = std::move(hook); }

SwapResult SwapIntoPlace(const SwapPlan& plan) {
  const std::string journal = SwapJournalName(plan.target_file);
  for (const auto& [old, kept] : plan.aside) {
    // Never over a file another put there: nothing proves it is ours.
    if (plat::os::EntryAt(kept) != plat::os::EntryKind::kNone) {
      return {.error = SwapShown(kept) + ": Name belegt", .old_whole = true};
    }
  }
  const std::vector<JournalStep> steps = OrderedSteps(plan);
  // Written down, on disk, before the first rename; under a lock until it
  // has its name, so that a recovery elsewhere never takes it for a leftover.
  {
    plat::os::OsResult<plat::os::AtomicFile> out =
        plat::os::AtomicFile::Create(plat::os::HostPath(journal), {}, plat::os::TempLock::kHeld);
    plat::os::OsStatus s =
        out.ok() ? out->Append(SwapJournalText(plan.target_file, steps)) : out.status();
    if (s.ok()) s = out->Commit(plat::os::IfExists::kFail);
    if (!s.ok()) return {.error = SwapShown(journal) + ": " + s.message(), .old_whole = true};
  }
  size_t dbf_step = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i].aside) dbf_step = i;
  }
  size_t done = 0;
  std::string error;
  for (const JournalStep& s : steps) {
    if (SwapFaultHookSlot() && !SwapFaultHookSlot()({static_cast<int>(done) + 1, s.from, s.to})) {
      error = SwapShown(s.to) + ": Vorgang nicht zulässig (Test)";
      break;
    }
    // Only the DBF replaces a file: every other name is free, or set aside before.
    const plat::os::OsStatus r = plat::os::FileRename(
        s.from, s.to, done == dbf_step ? plat::os::IfExists::kReplace : plat::os::IfExists::kFail);
    if (!r.ok()) {
      error = SwapShown(s.to) + ": " + r.message();
      break;
    }
    ++done;
  }
  if (!error.empty() && done <= dbf_step) {
    // Undone at once; what cannot go back stays written down for the next open.
    const ProvenJournal proven{
        .folder = SwapFolderOf(plan.target_file), .steps = steps, .dbf_step = dbf_step};
    std::vector<std::string> put_back;
    const std::vector<std::string> failed = UndoSwap(proven, done, put_back);
    if (failed.empty()) (void)plat::os::FileDelete(journal);
    return {.error = error, .old_whole = failed.empty()};
  }
  // The new table stands. What is still to set aside or to remove stays
  // written down, and the next open finishes it.
  if (!error.empty()) return {};
  bool removed = !SwapFaultHookSlot() ||
                 SwapFaultHookSlot()({static_cast<int>(done) + 1, AsideName(plan.target_file), ""});
  for (const JournalStep& s : steps) {
    if (s.aside && removed && !plat::os::FileDelete(s.to).ok()) removed = false;
  }
  if (removed) (void)plat::os::FileDelete(journal);
  return {};
}

SwapRecovery RecoverSwap(const std::string& target_file) {
  const std::string journal = SwapJournalName(target_file);
  // Journals a killed run was writing: each was under its writer's lock.
  (void)plat::os::RemoveStaleTempFiles(plat::os::HostPath(journal), std::chrono::seconds(0));
  const plat::os::EntryKind kind = plat::os::EntryAt(journal);
  if (kind == plat::os::EntryKind::kNone) return StrayAside(target_file);
  if (kind == plat::os::EntryKind::kOther) return Unproven(journal, "keine einfache Datei");
  const plat::os::OsResult<int64_t> size = plat::os::FileSize(journal);
  if (size.ok() && *size > static_cast<int64_t>(kMaxSwapJournalBytes)) {
    return Unproven(journal, std::to_string(*size) + " Bytes, größer als ein Journal");
  }
  SwapRecovery out;
  const plat::os::OsResult<std::string> text =
      plat::os::ReadPlainFile(journal, kMaxSwapJournalBytes);
  if (!text.ok()) {
    out.kind = SwapRecovery::Kind::kFailed;
    out.lines.push_back("Journal nicht lesbar: " + SwapShown(journal) + ": " +
                        text.status().message());
    return out;
  }
  std::string why;
  const std::optional<ProvenJournal> proven = ReadSwapJournal(*text, target_file, why);
  if (!proven) return Unproven(journal, why);
  const std::optional<Presence> on_disk = PresenceOnDisk(*proven, why);
  if (!on_disk) return Unproven(journal, why);
  // The step the swap stopped at: the one state of it the disk shows.
  std::optional<size_t> done;
  for (const bool dbf_stood : {true, false}) {
    const std::vector<Presence> states = SwapStates(*proven, dbf_stood);
    for (size_t i = 0; i < states.size() && !done; ++i) {
      if (states[i] == *on_disk) done = i;
    }
    if (done) break;
  }
  if (!done) {
    return Unproven(journal, "die Dateien stehen nicht, wie ein Schritt des Austauschs sie lässt");
  }
  const JournalStep& dbf_move = proven->steps[proven->dbf_step];
  std::vector<std::string> named;
  std::vector<std::string> failed;
  if (*done <= proven->dbf_step) {
    // The converter holds the old table EXCLUSIVE until its new DBF is in
    // place: held, the swap is not interrupted but running elsewhere.
    std::optional<plat::table::TableFile> held;
    if (plat::os::FileExists(dbf_move.to)) {
      plat::Result<plat::table::TableFile> lock = plat::table::TableFile::Open(
          plat::os::HostPath(dbf_move.to), plat::table::ShareMode::kExclusive);
      if (!lock.ok()) {
        out.kind = SwapRecovery::Kind::kBusy;
        out.lines.push_back("Der Austausch läuft gerade (die Tabelle ist belegt): " +
                            lock.status().message());
        return out;
      }
      held = std::move(lock).value();
    }
    failed = UndoSwap(*proven, *done, named);
    out.kind = SwapRecovery::Kind::kUndone;
    out.lines.push_back("Rückgängig gemacht, die alte Tabelle bleibt.");
    if (!named.empty()) out.lines.push_back("Zurückgelegt: " + SwapJoined(named));
  } else {
    failed = FinishSwap(*proven, *done, named);
    out.kind = SwapRecovery::Kind::kFinished;
    out.lines.push_back("Abgeschlossen, die neue Tabelle steht.");
    if (!named.empty()) out.lines.push_back(SwapJoined(named));
  }
  if (!failed.empty()) {
    out.kind = SwapRecovery::Kind::kFailed;
    out.lines.push_back("Nicht möglich: " + SwapJoined(failed));
    out.lines.push_back("Journal bleibt: " + SwapShown(journal));
    return out;
  }
  (void)plat::os::FileDelete(journal);
  return out;
}

bool RecoverInterruptedSwap(const std::string& target_file) {
  const SwapRecovery recovery = RecoverSwap(target_file);
  if (recovery.kind == SwapRecovery::Kind::kNone) return true;
  // A file set aside without a journal: named; the table is read as it stands.
  const bool stray = recovery.kind == SwapRecovery::Kind::kStray;
  const bool failed = recovery.kind == SwapRecovery::Kind::kFailed ||
                      recovery.kind == SwapRecovery::Kind::kBusy ||
                      recovery.kind == SwapRecovery::Kind::kUnproven;
  std::string head = failed  ? "Unterbrochener Austausch nicht aufzulösen: "
                     : stray ? "Unterbrochener Austausch nicht nachzuweisen: "
                             : "Unterbrochener Austausch aufgelöst: ";
  std::vector<std::string> lines = {head + SwapShown(target_file)};
  lines.insert(lines.end(), recovery.lines.begin(), recovery.lines.end());
  MELDUNG({.lines = std::move(lines), .picture = failed ? kPictureError : kPictureWarning});
  return !failed;
}

}  // namespace juv::convert
