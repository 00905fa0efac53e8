#pragma once
// The one way a batch job changes records. In a test run every change point
// is skipped (field assignment, append, delete, commit, and the lock unless
// the job locks in test runs too), so the run reads, checks, counts and
// reports as the real run does and leaves every table byte as it was.
//
// Locks: a refused lock is either the job's error line (kErrorLine: one
// attempt, the job writes its line and goes on) or the conflict loop
// (kConflictLoop: "Konflikt SatzSperre(<alias>)!" until the lock succeeds
// or the user chooses "~Abbruch"; the job then skips the record with its
// error line).
//
// Thread safety: UI thread; belongs to one job object.

#include <string_view>

#include "platform/base/value.h"

namespace juv {

enum class LockManner { kErrorLine, kConflictLoop };

class JobWriter {
 public:
  // `test_run` is the job's flag, read at every call.
  explicit JobWriter(const bool& test_run) : test_run_(test_run) {}

  bool test_run() const { return test_run_; }

  // Locks the current record of `alias` for a change. In a test run the
  // lock is taken only when `in_test_run`; otherwise true without a lock.
  [[nodiscard]] bool Lock(std::string_view alias, LockManner manner, bool in_test_run = false);
  // Assigns a field of the current record of `alias`; false when the table
  // refused the value. Nothing in a test run.
  [[nodiscard]] bool Put(std::string_view alias, std::string_view field, const plat::Value& value);
  // Appends a blank record to `alias`; a failure ends the program after
  // "Fehler SatzNeu( <alias> )". Nothing in a test run.
  void Append(std::string_view alias);
  // Marks the current record of `alias` deleted. Nothing in a test run.
  [[nodiscard]] bool Delete(std::string_view alias);
  // Commits `alias` and releases its locks; in a test run only the release.
  // False when the commit failed.
  [[nodiscard]] bool CommitAndUnlock(std::string_view alias);
  // Releases the locks of `alias` without a commit (a skipped record).
  void Unlock(std::string_view alias);

 private:
  const bool& test_run_;
};

}  // namespace juv
