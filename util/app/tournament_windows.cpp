#include "util/app/tournament_windows.h"

#include <optional>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/tournament/windows/ergebnis_window.h"
#include "util/tournament/windows/kickerturnier_window.h"
#include "util/tournament/windows/monitor_window.h"

namespace juv {
void KICKERTURNIER() {
  (void)OpenRegisteredWindow(
      "Kickerturnier", "KICKERTURNIER",
      {.make =
           [] {
             Kickerturnier_JUV_GetDialog* form = MakeKickerturnierForm();
             form->open_result_entry = KICKERTURNIER_ERGEBNISEINTRAG;
             return static_cast<const void*>(static_cast<plat::gui::Dialog*>(form));
           },
       .to_front = RegisteredDialogToFront});
}

void KICKERTURNIER_MONITOR() {
  (void)OpenRegisteredWindow("Kickerturnier_Monitor", "KICKERTURNIER_MONITOR",
                             {.make =
                                  [] {
                                    return static_cast<const void*>(
                                        static_cast<plat::gui::Dialog*>(MakeKickerMonitorForm()));
                                  },
                              .to_front = RegisteredDialogToFront});
}

bool KICKERTURNIER_ERGEBNISEINTRAG(Kickerturnier_JUV_GetDialog* caller) {
  bool made = false;
  const void* window =
      OpenRegisteredWindow("Kickerturnier_Ergebniseintrag", "KICKERTURNIER_ERGEBNISEINTRAG",
                           {.make =
                                [caller, &made] {
                                  made = true;
                                  return static_cast<const void*>(
                                      static_cast<plat::gui::Dialog*>(MakeErgebnisForm(caller)));
                                },
                            .to_front = RegisteredDialogToFront});
  // An entry open already came to the front: the caller's game goes back.
  return window != nullptr && made;
}

void RegisterTournamentFunctions() {
  RegisterMenuFunction("Kickerturnier", [](const std::optional<plat::Value>&) { KICKERTURNIER(); });
  RegisterMenuFunction("Kickerturnier_Monitor",
                       [](const std::optional<plat::Value>&) { KICKERTURNIER_MONITOR(); });
}

}  // namespace juv
