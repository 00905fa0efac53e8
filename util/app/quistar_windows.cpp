#include "util/app/quistar_windows.h"

#include <optional>

#include "framework/base/busy_light.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/jobs/quistar_zivo/abgleich_ismn.h"
#include "util/jobs/quistar_zivo/akm_import_window.h"
#include "util/jobs/quistar_zivo/dio_import.h"
#include "util/jobs/quistar_zivo/gtit01_komponist.h"

namespace juv {
void QW_Import_Erganz() {
  Ampel("ROT", "Erzeuge Fenster...");
  (void)OpenRegisteredWindow("AKM_AbrechnungsImport", "QW_IMPORT_ERGANZ",
                             {.make =
                                  [] {
                                    plat::gui::Dialog* form = MakeAkmImportForm();
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = RegisteredDialogToFront});
  Ampel("GRÜN");
}

void RegisterQuistarZivoFunctions() {
  RegisterMenuFunction("QW_Import_Erganz",
                       [](const std::optional<plat::Value>&) { QW_Import_Erganz(); });
  RegisterMenuFunction("QW_DIO_Import",
                       [](const std::optional<plat::Value>&) { (void)QW_DIO_IMPORT(); });
  RegisterMenuFunction("QW_Update_GTIT01_nach_GTITIP", [](const std::optional<plat::Value>&) {
    (void)QW_UPDATE_GTIT01_NACH_GTITIP();
  });
  RegisterMenuFunction("QW_AbgleichISMN",
                       [](const std::optional<plat::Value>&) { (void)QW_ABGLEICHISMN(); });
}

}  // namespace juv
