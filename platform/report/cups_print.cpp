#include "platform/report/cups_print.h"

#include <cups/cups.h>

#include <algorithm>
#include <utility>

namespace plat::report {
namespace {

CupsSubmit& Hook() {
  static CupsSubmit hook;
  return hook;
}

Status RealSubmit(const CupsJob& job) {
  const char* queue = job.printer.empty() ? cupsGetDefault() : job.printer.c_str();
  if (queue == nullptr) return Status::IoError("Kein Drucker eingerichtet.");
  cups_option_t* options = nullptr;
  int count = 0;
  const std::string copies = std::to_string(std::max(1, job.copies));
  count = cupsAddOption("copies", copies.c_str(), count, &options);
  count = cupsAddOption("collate", job.collate ? "true" : "false", count, &options);
  const int id =
      cupsPrintFile2(CUPS_HTTP_DEFAULT, queue, job.pdf.c_str(), job.title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (id == 0) {
    const char* why = cupsLastErrorString();
    return Status::IoError(std::string("Drucker ") + queue + ": " +
                           (why != nullptr ? why : "unbekannter Fehler"));
  }
  return Status::Ok();
}

}  // namespace

Status SubmitToCups(const CupsJob& job) {
  if (Hook()) return Hook()(job);
  return RealSubmit(job);
}

CupsSubmit SetCupsSubmit(CupsSubmit submit) { return std::exchange(Hook(), std::move(submit)); }

}  // namespace plat::report
