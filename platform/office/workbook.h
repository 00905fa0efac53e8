#pragma once
// The workbook model that stands in for the spreadsheet program: workbooks
// added empty or opened from a file, worksheets by number, cells with typed
// values (text, number, date, logical, empty) and styles, column formats and
// widths, autofit, autofilter, a frozen top row, landscape pages, sheet
// protection, and SaveAs in the .xlsx format.
//
// Two kinds of sheet:
//  - streamed (an added workbook): written row after row. Only the current
//    row is kept; a row is handed to the file writer (libxlsxwriter's
//    constant-memory mode) once a later row is started, so memory stays flat
//    however many rows come. Writing above the current row is refused, and
//    style changes reach the written rows no more (the column's own format,
//    its width and the sheet settings still do);
//  - kept (an opened file): the cells in memory, changed in any order and
//    written at SaveAs.
// Only cells that hold a value or a style of their own take memory, in rows
// that have such a cell: one cell in the last column of a far row costs that
// one cell.
// Texts are code page 1252; the file formats' UTF-8 is converted here.
// A style change on a column or range acts like the spreadsheet program's:
// every existing cell in it takes the changed property, and so does every
// cell written there later.
// Paths are host paths. SaveAs writes a temporary file beside the target and
// renames it over the target.
//
// Thread safety: a Workbook belongs to one thread.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/status.h"
#include "platform/base/value.h"
#include "platform/office/cell_range.h"
#include "platform/office/cell_style.h"

namespace plat::office {

class Workbook;

// What a reader changed or left out, for the caller to log or show.
struct ReadReport {
  int replaced_chars = 0;          // characters outside code page 1252, replaced
  std::vector<std::string> notes;  // one line per sheet with cells read as empty
};

// A change of some style properties, applied to cells, columns or rows.
using StyleEdit = std::function<void(CellStyle&)>;

class Worksheet {
 public:
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;
  ~Worksheet();

  const std::string& name() const { return name_; }
  bool streamed() const { return streamed_; }
  // The used range: the last row and column that hold a value (0 when none).
  int last_row() const { return last_row_; }
  int last_col() const { return last_col_; }

  // The cell's value; nil when empty. A streamed sheet answers nil for rows
  // already written.
  Value Get(int row, int col) const;
  // Sets the value (nil empties the cell). A streamed sheet refuses a row
  // above its current one (NotSupported). Texts longer than a cell holds
  // are cut.
  Status Set(int row, int col, const Value& value);
  // Sets a text; the cell reuses its buffer, so a streamed sheet written
  // row after row allocates nothing per cell.
  Status SetText(int row, int col, std::string_view text);
  // The cell's style (its own, or its column's).
  CellStyle StyleAt(int row, int col) const;

  void EditCells(const CellRange& range, const StyleEdit& edit);
  void EditColumns(int first_col, int last_col, const StyleEdit& edit);
  void EditRow(int row, const StyleEdit& edit);
  void SetColumnWidth(int first_col, int last_col, double width);
  // The width a column was given (0: the default).
  double ColumnWidth(int col) const;

  // Gives every used column the width of its longest text.
  void AutoFit();
  // Filter buttons over the used range.
  void AutoFilter();
  void FreezeRows(int rows);
  void SetLandscape() { landscape_ = true; }
  void Protect() { protected_ = true; }
  bool is_protected() const { return protected_; }

 private:
  friend class Workbook;

  // What a reader changed or left out, for the caller to log or show.
  struct ReadReport {
    int replaced_chars = 0;          // characters outside code page 1252, replaced
    std::vector<std::string> notes;  // one line per sheet with cells read as empty
  };
  struct Cell {
    int col = 0;
    char type = 'U';    // U empty, C text, N number, D date (julian), L logical
    double number = 0;  // N, D, L
    std::string text;   // C; kept as a buffer after a streamed row was written
    int style = -1;     // index into the workbook's own styles; -1: the column's
    bool filled() const { return type != 'U'; }
    Value ToValue() const;
  };
  struct Column {
    CellStyle style;
    double width = 0;
    bool styled = false;     // the column has a style of its own
    size_t max_chars = 0;    // longest text seen (autofit)
    void* format = nullptr;  // the writer's format for cells of this column
  };
  struct Sink;  // the file writer of a streamed sheet

  Worksheet(Workbook& book, std::string name, bool streamed);
  Column& ColumnAt(int col);
  const Column* FindColumn(int col) const;
  Cell* FindCell(int row, int col);
  const Cell* FindCell(int row, int col) const;
  void EditCell(int row, int col, const StyleEdit& edit);
  Cell* Slot(int row, int col, Status* status);
  // A row's cells, ordered by column.
  using Row = std::vector<Cell>;
  static Cell* CellIn(Row& row, int col, bool create);
  static const Cell* CellIn(const Row& row, int col);
  Row* RowAt(int row, bool create);
  void Filled(int row, int col, const Cell& cell);
  Status FlushCurrentRow();

  Workbook& book_;
  std::string name_;
  bool streamed_;
  // Kept: the rows with a cell, by number. Streamed: only the current row
  // current_row_, whose cells stay as buffers for the next row.
  std::map<int, Row> rows_;
  int current_row_ = 0;
  std::map<int, Column> columns_;
  int last_row_ = 0;
  int last_col_ = 0;
  bool autofilter_ = false;
  int frozen_rows_ = 0;
  bool landscape_ = false;
  bool protected_ = false;
  std::unique_ptr<Sink> sink_;
};

class Workbook {
 public:
  struct Writer;  // the file writer (libxlsxwriter)

  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A new workbook of one streamed sheet "Tabelle1"; its rows go to a
  // temporary file in `temp_folder` until SaveAs.
  static Result<std::unique_ptr<Workbook>> Add(const std::filesystem::path& temp_folder);
  // Opens .xlsx, .xls, .dbf (row 1 the field names, deleted records left
  // out; `oem_text` converts the table's texts from code page 858) or .txt
  // (lines split at TAB, numbers and dates read in German form); the sheets
  // are kept. NotFound for a missing file, NotSupported for another kind,
  // Corruption for a file that cannot be read.
  static Result<std::unique_ptr<Workbook>> Open(const std::filesystem::path& file,
                                                bool oem_text = false);
  // An empty workbook of kept sheets, for readers that fill it.
  static std::unique_ptr<Workbook> Kept(const std::vector<std::string>& sheet_names);

  int sheet_count() const { return static_cast<int>(sheets_.size()); }
  // Sheet `number` from 1; nullptr when there is none.
  Worksheet* Sheet(int number);
  Worksheet* ActiveSheet() { return Sheet(1); }

  // Writes the workbook as .xlsx to `file` (used as given, whatever its
  // extension). A streamed workbook can be saved once; afterwards it is
  // closed (FailedPrecondition as InvalidArgument).
  Status SaveAs(const std::filesystem::path& file);
  // The file name of the last save or of the opened file, without folder.
  const std::string& Name() const { return name_; }

  const ReadReport& read_report() const { return read_report_; }
  ReadReport& mutable_read_report() { return read_report_; }

  // Internal: the cells' own styles, kept once each.
  int StyleIndex(const CellStyle& style);
  const CellStyle& StyleOf(int index) const { return styles_[index]; }

 private:
  Workbook() = default;
  Status WriteKept(const std::filesystem::path& target);

  std::vector<std::unique_ptr<Worksheet>> sheets_;
  std::vector<CellStyle> styles_;  // cells' own styles, by index
  std::string name_;
  ReadReport read_report_;
  std::filesystem::path temp_file_;  // a streamed workbook's file until SaveAs
  bool closed_ = false;
  std::unique_ptr<Writer> writer_;
  friend class Worksheet;
};

// Days since 30.12.1899 as the file format counts them.
double DateToSerial(Date date);
Date SerialToDate(double serial);

}  // namespace plat::office
