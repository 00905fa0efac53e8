#include "util/jobs/standard/tumsa2_split.h"

#include <cstdio>
#include <optional>
#include <string>

#include "framework/access/table_open.h"
#include "framework/access/window_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr char kTumsa2SplitRow[] = "ZM_TUMSA2_Split";
constexpr char kAlias[] = "TUMSA2";
constexpr char kVorher[] = "0000352";
constexpr char kNachher[] = "0000353";
constexpr char kTumsa2SplitPlatzhalter[] = "*****";
constexpr char kTestlaufZeile[] = "*** TESTLAUF - es wurde nichts geändert! ***";

std::string Nummer(double n) { return xb::Transform(plat::Value(n), "@E 9,999,999"); }

std::string Tumsa2SplitText(WorkArea& area, const char* field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

JobSpec SplitSpec(uint32_t von, uint32_t bis) {
  JobSpec description;
  description.prompt.lines = {
      "Split Auftrag 352:", "Satznummern: " + Nummer(von) + " bis " + Nummer(bis),
      "Tonvera= " + PublicVars().Tonvera, "Start (Abbruch mit Esc)"};
  description.prompt.buttons = {{10, "~Test"}, {13, "~Start"}};
  description.prompt.test_key = 10;
  description.prompt.real_key = 13;
  description.prompt.light_first = false;
  description.service = ServiceConfirmation::kEchtlauf;
  description.service_lines = {"Split Auftrag 352:"};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = R"(C:\Temp\ZM_TUMSA2_Auftrag_352.txt)";
  description.report.title = "Split Abrechnung 352  ";
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.counter_labels = {"geprüft ", "Updates ", "Fehler  "};
  return description;
}

// The split's job object; the registry row's table, opened before it, is
// closed when it goes.
class ZM_TUMSA2_AUFTRAG_352 : public BatchJob {
 public:
  // True when a write or commit of the table was refused.
  bool write_failed() const { return write_failed_; }

  ZM_TUMSA2_AUFTRAG_352(JobSpec description, uint32_t von, uint32_t bis)
      : BatchJob(std::move(description)), von_(von), bis_(bis) {}
  ~ZM_TUMSA2_AUFTRAG_352() override { JUV_CLOSE(kTumsa2SplitRow); }

  void Verarbeitung() override {
    if (lTestlauf) Protokoll("WRITE", kTestlaufZeile);
    WorkArea& tumsa2 = Area(kAlias);
    (void)plat::table::CurrentTableContext().Select(kAlias);
    long position = 1;
    for (uint64_t n = von_; n <= bis_; ++n) {
      const auto recno = static_cast<uint32_t>(n);
      // A number past the end leaves the area at its end, where the
      // fields read blank; a deleted record is visited like any other.
      // Moving writes the record before: a refused write stops here.
      if (!tumsa2.Goto(recno).ok()) {
        WriteFailed(recno);
        return;
      }
      ++aCounter[0];
      const std::string nr = Tumsa2SplitText(tumsa2, "ABRECH_NR");
      const std::string pos = Tumsa2SplitText(tumsa2, "ABRECH_POS");
      if (!tumsa2.eof() && nr == kVorher && pos == kTumsa2SplitPlatzhalter) {
        ++aCounter[1];
        char digits[24];
        std::snprintf(digits, sizeof digits, "%05ld", position);
        if (!writer().Put(kAlias, "ABRECH_NR", plat::Value(kNachher)) ||
            !writer().Put(kAlias, "ABRECH_POS", plat::Value(std::string(digits)))) {
          WriteFailed(recno);
          return;
        }
        ++position;
        if (position % 1000 == 0) {
          if (!writer().CommitAndUnlock(kAlias)) {
            WriteFailed(recno);
            return;
          }
          Ampel("ROT", Nummer(position));
        }
      } else {
        ++aCounter[2];
        Protokoll("WRITE", CONV_BEDINGT_TOANSICP(Tumsa2SplitText(tumsa2, "TT_BESTNR")) +
                               " *** FEHLER *** Satznummer: " + Nummer(recno) + " " +
                               CONV_BEDINGT_TOANSICP(nr) + "." + CONV_BEDINGT_TOANSICP(pos));
      }
    }
    if (!writer().CommitAndUnlock(kAlias)) WriteFailed(bis_);
  }

 private:
  // A refused write or commit ends the pass: the records before stay
  // moved, the report says where it stopped.
  void WriteFailed(uint32_t recno) {
    write_failed_ = true;
    MELDUNG(
        {.lines = {"Fehler beim Schreiben in TUMSA2!", "Satznummer: " + Nummer(recno), "Abbruch!"},
         .picture = kPictureError});
    Protokoll("WRITE", "*** ABBRUCH *** Schreibfehler bei Satznummer: " + Nummer(recno));
  }

  uint32_t von_;
  uint32_t bis_;
  bool write_failed_ = false;
};

}  // namespace

JobOutcome ZM_TUMSA2_SPLIT(uint32_t von, uint32_t bis) {
  ClearJobOutcome();
  const JobSpec description = SplitSpec(von, bis);
  const int key = MELDUNG({.lines = description.prompt.lines,
                           .buttons = description.prompt.buttons,
                           .picture = kPictureQuestion});
  std::optional<bool> test_run = TestRunOfKey(description, key);
  if (test_run && !*test_run && !AskServiceConfirmation(description)) test_run.reset();
  if (!test_run) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  Ampel("ROT", "Erzeuge Fenster...");
  if (!FindWindow(kTumsa2SplitRow)) {
    MELDUNG({.lines = {"Fenster " + std::string(kTumsa2SplitRow) + " ist noch nicht definiert!"},
             .picture = kPictureError});
  }
  if (!OEFFNEN(kTumsa2SplitRow)) {
    MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster 'ZM_TUMSA2_SPLIT'",
                       "ist gescheitert!", "Bitte versuchen Sie es später noch einmal!"},
             .picture = kPictureError});
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kFailed);
    return JobOutcome::kFailed;
  }
  try {
    Ampel("ROT", "Erzeuge Fenster...");
    // The job object closes the table when it goes, after the end message.
    ZM_TUMSA2_AUFTRAG_352 job(description, von, bis);
    job.DivInits();
    job.lTestlauf = *test_run;
    job.Protokoll("CREATE");
    job.Verarbeitung();
    for (size_t i = 0; i < description.counter_labels.size(); ++i) {
      job.Protokoll("WRITE", job.CounterLine(i));
    }
    job.Protokoll("CLOSE");
    if (job.report_failed()) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    MELDUNG({.lines = {"Ende der Verarbeitung", "Protokolldatei:", job.cZielDateiName}});
    Ampel("GRÜN");
    if (job.write_failed()) {
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  const JobOutcome outcome = *test_run ? JobOutcome::kDoneTest : JobOutcome::kDoneReal;
  NoteJobOutcome(outcome);
  return outcome;
}

}  // namespace juv
