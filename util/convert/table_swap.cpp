#include "util/convert/table_swap.h"

#include <optional>
#include <string_view>

#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_file.h"
#include "platform/xbase/text_functions.h"

namespace juv::convert {
namespace {

SwapFaultHook& SwapFaultHookSlot() {
  static SwapFaultHook hook;
  return hook;
}

std::string SwapFolderOf(const std::string& file) { return file.substr(0, file.rfind('\\') + 1); }

std::string SwapShown(const std::string& path) { return plat::os::ShownPath(path); }

// One step of a swap: the seam first, then the rename; the reason of a
// failure in the operating system's words.
std::string SwapRename(int step, const std::string& from, const std::string& to) {
  if (SwapFaultHookSlot() && !SwapFaultHookSlot()({step, from, to})) {
    return SwapShown(to) + ": Vorgang nicht zulässig (Test)";
  }
  const plat::os::OsStatus s = plat::os::FileRename(from, to, plat::os::IfExists::kReplace);
  return s.ok() ? std::string() : SwapShown(to) + ": " + s.message();
}

std::string SwapJournalText(const SwapPlan& plan) {
  std::string text = "TABELLE\t" + plan.target_file + "\r\n";
  for (const auto& [old, kept] : plan.aside) text += "BEISEITE\t" + old + "\t" + kept + "\r\n";
  for (const auto& [from, to] : plan.moves) text += "EIN\t" + from + "\t" + to + "\r\n";
  return text;
}

// The plan a journal holds; false when it is not one this program wrote.
bool ReadSwapJournal(const std::string& text, SwapPlan& plan) {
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
    if (cells[0] == "TABELLE" && cells.size() == 2) {
      plan.target_file = cells[1];
    } else if (cells[0] == "BEISEITE" && cells.size() == 3) {
      plan.aside.emplace_back(cells[1], cells[2]);
    } else if (cells[0] == "EIN" && cells.size() == 3) {
      plan.moves.emplace_back(cells[1], cells[2]);
    } else {
      return false;
    }
  }
  return !plan.target_file.empty() && !plan.moves.empty();
}

// Back to the state before the swap: the new files under their temporary
// names, the old ones in their places. Returns the files it could not put back.
std::vector<std::string> UndoSwap(const SwapPlan& plan, std::vector<std::string>& done) {
  std::vector<std::string> failed;
  for (auto it = plan.moves.rbegin(); it != plan.moves.rend(); ++it) {
    if (plat::os::FileExists(it->first) || !plat::os::FileExists(it->second)) continue;
    const plat::os::OsStatus s =
        plat::os::FileRename(it->second, it->first, plat::os::IfExists::kFail);
    if (!s.ok()) failed.push_back(SwapShown(it->second) + ": " + s.message());
  }
  for (auto it = plan.aside.rbegin(); it != plan.aside.rend(); ++it) {
    if (!plat::os::FileExists(it->second)) continue;
    if (plat::os::FileExists(it->first)) {
      failed.push_back(SwapShown(it->second) + ": " + SwapShown(it->first) + " ist belegt");
      continue;
    }
    const plat::os::OsStatus s =
        plat::os::FileRename(it->second, it->first, plat::os::IfExists::kFail);
    if (s.ok()) {
      done.push_back(SwapShown(it->first));
    } else {
      failed.push_back(SwapShown(it->second) + ": " + s.message());
    }
  }
  if (failed.empty()) {
    for (const auto& [from, to] : plan.moves) (void)plat::os::FileDelete(from);
  }
  return failed;
}

// The swap carried to its end: the rest of the new files in place, the old
// ones removed. Returns the files it could not move or remove.
std::vector<std::string> FinishSwap(const SwapPlan& plan, std::vector<std::string>& done) {
  std::vector<std::string> failed;
  for (const auto& [from, to] : plan.moves) {
    if (!plat::os::FileExists(from)) continue;
    const plat::os::OsStatus s = plat::os::FileRename(from, to, plat::os::IfExists::kReplace);
    if (s.ok()) {
      done.push_back(SwapShown(to));
    } else {
      failed.push_back(SwapShown(to) + ": " + s.message());
    }
  }
  for (const auto& [old, kept] : plan.aside) {
    if (!plat::os::FileExists(kept)) continue;
    const plat::os::OsStatus s = plat::os::FileDelete(kept);
    if (s.ok()) {
      done.push_back(SwapShown(kept) + " entfernt");
    } else {
      failed.push_back(SwapShown(kept) + ": " + s.message());
    }
  }
  return failed;
}

std::string SwapJoined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

std::string SwapJournalName(const std::string& target_file) {
  const std::string folder = SwapFolderOf(target_file);
  std::string name = target_file.substr(folder.size());
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return folder + "~KJ_" + plat::xbase::Upper(name) + ".TXT";
}

std::string AsideName(const std::string& file) {
  const std::string folder = SwapFolderOf(file);
  return folder + "~KA_" + file.substr(folder.size());
}

void SetSwapFaultHookForTest(SwapFaultHook hook) { SwapFaultHookSlot() = std::move(hook); }

SwapResult SwapIntoPlace(const SwapPlan& plan) {
  const std::string journal = SwapJournalName(plan.target_file);
  // Written down, on disk, before the first rename.
  if (const plat::os::OsStatus s = plat::os::WriteFileAtomic(journal, SwapJournalText(plan));
      !s.ok()) {
    return {.error = SwapShown(journal) + ": " + s.message(), .old_whole = true};
  }
  int step = 0;
  std::string error;
  for (const auto& [old, kept] : plan.aside) {
    (void)plat::os::FileDelete(kept);
    error = SwapRename(++step, old, kept);
    if (!error.empty()) break;
  }
  if (error.empty()) {
    for (const auto& [from, to] : plan.moves) {
      error = SwapRename(++step, from, to);
      if (!error.empty()) break;
    }
  }
  if (!error.empty()) {
    // Undone at once; what cannot go back stays written down for the next open.
    std::vector<std::string> done;
    const std::vector<std::string> failed = UndoSwap(plan, done);
    if (failed.empty()) (void)plat::os::FileDelete(journal);
    return {.error = error, .old_whole = failed.empty()};
  }
  // The new table stands. What was set aside goes; what does not stays
  // written down, and the next open removes it.
  bool removed =
      !SwapFaultHookSlot() || SwapFaultHookSlot()({++step, AsideName(plan.target_file), ""});
  for (const auto& [old, kept] : plan.aside) {
    if (removed && !plat::os::FileDelete(kept).ok()) removed = false;
  }
  if (removed) (void)plat::os::FileDelete(journal);
  return {};
}

SwapRecovery RecoverSwap(const std::string& target_file) {
  SwapRecovery out;
  const std::string journal = SwapJournalName(target_file);
  if (!plat::os::FileExists(journal)) {
    // Files set aside by a run that wrote no journal: back where nothing
    // took their place, named where something did.
    const std::string folder = SwapFolderOf(target_file);
    std::string base = target_file.substr(folder.size());
    if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    std::vector<std::string> back, kept;
    for (const std::string& name : JUV_FILESEEK(folder + "~KA_" + base + "*.*")) {
      const std::string aside = folder + name;
      const std::string original = folder + name.substr(4);
      const std::string upper = plat::xbase::Upper(name.substr(4));
      // Only this table's own files: its base name and a memo, CDX or key extension.
      if (upper.rfind(plat::xbase::Upper(base), 0) != 0) continue;
      const std::string rest = upper.substr(base.size());
      if (rest != ".DBT" && rest != ".FPT" && rest != ".CDX" &&
          !(rest.size() == 6 && rest[0] == 'K' && rest[1] >= '1' && rest[1] <= '9' &&
            rest.substr(2) == ".NTX")) {
        continue;
      }
      if (plat::os::FileExists(original)) {
        kept.push_back(SwapShown(aside));
      } else if (plat::os::FileRename(aside, original, plat::os::IfExists::kFail).ok()) {
        back.push_back(SwapShown(original));
      } else {
        kept.push_back(SwapShown(aside));
      }
    }
    if (back.empty() && kept.empty()) return out;
    // The table has its files either way; a file whose place is taken is
    // not guessed over.
    out.kind = SwapRecovery::Kind::kUndone;
    if (!back.empty()) out.lines.push_back("Zurückgelegt: " + SwapJoined(back));
    if (!kept.empty()) out.lines.push_back("Bleibt liegen (Platz belegt): " + SwapJoined(kept));
    return out;
  }
  SwapPlan plan;
  const plat::os::OsResult<std::string> text = plat::os::ReadWholeFile(journal);
  if (!text.ok() || !ReadSwapJournal(*text, plan)) {
    out.kind = SwapRecovery::Kind::kFailed;
    out.lines.push_back("Journal nicht lesbar: " + SwapShown(journal));
    return out;
  }
  const auto& [new_dbf, dbf] = plan.moves.back();
  std::vector<std::string> done;
  std::vector<std::string> failed;
  if (plat::os::FileExists(new_dbf)) {
    // The converter holds the old table EXCLUSIVE until its new DBF is in
    // place: held, the swap is not interrupted but running elsewhere.
    std::optional<plat::table::TableFile> held;
    if (plat::os::FileExists(dbf)) {
      plat::Result<plat::table::TableFile> lock =
          plat::table::TableFile::Open(plat::os::HostPath(dbf), plat::table::ShareMode::kExclusive);
      if (!lock.ok()) {
        out.kind = SwapRecovery::Kind::kBusy;
        out.lines.push_back("Der Austausch läuft gerade (die Tabelle ist belegt): " +
                            lock.status().message());
        return out;
      }
      held = std::move(lock).value();
    }
    failed = UndoSwap(plan, done);
    out.kind = SwapRecovery::Kind::kUndone;
    out.lines.push_back("Rückgängig gemacht, die alte Tabelle bleibt.");
    if (!done.empty()) out.lines.push_back("Zurückgelegt: " + SwapJoined(done));
  } else if (plat::os::FileExists(dbf)) {
    failed = FinishSwap(plan, done);
    out.kind = SwapRecovery::Kind::kFinished;
    out.lines.push_back("Abgeschlossen, die neue Tabelle steht.");
    if (!done.empty()) out.lines.push_back(SwapJoined(done));
  } else {
    failed.push_back(SwapShown(dbf) + ": weder alt noch neu vorhanden");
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
  const bool failed =
      recovery.kind == SwapRecovery::Kind::kFailed || recovery.kind == SwapRecovery::Kind::kBusy;
  std::vector<std::string> lines = {std::string(failed
                                                    ? "Unterbrochener Austausch nicht aufzulösen: "
                                                    : "Unterbrochener Austausch aufgelöst: ") +
                                    SwapShown(target_file)};
  lines.insert(lines.end(), recovery.lines.begin(), recovery.lines.end());
  MELDUNG({.lines = std::move(lines), .picture = failed ? kPictureError : kPictureWarning});
  return !failed;
}

}  // namespace juv::convert
