#include "util/jobs/standard/rbet01_ergaenzung.h"

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/batch/batch_job.h"
#include "util/jobs/standard/vgm_common.h"

namespace juv {
namespace {

using plat::table::WorkArea;

constexpr char kQuelle[] = "XT3";
constexpr char kZiel[] = "XT4";
constexpr char kWalk[] = "RBET01";
constexpr char kWrite[] = "RBET01_S";
constexpr char kRechtDaten[] = R"(\ABTRECHT\DATEN\)";

enum Rbet01ErgaenzungCounter { kGelesen, kIgnoriert, kGeschrieben };

JobSpec ErgaenzungSpec() {
  JobSpec description;
  description.tables = {{.table = "STEXTE",
                         .alias = "STEXTE",
                         .indexes = {"STEXTEK1"},
                         .folder = R"(\ALLGEM\DATEN\)"},
                        {.table = "RBET01",
                         .alias = kWalk,
                         .indexes = vgm::IndexFiles("RBET01", 1),
                         .folder = kRechtDaten},
                        // Every order the installation keeps on RBET01 must learn the new rows.
                        {.table = "RBET01",
                         .alias = kWrite,
                         .indexes = vgm::IndexFiles("RBET01", 1),
                         .mode = "SHARED",
                         .folder = kRechtDaten}};
  description.report.kind = JobReport::Kind::kNone;
  description.counter_labels = {"gelesen", "ignoriert", "geschrieben"};
  return description;
}

std::string Rbet01ErgaenzungText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

class STD__RBET01_ERG_CLASS : public BatchJob {
 public:
  using BatchJob::BatchJob;

  // False when the target income type is missing; nothing is written then.
  [[nodiscard]] bool ZielVorhanden() {
    return LESEN("STEXTE", 1, plat::Value(std::string("EIN") + kZiel));
  }

  void Verarbeitung() override {
    WorkArea& walk = Area(kWalk);
    const uint32_t count = walk.RecordCount().value_or(0);
    (void)plat::table::CurrentTableContext().Select(kWalk);
    if (!walk.SetOrder(1).ok() || !walk.GoTop().ok()) return;
    while (!walk.eof()) {
      // Rows this run appended are no source rows and were not there to read.
      if (walk.recno() <= count) Zeile(walk, count);
      (void)plat::table::CurrentTableContext().Select(kWalk);
      if (!walk.SetOrder(1).ok() || !walk.Skip().ok()) break;
    }
  }

 private:
  void Zeile(WorkArea& walk, uint32_t count) {
    ++aCounter[kGelesen];
    if (aCounter[kGelesen] % 100 == 0) {
      Ampel("ROT", std::to_string(aCounter[kGelesen]) + "/" +
                       std::to_string(aCounter[kGeschrieben]) + "/" + std::to_string(count));
    }
    if (Rbet01ErgaenzungText(walk, "EINART") != kQuelle) return;
    const std::string key =
        Rbet01ErgaenzungText(walk, "WERKNR") + Rbet01ErgaenzungText(walk, "ART") +
        Rbet01ErgaenzungText(walk, "BETNR") + Rbet01ErgaenzungText(walk, "ZENR");
    if (LESEN(kWrite, 1, plat::Value(key + kZiel))) {
      ++aCounter[kIgnoriert];
      return;
    }
    writer().Append(kWrite);
    const plat::Value today(plat::os::Today());
    bool ok = true;
    for (const char* field : {"WERKNR", "ART", "BETNR", "ZENR", "ANTEIL", "NETMIND", "SALDOVERR"}) {
      plat::Result<plat::Value> v = walk.Get(field);
      ok = ok && v.ok() && writer().Put(kWrite, field, *v);
    }
    ok = ok && writer().Put(kWrite, "EINART", plat::Value(std::string(kZiel)));
    ok = ok && writer().Put(kWrite, "ANL_DAT", today) && writer().Put(kWrite, "AEND_DAT", today);
    if (!writer().CommitAndUnlock(kWrite) || !ok) {
      // A row the table refused stays as far as it was written; the run
      // cannot go on without losing track of what it wrote.
      MELDUNG({.lines = {"Fehler beim Schreiben in RBET01_S!", key + kZiel, "Abbruch!"},
               .picture = kPictureError});
      JobQuit();
    }
    ++aCounter[kGeschrieben];
  }
};

}  // namespace

JobOutcome STD_RBET01_ERGAENZUNG() {
  ClearJobOutcome();
  if (MELDUNG({.lines = {"Beteiligungstabellen ergänzen:",
                         std::string("Anteil von ") + kQuelle + " nach " + kZiel + " übertragen.",
                         "ggf. bereits eingetragene Anteile werden NICHT überschrieben!", "Start?"},
               .buttons = {{10, "~Ja"}, {27, "~Nein"}},
               .picture = kPictureQuestion}) != 10) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  Ampel("ROT", "Erzeuge Fenster...");
  try {
    STD__RBET01_ERG_CLASS job(ErgaenzungSpec());
    job.Dateien_Oeffnen();
    job.DivInits();
    if (!job.ZielVorhanden()) {
      MELDUNG({.lines = {std::string("Zieleinname-Art nicht angelegt: ") + kZiel, "Abbruch!"},
               .picture = kPictureError});
      Ampel("GRÜN");
      job.Dateien_Schliessen();
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    job.Verarbeitung();
    job.Dateien_Schliessen();
    MELDUNG({.lines = {"Ende der Verarbeitung", job.CounterLine(kGelesen),
                       job.CounterLine(kIgnoriert), job.CounterLine(kGeschrieben)},
             .picture = kPictureQuestion});
    Ampel("GRÜN");
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  NoteJobOutcome(JobOutcome::kDoneReal);
  return JobOutcome::kDoneReal;
}

}  // namespace juv
