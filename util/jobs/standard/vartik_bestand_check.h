#pragma once
// STD_CHECK_VARTIK_BESTAND: the stock balance of every article of VARTIK,
//   AUFLAGE - BESTAND_1..5 - GESVERKAUF - GESFREIEX - GESSCHWUND - GESWERBUNG
//           - BESTAND_11..15 (those the installed table has),
// with digital articles ("J" in DIGITAL_JN, where the field exists) left
// out. Every article with a difference is a row of the export table
// "C:\temp\checkvartik.dbf" (the values found). The correction, behind the
// special-functions key code, books the difference as shrinkage and puts a
// dated note in front of NOTIZ, so the article balances afterwards and a
// second correction finds nothing; without the code it is a check run.
//
// Thread safety: UI thread.

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome STD_CHECK_VARTIK_BESTAND();

}  // namespace juv
