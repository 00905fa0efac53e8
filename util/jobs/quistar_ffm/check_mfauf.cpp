#include "util/jobs/quistar_ffm/check_mfauf.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/excel/juv_excel_class2.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"
#include "util/batch/report_file.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kMfauf[] = "MFAUF";
constexpr char kAufsta[] = "AUFSTA";
constexpr char kAufspl[] = "AUFSPL";
constexpr char kExcel[] = "EXCELDAT";

// The export table's fields and the headings that replace row 1 in Excel.
struct ExportColumn {
  ExcelFeld field;
  const char* heading;
};
const std::vector<ExportColumn>& Columns() {
  static const std::vector<ExportColumn> columns = {{{"MFAUFTR", "C", 7, 0}, "DivAuftrag"},
                                                    {{"MFART", "C", 20, 0}, "Art"},
                                                    {{"GS_RGNR", "C", 7, 0}, "GS-Nr."},
                                                    {{"GSDATUM", "D", 8, 0}, "GS-Datum"},
                                                    {{"GSNETTO", "N", 12, 2}, "GS-Betrag netto"},
                                                    {{"GSPROV", "N", 12, 2}, "GS-Betrag Provision"},
                                                    {{"GSVERSAND", "N", 12, 2}, "GS-Versandkosten"},
                                                    {{"GSMWST", "N", 12, 2}, "GS-MwSt"},
                                                    {{"GSSUMME", "N", 12, 2}, "GS-Summe"},
                                                    {{"QAUFTRAG", "C", 8, 0}, "Quell-Auftrag"},
                                                    {{"RG_RGNR", "C", 7, 0}, "Quell-Rechnung"},
                                                    {{"RGDATUM", "D", 8, 0}, "Rechnungsdatum"},
                                                    {{"RGNETTO", "N", 12, 2}, "Betrag Netto"},
                                                    {{"RGMWST", "N", 12, 2}, "Betrag MwSt"},
                                                    {{"RGSUMME", "N", 12, 2}, "Rechnungsbetrag"},
                                                    {{"ABRBASIS", "N", 12, 2}, "Abrechnungsbasis"},
                                                    {{"NEBENKOST", "N", 12, 2}, "Abzug"},
                                                    {{"ABRDAT", "D", 8, 0}, "Stichtag"}};
  return columns;
}

plat::Value CheckMfaufField(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> v = area.Get(name);
  return v.ok() ? *v : plat::Value();
}
std::string Text(plat::table::WorkArea& area, std::string_view name) {
  return CheckMfaufField(area, name).AsString();
}
double Number(plat::table::WorkArea& area, std::string_view name) {
  return CheckMfaufField(area, name).AsNumber();
}
plat::Date DateOf(plat::table::WorkArea& area, std::string_view name) {
  const plat::Value v = CheckMfaufField(area, name);
  return v.IsDate() ? v.AsDate() : plat::Date();
}

long Cents(double amount) { return std::lround(amount * 100); }

JobSpec CheckSpec() {
  JobSpec description;
  description.tables = {{.table = "MFAUF",
                         .alias = kMfauf,
                         .indexes = {"MFAUFK1", "MFAUFK2", "MFAUFK3"},
                         .folder = R"(\ABTABR\DATEN\)"},
                        {.table = "AUFSTA",
                         .alias = kAufsta,
                         .indexes = {"AUFSTAK1", "AUFSTAK2", "AUFSTAK3", "AUFSTAK4", "AUFSTAK5",
                                     "AUFSTAK6", "AUFSTAK7"},
                         .folder = R"(\ALLGEM\DATEN\)"},
                        {.table = "AUFSPL",
                         .alias = kAufspl,
                         .indexes = {"AUFSPLK1"},
                         .folder = R"(\ABTABR\DATEN\)"}};
  description.report.kind = JobReport::Kind::kNone;
  description.counter_labels = {"gelesen", "gefunden"};
  description.progress_step = 100;
  return description;
}

class QS_CheckMFAUF_Class : public BatchJob {
 public:
  using BatchJob::BatchJob;
  ~QS_CheckMFAUF_Class() override { Protokoll("CLOSE"); }

  // "CREATE": false when the user starts without an export table.
  bool Protokoll(std::string_view mode) {
    cZielDateiName = PublicVars().Tonvera + R"(\Temp\QS_MFAUFCheck.dbf)";
    if (mode == "CREATE") return Create();
    if (mode == "WRITE") Write();
    if (mode == "CLOSE") Close();
    return true;
  }

  void Verarbeitung() override {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& mfauf = Area(kMfauf);
    plat::table::WorkArea& aufsta = Area(kAufsta);
    (void)tables.Select(kMfauf);
    if (!mfauf.SetOrder(1).ok() || !mfauf.GoTop().ok()) return;
    while (!mfauf.eof()) {
      ++aCounter[0];
      (void)Fortschritt(aCounter[0], xb::Str(aCounter[0], 10));
      CreditNoteFacts facts;
      facts.auftrart = Text(mfauf, "AUFTRART");
      facts.rgdat = DateOf(mfauf, "RGDAT");
      facts.dmnetto = Number(mfauf, "DMNETTO");
      if (IsCreditNoteCandidate(facts) &&
          LESEN(kAufsta, 1, plat::Value(Text(mfauf, "QUELLAUFTR")))) {
        facts.abrkennz = Text(aufsta, "ABRKENNZ");
        facts.abrdat = DateOf(aufsta, "ABRDAT");
        facts.nebenkost = Number(aufsta, "NEBENKOST");
        if (IsCreditNoteToList(facts)) {
          ++aCounter[1];
          Protokoll("WRITE");
        }
      }
      (void)tables.Select(kMfauf);
      if (!mfauf.SetOrder(1).ok() || !mfauf.Skip().ok()) break;
    }
  }

  // True when closing the export table failed (the user was told).
  bool close_failed() const { return close_failed_; }

 private:
  bool Create() {
    const std::string path = cZielDateiName;
    if (plat::os::FileExists(path) || IsSymbolicLink(path)) {
      if (!JUV_FILEDELETE(path)) {
        MELDUNG({.lines = {"Fehler beim Löschen der Exportdatei!", "Datei: " + path, "Abbruch!"},
                 .picture = kPictureError});
        JobQuit();
      }
    }
    std::vector<plat::table::FieldDescriptor> fields;
    for (const ExportColumn& c : Columns()) {
      fields.push_back({c.field.cName, c.field.cTyp[0], c.field.nLaenge, c.field.nDezimal, 0});
    }
    // The probe makes the folder (owner-only) and refuses a link at the name.
    bool made = ReportFile::Create(path).ok();
    made = made && plat::table::WorkArea::Create(plat::os::HostPath(path), fields,
                                                 plat::table::TableEngine::kDbfNtx)
                       .ok();
    made = made && plat::os::FileExists(path) && MakeOwnerOnly(path);
    const size_t cut = path.find_last_of('\\');
    made = made &&
           JUV_USE(path.substr(cut + 1), kExcel, {}, "EXCLUSIVE", path.substr(0, cut + 1), false);
    if (made) {
      open_ = true;
      return true;
    }
    const std::vector<std::string> question = {"Fehler beim Aufbau der Exportdatei!",
                                               "Name: " + path,
                                               "Abbrechen oder Druck ohne Exportdatei starten?"};
    const int key = MELDUNG({.lines = question,
                             .buttons = {{13, "~Starten"}, {27, "~Abbruch"}},
                             .picture = kPictureQuestion});
    if (key != 13) JobQuit(question);
    return false;
  }

  void Write() {
    if (!open_) return;
    plat::table::WorkArea& mfauf = Area(kMfauf);
    plat::table::WorkArea& aufsta = Area(kAufsta);
    const double basis = Basis(aufsta);
    plat::table::WorkArea* excel = plat::table::CurrentTableContext().Find(kExcel);
    if (excel == nullptr || !SATZNEU(kExcel)) {
      MELDUNG({.lines = {"Fehler SatzNeu( EXCELDAT )", "Abbruch!"}, .picture = kPictureError});
      JobQuit();
    }
    const std::string art = xb::Trim(Text(mfauf, "AUFTRART"));
    const std::vector<plat::Value> values = {
        CheckMfaufField(mfauf, "AUFTR"),
        plat::Value(std::string(art == "2" ? "Gutschrift" : "Storno")),
        CheckMfaufField(mfauf, "RGNR"),
        plat::Value(DateOf(mfauf, "RGDAT")),
        plat::Value(Number(mfauf, "DMNETTO")),
        plat::Value(Number(mfauf, "PROV_ABS")),
        plat::Value(Number(mfauf, "VERSANDK")),
        plat::Value(Number(mfauf, "MWSTABS")),
        plat::Value(Number(mfauf, "SUMME")),
        CheckMfaufField(mfauf, "QUELLAUFTR"),
        CheckMfaufField(aufsta, "RGNR"),
        plat::Value(DateOf(aufsta, "RGDAT")),
        plat::Value(Number(aufsta, "RGNETTO")),
        plat::Value(Number(aufsta, "MWSTABS")),
        plat::Value(Number(aufsta, "RGSUMME")),
        plat::Value(basis),
        plat::Value(Number(aufsta, "NEBENKOST")),
        plat::Value(DateOf(aufsta, "ABRDAT"))};
    for (size_t i = 0; i < values.size(); ++i) {
      (void)excel->Put(static_cast<int>(i) + 1, values[i]);
    }
  }

  // The order's basis: the sum over its AUFSPL rows when it has any.
  double Basis(plat::table::WorkArea& aufsta) {
    const std::string order = Text(aufsta, "QAUFTRAG");
    double basis = Number(aufsta, "ABRBASIS");
    (void)LESEN(kAufspl, 1, plat::Value(order));
    plat::table::WorkArea& aufspl = Area(kAufspl);
    if (aufspl.eof() || Text(aufspl, "QAUFTRAG") != order) return basis;
    basis = 0;
    while (!aufspl.eof() && Text(aufspl, "QAUFTRAG") == order) {
      basis += Number(aufspl, "ABRBASIS");
      if (!aufspl.Skip().ok()) break;
    }
    return basis;
  }

  void Close() {
    if (!open_) return;
    open_ = false;
    plat::table::WorkArea* excel = plat::table::CurrentTableContext().Find(kExcel);
    if (excel == nullptr) return;
    const bool committed = excel->Commit().ok();
    const bool closed = plat::table::CurrentTableContext().Close(kExcel).ok();
    if (!committed || !closed) {
      close_failed_ = true;
      MELDUNG({.lines = {"Fehler beim Schreiben der Datei:", cZielDateiName,
                         "Die Exportdatei ist unvollständig!"},
               .picture = kPictureError});
    }
  }

  bool open_ = false;
  bool close_failed_ = false;
};

}  // namespace

bool IsCreditNoteCandidate(const CreditNoteFacts& facts) {
  const std::string art = xb::Trim(facts.auftrart);
  return (art == "2" || art == "3") && !facts.rgdat.empty() &&
         facts.rgdat >= plat::Date::FromYmd(2020, 1, 1);
}

bool IsCreditNoteToList(const CreditNoteFacts& facts) {
  return IsCreditNoteCandidate(facts) && xb::Trim(facts.abrkennz) == "*" &&
         facts.rgdat > facts.abrdat && Cents(facts.nebenkost) < -Cents(facts.dmnetto);
}

JobOutcome QS_CHECK_MFAUF() {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  const int key = MELDUNG({.lines = {"QS: Check Gutschriften, die nicht automatisch mit der "
                                     "Ursprungsrechnung",
                                     "verrechnet wurden (und manuell verrechnet werden müssen.)",
                                     "Das Programm erzeugt eine Excel-Tabelle!",
                                     "Excel muss installiert sein!", "Start?"},
                           .buttons = {{13, "~Ja"}, {10, "~Nein"}},
                           .picture = kPictureQuestion});
  if (key != 13) {
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  try {
    QS_CheckMFAUF_Class job(CheckSpec());
    job.Dateien_Oeffnen();
    job.DivInits();
    const bool exported = job.Protokoll("CREATE");
    job.Verarbeitung();
    job.Dateien_Schliessen();
    job.Protokoll("CLOSE");
    if (job.close_failed()) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    if (exported) {
      MsgBox("Ende - Protokoll wird geöffnet...");
      plat::ValueArray headings;
      for (const ExportColumn& c : Columns()) headings.emplace_back(std::string(c.heading));
      JUV_Excel_Class2 excel;
      (void)excel.Open_DBF_mit_Excel(job.cZielDateiName, plat::Value(headings));
    } else {
      // Started without the export table: the counts are all there is.
      MELDUNG({.lines = {"Ende der Verarbeitung", job.CounterLine(0), job.CounterLine(1)},
               .picture = kPictureInfo});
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
