#include "util/jobs/quistar_ffm/aufbau_fajour.h"

#include <memory>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kFajour[] = "FAJOUR";
constexpr char kRkund[] = "RKUND";

JobSpec AufbauSpec() {
  JobSpec description;
  description.prompt.lines = {"Aufbau FAJOUR aus TAJOUR/VAJOUR (QS)",
                              "Tonvera=" + PublicVars().Tonvera, "Start?"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  // RKUND is only asked whether an account exists: its first order does.
  description.tables = {
      {.table = "FAJOUR",
       .alias = kFajour,
       .indexes = {"FAJOURK1", "FAJOURK2", "FAJOURK3"},
       .mode = "SHARED",
       .folder = R"(\ABTABR\DATEN\)"},
      {.table = "RKUND", .alias = kRkund, .indexes = {"RKUNDK1"}, .folder = R"(\ALLGEM\DATEN\)"},
      {.table = "TAJOUR",
       .alias = "TAJOUR",
       .indexes = {"TAJOURK1"},
       .folder = R"(\ABTABR\DATEN\)"},
      {.table = "VAJOUR",
       .alias = "VAJOUR",
       .indexes = {"VAJOURK1"},
       .folder = R"(\ALLGEM\DATEN\)"}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = kFajourExport;
  description.report.fields = {{"QUELLE", "C", 6, 0}, {"INFO", "C", 100, 0}};
  description.report.before_tables = true;
  description.counter_labels = {"gelesen", "Fehler", "geschrieben"};
  description.progress_step = 10;
  description.end.lines_after = {"Protokoll öffnen?"};
  description.end.buttons = {{13, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 13;
  return description;
}

plat::Value Field(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> v = area.Get(name);
  return v.ok() ? *v : plat::Value();
}

int FieldWidth(plat::table::WorkArea& area, std::string_view name) {
  const std::optional<int> at = area.FieldPosition(name);
  return at ? area.header().fields[*at - 1].length : 0;
}

class QS__AufbauFAJOUR_Class : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    Journal("TAJOUR");
    Journal("VAJOUR");
  }

 private:
  void Journal(const std::string& source) {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& area = Area(source);
    const int rgnr_width = FieldWidth(Area(kFajour), "RGNR");
    (void)tables.Select(source);
    if (!area.SetOrder(1).ok() || !area.GoTop().ok()) return;
    while (!area.eof()) {
      ++aCounter[0];
      (void)Fortschritt(aCounter[0], xb::Str(aCounter[0], 10));
      Line(source, area, rgnr_width);
      (void)tables.Select(source);
      if (!area.SetOrder(1).ok() || !area.Skip().ok()) break;
    }
  }

  void Line(const std::string& source, plat::table::WorkArea& area, int rgnr_width) {
    const std::string rgnr = Field(area, "RGNR").AsString();
    const std::string text = Field(area, "TEXT").AsString();
    // The export table is read as 1252 text.
    const std::string info = CONV_BEDINGT_TOANSICP(text);
    if (LESEN(kFajour, 1, plat::Value(FajourLine1Key(rgnr, rgnr_width)))) {
      ++aCounter[1];
      ExcelRow({plat::Value(source), plat::Value(info)});
      return;
    }
    (void)plat::table::CurrentTableContext().Select(kFajour);
    writer().Append(kFajour);
    const bool filled =
        writer().Put(kFajour, "RGNR", plat::Value(rgnr)) &&
        writer().Put(kFajour, "LFDNR", plat::Value(1.0)) &&
        writer().Put(kFajour, "ZENR", plat::Value(xb::Left(text, 7))) &&
        writer().Put(kFajour, "RGDAT", Field(area, "RGDAT")) &&
        writer().Put(kFajour, "TEXT", plat::Value(text)) &&
        writer().Put(kFajour, "SUMMEBRUT", plat::Value(Field(area, "BETRAG").AsNumber())) &&
        writer().Put(kFajour, "ABRQUELLE", plat::Value(std::string("X"))) &&
        writer().Put(kFajour, "DRUCKKZ", plat::Value(std::string("2")));
    const bool committed = writer().CommitAndUnlock(kFajour);
    if (!filled || !committed) {
      // The row is appended; what it lacks must not pass unnoticed, nor
      // the run end as finished. The next run goes on from here.
      MELDUNG({.lines = {"Fehler beim Schreiben: FAJOUR", "Beleg: " + xb::Trim(rgnr)},
               .picture = kPictureError});
      JobQuit();
    }
    ++aCounter[2];
    if (!LESEN(kRkund, 1, plat::Value(xb::Left(text, 7)))) {
      ++aCounter[1];
      ExcelRow({plat::Value(source), plat::Value("Konto unbekannt: " + info)});
    }
  }
};

}  // namespace

std::string FajourLine1Key(std::string_view rgnr, int rgnr_width) {
  return xb::PadR(rgnr, rgnr_width) + " 1";
}

JobOutcome QS_AUFBAU_FAJOUR() {
  const JobSpec description = AufbauSpec();
  return RunBatchJob(
      description, [description] { return std::make_unique<QS__AufbauFAJOUR_Class>(description); });
}

}  // namespace juv
