#include "util/app/standard_jobs_windows.h"

#include <optional>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/jobs/standard/bewdat_window.h"
#include "util/jobs/standard/fbjour_korrektur.h"
#include "util/jobs/standard/rbet01_ergaenzung.h"
#include "util/jobs/standard/ttr_verdicht_check.h"
#include "util/jobs/standard/tumsa2_split.h"
#include "util/jobs/standard/vartik_bestand_check.h"
#include "util/jobs/standard/vgm_anteile.h"
#include "util/jobs/standard/vgm_mitglieder_check.h"
#include "util/jobs/standard/zaderar_update.h"
#include "util/jobs/standard/zinfonia_ids.h"
#include "util/jobs/standard/zinfonia_werke.h"

namespace juv {
void BREL_BEWDAT_Loeschen() {
  (void)OpenRegisteredWindow(kBewdatRegistryRow, "BREL_BEWDAT_LOESCHEN",
                             {.make =
                                  [] {
                                    plat::gui::Dialog* form = MakeBewdatForm();
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = RegisteredDialogToFront});
}

void RegisterStandardJobFunctions() {
  RegisterMenuFunction("BREL_BEWDAT_Loeschen",
                       [](const std::optional<plat::Value>&) { BREL_BEWDAT_Loeschen(); });
  RegisterMenuFunction("ZM_Check_TTR_Verdicht",
                       [](const std::optional<plat::Value>&) { (void)ZM_CHECK_TTR_VERDICHT(); });
  RegisterMenuFunction("ZQ_Update_RBET01_VGM",
                       [](const std::optional<plat::Value>&) { (void)ZQ_UPDATE_RBET01_VGM(); });
  RegisterMenuFunction("ZQ_Werke_Zinfonia",
                       [](const std::optional<plat::Value>&) { (void)ZQ_WERKE_ZINFONIA(); });
  RegisterMenuFunction("SMAT01_Import_Zinfonia_IDs", [](const std::optional<plat::Value>&) {
    (void)SMAT01_IMPORT_ZINFONIA_IDS();
  });
  RegisterMenuFunction("XAN_CheckVGM_Mitglieder",
                       [](const std::optional<plat::Value>&) { (void)XAN_CHECKVGM_MITGLIEDER(); });
  RegisterMenuFunction("ZM_TUMSA2_Split",
                       [](const std::optional<plat::Value>&) { (void)ZM_TUMSA2_SPLIT(); });
  RegisterMenuFunction("ZM_FBJOUR_Korrektur",
                       [](const std::optional<plat::Value>&) { (void)ZM_FBJOUR_KORREKTUR(); });
  RegisterMenuFunction("ZM_Update_ZaderarArtikel",
                       [](const std::optional<plat::Value>&) { (void)ZM_UPDATE_ZADERARARTIKEL(); });
  RegisterMenuFunction("STD_Check_VARTIK_Bestand",
                       [](const std::optional<plat::Value>&) { (void)STD_CHECK_VARTIK_BESTAND(); });
  RegisterMenuFunction("STD_RBET01_Ergaenzung",
                       [](const std::optional<plat::Value>&) { (void)STD_RBET01_ERGAENZUNG(); });
}

}  // namespace juv
