#include "util/jobs/service/auftag_orte.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/access/engines.h"
#include "framework/access/record_primitives.h"
#include "framework/access/sort_tables.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "util/batch/batch_job.h"
#include "util/jobs/service/service_common.h"

namespace juv {
namespace {

constexpr int kOrtBreite = 30;

std::string Text(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

void CloseTables() {
  CloseAlias("AUFTAG");
  CloseAlias("SLAND");
  CloseAlias("ORTE");
}

}  // namespace

void UTEMP_AUFTAG_TO_DBF_CLASS::Orte_Write(std::string_view kfz, std::string_view ort) {
  std::string land = "KFZ ungültig!!";
  if (LESEN("SLAND", 1, plat::Value(kfz))) {
    land = Text(*plat::table::CurrentTableContext().Find("SLAND"), "LAND");
  }
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select("ORTE");
  plat::table::WorkArea* orte = tables.Find("ORTE");
  if (orte == nullptr || !SATZNEU() || !orte->Put("KFZ", plat::Value(std::string(kfz))).ok() ||
      !orte->Put("LAND", plat::Value(land)).ok() ||
      !orte->Put("ORT", plat::Value(std::string(ort.substr(0, kOrtBreite)))).ok()) {
    MELDUNG({.lines = {"Fehler SatzNeu( ORTE )", "Abbruch!"}, .picture = kPictureError});
    JobQuit();
  }
}

JobOutcome H_AUFTAG_ORTE_DBF() {
  ClearJobOutcome();
  const int key =
      MELDUNG({.lines = {R"(Aufbau C:\Temp\Orte.dbf:)", "Alle Ortsnamen aus AUFTAG extrahieren."},
               .buttons = {{13, "Start"}, {27, "Abbruch"}},
               .picture = kPictureQuestion});
  if (key != 13) return Outcome(JobOutcome::kDeclined);
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  try {
    OpenOrQuit("AUFTAG", {"AUFTAGK1", "AUFTAGK2", "AUFTAGK3"}, "READONLY", R"(\ALLGEM\DATEN\)");
    OpenOrQuit("SLAND", {"SLANDK1", "SLANDK2"}, "READONLY", R"(\ALLGEM\DATEN\)");
    SORTANLAGE({.table = "ORTE",
                .structure = {{"KFZ", 'C', 3, 0}, {"LAND", 'C', 30, 0}, {"ORT", 'C', 30, 0}},
                .key1 = "KFZ+UPPER(ORT)",
                .alias = "ORTE"});
    UTEMP_AUFTAG_TO_DBF_CLASS writer;
    Ampel("ROT", "Verarbeitung läuft...");

    plat::table::WorkArea& auftag = *tables.Find("AUFTAG");
    std::vector<std::string> orte;
    std::unordered_set<std::string> seen;
    long read = 0;
    (void)tables.Select("AUFTAG");
    plat::Status walk = auftag.SetOrder(1);
    if (walk.ok()) walk = auftag.GoTop();
    while (walk.ok() && !auftag.eof()) {
      ++read;
      if (read % 10 == 0) Ampel("ROT", "Verarbeitung läuft..." + Zahl(read));
      std::string item = Text(auftag, "KFZ") + Text(auftag, "ORT");
      if (seen.insert(item).second) orte.push_back(std::move(item));
      (void)tables.Select("AUFTAG");
      walk = auftag.SetOrder(1);
      if (walk.ok()) walk = auftag.Skip();
    }
    std::stable_sort(orte.begin(), orte.end(), [](const std::string& a, const std::string& b) {
      return LexicalCompare(a, b) < 0;
    });
    std::string last(17, 'Z');
    for (const std::string& item : orte) {
      if (TabellenUpper(item) == TabellenUpper(last)) continue;
      writer.Orte_Write(item.substr(0, std::min<size_t>(3, item.size())),
                        item.size() > 3 ? item.substr(3) : std::string());
      last = item;
    }
    CloseAlias("AUFTAG");
    CloseAlias("SLAND");
    plat::table::WorkArea& orte_area = *tables.Find("ORTE");
    const bool ok = orte_area.Commit().ok() && walk.ok();
    plat::Result<uint32_t> found = orte_area.RecordCount();
    std::vector<std::string> lines = {
        "Ende der Verarbeitung", "gelesen: " + plat::xbase::Str(static_cast<double>(read), 6),
        "gefunden: " + plat::xbase::Str(found.ok() ? static_cast<double>(*found) : 0.0, 6)};
    if (!ok) lines.push_back("Fehler - ORTE unvollständig!");
    MELDUNG({.lines = lines, .picture = ok ? kPictureNone : kPictureError});
    CloseAlias("ORTE");
    Ampel("GRÜN");
    return Outcome(ok ? JobOutcome::kDoneReal : JobOutcome::kFailed);
  } catch (...) {
    CloseTables();
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
