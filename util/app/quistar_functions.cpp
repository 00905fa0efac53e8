#include "util/app/quistar_functions.h"

#include <optional>

#include "util/app/app_start.h"
#include "util/app/config_loader.h"
#include "util/app/main_menu.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/quistar_ffm/aufbau_fajour.h"
#include "util/jobs/quistar_ffm/buchungsmerker_fajour.h"
#include "util/jobs/quistar_ffm/check_mfauf.h"
#include "util/jobs/quistar_ffm/nachtrag_gemadbw.h"
#include "util/jobs/quistar_ffm/qs_qw_ismn_check.h"
#include "util/jobs/quistar_ffm/rbet01_del_5000018.h"
#include "util/jobs/quistar_ffm/stock_exchange.h"
#include "util/jobs/quistar_zivo/asbet_periode.h"
#include "util/jobs/quistar_zivo/ekpreis_restore.h"

namespace juv {
namespace {

StockExchangeSettings ExchangeSettings() {
  const UtilMainMembers& members = UtilMembers();
  return {.cXChangeQS_Directory = members.cXChangeQS_Directory,
          .cXChangeQS_FileName = members.cXChangeQS_FileName,
          .cXChangeQS_Server = members.cXChangeQS_Server,
          .cXChangeQS_CAFile = members.cXChangeQS_CAFile,
          .timeout_seconds = StockExchangeSeconds(members.cXChangeQS_Timeout,
                                                  kStockExchangeTimeoutSeconds, 1),
          .lock_wait_seconds = StockExchangeSeconds(members.cXChangeQS_LockWait,
                                                    kStockExchangeLockWaitSeconds, 0)};
}

}  // namespace

void RegisterQuistarFunctions() {
  RegisterMenuFunction("QS_RBET01_DEL_5000018",
                       [](const std::optional<plat::Value>&) { (void)QS_RBET01_DEL_5000018(); });
  RegisterMenuFunction("QS_Buchungsmerker_FAJOUR",
                       [](const std::optional<plat::Value>&) { (void)QS_BUCHUNGSMERKER_FAJOUR(); });
  RegisterMenuFunction("QW_ASBET2", [](const std::optional<plat::Value>&) { (void)QW_ASBET2(); });
  RegisterMenuFunction("QW_EKPREIS_Restore",
                       [](const std::optional<plat::Value>&) { (void)QW_EKPREIS_RESTORE(); });
  RegisterMenuFunction("QS_Nachtrag_GEMADBW",
                       [](const std::optional<plat::Value>&) { (void)QS_NACHTRAG_GEMADBW(); });
  RegisterMenuFunction("QS_QW_ISMN_Check",
                       [](const std::optional<plat::Value>&) { (void)QS_QW_ISMN_CHECK(); });
  RegisterMenuFunction("QS_Check_MFAUF",
                       [](const std::optional<plat::Value>&) { (void)QS_CHECK_MFAUF(); });
  RegisterMenuFunction("QS_Aufbau_FAJOUR",
                       [](const std::optional<plat::Value>&) { (void)QS_AUFBAU_FAJOUR(); });
  // The stock exchange: the menu items pass true; unattended runs pass
  // nothing and their result is the exit status.
  // Their result as the job's outcome, so that a run that failed is told
  // from one that went to its end with data left out.
  RegisterMenuFunction("QS_ImportBestand", [](const std::optional<plat::Value>& flag) {
    NoteJobOutcome(QS_ImportBestand(ExchangeSettings(), flag) ? JobOutcome::kDoneReal
                                                              : JobOutcome::kFailed);
  });
  RegisterMenuFunction("QW_ExportBestand", [](const std::optional<plat::Value>& flag) {
    NoteJobOutcome(QW_ExportBestand(ExchangeSettings(), flag) ? JobOutcome::kDoneReal
                                                              : JobOutcome::kFailed);
  });
  RegisterUnattendedJob("QS_ImportBestand", [] { return QS_ImportBestand(ExchangeSettings()); });
  RegisterUnattendedJob("QW_ExportBestand", [] { return QW_ExportBestand(ExchangeSettings()); });
}

}  // namespace juv
