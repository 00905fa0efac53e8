#pragma once
// The report files of the service jobs: a title line, a rule of "-", the
// job's lines one per "WRITE" and, at "CLOSE", a closing rule and the end
// line "- Verarbeitung Ende <date> <time> - " without a line end. Five
// classes, one per report, differ only in their description (file name,
// title, rule width, conversion of title and lines, closing block); the
// file itself is the job core's ReportFile (owner-only, no link followed).
//
// An existing file is replaced only after the question "Achtung! ..."; a
// refusal, a file that cannot be deleted or created ends the program
// through APPQUIT (JobQuit). A failed write is noticed at "CLOSE": the
// message "Fehler beim Schreiben der Datei:" and failed() afterwards.
//
// Thread safety: UI thread; one object per job run.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"
#include "util/batch/report_file.h"

namespace juv {

// How a text reaches the file.
enum class ReportConversion {
  kNone,         // as it came
  kConditional,  // CONV_BEDINGT_TOANSICP: OEM to ANSI only for OEM tables
  kOemToAnsi,    // always from OEM to ANSI
};

struct ServiceReportDescription {
  std::string file;             // "C:\Temp\<name>.txt"
  std::string title;            // the fixed words, date and time follow
  bool program_name = true;     // PRN in front of the converted title
  bool title_line_end = false;  // the title text itself ends with CR LF
  bool date_argument = false;   // the title shows the CREATE date, not today
  // The title is the program's own text (1252 already) and is never
  // converted: an OEM conversion would garble its umlauts.
  ReportConversion line_conversion = ReportConversion::kConditional;
  int rule_width = 60;  // 0: no title rule
  bool closing = true;  // closing rule and end line at "CLOSE"
};

class ServiceReport {
 public:
  explicit ServiceReport(ServiceReportDescription description)
      : description_(std::move(description)) {}
  // Closes a file still open (a run that ended on the way keeps its lines).
  ~ServiceReport();
  ServiceReport(const ServiceReport&) = delete;
  ServiceReport& operator=(const ServiceReport&) = delete;

  int nCSV_Handle = -1;
  std::string cZielDateiName;

  // "CREATE" (with `date` for the classes whose title shows it), "WRITE"
  // with the line, "CLOSE"; any other action does nothing.
  void Protokoll(std::string_view action, std::string_view text = {},
                 std::optional<plat::Date> date = std::nullopt);

  // "WRITE" of a line that is the program's own text (1252 already), such
  // as a counter line: never converted, as the title. A job converts the
  // table text it puts into such a line itself.
  void WriteOwnLine(std::string_view text);

  // True when a write failed (told at "CLOSE").
  bool failed() const { return failed_; }
  const ServiceReportDescription& description() const { return description_; }

 private:
  void Create(std::optional<plat::Date> date);
  void Close();
  std::string Convert(std::string_view text, ReportConversion conversion) const;

  ServiceReportDescription description_;
  std::optional<ReportFile> file_;
  bool failed_ = false;
};

// The five members of the family.
class UTEMP_DUMMY_2_CLASS : public ServiceReport {
 public:
  UTEMP_DUMMY_2_CLASS();
};
class H_REBT_BETEILVL_CLASS : public ServiceReport {
 public:
  H_REBT_BETEILVL_CLASS();
};
class BREL_SMAT_01_BT_KORR_CLASS : public ServiceReport {
 public:
  BREL_SMAT_01_BT_KORR_CLASS();
};
class UTEMP_DUMMYCLASS : public ServiceReport {
 public:
  UTEMP_DUMMYCLASS();
};
class UTEMP_DUMMY_MAILVERSAND_CLASS : public ServiceReport {
 public:
  UTEMP_DUMMY_MAILVERSAND_CLASS();
};

}  // namespace juv
