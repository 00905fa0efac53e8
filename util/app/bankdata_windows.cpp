#include "util/app/bankdata_windows.h"

#include <optional>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/bankdata/bankdaten_loeschen.h"
#include "util/bankdata/iban_eintrag.h"
#include "util/bankdata/import_form.h"
#include "util/bankdata/kk_verschluesseln.h"
#include "util/batch/job_outcome.h"

namespace juv {
namespace {

void OpenImport(const ImportFormDesign& design) {
  if (!ImportGate(design)) {
    NoteJobOutcome(JobOutcome::kDeclined);  // the service code was not given
    return;
  }
  (void)OpenRegisteredWindow(design.registry_row, design.function_name,
                             {.make =
                                  [&design] {
                                    plat::gui::Dialog* form = MakeImportForm(design);
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = RegisteredDialogToFront});
}

}  // namespace

void WIN_BLZ_IMPORT() { OpenImport(BlzImportDesign()); }
void U_PLZ_Import() { OpenImport(PlzImportDesign()); }

void RegisterBankdataFunctions() {
  RegisterMenuFunction("Win_BLZ_Import",
                       [](const std::optional<plat::Value>&) { WIN_BLZ_IMPORT(); });
  RegisterMenuFunction("U_PLZ_Import", [](const std::optional<plat::Value>&) { U_PLZ_Import(); });
  RegisterMenuFunction("JUV_IBAN_Eintrag",
                       [](const std::optional<plat::Value>&) { (void)JUV_IBAN_Eintrag(); });
  RegisterMenuFunction("JUV_KK_Verschluesseln", [](const std::optional<plat::Value>& argument) {
    (void)JUV_KK_Verschluesseln(argument ? argument->AsString() : std::string());
  });
  RegisterMenuFunction("JUV_Bankdatenloeschen",
                       [](const std::optional<plat::Value>&) { (void)JUV_BANKDATENLOESCHEN(); });
}

}  // namespace juv
