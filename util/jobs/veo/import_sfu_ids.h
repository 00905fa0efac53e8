#pragma once
// VEO_IMPORT_SFU_IDS: takes the soundfile identifiers GEMA reports in
// <root>\temp\import_SoundfileIDs\SFAALL.dbf into the tracks of TARCE2.
// Every record not yet marked in UPDATED_JN is matched to its track
// (TARCE2_Gefunden, through the catalogue rules of sf_katalogregeln.h);
// an allowed track gets name, identifier, state "6", upload date and a note,
// and the record is marked "J" so that a later run lists it as done. Report:
// C:\Temp\VEO_Import_SoundfileIDs.txt, ending with the title deviations,
// the counters and fixed hints.
//
// The real run needs the service confirmation. A rule file of the
// installation that does not parse stops the job before anything is
// opened; an SFAALL lacking a field the job uses is refused before any
// track is touched.
//
// Thread safety: UI thread.

#include <array>
#include <string>
#include <vector>

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/veo/sf_katalogregeln.h"

namespace juv {

class Utemp_SFU_ID_Status_DummyClass : public BatchJob {
 public:
  Utemp_SFU_ID_Status_DummyClass(JobSpec description, std::vector<veo::CatalogRule> rules);

  // {track label, normalised GEMA title, normalised track title}
  std::vector<std::array<std::string, 3>> aTitelCheck;

  void DivInits() override;
  void Verarbeitung() override;
  void Datenimport();
  // Decides whether the current SFAALL record's identifier may go into a
  // track; true leaves TARCE2 on that track. `info` is emptied first and
  // then explains every refusal.
  // REQUIRES: SFAALL and TARCE2 open (TARCE2 with its first six indexes).
  [[nodiscard]] bool TARCE2_Gefunden(std::string& info);

 private:
  void Schreiben(const std::string& text);
  void Abschluss();
  void TrackSchreiben();
  // Writes the current record of `alias` and gives up its lock; other
  // workstations see it at once. The disk flush waits for Festschreiben.
  [[nodiscard]] bool Schreiben_Frei(const char* alias);
  // Flushes TARCE2 and SFAALL to disk: every kFestschreibenAlle records
  // and at the end. A killed run loses nothing (each record is in the file
  // once unlocked); a power loss costs at most the records since the last
  // flush, which the next run finds unmarked or already holding their
  // identifier.
  void Festschreiben();
  static constexpr long kFestschreibenAlle = 5000;

  std::vector<veo::CatalogRule> rules_;
};

JobSpec VeoImportSfuIdsSpec();
// The rules of the installation's file, or the built-in ones when there is
// none; nullopt (after the message naming file and line) when a line does
// not parse.
std::optional<std::vector<veo::CatalogRule>> VeoKatalogregeln();
JobOutcome VEO_IMPORT_SFU_IDS();

}  // namespace juv
