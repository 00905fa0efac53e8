#pragma once
// Hands a PDF file to a printer through CUPS, as it is: the printer gets the
// pages' text and vector graphics, not pictures of them. Tests replace the
// submission (SetCupsSubmit) so that no real printer is needed.
//
// Thread safety: the submission hook is set and used on the UI thread.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/status.h"

namespace plat::report {

struct CupsJob {
  std::string printer;        // the CUPS queue (UTF-8); empty: the default one
  std::filesystem::path pdf;  // the file to print
  std::string title;          // the job's title in the queue (UTF-8)
  int copies = 1;
  bool collate = true;
};

using CupsSubmit = std::function<Status(const CupsJob&)>;

// Sends `job` to CUPS. A refusal names the queue and CUPS's reason.
Status SubmitToCups(const CupsJob& job);

// Replaces what SubmitToCups does (an empty function: CUPS again); returns
// the one before.
CupsSubmit SetCupsSubmit(CupsSubmit submit);

}  // namespace plat::report
