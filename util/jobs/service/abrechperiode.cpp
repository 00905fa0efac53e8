#include "util/jobs/service/abrechperiode.h"

#include <functional>
#include <string>

#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "util/jobs/service/service_common.h"

namespace juv {
namespace {

struct Einstellungstabelle {
  int key;
  std::string table;
  std::string index;
  std::string folder;
};

const Einstellungstabelle kTabellen[] = {
    {10, "ASBET", "ASBETK1", R"(\ABTABR\DATEN\)"},
    {11, "GEMABT", "GEMABTK1", R"(\ABTABR\DATEN\)"},
    {12, "VARTAS", "VARTASK1", R"(\ABTVERT\DATEN\)"},
};

// The texts and the record change of one of the two jobs.
struct Aenderung {
  std::string choice_first;
  std::string choice_fifth;
  std::string confirm_first;
  std::string confirm_second;
  std::vector<std::string> fields;  // the fields the change writes
  // Changes the current record; true when it changed it. False in `ok`
  // when the table refused a value.
  std::function<bool(plat::table::WorkArea&, bool& ok)> change;
};

JobOutcome Run(const Aenderung& job) {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  const int key = MELDUNG({.lines = {job.choice_first, "(A) ASBET", "(B) GEMABT", "(C) VARTAS",
                                     job.choice_fifth, "ECHTLAUF!!!"},
                           .buttons = {{10, "~A"}, {11, "~B"}, {12, "~C"}},
                           .picture = kPictureQuestion});
  const Einstellungstabelle* chosen = nullptr;
  for (const Einstellungstabelle& t : kTabellen) chosen = t.key == key ? &t : chosen;
  if (chosen == nullptr) {
    Ampel("GRÜN");
    return Outcome(JobOutcome::kDeclined);
  }
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  try {
    // Every index file the installation keeps on the table, so that none
    // goes stale under the change.
    OpenOrQuit(chosen->table, Indexdateien(chosen->table, {chosen->index}), "EXCLUSIVE",
               chosen->folder);
    const int confirmed = MELDUNG({.lines = {job.confirm_first + chosen->table, job.confirm_second,
                                             "ECHTLAUF!!! (Service-Funktion!)"}});
    plat::table::WorkArea* area = tables.Find(chosen->table);
    if (confirmed != kKeySpecialFunctions || area == nullptr) {
      CloseAlias(chosen->table);
      Ampel("GRÜN");
      return Outcome(JobOutcome::kDeclined);
    }
    // A table without the fields would be walked for nothing.
    for (const std::string& field : job.fields) {
      if (area->FieldPosition(field)) continue;
      CloseAlias(chosen->table);
      MELDUNG({.lines = {"Feld " + field + " fehlt in Tabelle " + chosen->table + "!",
                         "Keine Änderung - Service anfordern!"},
               .picture = kPictureError});
      Ampel("GRÜN");
      return Outcome(JobOutcome::kFailed);
    }
    long read = 0;
    long changed = 0;
    bool ok = true;
    (void)tables.Select(chosen->table);
    plat::Status walk = area->SetOrder(1);
    if (walk.ok()) walk = area->GoTop();
    while (walk.ok() && ok && !area->eof()) {
      if (job.change(*area, ok)) ++changed;
      ++read;
      if (read % 100 == 0) {
        ok = ok && area->Commit().ok();
        Ampel("ROT", "action: " + Zahl(read) + "/" + Zahl(changed));
      }
      (void)tables.Select(chosen->table);
      walk = area->SetOrder(1);
      if (walk.ok()) walk = area->Skip();
    }
    (void)tables.Select(chosen->table);
    ok = area->Commit().ok() && ok && walk.ok();
    CloseAlias(chosen->table);
    if (!ok) {
      // Records changed so far stay changed; the user must know the run broke off.
      MELDUNG({.lines = {"Fehler beim Schreiben in " + chosen->table + "!",
                         "Verarbeitet: " + Zahl(read) + "/" + Zahl(changed),
                         "Abbruch - Service anfordern!"},
               .picture = kPictureError});
      Ampel("GRÜN");
      return Outcome(JobOutcome::kFailed);
    }
    MsgBox("Ende - verarbeitet: " + Zahl(read) + "/" + Zahl(changed));
    Ampel("GRÜN");
    return Outcome(JobOutcome::kDoneReal);
  } catch (...) {
    CloseAlias(chosen->table);
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace

JobOutcome H_ABRECHPERIODE() {
  const int year = plat::os::Today().year() - 1;
  const plat::Date von = plat::Date::FromYmd(year, 1, 1);
  const plat::Date bis = plat::Date::FromYmd(year, 12, 31);
  const std::string periode = plat::xbase::Dtoc(von) + " - " + plat::xbase::Dtoc(bis);
  return Run({.choice_first = "Abrechnungszeitraum ersetzen in:",
              .choice_fifth = "Periode: 12 Monate / " + periode,
              .confirm_first = "Abrechnungszeitraum ersetzen in Tabelle: ",
              .confirm_second = "Periode " + periode,
              .fields = {"ANZMON", "ABDATVON", "ABDATBIS"},
              .change = [von, bis](plat::table::WorkArea& area, bool& ok) {
                ok = area.Put("ANZMON", plat::Value(12.0)).ok() &&
                     area.Put("ABDATVON", plat::Value(von)).ok() &&
                     area.Put("ABDATBIS", plat::Value(bis)).ok();
                return ok;
              }});
}

JobOutcome H_MAILVERSAND_SPERREN() {
  return Run({.choice_first = "Mailversand sperren in:",
              .choice_fifth = "EMAIL_JN = 'N'",
              .confirm_first = "Mailversand sperren in Tabelle: ",
              .confirm_second = "EMAIL_JN = 'N'",
              .fields = {"EMAIL_JN"},
              .change = [](plat::table::WorkArea& area, bool& ok) {
                plat::Result<plat::Value> jn = area.Get("EMAIL_JN");
                if (jn.ok() && jn->AsString() == "N") return false;
                ok = area.Put("EMAIL_JN", plat::Value(std::string("N"))).ok();
                return ok;
              }});
}

}  // namespace juv
