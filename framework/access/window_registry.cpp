#include "framework/access/window_registry.h"

#include <mutex>
#include <utility>

#include "platform/text/case_1252.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Upper;

constexpr std::string_view kAliasSeparator = " ALIAS ";

// Window names that differ only in case name one window.
bool SameName(std::string_view a, std::string_view b) {
  return plat::text::EqualIgnoringCase1252(a, b);
}

struct WindowRegistry {
  std::mutex mutex;
  WindowRegistrySize size = kUtilitiesWindowRegistry;  // guarded by mutex
  std::vector<WindowRow> rows;                         // guarded by mutex
};

WindowRegistry& TheWindowRegistry() {
  static WindowRegistry registry;
  return registry;
}

}  // namespace

void InitWindowRegistry(WindowRegistrySize size) {
  WindowRegistry& r = TheWindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.size = size;
  r.rows.clear();
}

plat::Status RegisterWindow(std::string_view name, std::vector<OpenListEntry> open_list) {
  WindowRegistry& r = TheWindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Column 1 holds the name, column 2 the window; the open list follows.
  if (static_cast<int>(open_list.size()) > r.size.columns - 2) {
    return plat::Status::InvalidArgument("open list of " + std::string(name) + " too long");
  }
  for (WindowRow& row : r.rows) {
    if (SameName(row.name, name)) {
      row.open_list = std::move(open_list);
      return plat::Status::Ok();
    }
  }
  if (static_cast<int>(r.rows.size()) >= r.size.rows) {
    return plat::Status::InvalidArgument("window registry full");
  }
  r.rows.push_back(WindowRow{std::string(name), nullptr, std::move(open_list)});
  return plat::Status::Ok();
}

std::optional<WindowRow> FindWindow(std::string_view name) {
  WindowRegistry& r = TheWindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const WindowRow& row : r.rows) {
    if (SameName(row.name, name)) return row;
  }
  return std::nullopt;
}

bool SetWindowObject(std::string_view name, const void* window) {
  WindowRegistry& r = TheWindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (WindowRow& row : r.rows) {
    if (SameName(row.name, name)) {
      row.window = window;
      return true;
    }
  }
  return false;
}

std::vector<WindowRow> aJUVWindows() {
  WindowRegistry& r = TheWindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.rows;
}

std::optional<EntryParts> SplitOpenListEntry(std::string_view text) {
  const std::string trimmed = AllTrim(text);
  const size_t at = Upper(trimmed).find(kAliasSeparator);
  if (at == std::string::npos) return std::nullopt;
  return EntryParts{AllTrim(trimmed.substr(0, at)),
                    AllTrim(trimmed.substr(at + kAliasSeparator.size()))};
}

WindowRegistryScope::WindowRegistryScope() {
  WindowRegistry& r = TheWindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  saved_rows_ = std::move(r.rows);
  saved_size_ = r.size;
  r.rows.clear();
  r.size = kUtilitiesWindowRegistry;
}

WindowRegistryScope::~WindowRegistryScope() {
  WindowRegistry& r = TheWindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.rows = std::move(saved_rows_);
  r.size = saved_size_;
}

}  // namespace juv
