#pragma once
// QS_CHECK_MFAUF: lists the credit notes and cancellations of MFAUF (from
// 2020 on) that came after their source order was settled in a royalty
// statement and whose net amount the deduction taken from that order does
// not cover, in the export table <data root>\Temp\QS_MFAUFCheck.dbf that
// is then shown in Excel. Reads only.
//
// When the export table cannot be made and the user starts without it, the
// rows go nowhere and the end shows the counts instead of the workbook.
// Thread safety: UI thread.

#include "platform/base/date.h"
#include "util/batch/job_outcome.h"

namespace juv {

// The facts of one MFAUF row and its source order that decide the listing.
struct CreditNoteFacts {
  std::string auftrart;  // MFAUF AUFTRART
  plat::Date rgdat;      // MFAUF RGDAT
  double dmnetto = 0;    // MFAUF DMNETTO
  std::string abrkennz;  // AUFSTA ABRKENNZ
  plat::Date abrdat;     // AUFSTA ABRDAT
  double nebenkost = 0;  // AUFSTA NEBENKOST
};

// A credit note or cancellation dated 01.01.2020 or later.
bool IsCreditNoteCandidate(const CreditNoteFacts& facts);
// A candidate whose source order was settled before it and whose deduction
// is less than its negated net amount (to the cent).
bool IsCreditNoteToList(const CreditNoteFacts& facts);

JobOutcome QS_CHECK_MFAUF();

}  // namespace juv
