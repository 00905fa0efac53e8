#pragma once
// QW_ABGLEICHISMN: checks every ISMN of the Vienna list
// <root>\temp\QW_ISMN_komplett.txt (TAB-separated: ISMN, title, Vienna order
// number, comment) against VISBMN and VARTIK: the form and check digit, a
// look-up row, an existing article, more than one look-up row. One line of
// the TAB-separated report <root>\temp\Protokoll_ISMN_Abgleich.txt per entry
// with a status and the article's number, edition, composer and title; the
// end offers the report in Excel.
//
// Reads only. A missing or empty list, or one that is no text, is named
// and nothing is written; a wrong header is reported column by column and
// ends the program.
//
// Thread safety: UI thread.

#include <string>
#include <string_view>

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome QW_ABGLEICHISMN();

}  // namespace juv
