#include "util/app/einzel_windows.h"

#include <optional>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/tournament/windows/einzel_ergebnis_window.h"
#include "util/tournament/windows/einzel_monitor_window.h"
#include "util/tournament/windows/einzel_window.h"

namespace juv {
void KICKEREINZEL() {
  (void)OpenRegisteredWindow(
      "KickerEinzel", "KICKEREINZEL",
      {.make =
           [] {
             Kickerturnier_Einzel_JUV_GetDialog* form = MakeKickerEinzelForm();
             form->open_result_entry = KICKEREINZEL_ERGEBNISEINTRAG;
             return static_cast<const void*>(static_cast<plat::gui::Dialog*>(form));
           },
       .to_front = RegisteredDialogToFront});
}

void KICKEREINZEL_MONITOR() {
  (void)OpenRegisteredWindow("KickerEinzel_Monitor", "KICKEREINZEL_MONITOR",
                             {.make =
                                  [] {
                                    return static_cast<const void*>(static_cast<plat::gui::Dialog*>(
                                        MakeKickerEinzelMonitorForm()));
                                  },
                              .to_front = RegisteredDialogToFront});
}

bool KICKEREINZEL_ERGEBNISEINTRAG(Kickerturnier_Einzel_JUV_GetDialog* caller) {
  bool made = false;
  const void* window = OpenRegisteredWindow(
      "Kickerturnier_Ergebniseintrag", "KICKEREINZEL_ERGEBNISEINTRAG",
      {.make =
           [caller, &made] {
             made = true;
             return static_cast<const void*>(
                 static_cast<plat::gui::Dialog*>(MakeEinzelErgebnisForm(caller)));
           },
       .to_front = RegisteredDialogToFront});
  // An entry open already came to the front: the caller's game goes back.
  return window != nullptr && made;
}

void RegisterEinzelFunctions() {
  RegisterMenuFunction("KickerEinzel", [](const std::optional<plat::Value>&) { KICKEREINZEL(); });
  RegisterMenuFunction("KickerEinzel_Monitor",
                       [](const std::optional<plat::Value>&) { KICKEREINZEL_MONITOR(); });
}

}  // namespace juv
