#include "util/app/veo_jobs.h"

#include <optional>

#include "framework/base/busy_light.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/jobs/veo/check_gema_dbw.h"
#include "util/jobs/veo/check_gema_dbw_x.h"
#include "util/jobs/veo/check_gvl_nummern.h"
#include "util/jobs/veo/check_update_gvl_nummern.h"
#include "util/jobs/veo/cwr_import_del.h"
#include "util/jobs/veo/del_gema_dubletten.h"
#include "util/jobs/veo/del_gema_fassung_000.h"
#include "util/jobs/veo/gema_sperre.h"
#include "util/jobs/veo/import_gvl_nummern.h"
#include "util/jobs/veo/import_sf_sourceaudio.h"
#include "util/jobs/veo/import_sfnamen.h"
#include "util/jobs/veo/import_sfu_ids.h"
#include "util/jobs/veo/werke_ohne_gema.h"

namespace juv {

void VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR() {
  (void)OpenRegisteredWindow(kWerkeOhneGemaRow, "VEO_CHECK_WERKE_OHNE_GEMA_ANMELDUNG_CWR",
                             {.make =
                                  [] {
                                    return static_cast<const void*>(
                                        static_cast<plat::gui::Dialog*>(MakeWerkeOhneGemaForm()));
                                  },
                              .to_front =
                                  [](const void* window) {
                                    // The registry holds the window's Dialog address.
                                    auto* dialog =
                                        static_cast<plat::gui::Dialog*>(const_cast<void*>(window));
                                    dialog->SetFrameState(plat::gui::kFrameNormal);
                                    dialog->Show();
                                    (void)plat::gui::SetAppFocus(dialog);
                                  }});
}

void RegisterVeoFunctions() {
  RegisterMenuFunction(kWerkeOhneGemaRow, [](const std::optional<plat::Value>&) {
    VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR();
  });
  RegisterMenuFunction("VEO_Check_GEMA_DBW_Alt",
                       [](const std::optional<plat::Value>&) { (void)VEO_CHECK_GEMA_DBW_ALT(); });
  RegisterMenuFunction("VEO_Check_GEMA_DBW_X",
                       [](const std::optional<plat::Value>&) { (void)VEO_CHECK_GEMA_DBW_X(); });
  RegisterMenuFunction("CWR_Import_DEL", [](const std::optional<plat::Value>& argument) {
    (void)CWR_IMPORT_DEL(argument ? argument->AsString() : std::string());
  });
  RegisterMenuFunction("VEO_GEMA_Sperre",
                       [](const std::optional<plat::Value>&) { (void)VEO_GEMA_SPERRE(); });
  RegisterMenuFunction("VEO_Del_GEMA_Dubletten",
                       [](const std::optional<plat::Value>&) { (void)VEO_DEL_GEMA_DUBLETTEN(); });
  RegisterMenuFunction("VEO_Del_GEMA_Fassung_000",
                       [](const std::optional<plat::Value>&) { (void)VEO_DEL_GEMA_FASSUNG_000(); });
  RegisterMenuFunction("VEO_Import_SFNamen",
                       [](const std::optional<plat::Value>&) { (void)VEO_IMPORT_SFNAMEN(); });
  RegisterMenuFunction("VEO_Import_SFU_IDs",
                       [](const std::optional<plat::Value>&) { (void)VEO_IMPORT_SFU_IDS(); });
  RegisterMenuFunction("VEO_Import_SF_SourceAudio_Komplett", [](const std::optional<plat::Value>&) {
    (void)VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT();
  });
  RegisterMenuFunction("VEO_Import_GVL_Nummern",
                       [](const std::optional<plat::Value>&) { (void)VEO_IMPORT_GVL_NUMMERN(); });
  RegisterMenuFunction("VEO_Check_GVL_Nummern",
                       [](const std::optional<plat::Value>&) { (void)VEO_CHECK_GVL_NUMMERN(); });
  RegisterMenuFunction("VEO_Check_Update_GVL_Nummern", [](const std::optional<plat::Value>&) {
    (void)VEO_CHECK_UPDATE_GVL_NUMMERN();
  });
}

}  // namespace juv
