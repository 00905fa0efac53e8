#include "util/app/table_tool_windows.h"

#include <optional>

#include "framework/dialogs/juv_dialog.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/app_start.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/tabletools/dbcopy_window.h"
#include "util/tabletools/dbmanu_operation.h"
#include "util/tabletools/dbmanu_state.h"
#include "util/tabletools/dbmanu_window.h"
#include "util/tabletools/reindex_window.h"

namespace juv {
namespace {

void TableToolWindowsToFront(const void* window) {
  // The registry holds the window's Dialog address.
  auto* dialog = static_cast<plat::gui::Dialog*>(const_cast<void*>(window));
  dialog->SetFrameState(plat::gui::kFrameNormal);
  dialog->Show();
  dialog->ToFront();
  (void)plat::gui::SetAppFocus(dialog);
}

}  // namespace

void WIN_U_DBMANU() {
  (void)OpenRegisteredWindow("Win_U_DBMANU", "WIN_U_DBMANU",
                             {.make =
                                  [] {
                                    plat::gui::Dialog* form = dbmanu::U_DBMANU_Make();
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = TableToolWindowsToFront});
}

void WIN_U_DBCOPY() {
  (void)OpenRegisteredWindow("Win_U_DBCOPY", "WIN_U_DBCOPY",
                             {.make =
                                  [] {
                                    plat::gui::Dialog* form = dbcopy::U_DBCOPY_Make();
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = TableToolWindowsToFront});
}

void Win_U_REINDEX() {
  (void)OpenRegisteredWindow("Win_U_REINDEX", "WIN_U_REINDEX",
                             {.make =
                                  [] {
                                    plat::gui::Dialog* form = reindex::U_REINDEX_Make();
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = TableToolWindowsToFront});
}

void RegisterTableToolWindows() {
  (void)dbmanu::SetMainTitleSetter([](std::string_view title) {
    JUVDialog* main = MainWindowObject();
    if (main == nullptr) return;
    // The editor's own program title stands for "no table": the main
    // window's title comes back as the start gave it.
    const std::string program = MainWindowTitle();
    main->SetTitle(title == dbmanu::ProgramTitle() && !program.empty() ? program
                                                                        : std::string(title));
  });
  RegisterMenuFunction("Win_U_DBMANU", [](const std::optional<plat::Value>&) { WIN_U_DBMANU(); });
  RegisterMenuFunction("Win_U_DBCOPY", [](const std::optional<plat::Value>&) { WIN_U_DBCOPY(); });
  RegisterMenuFunction("Win_U_REINDEX", [](const std::optional<plat::Value>&) { Win_U_REINDEX(); });
}

}  // namespace juv
