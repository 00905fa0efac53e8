#pragma once
// Events of the work areas for layers above the table engine that keep
// notes of their own about open tables and locks (a session list that other
// workstations read, say): one process-wide hook, set by the layer that
// wants the events. The table layer knows nothing of its listener.
// The hook runs on the thread of the work area, after the change, and must
// neither throw nor use that work area.

#include <filesystem>
#include <functional>

#include "platform/table/index_order.h"

namespace plat::table {

enum class TableEventKind {
  // Locks of the area ended: record `recno`'s lock (given up for another
  // lock or an append), or every lock of the area (recno 0: Unlock).
  kLocksReleased,
  // The area closed its table; its locks ended with it.
  kClosed,
};

struct TableEvent {
  TableEventKind kind;
  const std::filesystem::path& table;  // the DBF as the area opened it
  RecNo recno = 0;
};

using TableEventHook = std::function<void(const TableEvent&)>;

// Replaces the process's hook; an empty function removes it. Safe to call
// while work areas are in use on other threads.
void SetTableEventHook(TableEventHook hook);

// Passes `event` to the hook, if there is one.
void NotifyTableEvent(const TableEvent& event);

}  // namespace plat::table
