// juv_xls_reader FILE
// Reads one .xls file with libfreexl and writes its sheets and cells to
// standard output in the stream xls_helper_client.h describes. Started by
// the program for that one file only; before the file is opened it limits
// its own address space and CPU time, so a crafted file ends here, as a
// crash or a refusal, never in the program that asked.
// Exit codes: 0 read, 2 wrong call, 3 not a readable .xls, 4 too large.

#include <freexl.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr rlim_t kAddressSpace = 384ull << 20;
constexpr rlim_t kCpuSeconds = 20;
// As many sheets as the program takes from a workbook. libfreexl counts
// them in 32 bits and selects them in 16.
constexpr unsigned int kMaxSheets = 1024;

void Limit(int resource, rlim_t value) {
  rlimit limit{value, value};
  setrlimit(resource, &limit);
}

void Put(const void* data, size_t size) { std::fwrite(data, 1, size, stdout); }
void PutKind(char kind) { Put(&kind, 1); }
void PutU32(uint32_t v) { Put(&v, 4); }
void PutText(const char* text) {
  const uint32_t length = text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text));
  PutU32(length);
  Put(text, length);
}
void PutCell(char kind, uint32_t row, uint16_t col) {
  PutKind(kind);
  PutU32(row);
  Put(&col, 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Limit(RLIMIT_AS, kAddressSpace);
  Limit(RLIMIT_CPU, kCpuSeconds);
  Limit(RLIMIT_CORE, 0);
  Limit(RLIMIT_FSIZE, 0);  // it writes no file
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);

  const void* handle = nullptr;
  if (freexl_open(argv[1], &handle) != FREEXL_OK) return 3;
  // Out of memory inside freexl_open still answers FREEXL_OK, with a handle
  // that answers nothing: a workbook too large is never read as empty.
  unsigned int count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) return 4;
  if (count > kMaxSheets) return 4;
  for (unsigned int i = 0; i < count; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
      name = "";
    }
    PutKind('S');
    PutText(name);
  }
  for (unsigned int i = 0; i < count; ++i) {
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) != FREEXL_OK) {
      return 3;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) return 3;
    PutKind('P');
    PutU32(i);
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned int c = 0; c < cols; ++c) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &cell) != FREEXL_OK) {
          continue;
        }
        const uint16_t col = static_cast<uint16_t>(c);
        switch (cell.type) {
          case FREEXL_CELL_INT: {
            PutCell('N', r, col);
            const double v = cell.value.int_value;
            Put(&v, 8);
            break;
          }
          case FREEXL_CELL_DOUBLE:
            PutCell('N', r, col);
            Put(&cell.value.double_value, 8);
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            PutCell('T', r, col);
            PutText(cell.value.text_value);
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
            PutCell('D', r, col);
            PutText(cell.value.text_value);
            break;
          case FREEXL_CELL_TIME:
            PutCell('H', r, col);
            PutText(cell.value.text_value);
            break;
          default:
            break;
        }
      }
    }
  }
  freexl_close(handle);
  PutKind('Z');
  return std::fflush(stdout) == 0 ? 0 : 3;
}
