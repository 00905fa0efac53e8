#pragma once
// H_DEL_DMEASAMMELMERKER: takes back the GEMA collective-notification
// markers of one date from the hire orders (SBAUF1.PROT_MEMO): the marker
// "[<date>] GEMA-Sammelmeldung:" and, inside that marker's section only, the
// performance lines of the order's AUFTAG rows. The report
// C:\Temp\H_DEL_GEMASammelMerker.txt lists what was removed. "~Test" in the
// date box reports and counts without writing; the real run needs the
// service confirmation.
//
// Thread safety: UI thread.

#include <string>
#include <string_view>
#include <vector>

#include "util/batch/job_outcome.h"

namespace juv {

// The memo without the markers `header` and, in the section of the first
// one (up to the next "["), without the whole `lines` (each beginning with
// CR LF). `removed` gets the lines that were there, in the order given.
std::string MerkerEntfernen(std::string_view memo, std::string_view header,
                            const std::vector<std::string>& lines,
                            std::vector<std::string>& removed);

JobOutcome H_DEL_DMEASAMMELMERKER();

}  // namespace juv
