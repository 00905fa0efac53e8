#include "util/jobs/standard/ttr_verdicht_check.h"

#include <algorithm>
#include <memory>
#include <set>

#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr char kRow[] = "ZM_Check_TTR_Verdicht";

std::string TtrVerdichtCheckText(WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

bool Seek(WorkArea& area, const std::string& key) {
  if (!area.SetOrder(1).ok()) return false;
  plat::Result<bool> found = area.Seek(plat::Value(key), {.soft = false});
  return found.ok() && *found;
}

JobSpec CheckSpec() {
  JobSpec description;
  description.prompt.lines = {"Prüfung Tonträgerstamm auf ungültige und", "Mehrfach-Verdichtungen.",
                              "Tonvera= " + PublicVars().Tonvera, "Start (Abbruch mit Esc)"};
  description.prompt.real_key = 13;
  description.report.kind = JobReport::Kind::kText;
  description.report.path = R"(C:\Temp\ZM_TTR_VerdichtungsCheck.txt)";
  description.report.title = "Prüfung Tonträger auf ungültige und Mehrfachverdichtungen  ";
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.counter_labels = {"Tonträger geprüft     ", "falsche Verdichtungen ",
                                "Mehrfach-Verdichtungen"};
  description.end.lines_before = {"Ende der Verarbeitung"};
  description.end.with_counters = false;
  description.end.lines_after = {"Protokolldatei:", description.report.path};
  return description;
}

class CheckJob : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    if (!OEFFNEN(kRow)) {
      MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster 'ZM_CHECK_TTR_VERDICHT'",
                         "ist gescheitert!", "Bitte versuchen Sie es später noch einmal!"},
               .picture = kPictureError});
      Protokoll("WRITE", "Abbruch: Tabellen nicht geöffnet.");
      NoteFailed();  // OEFFNEN has logged why
      return;
    }
    struct Close {
      ~Close() { JUV_CLOSE(kRow); }
    } close;
    WorkArea& scan = Area("TRECOD_S");
    WorkArea& trecod = Area("TRECOD");
    WorkArea& ttrack = Area("TTRACK");
    if (!scan.SetOrder(1).ok() || !scan.GoTop().ok()) return;
    while (!scan.eof()) {
      ++aCounter[0];
      const std::string bestnr = TtrVerdichtCheckText(scan, "TT_BESTNR");
      (void)Fortschritt(aCounter[0], xb::AllTrim(bestnr) + " " + std::to_string(aCounter[0]));
      if (!xb::AllTrim(TtrVerdichtCheckText(scan, "VERDICHT")).empty())
        Check(bestnr, trecod, ttrack);
      if (!scan.Skip().ok()) break;
    }
  }

 private:
  std::vector<std::string> Tracks(WorkArea& ttrack, const std::string& bestnr) {
    std::vector<std::string> tracks;
    if (Seek(ttrack, bestnr)) {
      while (!ttrack.eof() && TtrVerdichtCheckText(ttrack, "TT_BESTNR") == bestnr) {
        tracks.push_back(TtrVerdichtCheckText(ttrack, "TT_PRODNR"));
        if (!ttrack.Skip().ok()) break;
      }
    }
    std::sort(tracks.begin(), tracks.end());
    return tracks;
  }

  void Check(const std::string& bestnr, WorkArea& trecod, WorkArea& ttrack) {
    const std::vector<std::string> own = Tracks(ttrack, bestnr);
    const TtrChain chain = Get_Final_BestNr(trecod, bestnr);
    if (chain.ring) {
      Protokoll("WRITE", bestnr + " *** FEHLER *** Zyklische Verdichtung: " + bestnr);
      ++aCounter[1];
      return;
    }
    if (chain.steps > 1) {
      Protokoll("WRITE",
                bestnr + " *** WARNUNG *** Kettenverdichtung: " + std::to_string(chain.steps));
      ++aCounter[2];
    }
    if (!Seek(trecod, chain.final_nr)) {
      Protokoll("WRITE",
                bestnr + " *** FEHLER *** Verdichtungsnummer unbekannt: " + chain.final_nr);
      return;
    }
    const std::vector<std::string> target = Tracks(ttrack, chain.final_nr);
    if (own == target) return;
    Protokoll("WRITE", bestnr + " *** FEHLER *** Verdichtung auf andere Titel");
    std::string line = std::string(31, ' ') + bestnr + ":";
    for (const std::string& t : own) line += " " + t;
    Protokoll("WRITE", line);
    line = std::string(31, ' ') + chain.final_nr + ":";
    for (const std::string& t : target) line += " " + t;
    Protokoll("WRITE", line);
    ++aCounter[1];
  }
};

}  // namespace

TtrChain Get_Final_BestNr(WorkArea& trecod, const std::string& bestnr) {
  TtrChain chain;
  if (!Seek(trecod, bestnr)) {
    MsgBox("Programmfehler 1 ");
    return chain;
  }
  std::set<std::string> visited = {bestnr};
  std::string next = TtrVerdichtCheckText(trecod, "VERDICHT");
  if (!Seek(trecod, next)) {
    MsgBox("Programmfehler 2 ");
    return chain;
  }
  chain.steps = 1;
  chain.final_nr = TtrVerdichtCheckText(trecod, "TT_BESTNR");
  // The visited carriers end a ring; a chain has no more distinct carriers
  // than the table has records.
  while (true) {
    if (!visited.insert(chain.final_nr).second) {
      chain.ring = true;
      return chain;
    }
    next = TtrVerdichtCheckText(trecod, "VERDICHT");
    if (xb::AllTrim(next).empty()) return chain;
    ++chain.steps;
    chain.final_nr = next;
    if (!Seek(trecod, next)) return chain;
  }
}

JobOutcome ZM_CHECK_TTR_VERDICHT() {
  const JobSpec description = CheckSpec();
  return RunBatchJob(description,
                     [description] { return std::make_unique<CheckJob>(description); });
}

}  // namespace juv
