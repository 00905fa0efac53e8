// An .xlsx from hostile bytes: the parts are packed into a real zip, so
// that the hostile bytes reach the XML reading, and the workbook is opened
// and its cells read.
// Input: relationships, workbook, shared strings and styles as parts (two
// length bytes each), the rest the first sheet.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/office/workbook.h"
#include "platform/office/zip_archive.h"

using namespace plat;
using namespace plat::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const char* const names[] = {"xl/_rels/workbook.xml.rels", "xl/workbook.xml",
                               "xl/sharedStrings.xml", "xl/styles.xml"};
  std::vector<ZipSource> sources;
  for (const char* name : names) {
    const std::string file = "part" + std::to_string(sources.size());
    sources.push_back({name, fuzz::WriteFile(file, in.Part())});
  }
  sources.push_back({"xl/worksheets/sheet1.xml", fuzz::WriteFile("sheet", in.Rest())});
  const std::filesystem::path book_file = fuzz::Folder() / "t.xlsx";
  std::error_code ec;
  std::filesystem::remove(book_file, ec);
  if (!ZipFiles(book_file, sources).ok()) return 0;
  Result<std::unique_ptr<Workbook>> book = Workbook::Open(book_file);
  if (!book.ok()) return 0;
  for (int i = 1; i <= (*book)->sheet_count(); ++i) {
    Worksheet& sheet = *(*book)->Sheet(i);
    for (int row = 1; row <= std::min(sheet.last_row(), 50); ++row) {
      for (int col = 1; col <= std::min(sheet.last_col(), 50); ++col) (void)sheet.Get(row, col);
    }
  }
  return 0;
}
