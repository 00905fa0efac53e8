#pragma once
// The manual table editor's check and maintenance of its open table:
// CHECK finds out whether every index leads to every record (quick: the
// first and the last 100 records; complete: every record, then each order
// walked once); PACKEN, REINDEX and "DATEI LÖSCHEN" change the table and
// need it EXCLUSIVE and a password, asked once per editor window and
// action.
//
// Passwords: salted hashes in the secrets file, in the form of the
// special-functions hash (special_password.h), under DBMANU_ZAP_HASH
// (removal of all records) and DBMANU_PFLEGE_HASH (pack and reindex). No
// password is built in: without its line every answer is wrong. Answers are
// never logged or kept.
//
// Thread safety: UI thread only.

#include <string_view>
#include <vector>

#include "util/tabletools/dbmanu_state.h"

namespace juv::dbmanu {

inline constexpr std::string_view kZapSecret = "DBMANU_ZAP_HASH";
inline constexpr std::string_view kPflegeSecret = "DBMANU_PFLEGE_HASH";
inline constexpr int kPasswordLength = 6;

// One record pass of the check: from `start` towards `end` by `step`.
struct CheckPass {
  long start = 1;
  long end = 0;
  int step = 1;
  bool operator==(const CheckPass&) const = default;
};
// The record passes of a check of `count` records; the second pass runs
// only when the first found no fault.
std::vector<CheckPass> CheckPasses(bool complete, long count);

// "CHECK". False when the user stopped at the first question (no refresh).
bool Check(DbManuState& s);
// "PACKEN", "REINDEX" or "DATEI LÖSCHEN". False when it stopped early.
bool Maintain(DbManuState& s, std::string_view cAction);

// Whether `answer` (trimmed) is the password stored under `secret`.
[[nodiscard]] bool PasswordOk(std::string_view secret, std::string_view answer);

}  // namespace juv::dbmanu
