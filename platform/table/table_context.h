#pragma once
// The work areas of one thread: numbered areas 1 to 500, unique aliases and
// a current area. Each thread has a stack of contexts; a modal window pushes
// a fresh one with ContextScope, so the caller's tables and selection come
// back untouched however the window ends.
// A TableContext belongs to one thread.

#include <array>
#include <memory>
#include <string_view>

#include "platform/base/result.h"
#include "platform/table/work_area.h"

namespace plat::table {

inline constexpr int kMaxWorkAreas = 500;

class TableContext {
 public:
  TableContext();
  ~TableContext();
  TableContext(const TableContext&) = delete;
  TableContext& operator=(const TableContext&) = delete;

  // Opens a table in area `number` (0: the lowest free area), closing what
  // that area held, and selects it. An alias already in use elsewhere in the
  // context is Status::Exists. Answers the area number.
  Result<int> Use(const OpenOptions& options, int number = 0);

  // Selects area `number` (0: the lowest free one); the area may be empty.
  Status Select(int number);
  Status Select(std::string_view alias);
  int current() const { return current_; }
  // The work area in the current area, nullptr when it is empty.
  WorkArea* Current() { return At(current_); }
  WorkArea* At(int number);
  WorkArea* Find(std::string_view alias);
  // Area number of `alias`, 0 when none.
  int Number(std::string_view alias) const;
  int LowestFree() const;

  Status Close(int number);
  Status Close(std::string_view alias);
  // Closes every area; answers the first failure.
  Status CloseAll();

 private:
  std::array<std::unique_ptr<WorkArea>, kMaxWorkAreas + 1> areas_;  // [0] unused
  int current_ = 1;
};

// The calling thread's current context (created on first use).
TableContext& CurrentTableContext();

// Pushes a fresh context for the calling thread for the scope's lifetime;
// its tables are closed when it ends.
class ContextScope {
 public:
  ContextScope();
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;
};

}  // namespace plat::table
