#include "util/jobs/service/visbmn_aufbau.h"

#include <chrono>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"
#include "util/jobs/service/service_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kFolder[] = R"(\ABTVERT\DATEN\)";

std::string VisbmnAufbauText(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

// VISBMNK1 to VISBMNK3, and VISBMNK4 where the installation has it.
std::vector<std::string> VisbmnIndexes() {
  std::vector<std::string> indexes = {"VISBMNK1", "VISBMNK2", "VISBMNK3"};
  if (plat::os::FileExists(PublicVars().Tonvera + kFolder + "VISBMNK4.NTX")) {
    indexes.push_back("VISBMNK4");
  }
  return indexes;
}

void VisbmnAufbauCloseTables() {
  CloseAlias("VARTIK");
  CloseAlias("VISBMN");
}

}  // namespace

JobOutcome H_VISBMN_AUFBAU() {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  const int key = MELDUNG({.lines = {"Neuaufbau VISBMN", "Starten?"},
                           .buttons = {{10, "~Ja"}, {13, "~Test"}, {27, "~Nein"}},
                           .picture = kPictureQuestion});
  const bool test_run = key == 13;
  if ((key != 10 && key != 13) ||
      (!test_run && !EchtlaufBestaetigt({"Neuaufbau VISBMN: alle Zeilen werden ersetzt!"}))) {
    Ampel("GRÜN");
    return Outcome(JobOutcome::kDeclined);
  }
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  try {
    OpenOrQuit("VARTIK",
               {"VARTIKK1", "VARTIKK2", "VARTIKK3", "VARTIKK4", "VARTIKK5", "VARTIKK6", "VARTIKK7"},
               "READONLY", kFolder);
    // The test run only reads VISBMN, so others may keep it open.
    OpenOrQuit("VISBMN", VisbmnIndexes(), test_run ? "READONLY" : "EXCLUSIVE", kFolder);
    plat::table::WorkArea& vartik = *tables.Find("VARTIK");
    plat::table::WorkArea& visbmn = *tables.Find("VISBMN");
    bool ok = true;
    if (!test_run) {
      (void)tables.Select("VISBMN");
      ok = visbmn.Zap().ok() && visbmn.Commit().ok();
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    long read = 0;
    long written = 0;
    (void)tables.Select("VARTIK");
    plat::Status walk = vartik.SetOrder(1);
    if (walk.ok()) walk = vartik.GoTop();
    while (ok && walk.ok() && !vartik.eof()) {
      ++read;
      const std::string ismn = VisbmnAufbauText(vartik, "ISMN");
      const std::string isbn = VisbmnAufbauText(vartik, "ISBN");
      if (!xb::AllTrim(ismn).empty() || !xb::AllTrim(isbn).empty()) {
        if (!test_run) {
          (void)tables.Select("VISBMN");
          if (!SATZNEU()) {
            MELDUNG({.lines = {"Fehler SatzNeu(VISBMN)", "Abbruch - Service anfordern!"},
                     .picture = kPictureError});
            JobQuit();
          }
          ok = visbmn.Put("ARTIKELNR", plat::Value(VisbmnAufbauText(vartik, "ARTIKELNR"))).ok() &&
               visbmn.Put("ISBN", plat::Value(isbn)).ok() &&
               visbmn.Put("ISMN", plat::Value(ismn)).ok() && visbmn.Commit().ok();
          (void)visbmn.Unlock();
        }
        if (ok) ++written;
      }
      (void)tables.Select("VARTIK");
      walk = vartik.SetOrder(1);
      if (walk.ok()) walk = vartik.Skip();
    }
    std::vector<std::string> lines = {"Ende der Verarbeitung", "Gelesen: " + Zahl(read),
                                      "Geschrieben: " + Zahl(written)};
    VisbmnAufbauCloseTables();
    if (!ok || !walk.ok()) {
      // A run that broke off leaves VISBMN incomplete until the next full run.
      lines.push_back("Fehler beim Schreiben - VISBMN unvollständig!");
      lines.push_back("Abbruch - Service anfordern!");
      MELDUNG({.lines = lines, .picture = kPictureError});
      Ampel("GRÜN");
      return Outcome(JobOutcome::kFailed);
    }
    if (test_run) lines.push_back("Testlauf: nichts geändert");
    MELDUNG({.lines = lines});
    Ampel("GRÜN");
    return Outcome(test_run ? JobOutcome::kDoneTest : JobOutcome::kDoneReal);
  } catch (...) {
    VisbmnAufbauCloseTables();
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
