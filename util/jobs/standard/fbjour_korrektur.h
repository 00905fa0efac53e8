#pragma once
// ZM_FBJOUR_KORREKTUR: the payment marks of paid N-order invoices (order
// numbers beginning with "N") in the invoice journal FBJOUR. For each first
// journal row whose received amount or print code is not yet that of a paid
// invoice, the received amounts of the order's AUFSTA rows are added up;
// where they come to the gross total (compared to the cent) the journal row
// gets DMEING := SUMMEBRUT and DRUCKKZ := "3". Every evaluated invoice is a
// row of the export table "C:\temp\ZM_FBJOUR_Korrektur.dbf", written before
// the row is changed. The test run writes the export alone.
//
// Thread safety: UI thread.

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome ZM_FBJOUR_KORREKTUR();

}  // namespace juv
