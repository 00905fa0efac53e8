#pragma once
// The record primitives every reader and writer uses: LESEN seeks a key,
// SATZSPERRE locks the current record once, SATZNEU appends a blank record.
//
// Writers follow one convention: lock the record through the write alias
// (LockForWrite repeats SATZSPERRE while the user asks to), or append a new
// record (AppendOrQuit), write the fields and the stamp fields the table
// has, commit, unlock.
//
// When a lock is refused and the server diagnosis is configured (a main
// dictionary session and cUNC_Tonvera_Root), SATZSPERRE names the user who
// holds the record in a plain box before it answers false.
//
// Thread safety: any thread, on that thread's own work areas.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace juv {

// Selects `alias`, makes `order` (1 = the first index file) its controlling
// order and seeks `key` with the thread's soft-seek setting. True when a
// record with the key was found; a miss leaves the pointer where the seek
// left it (with soft seek on the next greater key).
[[nodiscard]] bool LESEN(std::string_view alias, int order, const plat::Value& key);

// Locks the current record of `alias` (selected first), or of the current
// work area. One attempt, no waiting.
[[nodiscard]] bool SATZSPERRE(std::optional<std::string_view> alias = std::nullopt,
                              bool show_messages = true);

// Appends a blank record to `alias` (selected first), or to the current
// work area; the new record is current and locked.
[[nodiscard]] bool SATZNEU(std::optional<std::string_view> alias = std::nullopt);

// The writers' lock: selects `write_alias` and calls SATZSPERRE until it
// succeeds, showing between the attempts the warning
//   "Konflikt SatzSperre(" + alias + ")!"
// (or `first_line`, which may name the record's key instead) with the
// buttons "~OK" (try again) and "~Abbruch". False when the user chose
// "~Abbruch": the caller skips this write and tells the user so.
[[nodiscard]] bool LockForWrite(std::string_view write_alias, std::string_view first_line = {});

// The writers' append: SATZNEU on `write_alias`; a failure shows
// "Fehler SatzNeu( <alias> )" and ends the program.
void AppendOrQuit(std::string_view write_alias);

// The writers' last step: commits the work area of `write_alias` (or the
// current one) and releases its locks. False when the commit failed; the
// locks are released either way.
[[nodiscard]] bool CommitAndUnlock(std::optional<std::string_view> write_alias = std::nullopt);

// A record number as the holder box shows it: "5.000.000".
std::string GroupedRecordNumber(unsigned long recno);

}  // namespace juv
