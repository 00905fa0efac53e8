#include "platform/office/workbook.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/office/palette.h"
#include "platform/office/sheet_readers.h"
#include "platform/text/cp1252.h"

namespace plat::office {
namespace {

constexpr size_t kMaxCellChars = 32767;
constexpr double kMaxWidth = 255;
constexpr const char* kDateFormat = "dd.mm.yyyy";

const int32_t kSerialEpoch = Date::FromYmd(1899, 12, 30).julian();

std::string Utf8(std::string_view cp1252) { return text::Cp1252ToUtf8(cp1252); }

bool IsAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// The characters a number takes when shown: sign, digits, decimals.
size_t NumberChars(double n, const std::string& number_format) {
  size_t chars = n < 0 ? 1 : 0;
  double a = std::fabs(n);
  size_t digits = 1;
  while (a >= 10 && digits < 16) {
    a /= 10;
    ++digits;
  }
  chars += digits;
  const size_t point = number_format.find_first_of(".,");
  if (point != std::string::npos) {
    chars += 1 + number_format.size() - point - 1;
  } else if (number_format.empty() && n != std::floor(n)) {
    chars += 3;
  }
  return chars;
}

// The longest line of a text.
size_t TextChars(const std::string& s) {
  size_t longest = 0;
  size_t start = 0;
  while (true) {
    const size_t end = s.find('\n', start);
    const size_t len = (end == std::string::npos ? s.size() : end) - start;
    longest = std::max(longest, len);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return longest;
}

Status LxwStatus(lxw_error error, std::string_view what) {
  if (error == LXW_NO_ERROR) return Status::Ok();
  return Status::IoError(std::string(what) + ": " + lxw_strerror(error));
}

// Moves a finished file over the target: through a temporary name beside
// it, so the target is never half written.
Status Replace(const std::filesystem::path& from, const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::path beside = target;
  beside += ".juvtmp";
  std::filesystem::rename(from, beside, ec);
  if (ec) {
    ec.clear();
    std::filesystem::copy_file(from, beside, std::filesystem::copy_options::overwrite_existing, ec);
    std::error_code ignored;
    std::filesystem::remove(from, ignored);
    if (ec) {
      std::filesystem::remove(beside, ignored);
      return Status::IoError("Schreiben von " + target.string() + ": " + ec.message());
    }
  }
  std::filesystem::rename(beside, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(beside, ignored);
    return Status::IoError("Umbenennen nach " + target.string() + ": " + ec.message());
  }
  return Status::Ok();
}

// A sheet under its own name, or under the first free "TabelleN" when the
// format refuses that name (too long, a sign it forbids, taken already);
// nullptr only when the writer refuses every sheet.
lxw_worksheet* AddSheet(lxw_workbook* book, const std::string& cp1252_name) {
  const std::string name = Utf8(cp1252_name);
  if (!name.empty() && workbook_validate_sheet_name(book, name.c_str()) == LXW_NO_ERROR) {
    return workbook_add_worksheet(book, name.c_str());
  }
  for (int n = 1; n <= 4096; ++n) {
    const std::string other = "Tabelle" + std::to_string(n);
    if (workbook_validate_sheet_name(book, other.c_str()) == LXW_NO_ERROR) {
      return workbook_add_worksheet(book, other.c_str());
    }
  }
  return nullptr;
}

std::filesystem::path UniqueTemp(const std::filesystem::path& folder) {
  static std::atomic<int> counter{0};
  return folder /
         ("juv_mappe_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ".xlsx");
}

}  // namespace

double DateToSerial(Date date) { return date.empty() ? 0 : date.julian() - kSerialEpoch; }

Date SerialToDate(double serial) {
  // Serials past 31.12.9999, and NaN, name no day: checked before the cast.
  constexpr double kPastLastSerial = 2958466;
  if (!(serial >= 1 && serial < kPastLastSerial)) return Date();
  // Serials below 61 count the 29.02.1900 the format pretends there was.
  const int days = static_cast<int>(std::floor(serial)) - (serial < 61 ? -1 : 0);
  return Date::FromJulian(kSerialEpoch + days);
}

// The libxlsxwriter workbook behind a save (kept) or a streamed workbook.
struct Workbook::Writer {
  lxw_workbook* book = nullptr;
  std::string temp_dir;  // must outlive the workbook: the library keeps the pointer
  std::string text;      // reused buffer for UTF-8 cell texts
  std::vector<std::pair<CellStyle, lxw_format*>> formats;

  ~Writer() {
    if (book != nullptr) lxw_workbook_free(book);
  }

  lxw_format* Format(const CellStyle& style) {
    static const CellStyle kDefault;
    if (style == kDefault) return nullptr;
    for (const auto& [known, format] : formats) {
      if (known == style) return format;
    }
    lxw_format* f = workbook_add_format(book);
    if (style.font_name != kDefaultFont) format_set_font_name(f, Utf8(style.font_name).c_str());
    if (style.font_size != kDefaultFontSize) format_set_font_size(f, style.font_size);
    if (style.bold) format_set_bold(f);
    if (std::optional<uint32_t> rgb = PaletteColor(style.fill)) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_fg_color(f, *rgb);
    }
    if (!style.number_format.empty()) format_set_num_format(f, Utf8(style.number_format).c_str());
    if (style.vertical == kAlignTop) format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    if (!style.locked) format_set_unlocked(f);
    formats.emplace_back(style, f);
    return f;
  }

  Status Write(lxw_worksheet* ws, int row, int col, const Worksheet::Cell& cell, lxw_format* format,
               const CellStyle& style);
};

struct Worksheet::Sink {
  lxw_worksheet* ws = nullptr;
};

Status Workbook::Writer::Write(lxw_worksheet* ws, int row, int col, const Worksheet::Cell& cell,
                               lxw_format* format, const CellStyle& style) {
  const lxw_row_t r = static_cast<lxw_row_t>(row - 1);
  const lxw_col_t c = static_cast<lxw_col_t>(col - 1);
  lxw_error error = LXW_NO_ERROR;
  switch (cell.type) {
    case 'C': {
      // A line break in a cell is LF alone: the file format keeps a CR as
      // "_x000D_", which readers show as it stands.
      const bool has_cr = cell.text.find('\r') != std::string::npos;
      if (IsAscii(cell.text) && !has_cr) {
        error = worksheet_write_string(ws, r, c, cell.text.c_str(), format);
      } else {
        text.clear();
        for (size_t i = 0; i < cell.text.size(); ++i) {
          const char ch = cell.text[i];
          if (ch == '\r') {
            if (i + 1 < cell.text.size() && cell.text[i + 1] == '\n') continue;
            text += '\n';
            continue;
          }
          text::AppendUtf8(text, text::Cp1252ToCodePoint(static_cast<unsigned char>(ch)));
        }
        error = worksheet_write_string(ws, r, c, text.c_str(), format);
      }
      break;
    }
    case 'N':
      error = worksheet_write_number(ws, r, c, cell.number, format);
      break;
    case 'D': {
      lxw_format* date_format = format;
      if (style.number_format.empty()) {
        CellStyle dated = style;
        dated.number_format = kDateFormat;
        date_format = Format(dated);
      }
      error = worksheet_write_number(
          ws, r, c, DateToSerial(Date::FromJulian(static_cast<int32_t>(cell.number))), date_format);
      break;
    }
    case 'L':
      error = worksheet_write_boolean(ws, r, c, cell.number != 0 ? 1 : 0, format);
      break;
    default:
      if (format != nullptr) error = worksheet_write_blank(ws, r, c, format);
      break;
  }
  return LxwStatus(error, "Zelle");
}

Worksheet::Worksheet(Workbook& book, std::string name, bool streamed)
    : book_(book), name_(std::move(name)), streamed_(streamed) {}

Worksheet::~Worksheet() = default;

Worksheet::Column& Worksheet::ColumnAt(int col) { return columns_[col]; }

const Worksheet::Column* Worksheet::FindColumn(int col) const {
  auto it = columns_.find(col);
  return it == columns_.end() ? nullptr : &it->second;
}

Worksheet::Cell* Worksheet::CellIn(Row& row, int col, bool create) {
  // Cells mostly arrive in column order, so the end is tried first.
  if (!row.empty() && row.back().col == col) return &row.back();
  auto it = row.empty() || row.back().col < col
                ? row.end()
                : std::lower_bound(row.begin(), row.end(), col,
                                   [](const Cell& c, int wanted) { return c.col < wanted; });
  if (it != row.end() && it->col == col) return &*it;
  if (!create) return nullptr;
  it = row.insert(it, Cell());
  it->col = col;
  return &*it;
}

const Worksheet::Cell* Worksheet::CellIn(const Row& row, int col) {
  return CellIn(const_cast<Row&>(row), col, false);
}

Worksheet::Row* Worksheet::RowAt(int row, bool create) {
  if (streamed_) {
    if (row != current_row_) return nullptr;
    return &rows_[0];
  }
  if (!create) {
    auto it = rows_.find(row);
    return it == rows_.end() ? nullptr : &it->second;
  }
  return &rows_[row];
}

Worksheet::Cell* Worksheet::FindCell(int row, int col) {
  return const_cast<Cell*>(static_cast<const Worksheet*>(this)->FindCell(row, col));
}

const Worksheet::Cell* Worksheet::FindCell(int row, int col) const {
  const int key = streamed_ ? 0 : row;
  if (streamed_ && row != current_row_) return nullptr;
  auto it = rows_.find(key);
  if (it == rows_.end()) return nullptr;
  return CellIn(it->second, col);
}

Value Worksheet::Get(int row, int col) const {
  const Cell* cell = FindCell(row, col);
  return cell == nullptr ? Value() : cell->ToValue();
}

Value Worksheet::Cell::ToValue() const {
  switch (type) {
    case 'C':
      return Value(text);
    case 'N':
      return Value(number);
    case 'D':
      return Value(Date::FromJulian(static_cast<int32_t>(number)));
    case 'L':
      return Value(number != 0);
    default:
      return Value();
  }
}

Worksheet::Cell* Worksheet::Slot(int row, int col, Status* status) {
  if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) {
    *status = Status::InvalidArgument("Zelle außerhalb der Tabelle");
    return nullptr;
  }
  if (streamed_) {
    // A saved streamed workbook has handed its file over: nothing more goes in.
    if (book_.closed_) {
      *status = Status::NotSupported("Arbeitsmappe ist gespeichert und geschlossen");
      return nullptr;
    }
    if (row < current_row_) {
      *status = Status::NotSupported("Zeile " + std::to_string(row) + " ist schon geschrieben");
      return nullptr;
    }
    if (row > current_row_) {
      Status s = FlushCurrentRow();
      if (!s.ok()) {
        *status = s;
        return nullptr;
      }
      current_row_ = row;
    }
  }
  return CellIn(*RowAt(row, true), col, true);
}

void Worksheet::Filled(int row, int col, const Cell& cell) {
  if (!cell.filled()) return;
  if (row > last_row_) last_row_ = row;
  if (col > last_col_) last_col_ = col;
  Column& column = ColumnAt(col);
  size_t chars = 0;
  switch (cell.type) {
    case 'C':
      chars = TextChars(cell.text);
      break;
    case 'N':
      chars = NumberChars(cell.number, column.style.number_format);
      break;
    case 'D':
      chars = 10;
      break;
    case 'L':
      chars = 5;
      break;
    default:
      break;
  }
  if (chars > column.max_chars) column.max_chars = chars;
}

Status Worksheet::Set(int row, int col, const Value& value) {
  Status status;
  Cell* cell = Slot(row, col, &status);
  if (cell == nullptr) return status;
  switch (value.type()) {
    case 'C':
    case 'M':
      cell->type = 'C';
      cell->text.assign(value.AsString(), 0, std::min(value.AsString().size(), kMaxCellChars));
      break;
    case 'N':
      cell->type = 'N';
      cell->number = value.AsNumber();
      break;
    case 'D':
      cell->type = value.AsDate().empty() ? 'U' : 'D';
      cell->number = value.AsDate().julian();
      break;
    case 'L':
      cell->type = 'L';
      cell->number = value.AsLogical() ? 1 : 0;
      break;
    default:
      cell->type = 'U';
      break;
  }
  Filled(row, col, *cell);
  return Status::Ok();
}

Status Worksheet::SetText(int row, int col, std::string_view text) {
  Status status;
  Cell* cell = Slot(row, col, &status);
  if (cell == nullptr) return status;
  cell->type = 'C';
  cell->text.assign(text.substr(0, kMaxCellChars));
  Filled(row, col, *cell);
  return Status::Ok();
}

CellStyle Worksheet::StyleAt(int row, int col) const {
  const Cell* cell = FindCell(row, col);
  if (cell != nullptr && cell->style >= 0) return book_.StyleOf(cell->style);
  const Column* column = FindColumn(col);
  return column != nullptr ? column->style : CellStyle();
}

void Worksheet::EditCell(int row, int col, const StyleEdit& edit) {
  CellStyle style = StyleAt(row, col);
  edit(style);
  Row* cells = RowAt(row, true);
  if (cells == nullptr) return;  // streamed: written already, or not yet started
  CellIn(*cells, col, true)->style = book_.StyleIndex(style);
}

void Worksheet::EditCells(const CellRange& range, const StyleEdit& edit) {
  if (range.whole_columns()) {
    EditColumns(range.first_col, range.last_col, edit);
    return;
  }
  for (int row = range.first_row; row <= range.last_row; ++row) {
    for (int col = range.first_col; col <= range.last_col; ++col) EditCell(row, col, edit);
  }
}

void Worksheet::EditColumns(int first_col, int last_col, const StyleEdit& edit) {
  for (int col = first_col; col <= last_col; ++col) {
    Column& column = ColumnAt(col);
    edit(column.style);
    column.styled = true;
    column.format = nullptr;
  }
  // Cells with a style of their own take the change as well.
  for (auto& [number, cells] : rows_) {
    for (Cell& cell : cells) {
      if (cell.col < first_col || cell.col > last_col || cell.style < 0) continue;
      CellStyle style = book_.StyleOf(cell.style);
      edit(style);
      cell.style = book_.StyleIndex(style);
    }
  }
}

void Worksheet::EditRow(int row, const StyleEdit& edit) {
  const int last = std::max(last_col_, 1);
  for (int col = 1; col <= last; ++col) EditCell(row, col, edit);
}

void Worksheet::SetColumnWidth(int first_col, int last_col, double width) {
  for (int col = first_col; col <= last_col; ++col) {
    ColumnAt(col).width = std::clamp(width, 0.0, kMaxWidth);
  }
}

double Worksheet::ColumnWidth(int col) const {
  const Column* column = FindColumn(col);
  return column == nullptr ? 0 : column->width;
}

void Worksheet::AutoFit() {
  for (auto& [col, column] : columns_) {
    if (column.max_chars == 0) continue;
    // A bold or larger font needs a little more than its characters.
    const double scale = column.style.font_size / kDefaultFontSize;
    column.width =
        std::min(kMaxWidth, std::ceil(static_cast<double>(column.max_chars) * 1.1 * scale) + 2);
  }
}

void Worksheet::AutoFilter() { autofilter_ = true; }

void Worksheet::FreezeRows(int rows) { frozen_rows_ = rows; }

Status Worksheet::FlushCurrentRow() {
  if (!streamed_ || rows_.empty() || sink_ == nullptr || book_.closed_) return Status::Ok();
  Workbook::Writer& writer = *book_.writer_;
  Row& cells = rows_[0];
  Status first;
  for (Cell& cell : cells) {
    if (!cell.filled() && cell.style < 0) continue;
    const int col = cell.col;
    lxw_format* format;
    const CellStyle* style;
    if (cell.style >= 0) {
      style = &book_.StyleOf(cell.style);
      format = writer.Format(*style);
    } else {
      Column& column = ColumnAt(col);
      if (column.format == nullptr && column.styled) column.format = writer.Format(column.style);
      format = static_cast<lxw_format*>(column.format);
      style = &column.style;
    }
    Status s = writer.Write(sink_->ws, current_row_, col, cell, format, *style);
    if (first.ok() && !s.ok()) first = s;
    // The text stays as the next row's buffer; only the type goes.
    cell.type = 'U';
    cell.style = -1;
  }
  return first;
}

Workbook::~Workbook() {
  writer_.reset();
  if (!temp_file_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temp_file_, ignored);
  }
}

Result<std::unique_ptr<Workbook>> Workbook::Add(const std::filesystem::path& temp_folder) {
  std::unique_ptr<Workbook> book(new Workbook());
  book->temp_file_ = UniqueTemp(temp_folder);
  auto writer = std::make_unique<Writer>();
  writer->temp_dir = temp_folder.string();
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = writer->temp_dir.data();
  writer->book = workbook_new_opt(book->temp_file_.c_str(), &options);
  if (writer->book == nullptr) {
    return Status::IoError("Arbeitsmappe in " + temp_folder.string() + " nicht anlegbar");
  }
  auto sheet = std::unique_ptr<Worksheet>(new Worksheet(*book, "Tabelle1", true));
  sheet->sink_ = std::make_unique<Worksheet::Sink>();
  sheet->sink_->ws = workbook_add_worksheet(writer->book, "Tabelle1");
  if (sheet->sink_->ws == nullptr) return Status::IoError("Arbeitsblatt nicht anlegbar");
  book->sheets_.push_back(std::move(sheet));
  book->writer_ = std::move(writer);
  return book;
}

std::unique_ptr<Workbook> Workbook::Kept(const std::vector<std::string>& sheet_names) {
  std::unique_ptr<Workbook> book(new Workbook());
  for (const std::string& name : sheet_names) {
    book->sheets_.push_back(std::unique_ptr<Worksheet>(new Worksheet(*book, name, false)));
  }
  return book;
}

Result<std::unique_ptr<Workbook>> Workbook::Open(const std::filesystem::path& file, bool oem_text) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return Status::NotFound("Datei existiert nicht: " + file.string());
  }
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  Result<std::unique_ptr<Workbook>> book = Status::NotSupported("Dateityp " + ext);
  // The readers keep within their limits; should memory still run out, the
  // file is refused rather than the program ended.
  try {
    if (ext == ".xlsx") {
      book = ReadXlsx(file);
    } else if (ext == ".xls") {
      book = ReadXls(file);
    } else if (ext == ".dbf") {
      book = ReadDbf(file, oem_text);
    } else if (ext == ".txt") {
      book = ReadTabText(file);
    }
  } catch (const std::bad_alloc&) {
    book = Status::Corruption("Die Datei " + file.string() + " ist beschädigt oder zu groß");
  } catch (const std::length_error&) {
    book = Status::Corruption("Die Datei " + file.string() + " ist beschädigt oder zu groß");
  }
  if (book.ok()) (*book)->name_ = file.filename().string();
  return book;
}

Worksheet* Workbook::Sheet(int number) {
  if (number < 1 || number > sheet_count()) return nullptr;
  return sheets_[static_cast<size_t>(number - 1)].get();
}

int Workbook::StyleIndex(const CellStyle& style) {
  for (size_t i = 0; i < styles_.size(); ++i) {
    if (styles_[i] == style) return static_cast<int>(i);
  }
  styles_.push_back(style);
  return static_cast<int>(styles_.size() - 1);
}

Status Workbook::SaveAs(const std::filesystem::path& file) {
  if (closed_) return Status::InvalidArgument("Arbeitsmappe ist schon gespeichert und geschlossen");
  Status s;
  if (writer_ != nullptr) {
    Worksheet& sheet = *sheets_.front();
    s = sheet.FlushCurrentRow();
    lxw_worksheet* ws = sheet.sink_->ws;
    for (auto& [col, column] : sheet.columns_) {
      if (!column.styled && column.width == 0) continue;
      lxw_format* format = column.styled ? writer_->Format(column.style) : nullptr;
      worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1),
                           column.width > 0 ? column.width : LXW_DEF_COL_WIDTH, format);
    }
    if (sheet.autofilter_ && sheet.last_row_ > 0) {
      worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(sheet.last_row_ - 1),
                           static_cast<lxw_col_t>(sheet.last_col_ - 1));
    }
    if (sheet.frozen_rows_ > 0)
      worksheet_freeze_panes(ws, static_cast<lxw_row_t>(sheet.frozen_rows_), 0);
    if (sheet.landscape_) worksheet_set_landscape(ws);
    if (sheet.protected_) worksheet_protect(ws, nullptr, nullptr);
    lxw_workbook* book = writer_->book;
    writer_->book = nullptr;
    closed_ = true;
    const lxw_error error = workbook_close(book);
    if (s.ok()) s = LxwStatus(error, "Speichern");
    if (s.ok()) s = Replace(temp_file_, file);
    std::error_code ignored;
    std::filesystem::remove(temp_file_, ignored);
    temp_file_.clear();
  } else {
    s = WriteKept(file);
  }
  if (s.ok()) name_ = file.filename().string();
  return s;
}

Status Workbook::WriteKept(const std::filesystem::path& target) {
  std::filesystem::path temp = target;
  temp += ".juvneu";
  Writer writer;
  writer.book = workbook_new(temp.c_str());
  if (writer.book == nullptr) return Status::IoError("Datei nicht anlegbar: " + temp.string());
  Status first;
  for (const std::unique_ptr<Worksheet>& sheet : sheets_) {
    lxw_worksheet* ws = AddSheet(writer.book, sheet->name_);
    if (ws == nullptr) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return Status::IoError("Arbeitsblatt " + sheet->name_ + " nicht anlegbar");
    }
    for (const auto& [row, cells] : sheet->rows_) {
      for (const Worksheet::Cell& cell : cells) {
        if (!cell.filled() && cell.style < 0) continue;
        const int col = cell.col;
        const CellStyle style = sheet->StyleAt(row, col);
        Status s = writer.Write(ws, row, col, cell, writer.Format(style), style);
        if (first.ok() && !s.ok()) first = s;
      }
    }
    for (const auto& [col, column] : sheet->columns_) {
      if (!column.styled && column.width == 0) continue;
      worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1),
                           column.width > 0 ? column.width : LXW_DEF_COL_WIDTH,
                           column.styled ? writer.Format(column.style) : nullptr);
    }
    if (sheet->autofilter_ && sheet->last_row_ > 0) {
      worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(sheet->last_row_ - 1),
                           static_cast<lxw_col_t>(sheet->last_col_ - 1));
    }
    if (sheet->frozen_rows_ > 0)
      worksheet_freeze_panes(ws, static_cast<lxw_row_t>(sheet->frozen_rows_), 0);
    if (sheet->landscape_) worksheet_set_landscape(ws);
    if (sheet->protected_) worksheet_protect(ws, nullptr, nullptr);
  }
  lxw_workbook* book = writer.book;
  writer.book = nullptr;
  Status s = LxwStatus(workbook_close(book), "Speichern");
  if (first.ok()) first = s;
  if (!first.ok()) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return first;
  }
  return Replace(temp, target);
}

}  // namespace plat::office
