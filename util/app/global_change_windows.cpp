#include "util/app/global_change_windows.h"

#include <optional>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/globalchange/global_change_window.h"
#include "util/globalchange/income_type_window.h"

namespace juv {
namespace {

void OpenGlobalChange(GlobalChangeKind kind, const GlobalChangeDescription& d) {
  (void)OpenRegisteredWindow(d.registry_row, d.function_name,
                             {.make =
                                  [kind] {
                                    plat::gui::Dialog* form = MakeGlobalChangeForm(kind);
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = RegisteredDialogToFront});
}

}  // namespace

void WIN_H_SMAT01() { OpenGlobalChange(GlobalChangeKind::kSmat01, Smat01Description()); }
void WIN_H_RBET_1() { OpenGlobalChange(GlobalChangeKind::kRbet1, Rbet1Description()); }
void WIN_H_RBET_2() { OpenGlobalChange(GlobalChangeKind::kRbet2, Rbet2Description()); }

void WIN_H_EINART() {
  (void)OpenRegisteredWindow(kEinArtRegistryRow, "WIN_H_EINART",
                             {.make =
                                  [] {
                                    plat::gui::Dialog* form = MakeEinArtForm();
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = RegisteredDialogToFront});
}

void RegisterGlobalChangeWindows() {
  RegisterMenuFunction("Win_H_SMAT01", [](const std::optional<plat::Value>&) { WIN_H_SMAT01(); });
  RegisterMenuFunction("Win_H_RBET_1", [](const std::optional<plat::Value>&) { WIN_H_RBET_1(); });
  RegisterMenuFunction("Win_H_RBET_2", [](const std::optional<plat::Value>&) { WIN_H_RBET_2(); });
  RegisterMenuFunction("Win_H_EinArt", [](const std::optional<plat::Value>&) { WIN_H_EINART(); });
}

}  // namespace juv
