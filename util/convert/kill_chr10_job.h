#pragma once
// The line-feed cleaner of title fields: every line feed (byte 10) in
// IN_TITEL1 and IN_TITEL2 of TUMSA2 and in TT_TITEL and TT_KURZ of TRECOD
// becomes one blank; carriage returns and everything else stay. Both tables
// are opened EXCLUSIVE for the run; every change is reported in
// "C:\Temp\UKILL_CHR10.txt" with the record's first-index key ("Satz " and
// the record number for a table without index).
//
// A batch job (util/batch): the start prompt is the service gate (only the
// special-functions key starts it), there is no test run.
//
// Thread safety: the UI thread.

#include <string>
#include <vector>

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv::convert {

inline constexpr char kKillChr10Report[] = R"(C:\Temp\UKILL_CHR10.txt)";

struct Chr10Entry {
  std::string table;  // also its alias
  std::vector<std::string> fields;
};

JobSpec KillChr10Spec();

class U_Kill_Chr10_Class : public BatchJob {
 public:
  U_Kill_Chr10_Class();
  ~U_Kill_Chr10_Class() override;

  // Opens both tables EXCLUSIVE; a refusal ends the program after its message.
  void Tabellen_Oeffnen();
  void Verarbeitung() override;

  std::vector<Chr10Entry> aDateien;

 private:
  std::vector<std::string> opened_;
};

// The job function of the menu item "~7 !! Individuell: CHR(10) aus Chars entfernen".
JobOutcome U_KILL_CHR10_INCHARS();

}  // namespace juv::convert
