#pragma once
// The window registry aJUVWindows: one row per window name with the tables
// the window opens (its open list). The start function writes the rows
// before the event loop; afterwards only the window pointer of a row changes
// while the window is open, and the table tools write their own row once.
//
// Open-list entry: {"RBET   ALIAS RBET_S", "SHARED"}: the table name, the
// separator " ALIAS " (found regardless of case) and the alias; both are
// trimmed when used. Modes: "READONLY", "SHARED", "EXCLUSIVE".
// A window that changes a table lists it twice: under the write alias (the
// table name and "_S") SHARED, and under the plain name READONLY.
//
// Thread safety: any thread; rows are guarded by a mutex inside and handed
// out as copies.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace juv {

struct OpenListEntry {
  std::string text;  // "TABLE ALIAS ALIAS_NAME"
  std::string mode;  // "READONLY", "SHARED" or "EXCLUSIVE"
  bool operator==(const OpenListEntry&) const = default;
};

struct WindowRow {
  std::string name;              // compared regardless of case
  const void* window = nullptr;  // the open window object, not owned
  std::vector<OpenListEntry> open_list;
};

// Sizes of the registry: the utilities program has 100 rows of 200 columns,
// the updater 20 rows of 50; two columns go to the name and the window.
struct WindowRegistrySize {
  int rows = 100;
  int columns = 200;
};
inline constexpr WindowRegistrySize kUtilitiesWindowRegistry = {100, 200};
inline constexpr WindowRegistrySize kUpdaterWindowRegistry = {20, 50};

// Empties the registry and fixes its size.
void InitWindowRegistry(WindowRegistrySize size);

// Adds a row, or replaces the open list of the row with the same name.
// kInvalidArgument when the registry is full or the open list is longer
// than a row holds.
plat::Status RegisterWindow(std::string_view name, std::vector<OpenListEntry> open_list);

// The row whose name equals `name`, regardless of case.
std::optional<WindowRow> FindWindow(std::string_view name);

// Notes the window object of a row (nullptr when it closes); false when the
// registry has no such row.
bool SetWindowObject(std::string_view name, const void* window);

// Every row, in registry order.
std::vector<WindowRow> aJUVWindows();

// The parts of an entry text: table and alias, trimmed; nullopt when the
// text has no " ALIAS " separator.
struct EntryParts {
  std::string table;
  std::string alias;
};
std::optional<EntryParts> SplitOpenListEntry(std::string_view text);

// Gives a test an empty registry of the utilities program's size and
// restores the old one afterwards.
class WindowRegistryScope {
 public:
  WindowRegistryScope();
  ~WindowRegistryScope();
  WindowRegistryScope(const WindowRegistryScope&) = delete;
  WindowRegistryScope& operator=(const WindowRegistryScope&) = delete;

 private:
  std::vector<WindowRow> saved_rows_;
  WindowRegistrySize saved_size_;
};

}  // namespace juv
