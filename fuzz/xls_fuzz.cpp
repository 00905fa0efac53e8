// An .xls from hostile bytes, read the way the program reads one: by the
// reading program of its own, whose crash or limit must come back as a
// refusal.
// Input: the .xls file.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/office/workbook.h"

using namespace plat;
using namespace plat::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path =
      fuzz::WriteFile("t.xls", std::string_view(reinterpret_cast<const char*>(data), size));
  Result<std::unique_ptr<Workbook>> book = Workbook::Open(path);
  if (!book.ok()) return 0;
  for (int i = 1; i <= (*book)->sheet_count(); ++i) {
    Worksheet& sheet = *(*book)->Sheet(i);
    (void)sheet.Get(sheet.last_row(), sheet.last_col());
  }
  return 0;
}
