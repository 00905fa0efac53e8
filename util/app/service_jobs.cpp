#include "util/app/service_jobs.h"

#include <cstdlib>
#include <optional>

#include "util/app/main_menu.h"
#include "util/jobs/service/abrechperiode.h"
#include "util/jobs/service/auftag_orte.h"
#include "util/jobs/service/count_bet_verlag.h"
#include "util/jobs/service/demo_preparation.h"
#include "util/jobs/service/gema_sammelmerker.h"
#include "util/jobs/service/smat01_upper.h"
#include "util/jobs/service/visbmn_aufbau.h"

namespace juv {

void RegisterServiceJobFunctions() {
  // The menu item calls it without an argument. An argument (the row 1 to
  // 4) stands in for the choice list, so the job-test driver can run it.
  RegisterMenuFunction("JUV_UTIL_DEMO", [](const std::optional<plat::Value>& argument) {
    if (!argument) {
      JUV_UTIL_DEMO();
      return;
    }
    const int row = static_cast<int>(argument->IsChar() ? std::atoi(argument->AsString().c_str())
                                                        : argument->AsNumber());
    JUV_UTIL_DEMO([row](FensterChoiceArgs&) { return row; });
  });
  RegisterMenuFunction("H_VISBMN_Aufbau",
                       [](const std::optional<plat::Value>&) { (void)H_VISBMN_AUFBAU(); });
  RegisterMenuFunction("H_DEL_DMEASammelMerker",
                       [](const std::optional<plat::Value>&) { (void)H_DEL_DMEASAMMELMERKER(); });
  RegisterMenuFunction("H_SMAT01_Upper",
                       [](const std::optional<plat::Value>&) { (void)H_SMAT01_UPPER(); });
  RegisterMenuFunction("H_Abrechperiode",
                       [](const std::optional<plat::Value>&) { (void)H_ABRECHPERIODE(); });
  RegisterMenuFunction("H_Mailversand_Sperren",
                       [](const std::optional<plat::Value>&) { (void)H_MAILVERSAND_SPERREN(); });
  RegisterMenuFunction("WIN_H_COUNTBETVERLAG",
                       [](const std::optional<plat::Value>&) { (void)WIN_H_COUNTBETVERLAG(); });
  RegisterMenuFunction("H_AUFTAG_ORTE_DBF",
                       [](const std::optional<plat::Value>&) { (void)H_AUFTAG_ORTE_DBF(); });
}

}  // namespace juv
