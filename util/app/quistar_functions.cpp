#include "util/app/quistar_functions.h"

#include <optional>

#include "util/app/main_menu.h"
#include "util/jobs/quistar_ffm/buchungsmerker_fajour.h"
#include "util/jobs/quistar_ffm/rbet01_del_5000018.h"
#include "util/jobs/quistar_zivo/asbet_periode.h"
#include "util/jobs/quistar_zivo/ekpreis_restore.h"

namespace juv {

void RegisterQuistarFunctions() {
  RegisterMenuFunction("QS_RBET01_DEL_5000018",
                       [](const std::optional<plat::Value>&) { (void)QS_RBET01_DEL_5000018(); });
  RegisterMenuFunction("QS_Buchungsmerker_FAJOUR",
                       [](const std::optional<plat::Value>&) { (void)QS_BUCHUNGSMERKER_FAJOUR(); });
  RegisterMenuFunction("QW_ASBET2", [](const std::optional<plat::Value>&) { (void)QW_ASBET2(); });
  RegisterMenuFunction("QW_EKPREIS_Restore",
                       [](const std::optional<plat::Value>&) { (void)QW_EKPREIS_RESTORE(); });
}

}  // namespace juv
