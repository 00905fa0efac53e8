#include "util/jobs/service/smat01_upper.h"

#include <optional>
#include <utility>

#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_writer.h"
#include "util/jobs/service/service_common.h"

namespace juv {
namespace {

const std::vector<std::string> kWerkFelder = {"KOMPONIST", "TITEL1", "TITEL2", "BEARBEITER",
                                              "TEXTDICHT"};

struct Zaehler {
  long read = 0;
  long smat01 = 0;
  long smatbt = 0;
  long skipped = 0;  // locked records the user gave up
};

// Upper-cases `fields` of every record of `alias` in order 1. False when a
// write failed.
bool Walk(const std::string& alias, const std::vector<std::string>& fields, bool go_top,
          JobWriter& writer, Zaehler& z, long& changed, const std::string& hint) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea& area = *tables.Find(alias);
  (void)tables.Select(alias);
  plat::Status walk = area.SetOrder(1);
  if (walk.ok() && go_top) walk = area.GoTop();
  const auto differs = [&] {
    for (const std::string& field : fields) {
      plat::Result<plat::Value> v = area.Get(field);
      if (v.ok() && v->AsString() != TabellenUpper(v->AsString())) return true;
    }
    return false;
  };
  while (walk.ok() && !area.eof()) {
    ++z.read;
    if (differs()) {
      if (!writer.Lock(alias, LockManner::kConflictLoop)) {
        ++z.skipped;
      } else {
        bool ok = true;
        // Read after the lock: another workstation may have written meanwhile.
        for (const std::string& field : fields) {
          plat::Result<plat::Value> v = area.Get(field);
          ok = ok && v.ok() && writer.Put(alias, field, plat::Value(TabellenUpper(v->AsString())));
        }
        if (!writer.CommitAndUnlock(alias) || !ok) {
          writer.Unlock(alias);
          return false;
        }
        ++changed;
      }
    }
    if (z.read % 50 == 0) Ampel("ROT", hint + Zahl7(z.read) + Zahl7(changed));
    (void)tables.Select(alias);
    walk = area.SetOrder(1);
    if (walk.ok()) walk = area.Skip();
  }
  return walk.ok();
}

void Smat01UpperCloseTables() {
  CloseAlias("SMAT01");
  CloseAlias("SMATBT");
}

// The first of `fields` that the table open under `alias` lacks; "" when
// it has them all. A missing one would stop the walk half-way through the
// first record it changes.
std::string FehlendesFeld(const std::string& alias, const std::vector<std::string>& fields) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  for (const std::string& field : fields) {
    if (area == nullptr || !area->FieldPosition(field)) return field;
  }
  return std::string();
}

}  // namespace

std::vector<std::string> GET_NAMEN(std::string_view names) {
  std::string rest = plat::xbase::AllTrim(names);
  for (char& c : rest) c = c == '/' ? '*' : c;
  std::vector<std::string> items;
  while (!rest.empty()) {
    const size_t star = rest.find('*');
    if (star == std::string::npos) {
      items.push_back(plat::xbase::AllTrim(rest));
      rest.clear();
    } else {
      items.push_back(plat::xbase::AllTrim(rest.substr(0, star)));
      rest = plat::xbase::AllTrim(rest.substr(star + 1));
    }
  }
  return items;
}

JobOutcome H_SMAT01_UPPER() {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  const std::string title = "Werkstamm Titelei in Großbuchstaben setzen.";
  const int key = MELDUNG({.lines = {title, "SMAT01: 6 Keys, incl. SMATBT!",
                                     "Tonvera=" + PublicVars().Tonvera, "Start?"},
                           .buttons = {{10, "~Ja"}, {13, "~Test"}, {27, "~Nein"}},
                           .picture = kPictureQuestion});
  const bool test_run = key == 13;
  if ((key != 10 && key != 13) || (!test_run && !EchtlaufBestaetigt({title}))) {
    Ampel("GRÜN");
    return Outcome(JobOutcome::kDeclined);
  }
  try {
    OpenOrQuit("SMAT01",
               Indexdateien("SMAT01", {"SMAT01K1", "SMAT01K2", "SMAT01K3", "SMAT01K4", "SMAT01K5",
                                       "SMAT01K6"}),
               "SHARED", R"(\ALLGEM\DATEN\)");
    OpenOrQuit("SMATBT", Indexdateien("SMATBT", {"SMATBTK1", "SMATBTK2"}), "SHARED",
               R"(\ALLGEM\DATEN\)");
    for (const auto& [alias, fields] :
         {std::pair{std::string("SMAT01"), kWerkFelder},
          std::pair{std::string("SMATBT"), std::vector<std::string>{"URH_NAME"}}}) {
      if (const std::string feld = FehlendesFeld(alias, fields); !feld.empty()) {
        Smat01UpperCloseTables();
        MELDUNG({.lines = {"Feld " + feld + " fehlt in Tabelle " + alias + "!",
                           "Keine Änderung - Service anfordern!"},
                 .picture = kPictureError});
        Ampel("GRÜN");
        return Outcome(JobOutcome::kFailed);
      }
    }
    JobWriter writer(test_run);
    Zaehler z;
    // The authors are walked from where the open left SMATBT: its first record.
    const bool ok = Walk("SMAT01", kWerkFelder, true, writer, z, z.smat01, "Count(1): ") &&
                    Walk("SMATBT", {"URH_NAME"}, false, writer, z, z.smatbt, "Count(2): ");
    Smat01UpperCloseTables();
    std::vector<std::string> lines = {"Sätze gelesen: " + Zahl7(z.read),
                                      "SMAT01 geändert: " + Zahl7(z.smat01),
                                      "SMATBT geändert: " + Zahl7(z.smatbt)};
    if (z.skipped > 0) lines.push_back("Gesperrt, nicht geändert: " + Zahl7(z.skipped));
    if (!ok) {
      lines.push_back("Fehler beim Schreiben - Abbruch!");
      MELDUNG({.lines = lines, .picture = kPictureError});
      Ampel("GRÜN");
      return Outcome(JobOutcome::kFailed);
    }
    if (test_run) lines.push_back("Testlauf: nichts geändert");
    lines.push_back("Ende der Verarbeitung");
    MELDUNG({.lines = lines});
    Ampel("GRÜN");
    return Outcome(test_run ? JobOutcome::kDoneTest : JobOutcome::kDoneReal);
  } catch (...) {
    Smat01UpperCloseTables();
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
