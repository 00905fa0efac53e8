#include "util/app/veo_jobs.h"

#include <optional>

#include "util/app/main_menu.h"
#include "util/jobs/veo/check_gema_dbw.h"
#include "util/jobs/veo/check_gema_dbw_x.h"
#include "util/jobs/veo/cwr_import_del.h"
#include "util/jobs/veo/del_gema_dubletten.h"
#include "util/jobs/veo/del_gema_fassung_000.h"
#include "util/jobs/veo/gema_sperre.h"
#include "util/jobs/veo/import_sf_sourceaudio.h"
#include "util/jobs/veo/import_sfnamen.h"
#include "util/jobs/veo/import_sfu_ids.h"

namespace juv {

void RegisterVeoFunctions() {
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
}

}  // namespace juv
