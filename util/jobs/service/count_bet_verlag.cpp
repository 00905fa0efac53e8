#include "util/jobs/service/count_bet_verlag.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/jobs/service/service_common.h"
#include "util/jobs/service/service_report.h"

namespace juv {
namespace {

const char* const kTables[] = {"RBET", "SMAT01", "RKUND", "ASBET"};

std::string CountBetVerlagText(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

int Width(plat::table::WorkArea& area, std::string_view field) {
  const std::optional<int> at = area.FieldPosition(field);
  return at ? static_cast<int>(area.header().fields[*at - 1].length) : 0;
}

class Zaehlung {
 public:
  explicit Zaehlung(ServiceReport& report) : report_(report) {}

  // Adds one participation under `verlag`, in the order of first appearance.
  void Add(const std::string& verlag) {
    auto it = std::find_if(verlage_.begin(), verlage_.end(),
                           [&](const auto& pair) { return pair.first == verlag; });
    if (it == verlage_.end()) {
      verlage_.emplace_back(verlag, 1);
    } else {
      ++it->second;
    }
  }

  // Reports the account when it has works of several publishers or no
  // statement setting; then forgets its publishers.
  void Evaluate(const std::string& konto) {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    std::string abr_verlag = "???";
    if (LESEN("ASBET", 1, plat::Value(konto)))
      abr_verlag = CountBetVerlagText(*tables.Find("ASBET"), "VERLAG");
    if (verlage_.size() > 1 || abr_verlag == "???") {
      plat::table::WorkArea& rkund = *tables.Find("RKUND");
      const std::string kurz = LESEN("RKUND", 1, plat::Value(konto))
                                   ? CountBetVerlagText(rkund, "KURZ")
                                   : plat::xbase::PadR("Konto unbekannt!", Width(rkund, "KURZ"));
      report_.Protokoll("WRITE", "Konto: " + konto + " " + abr_verlag + " " + kurz);
      for (const auto& [verlag, count] : verlage_) {
        report_.Protokoll("WRITE", "       Verlag: " + verlag + " Beteiligungen: " + Zahl7(count));
      }
      report_.Protokoll("WRITE", " ");
    }
    verlage_.clear();
  }

 private:
  ServiceReport& report_;
  std::vector<std::pair<std::string, long>> verlage_;
};

void CountBetVerlagCloseTables() {
  for (const char* table : kTables) CloseAlias(table);
}

}  // namespace

JobOutcome WIN_H_COUNTBETVERLAG() {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  const int key =
      MELDUNG({.lines = {"Ermittlung Anzahl Beteiligungen je Konto/Verlag", "Berechnung starten?"},
               .buttons = {{10, "~Ja"}, {27, "~Nein"}},
               .picture = kPictureQuestion});
  if (key != 10) {
    Ampel("GRÜN");
    return Outcome(JobOutcome::kDeclined);
  }
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  try {
    OpenOrQuit("RBET", {"RBETK1", "RBETK2", "RBETK3"}, "READONLY", R"(\ABTRECHT\DATEN\)");
    OpenOrQuit("SMAT01", {"SMAT01K1"}, "READONLY", R"(\ALLGEM\DATEN\)");
    OpenOrQuit("RKUND", {"RKUNDK1"}, "READONLY", R"(\ALLGEM\DATEN\)");
    OpenOrQuit("ASBET", {"ASBETK1"}, "READONLY", R"(\ABTABR\DATEN\)");
    H_REBT_BETEILVL_CLASS report;
    report.Protokoll("CREATE");

    plat::table::WorkArea& rbet = *tables.Find("RBET");
    plat::table::WorkArea& smat01 = *tables.Find("SMAT01");
    plat::Result<uint32_t> last = rbet.RecordCount();
    const double highest = last.ok() ? static_cast<double>(*last) : 0.0;
    Zaehlung zaehlung(report);
    std::string konto;
    long recno = 1;
    int shown = 0;
    (void)tables.Select("RBET");
    plat::Status walk = rbet.SetOrder(3);
    if (walk.ok()) walk = rbet.GoTop();
    while (walk.ok() && !rbet.eof()) {
      const std::string zenr = CountBetVerlagText(rbet, "ZENR");
      if (!konto.empty() && konto != zenr) zaehlung.Evaluate(konto);
      konto = zenr;
      if (!LESEN("SMAT01", 1, plat::Value(CountBetVerlagText(rbet, "WERKNR")))) {
        // A missing work counts under a blank publisher code.
        (void)smat01.GoBottom();
        (void)smat01.Skip();
      }
      zaehlung.Add(CountBetVerlagText(smat01, "VERLAG"));
      if (highest > 0) {
        const int percent =
            std::min(100, static_cast<int>(std::floor(static_cast<double>(recno) / highest * 100)));
        if (percent != shown) {
          shown = percent;
          Ampel("ROT", "Prüfung: " + Zahl(percent) + "%");
        }
      }
      (void)tables.Select("RBET");
      walk = rbet.SetOrder(3);
      if (walk.ok()) walk = rbet.Skip();
      ++recno;
    }
    if (!konto.empty()) zaehlung.Evaluate(konto);
    if (!walk.ok()) {
      report.Protokoll("WRITE", "Abbruch: RBET nicht lesbar - Liste unvollständig!");
    }
    report.Protokoll("CLOSE");
    CountBetVerlagCloseTables();
    if (report.failed() || !walk.ok()) {
      Ampel("GRÜN");
      return Outcome(JobOutcome::kFailed);
    }
    MsgBox("Ende der Verarbeitung");
    Ampel("GRÜN");
    return Outcome(JobOutcome::kDoneReal);
  } catch (...) {
    CountBetVerlagCloseTables();
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
