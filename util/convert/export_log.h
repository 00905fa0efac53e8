#pragma once
// The log of a text-export run: every value that the table text files do
// not carry unchanged (table_text_format.h: LostValue), one line each with
// table, record number, field and reason, then a count per table and field.
// Tab-separated text in code page 1252, lines ending with CR LF:
//   Tabelle<TAB>Satz<TAB>Feld<TAB>Abweichung
//   VARTIK<TAB>17<TAB>TITEL<TAB>Zeichen fehlt in der Ziel-Codepage
//   VARTIK<TAB>gesamt<TAB>TITEL<TAB>75
//   Werte nicht unverändert exportiert: 75
// A field name the file holds otherwise has a line with "Kopf" for the
// record. A value the file leaves out (memo with 0x1A, a record too long
// for a line) is noted as data left out (framework/base/left_out.h), so
// the run does not end as a clean one. A table whose export failed ends
// with a line saying so, and its values are not counted.
//
// The log is written owner-only under a temporary name beside its own and
// renamed over the old log by Close(); a run that ends before leaves the
// old log and no temporary file.
//
// Thread safety: one thread.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/os_status.h"
#include "util/batch/report_file.h"
#include "util/convert/convert_run.h"
#include "util/convert/table_text_format.h"

namespace juv::convert {

inline constexpr char kExportLogName[] = "__TXT_Export.LOG";

class ExportLog {
 public:
  // The log `path` (system path); nothing is written before the first value
  // or Close().
  explicit ExportLog(std::string path);
  ExportLog(const ExportLog&) = delete;
  ExportLog& operator=(const ExportLog&) = delete;

  const std::string& path() const { return path_; }

  // The lost values of record `record` of `table`; `fields` as the record
  // line was made with.
  void Record(std::string_view table, uint32_t record, const std::vector<TextField>& fields,
              const std::vector<LostValue>& lost);
  // A field whose name the file holds otherwise, with the reason.
  void Renamed(std::string_view table, std::string_view field, std::string_view reason);
  // Something of the table the file does not carry as stored that is no
  // field's value (`record` a number or "Kopf"), counted under `item`;
  // `left_out`: data the file lacks.
  void Note(std::string_view table, std::string_view record, std::string_view item,
            std::string_view reason, bool left_out);
  // Ends the table: its counts per field, and into count() when `written`.
  void EndTable(std::string_view table, bool written);

  // Values (and names) of the tables written so far.
  long count() const { return count_; }
  // Of these, the values left out of the files.
  long left_out() const { return left_out_; }

  // Writes the last line and puts the log in place: the first failure of
  // any write, the close or the rename.
  [[nodiscard]] plat::os::OsStatus Close();

 private:
  void Line(const std::string& text);
  void Flush();

  std::string path_;
  TemporaryFiles temporary_;
  ReportFile file_;
  std::string buffer_;  // lines not yet handed to file_
  plat::os::OsStatus status_;
  bool started_ = false;
  long count_ = 0;
  long left_out_ = 0;
  long table_left_out_ = 0;  // of the table in work
  std::map<std::string, long> table_counts_;  // field -> values of the table in work
};

}  // namespace juv::convert
