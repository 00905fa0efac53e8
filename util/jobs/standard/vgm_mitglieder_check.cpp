#include "util/jobs/standard/vgm_mitglieder_check.h"

#include <memory>
#include <optional>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/server_connect.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "util/batch/job_run.h"
#include "util/jobs/standard/vgm_common.h"

namespace juv {
namespace {

using vgm::Number;
using vgm::Text;

constexpr char kRkund[] = "RKUND";
constexpr char kVgmMitgliederCheckRbet01[] = "RBET01";
constexpr char kSmat01[] = "SMAT01";

std::string Spalte(const SqlRow& row, std::string_view name) {
  const plat::Value v = row.Get(name);
  return v.IsChar() ? v.AsString() : std::string();
}

}  // namespace

void XAN_VGMCHECK_CLASS::Verarbeitung() {
  plat::table::WorkArea& rkund = Area(kRkund);
  if (!rkund.SetOrder(1).ok()) return;
  for (plat::Status s = rkund.GoTop(); s.ok() && !rkund.eof(); s = rkund.Skip()) {
    ++aCounter[0];
    if (aCounter[0] % 10 == 0) {
      Ampel("ROT", plat::xbase::Str(static_cast<double>(aCounter[0])) + " / " +
                       plat::xbase::Str(static_cast<double>(aCounter[1])));
    }
    if (Text(rkund, "VGMITGL_JN") == "J") Mitglied_Pruefen();
  }
}

void XAN_VGMCHECK_CLASS::Mitglied_Pruefen() {
  plat::table::WorkArea& rkund = Area(kRkund);
  plat::table::WorkArea& rbet01 = Area(kVgmMitgliederCheckRbet01);
  plat::table::WorkArea& smat01 = Area(kSmat01);
  const std::string konto = Text(rkund, "KONTO");
  std::optional<std::vector<SqlRow>> rows;
  const bool session = WithMainDictionary([&](DictionarySession& dictionary) {
    rows = dictionary.Query(kVgmZeilenAbfrage, {plat::Value(konto)});
  });
  if (!session || !rows) {
    ExcelRow({plat::Value(konto), plat::Value("Keine Abfrage möglich: " + konto)});
    return;
  }
  for (const SqlRow& row : *rows) {
    ++aCounter[1];
    const std::string key = Spalte(row, "WERKNR") + Spalte(row, "ART") + Spalte(row, "BETNR") +
                            Spalte(row, "ZENR") + Spalte(row, "EINART");
    if (!LESEN(kVgmMitgliederCheckRbet01, 1, plat::Value(key))) continue;
    const std::string found = Text(rbet01, "WERKNR") + Text(rbet01, "ART") + Text(rbet01, "BETNR") +
                              Text(rbet01, "ZENR") + Text(rbet01, "EINART");
    if (found != key || Number(rbet01, "ANTEIL") == 0) continue;
    const std::string werknr = Text(rbet01, "WERKNR");
    std::string komponist, titel1, titel2;
    if (LESEN(kSmat01, 1, plat::Value(werknr)) && Text(smat01, "WERKNR") == werknr) {
      komponist = Text(smat01, "KOMPONIST");
      titel1 = Text(smat01, "TITEL1");
      titel2 = Text(smat01, "TITEL2");
    }
    ExcelRow({plat::Value(konto), plat::Value(Text(rkund, "KURZ")), plat::Value(werknr),
              plat::Value(komponist), plat::Value(titel1), plat::Value(titel2),
              plat::Value(Number(rbet01, "ANTEIL")), plat::Value(Number(rbet01, "NETMIND"))});
  }
}

JobSpec XanCheckVgmMitgliederSpec() {
  JobSpec description;
  description.prompt.lines = {"Check Beteiligungstabellen VGM für Mitglieder VGM"};
  description.prompt.buttons = {{13, "Start"}, {27, "Abbruch"}};
  description.prompt.real_key = 13;
  description.prompt.light_first = false;
  description.tables = {{.table = kSmat01,
                         .alias = kSmat01,
                         .indexes = vgm::IndexFiles(kSmat01, 6),
                         .mode = "READONLY",
                         .folder = R"(\ALLGEM\DATEN\)"},
                        {.table = kRkund,
                         .alias = kRkund,
                         .indexes = vgm::IndexFiles(kRkund, 6),
                         .mode = "SHARED",
                         .folder = R"(\ALLGEM\DATEN\)"},
                        {.table = kVgmMitgliederCheckRbet01,
                         .alias = kVgmMitgliederCheckRbet01,
                         .indexes = vgm::IndexFiles(kVgmMitgliederCheckRbet01, 6),
                         .mode = "READONLY",
                         .folder = R"(\ABTRECHT\DATEN\)"}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\Xandrel_VGM_Check.dbf)";
  description.report.fields = {{"KONTO", "C", 7, 0},   {"KURZ", "C", 30, 0},
                               {"WERKNR", "C", 7, 0},  {"KOMPONIST", "C", 50, 0},
                               {"TITEL1", "C", 50, 0}, {"TITEL2", "C", 50, 0},
                               {"ANTEIL", "N", 6, 2},  {"NETMIND", "N", 6, 2}};
  description.report.replace_row1 = {"Konto",   "Name",    "WerkNr", "Komponist",
                                     "Titel-1", "Titel-2", "Anteil", "Basis"};
  description.counter_labels = {"gelesen", "geprüft"};
  description.progress_step = 10;
  description.end.lines_before = {"Ende der Verarbeitung"};
  description.end.file_label = "Ausgabe: ";
  description.end.lines_after = {"Mit Excel öffnen?"};
  description.end.buttons = {{13, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 13;
  return description;
}

JobOutcome XAN_CHECKVGM_MITGLIEDER() {
  const JobSpec description = XanCheckVgmMitgliederSpec();
  return RunBatchJob(description,
                     [description] { return std::make_unique<XAN_VGMCHECK_CLASS>(description); });
}

}  // namespace juv
