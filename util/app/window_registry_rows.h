#pragma once
// The rows of JUV_UTIL's window registry: every window name the program
// knows, with the tables each window opens, in the fixed order the start
// writes them. The names and open lists do not change afterwards, except
// the SQL export's own row, which that window fills when it opens.
//
// Thread safety: start-up only, on the main thread.

#include <functional>
#include <string_view>
#include <vector>

#include "framework/access/window_registry.h"

namespace juv {

struct RegistryRowSpec {
  std::string_view name;
  std::vector<OpenListEntry> open_list;
};

// Rows 1 to 39, in order.
const std::vector<RegistryRowSpec>& UtilWindowRows();

// Empties the registry (100 rows of 200 columns) and writes the rows.
void FillUtilWindowRegistry();

// The way every window function opens its window: one instance per
// registry row. A window that is open already comes to the front and opens
// no table again; otherwise the row's tables are opened (OEFFNEN) and the
// window is made and noted in its row. `function_name` names the window in
// the failure message. Returns the window that is open afterwards, or
// nullptr after a message (no row, tables refused) or when `make` made none.
struct WindowMaker {
  std::function<const void*()> make{};          // creates and shows the window
  std::function<void(const void*)> to_front{};  // restores, shows, focuses it
};
const void* OpenRegisteredWindow(std::string_view name, std::string_view function_name,
                                 const WindowMaker& maker);

// The `to_front` of a window whose registry entry is its Dialog address:
// restored, shown and focused.
void RegisteredDialogToFront(const void* window);

// The end of a registered window: its tables close and its row forgets it.
void CloseRegisteredWindow(std::string_view name);

}  // namespace juv
