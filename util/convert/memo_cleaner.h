#pragma once
// The memo soft-line-break cleaner: removes the soft line breaks (byte 236
// followed by a line feed) from every memo field of every registered table
// and trims the memo texts, reporting each change in
// "C:\TEMP\Kill_CHR236.TXT" (owner-only: it holds memo texts).
//
// Tables are opened shared; each changed record is locked through
// SATZSPERRE, read again under the lock, written, committed and unlocked at
// once, so other workstations wait for no more than one record and read the
// cleaned memo straight away. A record that stays locked and is given up
// with "~Abbruch" keeps its memo and is reported as such.
//
// Thread safety: the UI thread, on its own work areas.

#include <optional>
#include <string>
#include <string_view>

#include "util/batch/report_file.h"
#include "util/convert/convert_run.h"

namespace juv::convert {

inline constexpr char kKillChr236Report[] = R"(C:\TEMP\Kill_CHR236.TXT)";

// The cleaned memo: trimmed of blanks, then " " 236 10, 236 10 " " and
// 236 10 each replaced by one blank.
std::string CleanMemoValue(std::string_view stored);

// " Satz Nr.: <n> " centred in 60 characters of "-".
std::string RecordHeaderLine(unsigned long recno);

// The report of one run: made anew at the start, closed at the end.
class MemoCleanReport {
 public:
  // Protokoll("CREATE"): an old report is deleted (retry question), a new
  // one made; a failure ends the program after its message.
  explicit MemoCleanReport(std::string path = kKillChr236Report);
  ~MemoCleanReport() = default;
  void Write(std::string_view line);
  // Protokoll("CLOSE"); a failed write is reported here.
  void Close();

 private:
  std::string path_;
  std::optional<ReportFile> file_;
};

// CHR236_in_DBF_Loeschen: cleans one table. True when it was cleaned or
// left out (PKUND), false after a message when its file is missing or
// cannot be opened.
bool CleanMemoTable(const std::string& table, int position, MemoCleanReport& report,
                    ConvertState& state, const ConvertDisplay& display);

// CHR236_Loeschen: the run over every registered table with its report.
RunCounts CHR236_Loeschen(ConvertState& state, const ConvertDisplay& display);

}  // namespace juv::convert
