#pragma once
// H_SMAT01_UPPER: writes the title and name fields of every work (SMAT01)
// and the author names (SMATBT) in capitals, each changed record under its
// own lock, without stamps. "~Test" counts what a real run would change and
// changes nothing; the real run needs the service confirmation.
//
// GET_NAMEN splits a list of names at "/" and "*".
//
// Thread safety: UI thread.

#include <string>
#include <string_view>
#include <vector>

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome H_SMAT01_UPPER();

std::vector<std::string> GET_NAMEN(std::string_view names);

}  // namespace juv
