#include "util/bankdata/kk_verschluesseln.h"

#include <string>

#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/business/cards/card_encryption.h"
#include "platform/table/table_context.h"
#include "util/batch/batch_job.h"

namespace juv {

JobOutcome JUV_KK_Verschluesseln(std::string_view table_name) {
  ClearJobOutcome();
  const std::string table(table_name);
  // The name becomes a file name: only the two account tables.
  if (table != "SKUND" && table != "VKUND") {
    MELDUNG({.lines = {"Ungültige Tabelle für die Verschlüsselung: " + table},
             .picture = kPictureError});
    NoteJobOutcome(JobOutcome::kBadArgument);
    return JobOutcome::kBadArgument;
  }
  if (MELDUNG({.lines = {"Kreditkartennummern verschlüsseln - Service Start!",
                         "Tonvera= " + PublicVars().Tonvera,
                         "Tabelle: " + table + " (1 Key-Open)"}}) != kKeySpecialFunctions) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  if (!JUV_USE(table, table, {table + "K1"}, "EXCLUSIVE",
               PublicVars().Tonvera + R"(\ALLGEM\DATEN\)")) {
    MELDUNG({.lines = {"Öffnen " + table + " gescheitert - Abbruch!"}});
    NoteJobOutcome(JobOutcome::kFailed);
    JobQuit();
  }
  JobOutcome outcome = JobOutcome::kFailed;
  try {
    const KKEncryptResult result = KKEncrypt(table);
    // Confirmed but refused (no key, a field too narrow): the user asked
    // for the run and it did not happen, a failure, not a declined start.
    outcome = result.refused    ? JobOutcome::kFailed
              : !result.started ? JobOutcome::kDeclined
              : result.fehler > 0 || result.abgebrochen || result.tabellenfehler
                  ? JobOutcome::kFailed
                  : JobOutcome::kDoneReal;
  } catch (...) {
    CloseAlias(table);
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  CloseAlias(table);
  NoteJobOutcome(outcome);
  return outcome;
}

}  // namespace juv
