// A TAB separated text from hostile bytes, read into a workbook.
// Input: the text file.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/office/workbook.h"

using namespace plat;
using namespace plat::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path =
      fuzz::WriteFile("t.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  Result<std::unique_ptr<Workbook>> book = Workbook::Open(path);
  if (!book.ok()) return 0;
  Worksheet& sheet = *(*book)->Sheet(1);
  (void)sheet.Get(sheet.last_row(), sheet.last_col());
  return 0;
}
