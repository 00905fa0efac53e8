#pragma once
// JUV_KK_Verschluesseln: the service run that enciphers the card numbers
// still stored in clear in SKUND or VKUND. It guards (the start prompt must
// be answered with the special-functions key), opens the table EXCLUSIVE,
// hands it to KKEncrypt (which asks its own confirmation, walks, enciphers
// under cCryptKey and reports) and closes it again.
//
// Thread safety: UI thread.

#include <string_view>

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome JUV_KK_Verschluesseln(std::string_view table);

}  // namespace juv
