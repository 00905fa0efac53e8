#include "platform/office/sheet_readers.h"

#include <libxml/xmlreader.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/office/cell_range.h"
#include "platform/office/cell_text.h"
#include "platform/office/xls_helper_client.h"
#include "platform/office/zip_archive.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "platform/text/cp858.h"

namespace plat::office {
namespace {

bool IsSheetDigit(char c) { return c >= '0' && c <= '9'; }

// "A1" -> row and column; false for anything else.
bool ParseCellRef(std::string_view ref, int* row, int* col) {
  std::optional<CellRange> range = ParseRange(ref);
  if (!range || range->whole_columns() || range->first_row != range->last_row ||
      range->first_col != range->last_col) {
    return false;
  }
  *row = range->first_row;
  *col = range->first_col;
  return true;
}

// What one workbook read may hold in memory (cells and texts), estimated
// from what the cells cost; beyond it the file is refused.
class Budget {
 public:
  static constexpr uint64_t kMaxBytes = 256ull << 20;
  static constexpr uint64_t kCellBytes = 128;        // a cell with its share of its row
  static constexpr uint64_t kSheetBytes = 64 << 10;  // a sheet with its columns

  explicit Budget(const std::filesystem::path& file) : file_(file) {}
  // False once the total passes the limit.
  bool Charge(uint64_t bytes) {
    used_ += bytes;
    return used_ <= kMaxBytes;
  }
  bool ChargeCell(const Value& value) {
    const uint64_t text =
        value.IsChar() && value.AsString().size() > 15 ? value.AsString().size() : 0;
    return Charge(kCellBytes + text);
  }
  // A workbook has at most this many sheets.
  static constexpr size_t kMaxSheets = 1024;
  Status TooManySheets() const {
    return Status::Corruption("Die Arbeitsmappe " + file_.string() + " ist zu groß (mehr als " +
                              std::to_string(kMaxSheets) + " Blätter)");
  }
  Status TooBig() const {
    return Status::Corruption("Die Arbeitsmappe " + file_.string() + " ist zu groß (mehr als " +
                              std::to_string(kMaxBytes >> 20) + " MB Inhalt)");
  }

 private:
  std::filesystem::path file_;
  uint64_t used_ = 0;
};

// ---- .xlsx: every part read as a stream through libxml2's reader --------

// One part of an unpacked .xlsx is at most this large, all parts read
// together at most four times that (a sheet named twice is read twice).
// A sheet whose cells fit the contents limit stays well below it.
constexpr uint64_t kMaxPartBytes = 128ull << 20;
constexpr uint64_t kMaxUnpackedBytes = 4 * kMaxPartBytes;
// A text gathered from a cell's nodes; a cell keeps fewer characters still.
constexpr size_t kMaxTextBytes = 4 * 32767;

constexpr const char* kMainNamespaces[] = {
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://purl.oclc.org/ooxml/spreadsheetml/main",
    "http://schemas.openxmlformats.org/package/2006/relationships",
};
constexpr const char* kRelationshipNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
};

const char* Chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// An XML part of the archive, node after node. Elements are told by their
// namespace and local name, whatever prefix the file gives them. No entity
// is expanded and nothing outside the archive is loaded.
class XmlPart {
 public:
  XmlPart(const ZipReader& zip, const std::filesystem::path& file, uint64_t* unpacked)
      : zip_(zip), file_(file), unpacked_(unpacked) {}
  ~XmlPart() {
    if (reader_ != nullptr) xmlFreeTextReader(reader_);
  }
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;

  Status Open(const std::string& name) {
    name_ = name;
    Result<std::unique_ptr<ZipEntryReader>> entry = zip_.OpenEntry(name, kMaxPartBytes);
    if (!entry.ok()) return entry.status();
    entry_ = std::move(entry).value();
    reader_ = xmlReaderForIO(&XmlPart::ReadCallback, nullptr, this, nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (reader_ == nullptr) return Status::Corruption(name + ": nicht lesbar");
    xmlTextReaderSetStructuredErrorHandler(reader_, &XmlPart::OnError, this);
    return Status::Ok();
  }

  // The next node; false at the end or after a failure (status()).
  bool Next() {
    if (!failed_.ok() || reader_ == nullptr) return false;
    const int got = xmlTextReaderRead(reader_);
    if (got == 1) return true;
    if (got < 0 && failed_.ok())
      failed_ = Status::Corruption(name_ + ": " + (error_.empty() ? "kein XML" : error_));
    return false;
  }
  Status status() const { return failed_; }

  bool IsStart(std::string_view local) const {
    return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT && Named(local);
  }
  bool IsEnd(std::string_view local) const {
    return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_END_ELEMENT && Named(local);
  }
  bool IsEmpty() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
  int Depth() const { return xmlTextReaderDepth(reader_); }
  bool IsEndAt(int depth) const {
    return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_END_ELEMENT && Depth() == depth;
  }

  // An attribute without namespace ("r", "t", "s"); empty when missing.
  std::string Attr(const char* local) const {
    return Take(xmlTextReaderGetAttribute(reader_, BAD_CAST local));
  }
  bool HasAttr(const char* local) const {
    xmlChar* v = xmlTextReaderGetAttribute(reader_, BAD_CAST local);
    xmlFree(v);
    return v != nullptr;
  }
  // The relationship id of a sheet ("r:id" under any prefix).
  std::string RelationshipId() const {
    for (const char* ns : kRelationshipNamespaces) {
      xmlChar* v = xmlTextReaderGetAttributeNs(reader_, BAD_CAST "id", BAD_CAST ns);
      if (v != nullptr) return Take(v);
    }
    return {};
  }

  // The text of the element the reader is on (REQUIRES: a start element),
  // leaving the reader on its end.
  std::string ElementText() {
    std::string text;
    if (IsEmpty()) return text;
    const int depth = Depth();
    while (Next() && !IsEndAt(depth)) {
      const int type = xmlTextReaderNodeType(reader_);
      if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
          type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
        const char* value = Chars(xmlTextReaderConstValue(reader_));
        if (value != nullptr && text.size() < kMaxTextBytes) {
          text.append(value, std::min(std::strlen(value), kMaxTextBytes - text.size()));
        }
      }
    }
    return text;
  }

  // The text of a shared or inline string item: its <t>s, or its runs'
  // <t>s, without phonetic runs (<rPh>).
  std::string ItemText() {
    std::string text;
    if (IsEmpty()) return text;
    const int depth = Depth();
    while (Next() && !IsEndAt(depth)) {
      if (IsStart("rPh")) {
        Skip();
      } else if (IsStart("t")) {
        std::string part = ElementText();
        if (text.size() < kMaxTextBytes) text += part;
      }
    }
    return text;
  }

  // Passes over the element the reader is on, with all it holds.
  void Skip() {
    if (IsEmpty()) return;
    const int depth = Depth();
    while (Next() && !IsEndAt(depth)) {
    }
  }

  // Reads the current element's attributes without namespace into `out`,
  // by local name; only the names asked for.
  template <size_t N>
  void Attrs(const char* const (&names)[N], std::string (&out)[N]) {
    for (std::string& o : out) o.clear();
    if (xmlTextReaderHasAttributes(reader_) != 1) return;
    while (xmlTextReaderMoveToNextAttribute(reader_) == 1) {
      if (xmlTextReaderConstNamespaceUri(reader_) != nullptr) continue;
      const char* local = Chars(xmlTextReaderConstLocalName(reader_));
      for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(local, names[i]) == 0) out[i] = Chars(xmlTextReaderConstValue(reader_));
      }
    }
    xmlTextReaderMoveToElement(reader_);
  }

 private:
  bool Named(std::string_view local) const {
    const char* name = Chars(xmlTextReaderConstLocalName(reader_));
    if (name == nullptr || local != name) return false;
    const char* ns = Chars(xmlTextReaderConstNamespaceUri(reader_));
    if (ns == nullptr) return true;
    for (const char* known : kMainNamespaces) {
      if (std::strcmp(ns, known) == 0) return true;
    }
    return false;
  }
  static std::string Take(xmlChar* value) {
    std::string s = value == nullptr ? std::string() : Chars(value);
    xmlFree(value);
    return s;
  }
  static int ReadCallback(void* context, char* buffer, int len) {
    XmlPart& part = *static_cast<XmlPart*>(context);
    Result<size_t> got = part.entry_->Read(buffer, static_cast<size_t>(len));
    if (!got.ok()) {
      part.failed_ = got.status().message().find("größer") != std::string::npos
                         ? Status::Corruption("Teil " + part.name_ + " der Arbeitsmappe " +
                                              part.file_.string() + " ist größer als " +
                                              std::to_string(kMaxPartBytes >> 20) + " MB")
                         : got.status();
      return -1;
    }
    *part.unpacked_ += *got;
    if (*part.unpacked_ > kMaxUnpackedBytes) {
      part.failed_ = Status::Corruption("Die Arbeitsmappe " + part.file_.string() +
                                        " ist entpackt größer als " +
                                        std::to_string(kMaxUnpackedBytes >> 20) + " MB");
      return -1;
    }
    return static_cast<int>(*got);
  }
  static void OnError(void* context, xmlErrorPtr error) {
    XmlPart& part = *static_cast<XmlPart*>(context);
    if (part.error_.empty() && error != nullptr && error->message != nullptr) {
      part.error_ = error->message;
      while (!part.error_.empty() && part.error_.back() == '\n') part.error_.pop_back();
    }
  }

  const ZipReader& zip_;
  const std::filesystem::path& file_;
  uint64_t* unpacked_;
  std::string name_;
  std::unique_ptr<ZipEntryReader> entry_;
  xmlTextReaderPtr reader_ = nullptr;
  Status failed_;
  std::string error_;
};

std::string ResolveTarget(std::string target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

// How a number format shows a number.
enum class Shown { kNumber, kDate, kTime, kDuration };

Shown ShownAs(int id, std::string_view code) {
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
    return Shown::kDate;
  }
  if ((id >= 18 && id <= 21) || id == 45 || id == 47) return Shown::kTime;
  if (id == 46) return Shown::kDuration;
  if (id < 164 && code.empty()) return Shown::kNumber;
  bool in_quotes = false, date = false, time = false, duration = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      in_quotes = !in_quotes;
    } else if (in_quotes) {
      continue;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == ';') {
      break;  // the first section decides
    } else if (c == '[') {
      const size_t close = code.find(']', i);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
        duration = true;  // [h], [mm], [ss]: elapsed time
      }
      i = close;
    } else if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') {
      date = true;
    } else if (c == 'h' || c == 'H' || c == 's' || c == 'S') {
      time = true;
    } else if (c == 'm' || c == 'M') {
      // Months unless among hours or seconds; settled below.
    }
  }
  if (date) return Shown::kDate;
  if (duration) return Shown::kDuration;
  if (time) return Shown::kTime;
  // Only "m": months.
  for (char c : code) {
    if (c == 'm' || c == 'M') return Shown::kDate;
  }
  return Shown::kNumber;
}

// A day's fraction as "HH:MM:SS".
std::string TimeOfDay(double serial) {
  double fraction = serial - std::floor(serial);
  long seconds = std::lround(fraction * 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

// An ISO date or date-time ("2024-02-29", "2024-02-29T10:15:00") as a date;
// a time alone ("10:15:00") as "HH:MM:SS".
Value IsoValue(std::string_view v) {
  auto digits = [&](size_t from, size_t count) {
    if (from + count > v.size()) return -1;
    int n = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (!IsSheetDigit(v[i])) return -1;
      n = n * 10 + (v[i] - '0');
    }
    return n;
  };
  if (v.size() >= 10 && v[4] == '-' && v[7] == '-') {
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0) return Value();
    Date date = Date::FromYmd(year, month, day);
    return date.empty() ? Value() : Value(date);
  }
  if (v.size() >= 8 && v[2] == ':' && v[5] == ':') {
    const int h = digits(0, 2), m = digits(3, 2), sec = digits(6, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return Value();
    return std::string(v.substr(0, 8));
  }
  return Value();
}

// A number cell as its format shows it. The 1904 date system counts days
// from 01.01.1904, 1462 days after the other one's start.
Value NumberValue(double number, Shown shown, bool date1904) {
  if (!std::isfinite(number)) return Value();
  switch (shown) {
    case Shown::kDate: {
      Date date = SerialToDate(date1904 ? number + 1462 : number);
      return date.empty() ? Value() : Value(date);
    }
    case Shown::kTime:
      return TimeOfDay(number);
    case Shown::kDuration:
      if (std::fabs(number) > 1e9) return Value();
      return static_cast<double>(std::llround(number * 86400));
    case Shown::kNumber:
      break;
  }
  return number;
}

// The sheet of a table or text file is named after the file: its host
// name is UTF-8, a sheet name code page 1252.
std::string SheetNameOf(const std::filesystem::path& file) {
  int replaced = 0;
  return CellTextFromUtf8(file.stem().string(), &replaced);
}

// What workbook.xml and its relationships say.
struct WorkbookParts {
  std::vector<std::string> names;  // sheet names, 1252
  std::vector<std::string> parts;  // their parts in the archive
  std::string strings_part = "xl/sharedStrings.xml";
  std::string styles_part = "xl/styles.xml";
  bool date1904 = false;
};

Status ReadWorkbookParts(const ZipReader& zip, const std::filesystem::path& file,
                         uint64_t* unpacked, Budget& budget, int* replaced, WorkbookParts* out) {
  std::map<std::string, std::string> targets;  // relationship id -> part
  if (zip.Has("xl/_rels/workbook.xml.rels")) {
    XmlPart rels(zip, file, unpacked);
    Status s = rels.Open("xl/_rels/workbook.xml.rels");
    if (!s.ok()) return s;
    while (rels.Next()) {
      if (!rels.IsStart("Relationship")) continue;
      const std::string type = rels.Attr("Type");
      const std::string target = ResolveTarget(rels.Attr("Target"));
      if (!budget.Charge(target.size() + 64)) return budget.TooBig();
      targets[rels.Attr("Id")] = target;
      if (type.ends_with("/sharedStrings")) out->strings_part = target;
      if (type.ends_with("/styles")) out->styles_part = target;
    }
    // A broken list of relationships leaves the defaults.
  }
  XmlPart book(zip, file, unpacked);
  Status s = book.Open("xl/workbook.xml");
  if (!s.ok()) return s;
  while (book.Next()) {
    if (book.IsStart("workbookPr")) {
      const std::string v = book.Attr("date1904");
      out->date1904 = v == "1" || v == "true";
    } else if (book.IsStart("sheet")) {
      if (out->names.size() >= Budget::kMaxSheets) return budget.TooManySheets();
      if (!budget.Charge(Budget::kSheetBytes)) return budget.TooBig();
      out->names.push_back(CellTextFromUtf8(book.Attr("name"), replaced));
      const std::string rid = book.RelationshipId();
      auto it = targets.find(rid);
      out->parts.push_back(it != targets.end()
                               ? it->second
                               : "xl/worksheets/sheet" + std::to_string(out->parts.size() + 1) +
                                     ".xml");
    }
  }
  return book.status();
}

// Shared strings, in order; a missing or broken part gives none.
Status ReadSharedStrings(const ZipReader& zip, const std::filesystem::path& file,
                         const std::string& part_name, uint64_t* unpacked, Budget& budget,
                         int* replaced, std::vector<std::string>* shared) {
  if (!zip.Has(part_name)) return Status::Ok();
  XmlPart part(zip, file, unpacked);
  if (!part.Open(part_name).ok()) return Status::Ok();
  while (part.Next()) {
    if (!part.IsStart("si")) continue;
    shared->push_back(CellTextFromUtf8(part.ItemText(), replaced));
    if (!budget.Charge(40 + shared->back().size())) return budget.TooBig();
  }
  // Only the limits refuse the workbook; a damaged part keeps what was read.
  const Status s = part.status();
  if (!s.ok() && s.message().find("größer") != std::string::npos) return s;
  return Status::Ok();
}

// How each cell style shows numbers, by style index.
void ReadStyles(const ZipReader& zip, const std::filesystem::path& file,
                const std::string& part_name, uint64_t* unpacked, std::vector<Shown>* shown) {
  if (!zip.Has(part_name)) return;
  XmlPart part(zip, file, unpacked);
  if (!part.Open(part_name).ok()) return;
  std::map<int, std::string> codes;
  bool in_cell_xfs = false;
  while (part.Next()) {
    if (part.IsStart("numFmt")) {
      // Format ids are 16 bits: no more codes than that are kept.
      const int id = std::atoi(part.Attr("numFmtId").c_str());
      if (id >= 0 && id <= 0xFFFF) codes[id] = part.Attr("formatCode").substr(0, 256);
    } else if (part.IsStart("cellXfs")) {
      in_cell_xfs = !part.IsEmpty();
    } else if (part.IsEnd("cellXfs")) {
      in_cell_xfs = false;
    } else if (in_cell_xfs && part.IsStart("xf")) {
      if (shown->size() >= 65536) continue;  // more styles than the format allows
      const int id = std::atoi(part.Attr("numFmtId").c_str());
      auto it = codes.find(id);
      shown->push_back(ShownAs(id, it == codes.end() ? std::string_view() : it->second));
    }
  }
}

// The text of an .xls error code.
std::string XlsErrorText(int code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    default:
      return "#" + std::to_string(code);
  }
}

// Counts error cells of a sheet, for one note a sheet.
struct ErrorCells {
  int count = 0;
  std::string first;
  void Add(std::string_view text) {
    if (count++ == 0) first = std::string(text.substr(0, 16));
  }
  void Note(Workbook& book, const std::string& sheet) const {
    if (count == 0) return;
    book.mutable_read_report().notes.push_back(
        "Blatt " + sheet + ": " + std::to_string(count) + " Fehlerzelle" + (count == 1 ? "" : "n") +
        " (" + first + (count == 1 ? "" : " …") + ") als leer gelesen");
  }
};

Status ReadSheet(XmlPart& part, const std::vector<std::string>& shared,
                 const std::vector<Shown>& shown, bool date1904, Budget& budget, int* replaced,
                 Worksheet& sheet, ErrorCells* errors) {
  static constexpr const char* kCellAttrs[] = {"r", "t", "s"};
  std::string attrs[3];
  int next_row = 1;
  int row_number = 0;  // 0: a row outside the sheet, whose cells are left out
  int next_col = 1;
  while (part.Next()) {
    if (part.IsStart("row")) {
      if (part.HasAttr("r")) {
        // Read wide: a row number past the sheet must not wrap around.
        const long long r = std::strtoll(part.Attr("r").c_str(), nullptr, 10);
        row_number = r >= 1 && r <= kMaxRows ? static_cast<int>(r) : 0;
      } else {
        row_number = next_row <= kMaxRows ? next_row : 0;
      }
      if (row_number > 0) next_row = row_number + 1;
      next_col = 1;
      continue;
    }
    if (!part.IsStart("c")) continue;
    part.Attrs(kCellAttrs, attrs);
    const std::string& ref = attrs[0];
    const std::string& type = attrs[1];
    int r = row_number, col = next_col;
    bool placed = true;
    if (!ref.empty()) placed = ParseCellRef(ref, &r, &col);
    if (placed) next_col = col + 1;
    std::string v, inline_text;
    if (!part.IsEmpty()) {
      const int depth = part.Depth();
      while (part.Next() && !part.IsEndAt(depth)) {
        if (part.IsStart("v"))
          v = part.ElementText();
        else if (part.IsStart("is"))
          inline_text = part.ItemText();
        else if (part.IsStart("f") || part.IsStart("extLst"))
          part.Skip();
      }
    }
    if (!placed || r < 1 || col < 1 || col > kMaxColumns) continue;
    Value value;
    if (type == "s") {
      char* end = nullptr;
      const long long index = std::strtoll(v.c_str(), &end, 10);
      if (end != v.c_str() && index >= 0 &&
          static_cast<unsigned long long>(index) < shared.size()) {
        value = shared[static_cast<size_t>(index)];
      }
    } else if (type == "inlineStr") {
      value = CellTextFromUtf8(inline_text, replaced);
    } else if (type == "str") {
      value = CellTextFromUtf8(v, replaced);
    } else if (type == "b") {
      value = v == "1" || v == "true";
    } else if (type == "e") {
      errors->Add(v);
    } else if (type == "d") {
      value = IsoValue(v);
    } else if (!v.empty()) {
      char* end = nullptr;
      const double number = std::strtod(v.c_str(), &end);
      if (end != v.c_str()) {
        const long long style = std::strtoll(attrs[2].c_str(), nullptr, 10);
        const Shown as = style >= 0 && static_cast<unsigned long long>(style) < shown.size()
                             ? shown[static_cast<size_t>(style)]
                             : Shown::kNumber;
        value = NumberValue(number, as, date1904);
      }
    }
    if (value.IsNil()) continue;
    if (!budget.ChargeCell(value)) return budget.TooBig();
    (void)sheet.Set(r, col, value);
  }
  return part.status();
}

}  // namespace

bool IsDateFormat(int id, std::string_view code) { return ShownAs(id, code) == Shown::kDate; }

Result<std::unique_ptr<Workbook>> ReadXlsx(const std::filesystem::path& file) {
  Result<ZipReader> zip = ZipReader::Open(file);
  if (!zip.ok()) return Status::Corruption("keine Arbeitsmappe: " + file.string());
  uint64_t unpacked = 0;
  Budget budget(file);
  int replaced = 0;
  WorkbookParts book_parts;
  Status s = ReadWorkbookParts(*zip, file, &unpacked, budget, &replaced, &book_parts);
  if (!s.ok()) return s;
  std::vector<std::string> shared;
  s = ReadSharedStrings(*zip, file, book_parts.strings_part, &unpacked, budget, &replaced, &shared);
  if (!s.ok()) return s;
  std::vector<Shown> shown;
  ReadStyles(*zip, file, book_parts.styles_part, &unpacked, &shown);

  std::unique_ptr<Workbook> book = Workbook::Kept(book_parts.names);
  for (size_t i = 0; i < book_parts.parts.size(); ++i) {
    XmlPart part(*zip, file, &unpacked);
    s = part.Open(book_parts.parts[i]);
    if (!s.ok()) return s;
    Worksheet& sheet = *book->Sheet(static_cast<int>(i) + 1);
    ErrorCells errors;
    s = ReadSheet(part, shared, shown, book_parts.date1904, budget, &replaced, sheet, &errors);
    if (!s.ok()) return s;
    errors.Note(*book, sheet.name());
  }
  book->mutable_read_report().replaced_chars = replaced;
  return book;
}

Result<std::unique_ptr<Workbook>> ReadXls(const std::filesystem::path& file) {
  Budget budget(file);
  int replaced = 0;
  std::vector<std::string> names;
  std::unique_ptr<Workbook> book;  // made once every name is known
  Worksheet* sheet = nullptr;
  ErrorCells errors;
  auto end_sheet = [&] {
    if (sheet != nullptr) errors.Note(*book, sheet->name());
    errors = ErrorCells();
  };
  Status s = ReadXlsThroughHelper(file, [&](const XlsRecord& record) -> Status {
    if (record.kind == 'S') {
      if (book != nullptr)
        return Status::Corruption(file.string() + " ist beschädigt oder zu groß");
      if (names.size() >= Budget::kMaxSheets) return budget.TooManySheets();
      if (!budget.Charge(Budget::kSheetBytes)) return budget.TooBig();
      names.push_back(CellTextFromUtf8(record.text, &replaced));
      return Status::Ok();
    }
    if (book == nullptr) book = Workbook::Kept(names);
    if (record.kind == 'P') {
      end_sheet();
      sheet = book->Sheet(static_cast<int>(record.index) + 1);
      return sheet == nullptr ? Status::Corruption(file.string() + " ist beschädigt oder zu groß")
                              : Status::Ok();
    }
    if (sheet == nullptr) return Status::Ok();
    Value value;
    switch (record.kind) {
      case 'N':
        // A NaN or an infinity is no value a cell can hold.
        if (std::isfinite(record.number)) value = record.number;
        break;
      case 'T':
        value = CellTextFromUtf8(record.text, &replaced);
        break;
      case 'H':
        value = IsoValue(record.text);
        break;
      case 'L':
        value = record.number != 0;
        break;
      case 'E':
        // libfreexl may have read the cell as a number: it is emptied.
        errors.Add(XlsErrorText(static_cast<int>(record.number)));
        (void)sheet->Set(static_cast<int>(record.row) + 1, record.col + 1, Value());
        break;
      case 'D':
        value = IsoValue(record.text);
        break;
      default:
        break;
    }
    if (value.IsNil()) return Status::Ok();
    if (!budget.ChargeCell(value)) return budget.TooBig();
    (void)sheet->Set(static_cast<int>(record.row) + 1, record.col + 1, value);
    return Status::Ok();
  });
  if (!s.ok()) return s;
  if (book == nullptr) book = Workbook::Kept(names);
  end_sheet();
  book->mutable_read_report().replaced_chars = replaced;
  return book;
}

Result<std::unique_ptr<Workbook>> ReadDbf(const std::filesystem::path& file, bool oem_text) {
  table::OpenOptions options;
  options.path = file;
  options.mode = table::ShareMode::kReadOnly;
  Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
  if (!area.ok()) {
    options.engine = table::TableEngine::kFoxCdx;
    area = table::WorkArea::Open(options);
  }
  if (!area.ok()) return area.status();
  table::WorkArea& wa = **area;
  std::unique_ptr<Workbook> book = Workbook::Kept({SheetNameOf(file)});
  Worksheet& sheet = *book->Sheet(1);
  const int fields = wa.field_count();
  for (int f = 0; f < fields; ++f) (void)sheet.Set(1, f + 1, wa.header().fields[f].name);
  Result<uint32_t> count = wa.RecordCount();
  if (!count.ok()) return count.status();
  int row = 2;
  for (uint32_t recno = 1; recno <= *count; ++recno) {
    Status s = wa.Goto(recno);
    if (!s.ok()) return s;
    if (wa.deleted()) continue;
    for (int f = 0; f < fields; ++f) {
      Result<Value> value = wa.Get(f + 1);
      if (!value.ok()) return value.status();
      Value v = *value;
      if (v.IsChar()) {
        std::string t = v.AsString();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (oem_text) t = text::Oem858ToCp1252(t);
        if (t.empty()) continue;
        v = t;
      } else if (v.IsDate() && v.AsDate().empty()) {
        continue;
      }
      (void)sheet.Set(row, f + 1, v);
    }
    ++row;
  }
  (void)wa.Close();
  return book;
}

Value GermanFieldValue(std::string_view field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    return std::string(field.substr(1, field.size() - 2));
  }
  if (field.empty()) return Value();
  // dd.mm.yyyy
  if (field.size() == 10 && field[2] == '.' && field[5] == '.') {
    bool digits = true;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u}) digits = digits && IsSheetDigit(field[i]);
    if (digits) {
      const int day = (field[0] - '0') * 10 + (field[1] - '0');
      const int month = (field[3] - '0') * 10 + (field[4] - '0');
      const int year = std::stoi(std::string(field.substr(6)));
      Date date = Date::FromYmd(year, month, day);
      if (!date.empty()) return date;
    }
    return std::string(field);
  }
  // [-]d{1,3}(.ddd)*[,d+] or [-]d+[,d+]
  size_t i = 0;
  const bool negative = field[0] == '-';
  if (negative) ++i;
  const size_t int_start = i;
  std::string digits;
  bool grouped = false;
  size_t group_len = 0;
  for (; i < field.size() && field[i] != ','; ++i) {
    const char c = field[i];
    if (IsSheetDigit(c)) {
      digits += c;
      ++group_len;
    } else if (c == '.') {
      if (digits.empty() || (grouped ? group_len != 3 : group_len > 3)) return std::string(field);
      grouped = true;
      group_len = 0;
    } else {
      return std::string(field);
    }
  }
  if (digits.empty() || (grouped && group_len != 3)) return std::string(field);
  // A leading zero on more than one digit is a code, not a number.
  if (field[int_start] == '0' && digits.size() > 1) return std::string(field);
  std::string number = (negative ? "-" : "") + digits;
  if (i < field.size()) {
    std::string decimals;
    for (size_t j = i + 1; j < field.size(); ++j) {
      if (!IsSheetDigit(field[j])) return std::string(field);
      decimals += field[j];
    }
    if (decimals.empty()) return std::string(field);
    number += "." + decimals;
  }
  // Digits past what a number holds stay the text they are.
  const double value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(value)) return std::string(field);
  return value;
}

Result<std::unique_ptr<Workbook>> ReadTabText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::AccessDenied("Datei nicht lesbar: " + file.string());
  Budget budget(file);
  std::unique_ptr<Workbook> book = Workbook::Kept({SheetNameOf(file)});
  Worksheet& sheet = *book->Sheet(1);
  // Read in pieces, a field at a time: neither the file nor a line is held
  // whole, and a field keeps no more than a cell can.
  int row = 1, col = 1;
  std::string field;
  auto end_field = [&](bool line_end) -> bool {
    if (line_end && !field.empty() && field.back() == '\r') field.pop_back();
    Value value = GermanFieldValue(field);
    field.clear();
    if (value.IsNil() || row > kMaxRows || col > kMaxColumns) return true;
    if (!budget.ChargeCell(value)) return false;
    (void)sheet.Set(row, col, value);
    return true;
  };
  constexpr size_t kMaxField = 32767 + 2;  // a cell's text and its quotes
  std::string buffer(1 << 16, '\0');
  bool pending = false;  // something read since the last line end
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    for (size_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c == '\t' || c == '\n') {
        if (!end_field(c == '\n')) return budget.TooBig();
        if (c == '\t') {
          if (col <= kMaxColumns) ++col;
          pending = true;
        } else {
          if (row <= kMaxRows) ++row;
          col = 1;
          pending = false;
        }
      } else {
        pending = true;
        if (field.size() < kMaxField) field += c;
      }
    }
  }
  if (in.bad()) return Status::IoError("Lesefehler: " + file.string());
  if (pending && !end_field(true)) return budget.TooBig();
  return book;
}

}  // namespace plat::office
