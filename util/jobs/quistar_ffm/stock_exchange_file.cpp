#include "util/jobs/quistar_ffm/stock_exchange_file.h"

#include <charconv>

#include "framework/util/low_level_file.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

// An optional "-" and at least one digit, at most `width` characters.
bool ParseStock(std::string_view text, int width, long long& stock) {
  if (text.empty() || static_cast<int>(text.size()) > width) return false;
  size_t at = text.front() == '-' ? 1 : 0;
  if (at == text.size()) return false;
  long long value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');  // at most 18 digits: no overflow
  }
  stock = text.front() == '-' ? -value : value;
  return true;
}

StockFileCheck Refused(std::string_view message, int line) {
  StockFileCheck check;
  check.message = std::string(message);
  check.line = line;
  return check;
}

}  // namespace

std::string StockFileHeader(std::string_view date_text) {
  return std::string(kStockFileTitle) + "\t" + std::string(date_text);
}

std::string StockFileLine(std::string_view artnr_ffm, double stock) {
  std::string line;
  AppendStockFileLine(line, artnr_ffm, stock);
  return line;
}

void AppendStockFileLine(std::string& out, std::string_view artnr_ffm, double stock) {
  // What Str(stock, 12, 0) shows, trimmed, without its formatting cost for
  // the numbers stock fields hold.
  const double rounded = xb::Round(stock, 0);
  out.append(artnr_ffm);
  out += '\t';
  if (rounded >= 1e11 || rounded <= -1e10) {
    out += xb::AllTrim(xb::Str(stock, 12, 0));
    return;
  }
  char digits[24];
  const std::to_chars_result written =
      std::to_chars(digits, digits + sizeof digits, static_cast<long long>(rounded));
  out.append(digits, written.ptr);
}

bool IsExportableArtnr(std::string_view artnr_ffm) {
  return artnr_ffm.find_first_of("\t\r\n") == std::string_view::npos;
}

namespace {

// Checks `bytes` line by line; with `each`, hands over every data line as
// soon as it passed (callers walk only files that passed whole).
StockFileCheck Walk(std::string_view bytes, int stock_digits,
                    const std::function<void(const StockFileLineData&)>* each) {
  if (stock_digits > 18) stock_digits = 18;
  if (bytes.empty()) return Refused(kWrongStockFile, 1);
  StockFileCheck check;
  int line_no = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    ++line_no;
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) {
      // Line 1 is judged by its title first: a file of another kind is the
      // wrong file, not a cut one.
      if (line_no == 1 && bytes.substr(0, kStockFileTitle.size()) != kStockFileTitle) {
        return Refused(kWrongStockFile, 1);
      }
      return Refused(kStockFileCut, line_no);
    }
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 2;
    if (line_no == 1) {
      if (line.substr(0, kStockFileTitle.size()) != kStockFileTitle) {
        return Refused(kWrongStockFile, 1);
      }
      // Field 2: from the first TAB to the next one, if any.
      const size_t tab = line.find('\t');
      if (tab != std::string_view::npos) {
        const std::string_view rest = line.substr(tab + 1);
        check.date_text = std::string(rest.substr(0, rest.find('\t')));
      }
      continue;
    }
    if (check.data_lines >= kMaxStockFileLines) return Refused(kStockFileTooManyLines, line_no);
    const size_t tab = line.find('\t');
    StockFileLineData data;
    data.line = line_no;
    if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos ||
        line.find_first_of("\r\n") != std::string_view::npos ||
        !ParseStock(line.substr(tab + 1), stock_digits, data.stock)) {
      return Refused(kBadStock, line_no);
    }
    data.edition = line.substr(0, tab);
    ++check.data_lines;
    if (each != nullptr) (*each)(data);
  }
  check.ok = true;
  return check;
}

}  // namespace

StockFileCheck ParseStockFile(std::string_view bytes, int stock_digits) {
  return Walk(bytes, stock_digits, nullptr);
}

void ForEachStockLine(std::string_view bytes, int stock_digits,
                      const std::function<void(const StockFileLineData&)>& each) {
  (void)Walk(bytes, stock_digits, &each);
}

StockFileRead ReadStockFile(std::string_view path, std::string& bytes, int64_t limit) {
  bytes.clear();
  const int handle = FOpen(path, kOpenRead);
  if (handle < 0) return StockFileRead::kUnreadable;
  struct Closer {
    int handle;
    ~Closer() { (void)FClose(handle); }
  } closer{handle};
  const int64_t size = FSeek(handle, 0, kSeekEnd);
  if (size < 0 || FSeek(handle, 0, kSeekStart) != 0) return StockFileRead::kUnreadable;
  if (size > limit) return StockFileRead::kTooBig;
  bytes.reserve(static_cast<size_t>(size));
  // A file that grows while it is read is bounded all the same.
  constexpr size_t kChunk = 1024 * 1024;
  for (;;) {
    const std::string chunk = FRead(handle, kChunk);
    if (chunk.empty()) break;
    if (static_cast<int64_t>(bytes.size() + chunk.size()) > limit) {
      bytes.clear();
      bytes.shrink_to_fit();
      return StockFileRead::kTooBig;
    }
    bytes += chunk;
  }
  if (FError() != 0) {
    bytes.clear();
    return StockFileRead::kUnreadable;
  }
  return StockFileRead::kOk;
}

}  // namespace juv
