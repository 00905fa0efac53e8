#pragma once
// SMAT01_IMPORT_ZINFONIA_IDS: stores the Zinfonia work identifiers of the
// tab-separated list "\temp\BrelvanZinfoniaIDs.txt" under the data root in
// ZINF_WRKID of the works in SMAT01; work numbers that are not in SMAT01
// are listed in the report "C:\Temp\Import_Zinfonia_WORKIDs.txt".
//
// The list is checked whole before any work is written: a missing or empty
// file, a wrong header (line 1 "TonveraID", "ZinfoniaID"), a data line whose
// work number is not seven digits or whose identifier does not fit
// ZINF_WRKID (too long, or holding a control character) refuses it with the
// file and the line, and SMAT01 keeps every byte. Empty lines are skipped;
// columns behind the second are ignored.
//
// Thread safety: UI thread.

#include <string>
#include <string_view>
#include <vector>

#include "framework/util/text_file.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

class UTEMO_IMPORT_ZINFONIA_IDS : public BatchJob {
 public:
  // `lines`: the list, the header first.
  UTEMO_IMPORT_ZINFONIA_IDS(JobSpec description, std::string quelle, ImportFile lines);

  // Header check, the check of every data line, then the import. False
  // when the list was refused (nothing written); a wrong header ends the
  // program.
  void Verarbeitung() override;
  bool refused() const { return refused_; }

 private:
  // "" when a data line with these fields may be imported, else why not.
  std::string Pruefen(const std::vector<std::string>& felder, size_t max_id) const;
  void Importieren(const std::string& werknr, const std::string& id);
  void Ablehnen(const std::string& grund, size_t zeile);

  std::string quelle_;
  ImportFile lines_;
  bool refused_ = false;
};

// The first two TAB-separated fields of a line (missing ones empty).
std::vector<std::string> ZinfoniaFelder(std::string_view line);

JobSpec ImportZinfoniaIdsSpec();
JobOutcome SMAT01_IMPORT_ZINFONIA_IDS();

}  // namespace juv
