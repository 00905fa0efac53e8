#include "util/jobs/quistar_ffm/qs_qw_ismn_check.h"

#include <vector>

#include "framework/access/orders_left_out.h"
#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/excel/juv_excel_class2.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kVartik[] = "VARTIK";
constexpr char kVisbmn[] = "VISBMN";
constexpr char kIsmnqs[] = "ISMNQS";
constexpr char kFrankfurt[] = "FRANKFURT";

// The columns of ISMNQS in their order: field, Excel heading, and where the
// width comes from (table and field; the first of them that exists).
struct Column {
  const char* field;
  const char* heading;
  std::vector<std::pair<const char*, const char*>> width_from;
  int fallback;
};
const std::vector<Column>& QsQwIsmnCheckColumns() {
  static const std::vector<Column> columns = {
      {"QS_ARTNR", "ArtikelNr (Frankfurt)", {{kVisbmn, "ARTIKELNR"}}, 10},
      {"QS_VERLAG", "Verlag (Frankfurt)", {{kVartik, "VERLAG"}}, 10},
      {"QS_KOMP", "Komponist (Frankfurt)", {{kVartik, "KOMPONIST"}}, 40},
      {"QS_TITEL", "Titel (Frankfurt)", {{kVartik, "TITEL"}}, 60},
      {"QS_EDITION", "Edition (Frankfurt)", {{kVartik, "EDITION"}}, 15},
      {"QS_EDNR_QW",
       "Wiener EditionsNr. (Frankfurt)",
       {{kVartik, "ARTNR_ZIVO"}, {kVartik, "ARTNR_FFM"}},
       15},
      {"ERR_FFM", "Fehler Frankfurt", {}, 1},
      {"ISMN", "ISMN", {{kVisbmn, "ISMN"}}, 17},
      {"BEMERKUNG", "Bemerkung", {}, 60},
      {"ERR_ZIVO", "Fehler Zivo", {}, 1},
      {"QW_EDNR_QS",
       "Frankfurter EditionsNr. (Zivo)",
       {{kVartik, "ARTNR_FFM"}, {kVartik, "ARTNR_ZIVO"}},
       15},
      {"QW_EDITION", "Edition (Zivo)", {{kVartik, "EDITION"}}, 15},
      {"QW_TITEL", "Titel (Zivo)", {{kVartik, "TITEL"}}, 60},
      {"QW_KOMP", "Komponist (Zivo)", {{kVartik, "KOMPONIST"}}, 40},
      {"QW_VERLAG", "Verlag (Zivo)", {{kVartik, "VERLAG"}}, 10},
      {"QW_ARTNR", "ArtikelNr (Zivo)", {{kVisbmn, "ARTIKELNR"}}, 10}};
  return columns;
}

std::string QsQwIsmnCheckText(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> v = area.Get(name);
  return v.ok() ? v->AsString() : std::string();
}

int Width(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) return 0;
  const std::optional<int> at = area->FieldPosition(field);
  return at ? area->header().fields[*at - 1].length : 0;
}

std::vector<std::string> Keys(const std::string& table, int count) {
  std::vector<std::string> keys;
  for (int n = 1; n <= count; ++n) keys.push_back(table + "K" + std::to_string(n));
  return keys;
}

JobSpec IsmnSpec(bool frankfurt) {
  JobSpec description;
  description.tables = {{.table = "VARTIK",
                         .alias = kVartik,
                         .indexes = Keys("VARTIK", frankfurt ? 8 : 9),
                         .folder = R"(\ABTVERT\DATEN\)"},
                        {.table = "VISBMN",
                         .alias = kVisbmn,
                         .indexes = Keys("VISBMN", frankfurt ? 4 : 3),
                         .folder = R"(\ABTVERT\DATEN\)"}};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = kIsmnReport;
  description.report.header = {"ArtikelNr", "ISMN", "Bemerkung"};
  description.report.manner = DeleteManner::kRetryLoop;
  description.report.counter_lines = false;
  description.counter_labels = {"gelesen", "Fehler"};
  description.progress_step = 100;
  return description;
}

class QS_QW_ISMNCheck : public BatchJob {
 public:
  QS_QW_ISMNCheck(JobSpec description, std::string site)
      : BatchJob(std::move(description)), site_(std::move(site)) {}
  ~QS_QW_ISMNCheck() override { CloseIsmnqs(); }

  // VARTIK and VISBMN, then ISMNQS (made when it is missing).
  void Dateien_Oeffnen(bool* created) {
    BatchJob::Dateien_Oeffnen();
    const std::string dbf = std::string(kIsmnqsFolder) + "ISMNQS.DBF";
    *created = false;
    if (!plat::os::FileExists(dbf)) *created = MakeIsmnqs(dbf);
    if (!JUV_USE("ISMNQS", kIsmnqs, {"ISMNQSK1"}, "EXCLUSIVE", kIsmnqsFolder)) {
      MELDUNG({.lines = {"Öffnen ISMNQS gescheitert - Abbruch!"}});
      JobQuit();
    }
    ismnqs_open_ = true;
  }

  void Dateien_Schliessen() {
    BatchJob::Dateien_Schliessen();
    CloseIsmnqs();
  }

  void Verarbeitung() override {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& visbmn = Area(kVisbmn);
    (void)tables.Select(kVisbmn);
    if (!visbmn.SetOrder(2).ok() || !visbmn.GoTop().ok()) return;
    while (!visbmn.eof()) {
      ++aCounter[0];
      if (aCounter[0] % 100 == 0) {
        SetMeldeZeile(xb::Str(aCounter[0], 10) + " " + xb::Str(aCounter[1], 10));
      }
      if (!xb::AllTrim(QsQwIsmnCheckText(visbmn, "ISMN")).empty()) Row(visbmn);
      (void)tables.Select(kVisbmn);
      if (!visbmn.SetOrder(2).ok() || !visbmn.Skip().ok()) break;
    }
  }

 private:
  void Row(plat::table::WorkArea& visbmn) {
    const std::string artikelnr = QsQwIsmnCheckText(visbmn, "ARTIKELNR");
    const std::string ismn = QsQwIsmnCheckText(visbmn, "ISMN");
    plat::table::WorkArea& vartik = Area(kVartik);
    if (!LESEN(kVartik, 1, plat::Value(artikelnr))) {
      // Past the last record every field reads empty.
      (void)vartik.GoBottom();
      (void)vartik.Skip();
      ++aCounter[1];
      Protokoll("WRITE",
                artikelnr + "\t" + xb::AllTrim(ismn) + "\tArtikelnummer ungültig " + site_);
    }
    if (!LESEN(kIsmnqs, 1, plat::Value(ismn))) {
      (void)plat::table::CurrentTableContext().Select(kIsmnqs);
      writer().Append(kIsmnqs);
      Put("ISMN", ismn);
    }
    plat::table::WorkArea& row = Area(kIsmnqs);
    if (site_ == kFrankfurt) {
      Put("QS_ARTNR", artikelnr);
      Put("QS_VERLAG", QsQwIsmnCheckText(vartik, "VERLAG"));
      Put("QS_KOMP", QsQwIsmnCheckText(vartik, "KOMPONIST"));
      Put("QS_TITEL", QsQwIsmnCheckText(vartik, "TITEL"));
      Put("QS_EDITION", QsQwIsmnCheckText(vartik, "EDITION"));
      Put("QS_EDNR_QW", QsQwIsmnCheckText(vartik, "ARTNR_ZIVO"));
    } else {
      Put("QW_EDNR_QS", QsQwIsmnCheckText(vartik, "ARTNR_FFM"));
      Put("QW_EDITION", QsQwIsmnCheckText(vartik, "EDITION"));
      Put("QW_TITEL", QsQwIsmnCheckText(vartik, "TITEL"));
      Put("QW_KOMP", QsQwIsmnCheckText(vartik, "KOMPONIST"));
      Put("QW_VERLAG", QsQwIsmnCheckText(vartik, "VERLAG"));
      Put("QW_ARTNR", artikelnr);
      if (IsmnReferencesDiffer(QsQwIsmnCheckText(row, "QS_EDNR_QW"),
                               QsQwIsmnCheckText(row, "QW_EDITION"))) {
        Put("ERR_FFM", "X");
      }
      if (IsmnReferencesDiffer(QsQwIsmnCheckText(row, "QW_EDNR_QS"),
                               QsQwIsmnCheckText(row, "QS_EDITION"))) {
        Put("ERR_ZIVO", "X");
      }
    }
    if (!writer().CommitAndUnlock(kIsmnqs)) {
      // An incomplete comparison must not end as a finished run.
      MELDUNG({.lines = {"Fehler beim Schreiben: ISMNQS", "ISMN: " + xb::AllTrim(ismn)},
               .picture = kPictureError});
      JobQuit();
    }
  }

  void Put(std::string_view field, const std::string& value) {
    (void)writer().Put(kIsmnqs, field, plat::Value(value));
  }

  // The table with its index, or nothing: the table gets its name only
  // once its index is there, so a broken run leaves no table to trip over.
  bool MakeIsmnqs(const std::string& dbf) {
    std::vector<plat::table::FieldDescriptor> fields;
    for (const Column& c : QsQwIsmnCheckColumns()) {
      int width = 0;
      for (const auto& [alias, field] : c.width_from) {
        if (width == 0) width = Width(alias, field);
      }
      fields.push_back({c.field, 'C', width > 0 ? width : c.fallback, 0, 0});
    }
    (void)plat::os::MakeDirs(kIsmnqsFolder);
    const std::string temp = std::string(kIsmnqsFolder) + "ISMNQS.NEU";
    (void)plat::os::FileDelete(temp);
    bool made = plat::table::WorkArea::Create(plat::os::HostPath(temp), fields,
                                              plat::table::TableEngine::kDbfNtx)
                    .ok();
    if (made) {
      plat::table::OpenOptions options;
      options.path = plat::os::HostPath(temp);
      options.mode = plat::table::ShareMode::kExclusive;
      auto area = plat::table::WorkArea::Open(options);
      plat::table::IndexCreateOptions index;
      index.file = plat::os::HostPath(std::string(kIsmnqsFolder) + "ISMNQSK1.NTX");
      index.key_expression = "ISMN";
      made = area.ok() && (*area)->CreateIndex(index).ok();
      if (area.ok()) (void)NoteOrdersLeftOut(**area, temp);
      if (area.ok()) made = (*area)->Close().ok() && made;
    }
    made = made && plat::os::FileRename(temp, dbf).ok();
    if (!made) (void)plat::os::FileDelete(temp);
    return made;
  }

  void CloseIsmnqs() {
    if (!ismnqs_open_) return;
    ismnqs_open_ = false;
    (void)plat::table::CurrentTableContext().Close(kIsmnqs);
  }

  std::string site_;
  bool ismnqs_open_ = false;
};

}  // namespace

bool IsmnReferencesDiffer(std::string_view a, std::string_view b) {
  return xb::AllTrim(a) != xb::AllTrim(b);
}

JobOutcome QS_QW_ISMN_CHECK() {
  ClearJobOutcome();
  const int key =
      MELDUNG({.lines = {"Aufbau ISMN-Vergleich QS/QW", "Erst FFM danach Zivo!", "Start?"},
               .buttons = {{10, "QS FFM"}, {13, "QS Zivo"}, {27, "~Nein"}},
               .picture = kPictureQuestion});
  if (key != 10 && key != 13) {
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  const bool frankfurt = key == 10;
  try {
    QS_QW_ISMNCheck job(IsmnSpec(frankfurt), frankfurt ? kFrankfurt : "ZIVO");
    bool created = false;
    job.Dateien_Oeffnen(&created);
    job.DivInits();
    job.Protokoll("CREATE");
    if (created) {
      job.Protokoll("WRITE",
                    "\t\tTabelle neu angelegt: " + std::string(kIsmnqsFolder) + "ISMNQS.DBF");
    }
    job.Verarbeitung();
    job.Dateien_Schliessen();
    job.Protokoll("CLOSE");
    if (job.report_failed()) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    if (job.aCounter[1] > 0) MsgBox("Fehler: " + xb::Str(job.aCounter[1], 10));
    if (MELDUNG({.lines = {"Zieldatei öffnen?"},
                 .buttons = {{10, "~Ja"}, {27, "~Nein"}},
                 .picture = kPictureQuestion}) == 10) {
      plat::ValueArray headings;
      for (const Column& c : QsQwIsmnCheckColumns()) headings.emplace_back(std::string(c.heading));
      JUV_Excel_Class2 excel;
      (void)excel.Open_DBF_mit_Excel(R"(C:\Temp\ISMNQS.dbf)", plat::Value(headings));
    }
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDoneReal);
    return JobOutcome::kDoneReal;
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
