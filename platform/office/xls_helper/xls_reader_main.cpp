// juv_xls_reader FILE
// Reads one .xls file with libfreexl (and libgsf for what libfreexl leaves
// out) and writes its sheets and cells to
// standard output in the stream xls_helper_client.h describes. Started by
// the program for that one file only; before the file is opened it limits
// its own address space and CPU time, so a crafted file ends here, as a
// crash or a refusal, never in the program that asked.
// Exit codes: 0 read, 2 wrong call, 3 not a readable .xls, 4 too large.

#include <freexl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// libfreexl reads no logical and no error cell, and a duration as a time of
// day. They are taken from the
// workbook stream's records here: BOUNDSHEET (0x0085) gives each sheet's
// name and the offset of its records; BOOLERR (0x0205) is a constant
// logical or error; FORMULA (0x0006) carries one as its last result when
// the result's top two bytes are 0xFFFF.
class BiffStream {
 public:
  explicit BiffStream(const char* file) {
    GsfInput* input = gsf_input_stdio_new(file, nullptr);
    if (input == nullptr) return;
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (ole == nullptr) return;
    stream_ = gsf_infile_child_by_name(ole, "Workbook");
    if (stream_ == nullptr) stream_ = gsf_infile_child_by_name(ole, "Book");
    g_object_unref(ole);
  }
  ~BiffStream() {
    if (stream_ != nullptr) g_object_unref(stream_);
  }
  bool ok() const { return stream_ != nullptr; }

  struct Sheet {
    std::string name;  // UTF-8
    uint32_t offset;
  };
  // The sheets the globals name, in order.
  std::vector<Sheet> Sheets() {
    std::vector<Sheet> sheets;
    if (!Seek(0)) return sheets;
    uint16_t type = 0;
    std::string data;
    std::vector<uint16_t> duration_formats = {46};  // [h]:mm:ss built in
    while (Next(&type, &data) && type != 0x000A) {
      if (type == 0x041E && data.size() >= 5) {
        uint16_t id = 0;
        std::memcpy(&id, data.data(), 2);
        // The code's characters: one byte each, or two when flagged wide.
        const bool wide = (data[4] & 1) != 0;
        std::string code;
        for (size_t at = 5; at < data.size(); at += wide ? 2 : 1) code += data[at];
        if (IsDurationCode(code)) duration_formats.push_back(id);
        continue;
      }
      if (type == 0x00E0 && data.size() >= 4) {
        uint16_t format = 0;
        std::memcpy(&format, data.data() + 2, 2);
        bool duration = false;
        for (uint16_t id : duration_formats) duration = duration || id == format;
        duration_xfs_.push_back(duration);
        continue;
      }
      if (type != 0x0085 || data.size() < 8) continue;
      Sheet sheet;
      std::memcpy(&sheet.offset, data.data(), 4);
      const size_t count = static_cast<unsigned char>(data[6]);
      const bool wide = (data[7] & 1) != 0;
      for (size_t i = 0; i < count; ++i) {
        const size_t at = 8 + i * (wide ? 2 : 1);
        if (at + (wide ? 2 : 1) > data.size()) break;
        unsigned cp = static_cast<unsigned char>(data[at]);
        if (wide) cp |= static_cast<unsigned>(static_cast<unsigned char>(data[at + 1])) << 8;
        AppendUtf8(sheet.name, cp);
      }
      sheets.push_back(sheet);
    }
    return sheets;
  }

  // Sends the logical and error cells of the sheet whose records start at
  // `offset`.
  void PutLogicalsAndErrors(uint32_t offset) {
    if (!Seek(offset)) return;
    uint16_t type = 0;
    std::string data;
    int depth = 0;  // substreams (charts) inside the sheet
    while (Next(&type, &data)) {
      if (type == 0x0809) ++depth;
      if (type == 0x000A && --depth <= 0) break;
      if (depth != 1 || data.size() < 8) continue;
      uint16_t row = 0, col = 0;
      std::memcpy(&row, data.data(), 2);
      std::memcpy(&col, data.data() + 2, 2);
      if (type == 0x0203 || type == 0x027E || type == 0x00BD) {
        PutDurations(type, row, col, data);
        continue;
      }
      unsigned char value = 0, kind = 0;  // kind: 1 logical, 2 error
      if (type == 0x0205) {
        value = static_cast<unsigned char>(data[6]);
        kind = data[7] != 0 ? 2 : 1;
      } else if (type == 0x0006 && data.size() >= 14 && data[12] == '\xFF' && data[13] == '\xFF') {
        const unsigned char result = static_cast<unsigned char>(data[6]);
        if (result == 1 || result == 2) {
          kind = result;
          value = static_cast<unsigned char>(data[8]);
        }
      }
      if (kind == 0) continue;
      PutCell(kind == 1 ? 'L' : 'E', row, col);
      Put(&value, 1);
    }
  }

 private:
  static void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // A format code that shows elapsed time: [h], [mm] or [ss] outside quotes.
  static bool IsDurationCode(const std::string& code) {
    bool in_quotes = false;
    for (size_t i = 0; i < code.size(); ++i) {
      if (code[i] == '"') in_quotes = !in_quotes;
      if (in_quotes || code[i] != '[' || i + 1 >= code.size()) continue;
      const char c = static_cast<char>(code[i + 1] | 0x20);
      if (c == 'h' || c == 'm' || c == 's') return true;
    }
    return false;
  }
  bool IsDurationXf(uint16_t xf) const { return xf < duration_xfs_.size() && duration_xfs_[xf]; }
  static double RkValue(uint32_t rk) {
    double v;
    if ((rk & 2) != 0) {
      v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
      const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
      std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) != 0 ? v / 100 : v;
  }
  // libfreexl reads a duration as a time of day; one that shows elapsed
  // time is sent again as its number of seconds.
  void PutDurations(uint16_t type, uint16_t row, uint16_t col, const std::string& data) {
    auto put = [&](uint16_t at_col, uint16_t xf, double days) {
      if (!IsDurationXf(xf) || !(days > -1e9 && days < 1e9)) return;
      PutCell('N', row, at_col);
      const double seconds = static_cast<double>(std::llround(days * 86400));
      Put(&seconds, 8);
    };
    uint16_t xf = 0;
    if (type == 0x0203 && data.size() >= 14) {
      std::memcpy(&xf, data.data() + 4, 2);
      double v = 0;
      std::memcpy(&v, data.data() + 6, 8);
      put(col, xf, v);
    } else if (type == 0x027E && data.size() >= 10) {
      std::memcpy(&xf, data.data() + 4, 2);
      uint32_t rk = 0;
      std::memcpy(&rk, data.data() + 6, 4);
      put(col, xf, RkValue(rk));
    } else if (type == 0x00BD) {
      for (size_t at = 4; at + 6 <= data.size() - 2; at += 6) {
        std::memcpy(&xf, data.data() + at, 2);
        uint32_t rk = 0;
        std::memcpy(&rk, data.data() + at + 2, 4);
        put(static_cast<uint16_t>(col + (at - 4) / 6), xf, RkValue(rk));
      }
    }
  }
  bool Seek(uint32_t offset) { return gsf_input_seek(stream_, offset, G_SEEK_SET) == FALSE; }
  bool Next(uint16_t* type, std::string* data) {
    const guint8* header = gsf_input_read(stream_, 4, nullptr);
    if (header == nullptr) return false;
    uint16_t length = 0;
    std::memcpy(type, header, 2);
    std::memcpy(&length, header + 2, 2);
    data->assign(length, '\0');
    if (length == 0) return true;
    const guint8* bytes = gsf_input_read(stream_, length, nullptr);
    if (bytes == nullptr) return false;
    std::memcpy(data->data(), bytes, length);
    return true;
  }

  GsfInput* stream_ = nullptr;
  std::vector<bool> duration_xfs_;  // by XF index: shows elapsed time
};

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
  std::vector<std::string> names;
  for (unsigned int i = 0; i < count; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
      name = "";
    }
    names.emplace_back(name == nullptr ? "" : name);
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

  gsf_init();
  BiffStream biff(argv[1]);
  if (biff.ok()) {
    std::vector<BiffStream::Sheet> sheets = biff.Sheets();
    std::vector<bool> used(sheets.size(), false);
    for (unsigned int i = 0; i < count; ++i) {
      // Matched by name: libfreexl's list may leave out what is no worksheet.
      for (size_t k = 0; k < sheets.size(); ++k) {
        if (used[k] || sheets[k].name != names[i]) continue;
        used[k] = true;
        PutKind('P');
        PutU32(i);
        biff.PutLogicalsAndErrors(sheets[k].offset);
        break;
      }
    }
  }
  PutKind('Z');
  return std::fflush(stdout) == 0 ? 0 : 3;
}
