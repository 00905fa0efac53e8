#include "util/app/sales_windows.h"

#include <optional>

#include "framework/access/window_registry.h"
#include "framework/base/busy_light.h"
#include "framework/input/qp_get.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/batch/job_outcome.h"
#include "util/sales/order_archive_window.h"
#include "util/sales/order_statistics_check.h"

namespace juv {
namespace {

plat::gui::Dialog* AsDialog(const void* window) {
  // The registry holds the window's Dialog address.
  return static_cast<plat::gui::Dialog*>(const_cast<void*>(window));
}

void SalesWindowsToFront(const void* window) {
  plat::gui::Dialog* dialog = AsDialog(window);
  dialog->SetFrameState(plat::gui::kFrameNormal);
  dialog->Show();
  (void)plat::gui::SetAppFocus(dialog);
}

}  // namespace

void Archivierung_Vertrieb() {
  if (!ArchivGate()) {
    NoteJobOutcome(JobOutcome::kDeclined);  // the service code was not given
    return;
  }
  const std::optional<WindowRow> row = FindWindow(kArchivRow);
  const bool open_before = row && row->window != nullptr;
  const void* window = OpenRegisteredWindow(kArchivRow, kArchivFunction,
                                            {.make =
                                                 [] {
                                                   plat::gui::Dialog* form = MakeArchivForm();
                                                   return static_cast<const void*>(form);
                                                 },
                                             .to_front = SalesWindowsToFront});
  if (window == nullptr || open_before) return;
  // A twin that differs from its table ends the program before a run.
  FormatCheck();
  auto* form = dynamic_cast<Auftragsarchivierung_JUVGetDialog*>(AsDialog(window));
  if (form != nullptr && !form->cargo.empty()) {
    if (auto* field = dynamic_cast<QpGet*>(form->cargo.front().control)) field->JUV_ForceFokus();
  }
  Ampel("GRÜN");
}

void RegisterSalesFunctions() {
  RegisterMenuFunction("Archivierung_Vertrieb",
                       [](const std::optional<plat::Value>&) { Archivierung_Vertrieb(); });
  RegisterMenuFunction("CHK_VAUFT1_VSTATE",
                       [](const std::optional<plat::Value>&) { (void)CHK_VAUFT1_VSTATE(); });
}

}  // namespace juv
