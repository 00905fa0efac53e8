#pragma once
// XAN_CHECKVGM_MITGLIEDER: lists every "VGM" share line of RBET01 whose
// recipient is an account marked as VGM member (VGMITGL_JN "J") and whose
// share is not 0, in the export table "C:\temp\Xandrel_VGM_Check.dbf".
// The lines of each member are asked of the data-dictionary session, with
// the account as a bound value, and each is checked in RBET01. Without a
// dictionary session, or when the statement fails, the account gets one
// row "Keine Abfrage möglich: " + account and the check goes on. Changes
// no table.
//
// Thread safety: UI thread (the main dictionary session is used under its
// lock).

#include <string>

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

class XAN_VGMCHECK_CLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;
  void Verarbeitung() override;

 private:
  // The member account at RKUND's position.
  void Mitglied_Pruefen();
};

// The statement for one member's "VGM" lines; its one "?" takes the account.
inline constexpr char kVgmZeilenAbfrage[] =
    "SELECT WERKNR, ART, BETNR, ZENR, EINART FROM RBET01 WHERE ZENR = ? AND EINART = 'VGM' "
    "ORDER BY WERKNR";

JobSpec XanCheckVgmMitgliederSpec();
JobOutcome XAN_CHECKVGM_MITGLIEDER();

}  // namespace juv
