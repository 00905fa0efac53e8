#include "util/jobs/quistar_zivo/gtit01_komponist.h"

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kGtit01KomponistGtit01[] = "GTIT01";
constexpr char kGtit01KomponistGtitip[] = "GTITIP";

std::string Gtit01KomponistRaw(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) return {};
  plat::Result<plat::Value> v = area->Get(field);
  return v.ok() ? v->AsString() : std::string();
}

int Gtit01KomponistFieldWidth(std::string_view alias, std::string_view name) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) return 0;
  for (const auto& f : area->header().fields) {
    if (xb::Upper(f.name) == name) return f.length;
  }
  return 0;
}

std::string Picture(long n) {
  return xb::Transform(plat::Value(static_cast<double>(n)), "@E 999,999");
}

JobSpec KomponistSpec() {
  JobSpec d;
  d.prompt.lines = {"Aktualisierung Komponist in GTIT01", "...nach Einträgen IP (GTITIP)",
                    "Start (Test: nur prüfen/protokollieren)"};
  d.prompt.buttons = {{13, "~Test"}, {10, "~Import"}, {27, "~Abbruch"}};
  d.prompt.test_key = 13;
  d.prompt.real_key = 10;
  d.tables = {{.table = "GTITIP",
               .alias = kGtit01KomponistGtitip,
               .indexes = {"GTITIPK1", "GTITIPK2"},
               .mode = "READONLY",
               .folder = R"(\ABTAKM\DATEN\)"},
              {.table = "GTIT01",
               .alias = kGtit01KomponistGtit01,
               .indexes = {"GTIT01K1", "GTIT01K2", "GTIT01K3", "GTIT01K4", "GTIT01K5", "GTIT01K6",
                           "GTIT01K7"},
               .mode = "SHARED",
               .folder = R"(\ABTAKM\DATEN\)"}};
  d.report.kind = JobReport::Kind::kText;
  d.report.path = R"(C:\Temp\QW_Update_GTIT01_nach_GTITIP.txt)";
  d.report.title = "Protokoll Nachtrag Namen SR/AR/SA in Komponistenangabe ";
  d.report.manner = DeleteManner::kPlainDelete;
  d.counter_labels = {"GTIT01 gelesen", "GTIT01 Updates", "GTIT01 Fehler "};
  d.progress_step = 100;
  d.end.lines_before = {"Protokoll öffnen?"};
  d.end.with_counters = false;
  d.end.file_label = "Datei: ";
  d.end.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  d.end.picture = kPictureQuestion;
  d.end.open_key = 10;
  return d;
}

}  // namespace

bool ZaehltAlsBearbeiter(std::string_view empf_typ) {
  return empf_typ.size() == 2 && (empf_typ == "SR" || empf_typ == "AR" || empf_typ == "SA");
}

std::string KomponistName(std::string_view ipi_name) {
  std::string name = xb::AllTrim(ipi_name);
  if (const size_t comma = name.find(','); comma != std::string::npos) {
    name = xb::AllTrim(name.substr(0, comma));
  }
  return xb::AllTrim(xb::StrTran(name, "(PROTECTED SHARES)", ""));
}

std::optional<std::string> NeuerKomponist(std::string_view komponist,
                                          const std::vector<std::string>& names) {
  const std::string alt = xb::AllTrim(komponist);
  std::string teil = alt, liste;
  if (const size_t at = alt.find("//"); at != std::string::npos) {
    liste = xb::AllTrim(alt.substr(at + 2));
    teil = xb::AllTrim(alt.substr(0, at));
  }
  const size_t vorher = liste.size();
  for (const std::string& name : names) {
    if (name.empty() || xb::Upper(liste).find(xb::Upper(name)) != std::string::npos) continue;
    if (!liste.empty()) liste += " / ";
    liste += name;
  }
  if (liste.size() == vorher) return std::nullopt;
  return teil + " // " + liste;
}

UTEMP_GTIT01_UPDATE_DUMMYCLASS::UTEMP_GTIT01_UPDATE_DUMMYCLASS() : BatchJob(KomponistSpec()) {}

std::vector<std::string> UTEMP_GTIT01_UPDATE_DUMMYCLASS::GetIP_Info(std::string_view key) {
  std::vector<std::string> names;
  (void)LESEN(kGtit01KomponistGtitip, 1, plat::Value(std::string(key)));
  plat::table::WorkArea& area = Area(kGtit01KomponistGtitip);
  while (!area.eof() && Gtit01KomponistRaw(kGtit01KomponistGtitip, "QS_WRKNR") +
                                Gtit01KomponistRaw(kGtit01KomponistGtitip, "QS_VERNR") ==
                            key) {
    if (ZaehltAlsBearbeiter(Gtit01KomponistRaw(kGtit01KomponistGtitip, "EMPF_TYP"))) {
      names.push_back(KomponistName(Gtit01KomponistRaw(kGtit01KomponistGtitip, "IPI_NAME")));
    }
    if (!area.Skip().ok()) break;
  }
  return names;
}

void UTEMP_GTIT01_UPDATE_DUMMYCLASS::Verarbeitung() {
  plat::table::WorkArea& titel = Area(kGtit01KomponistGtit01);
  const int breite = Gtit01KomponistFieldWidth(kGtit01KomponistGtit01, "KOMPONIST");
  (void)plat::table::CurrentTableContext().Select(kGtit01KomponistGtit01);
  if (!titel.SetOrder(1).ok() || !titel.GoTop().ok()) return;
  while (!titel.eof()) {
    ++aCounter[0];
    if (aCounter[0] % 100 == 0) {
      Ampel("ROT", xb::AllTrim(Picture(aCounter[0])) + "/" + xb::AllTrim(Picture(aCounter[1])));
    }
    const std::vector<std::string> names =
        GetIP_Info(Gtit01KomponistRaw(kGtit01KomponistGtit01, "QS_WRKNR") +
                   Gtit01KomponistRaw(kGtit01KomponistGtit01, "QS_VERNR"));
    const std::string alt = xb::AllTrim(Gtit01KomponistRaw(kGtit01KomponistGtit01, "KOMPONIST"));
    if (std::optional<std::string> neu = NeuerKomponist(alt, names)) {
      const std::string nummer = Gtit01KomponistRaw(kGtit01KomponistGtit01, "QS_WRKNR") + "." +
                                 Gtit01KomponistRaw(kGtit01KomponistGtit01, "QS_VERNR");
      Protokoll("WRITE", CONV_BEDINGT_TOANSICP(nummer + " " + alt));
      Protokoll("WRITE", std::string(11, ' ') + CONV_BEDINGT_TOANSICP(*neu));
      if (static_cast<int>(neu->size()) > breite) {
        // Cut, the list would lose a name and every later run would add it again.
        Protokoll("WRITE", std::string(11, ' ') + "Komponist zu lang: " + nummer);
        ++aCounter[2];
      } else if (lTestlauf) {
        ++aCounter[1];
      } else if (!writer().Lock(kGtit01KomponistGtit01, LockManner::kConflictLoop)) {
        Protokoll("WRITE", std::string(11, ' ') + "Fehler Update (Satzsperre)");
        ++aCounter[2];
      } else {
        // The lock reads the title anew: while the conflict box waited, its
        // holder may have changed the composer, which must not be lost.
        const std::optional<std::string> jetzt = NeuerKomponist(
            xb::AllTrim(Gtit01KomponistRaw(kGtit01KomponistGtit01, "KOMPONIST")), names);
        if (!jetzt) {
          writer().Unlock(kGtit01KomponistGtit01);
        } else if (static_cast<int>(jetzt->size()) > breite) {
          writer().Unlock(kGtit01KomponistGtit01);
          Protokoll("WRITE", std::string(11, ' ') + "Komponist zu lang: " + nummer);
          ++aCounter[2];
        } else if (writer().Put(kGtit01KomponistGtit01, "KOMPONIST", plat::Value(*jetzt)) &&
                   writer().CommitAndUnlock(kGtit01KomponistGtit01)) {
          ++aCounter[1];
        } else {
          writer().Unlock(kGtit01KomponistGtit01);
          Protokoll("WRITE", std::string(11, ' ') + "Fehler Update (Satzsperre)");
          ++aCounter[2];
        }
      }
    }
    (void)plat::table::CurrentTableContext().Select(kGtit01KomponistGtit01);
    if (!titel.SetOrder(1).ok() || !titel.Skip().ok()) break;
  }
  Ampel("GRÜN");
}

JobOutcome QW_UPDATE_GTIT01_NACH_GTITIP() {
  return RunBatchJob(KomponistSpec(),
                     [] { return std::make_unique<UTEMP_GTIT01_UPDATE_DUMMYCLASS>(); });
}

}  // namespace juv
