#pragma once
// ZQ_UPDATE_RBET01_VGM: adds a share line of the income type "VGM" to every
// general share table (work "0000000") and to every share table of a billed
// participation that has none yet, and lists each line written in the
// export table "C:\temp\ZQ_VGM.dbf".
//
// The first pass walks RBET01 and collects the share tables to complete
// (aTabellen) and the works with more than one billed participation with
// share lines (aMultiBet_Werke); the second pass writes the missing "VGM"
// lines through the write alias RBET01_S, each committed on its own, so a
// second run finds them and writes nothing. Existing "VGM" lines are never
// changed and never enter a computation. A participation that is gone from
// RBET (or no longer billed) when its line is due gets no line, only an
// export row with the note "Beteiligung nicht mehr vorhanden".
//
// Thread safety: UI thread.

#include <string>
#include <unordered_set>
#include <vector>

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

class ZQ__RBET01_VGM_ERG_CLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;

  std::vector<std::string> aMultiBet_Werke;  // works with several billed participations
  std::vector<std::string> aTabellen;        // share-table keys to complete, in order met

  void DivInits() override;
  void Verarbeitung() override;
  // First pass: aTabellen and aMultiBet_Werke from RBET01 and RBET.
  void Tabellen_Sammeln();
  // Second pass: the missing "VGM" lines.
  void Anteile_Schreiben();
  // The "VGM" share of the share table with that key; `cInfo` gets the
  // note of the computation.
  double CalcAnteil(const std::string& cWerkNr, const std::string& cArt, const std::string& cBetNr,
                    const std::string& cZeNr, std::string& cInfo);

 private:
  // One export row for the share table `key`.
  void Zeile(const std::string& key, double nAnteil, const std::string& cInfo);

  std::unordered_set<std::string> tabellen_;  // the keys of aTabellen, for the look-up
  std::unordered_set<std::string> multi_;     // the works of aMultiBet_Werke
};

JobSpec ZqUpdateRbet01VgmSpec();
JobOutcome ZQ_UPDATE_RBET01_VGM();

}  // namespace juv
