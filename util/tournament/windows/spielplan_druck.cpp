#include "util/tournament/windows/spielplan_druck.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/os/clock.h"
#include "platform/report/report_codes.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {
namespace {

// The engine's numbers.
using plat::report::kCancelled;
using plat::report::kErrBadJob;
using plat::report::kLlNumeric;
using plat::report::kLlText;
using plat::report::kModeExport;
using plat::report::kModePreview;
using plat::report::kModePrinter;
using plat::report::kOk;
using plat::report::kPageFull;
using plat::report::kProjectList;
namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr int kSpielplanDruckOptionListProject = 20;
constexpr int kSpielplanDruckOptionNoVariableCheck = 21;
constexpr int kSpielplanDruckBoxProgress = 1;
constexpr int kSpielplanDruckNameBuffer = 255;
constexpr EngineOwner kSpielplanDruckMainWindow = nullptr;

WorkArea* SpielplanDruckArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string SpielplanDruckText(WorkArea* area, const char* field) {
  if (area == nullptr || area->eof()) return std::string();
  plat::Result<plat::Value> v = area->Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

std::string Zahl(WorkArea* area, const char* field) {
  if (area == nullptr || area->eof()) return "0";
  plat::Result<plat::Value> v = area->Get(field);
  return DruckZahl(v.ok() ? v->AsNumber() : 0);
}

// A folder of the print that is missing and cannot be made ends the print.
bool SpielplanDruckFolderReady(const std::string& folder) {
  if (JUV_CHECKPATH(folder, true) || JUV_DIRNEU(folder)) return true;
  MELDUNG({.lines = {"Pfad konnte nicht angelegt werden:", folder, "Druck wird abgebrochen!"},
           .picture = kPictureError});
  return false;
}

std::string SpielplanDruckNumber10(int n) { return xb::Str(n, 10); }

// Handles one line's LlPrintFields: a full page prints the line again on
// the next one. False when the run ends.
bool PrintLine(int job) {
  int result = LlPrintFields(job).value_or(kErrBadJob);
  while (result == kPageFull) {
    (void)LlPrint(job);
    result = LlPrintFields(job).value_or(kErrBadJob);
  }
  if (result == kOk) return true;
  if (result != kCancelled) {
    MsgBox("Achtung Druckerfehler!\rnRet LlPrintFields= " + SpielplanDruckNumber10(result) +
               "\rFunktion bricht ab!",
           "Fehler!");
  }
  return false;
}

}  // namespace

std::string DruckZahl(double n) { return xb::AllTrim(xb::Str(n, 3, 0)); }

SpielplanDruck::SpielplanDruck() {
  cFRMPath = PublicVars().Tonvera + "\\ALLGEM\\FRM\\LOCAX\\Kickerturnier";
  cPrinterPath = oMainWindow().JUV_Local_Home + "LOCAX\\Kicker";
  cFRM_Maske = "Kickerspielplan_*.lst";
  cFRM_Standard = "Kickerspielplan_Std.lst";
  BoxTitle = "Druck Spielplan";
}

bool SpielplanDruck::Druck_Spielplan() {
  WorkArea* games = SpielplanDruckArea(kSpiele);
  if (games == nullptr || !games->SetOrder(1).ok() || !games->GoTop().ok() || games->eof()) {
    MELDUNG({.lines = {"Keine Mannschaften eingetragen!"}, .picture = kPictureError});
    return false;
  }
  PreDruckArgs args;
  args.cFrmPfad = cFRMPath;
  args.cFrmMaske = cFRM_Maske;
  args.cPrinterPfad = cPrinterPath;
  args.bLL_Block = [this](int job) { Druck_Dummy(job); };
  args.cAlias = "STEXTE";
  args.cArt = "XBA";
  args.cTitel = "Druck Spielplan";
  args.nAnzahl = 1;
  args.cAktivFrm = cFRM_Standard;
  args.lChangePrinter = true;
  args.lWithPreview = true;
  args.lPreviewVorschlag = true;
  const PreDruckErgebnis chosen = bPreDruck ? bPreDruck(args) : JUV_PRE_DRUCK(args);
  if (chosen.cFormular.empty()) return false;
  Ampel("ROT", "Druck läuft...");
  Druck_Schleife(chosen.cFormular, chosen.nAnzahl, chosen.lDruckerwahl, chosen.lPreview);
  Ampel("GRÜN");
  return true;
}

void SpielplanDruck::Druck_Dummy(int job) {
  hJob = job;
  LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
  DefineVariablen(true);
  (void)LlDefineFieldStart(job);
  DefineFelder(true);
}

void SpielplanDruck::DefineVariablen(bool lDesigner) {
  XDefData(false, hJob, "Turnier_Name", xb::AllTrim(cTurniername), kLlText, lDesigner);
  // The shipped form's heading shows the day of the print.
  XDefData(false, hJob, "Tagesdatum", xb::Dtoc(plat::os::Today()), kLlText, lDesigner);
}

void SpielplanDruck::DefineFelder(bool lDesigner, std::string_view) { DefineLine(lDesigner, 0); }

void SpielplanDruck::Des_DefineFelder() { DefineFelder(true); }

void SpielplanDruck::DefineLine(bool lDesigner, int place) {
  const auto field = [this, lDesigner](const char* name, const std::string& value, long type) {
    XDefData(true, hJob, name, value, type, lDesigner);
  };
  if (place == 0) {
    WorkArea* game = SpielplanDruckArea(kSpiele);
    const std::string team_1 = xb::AllTrim(SpielplanDruckText(game, "TEAM_ID_1"));
    const std::string team_2 = xb::AllTrim(SpielplanDruckText(game, "TEAM_ID_2"));
    field("_Teil_Nr_", "1", kLlText);
    field("Spiel_ID", SpielplanDruckText(game, "SPIEL_ID"), kLlText);
    field("Spiel_NR", SpielplanDruckText(game, "SPIEL_NR"), kLlText);
    field("Spiel_SaveTime", SpielplanDruckText(game, "SAVETIME"), kLlText);
    const std::string goals_1 = Zahl(game, "TORE_ID_1");
    const std::string goals_2 = Zahl(game, "TORE_ID_2");
    // A team that is not registered prints with an empty name.
    const auto name = [](const std::string& id) {
      return LESEN(kTeams, 1, id)
                 ? xb::AllTrim(SpielplanDruckText(SpielplanDruckArea(kTeams), "TEAM_NAME"))
                 : std::string();
    };
    field("Spiel_Team_ID_1", team_1, kLlText);
    field("Spiel_Team_ID_1_Name", name(team_1), kLlText);
    field("Spiel_Tore_Team_ID_1", goals_1, kLlNumeric);
    field("Spiel_Team_ID_2", team_2, kLlText);
    field("Spiel_Team_ID_2_Name", name(team_2), kLlText);
    field("Spiel_Tore_Team_ID_2", goals_2, kLlNumeric);
    for (const char* n : {"Tabelle_Rang"}) field(n, "0", kLlNumeric);
    field("Tabelle_Team_ID", "", kLlText);
    field("Tabelle_Team_Name", "", kLlText);
    for (const char* n : {"Tabelle_Punkte", "Tabelle_Tore_Put", "Tabelle_Tore_Get",
                          "Tabelle_Tore_Diff", "Tabelle_AnzSpiele"}) {
      field(n, "0", kLlNumeric);
    }
    return;
  }
  WorkArea* team = plat::table::CurrentTableContext().Find(kTeams);
  field("_Teil_Nr_", "2", kLlText);
  for (const char* n :
       {"Spiel_ID", "Spiel_NR", "Spiel_SaveTime", "Spiel_Team_ID_1", "Spiel_Team_ID_1_Name"}) {
    field(n, "", kLlText);
  }
  field("Spiel_Tore_Team_ID_1", "0", kLlNumeric);
  field("Spiel_Team_ID_2", "", kLlText);
  field("Spiel_Team_ID_2_Name", "", kLlText);
  field("Spiel_Tore_Team_ID_2", "0", kLlNumeric);
  field("Tabelle_Rang", DruckZahl(place), kLlNumeric);
  field("Tabelle_Team_ID", xb::AllTrim(SpielplanDruckText(team, "TEAM_ID")), kLlText);
  field("Tabelle_Team_Name", xb::AllTrim(SpielplanDruckText(team, "TEAM_NAME")), kLlText);
  field("Tabelle_Punkte", Zahl(team, "PUNKTE"), kLlNumeric);
  field("Tabelle_Tore_Put", Zahl(team, "TOR_PUTS"), kLlNumeric);
  field("Tabelle_Tore_Get", Zahl(team, "TOR_GETS"), kLlNumeric);
  field("Tabelle_Tore_Diff", Zahl(team, "TOR_DIFF"), kLlNumeric);
  field("Tabelle_AnzSpiele", Zahl(team, "ANZ_SPIELE"), kLlNumeric);
}

void SpielplanDruck::Druck_Schleife(std::string_view cFormular, int nAnzahl, bool lDruckerwahl,
                                    bool lPreview) {
  if (!SpielplanDruckFolderReady(cFRMPath) || !SpielplanDruckFolderReady(cPrinterPath)) return;
  // Every path goes whole to the engine: a bare name lies in the forms folder.
  std::string form = xb::AllTrim(cFormular);
  if (form.find('\\') == std::string::npos) {
    std::string folder = xb::AllTrim(cFRMPath);
    if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
    form = folder + form;
  }
  std::string buffer = form.substr(0, kSpielplanDruckNameBuffer);
  buffer.resize(kSpielplanDruckNameBuffer, '\0');
  // An abort holds for the remaining runs too.
  bool aborted = false;
  for (int run = 1; run <= nAnzahl; ++run) {
    WorkArea* games = SpielplanDruckArea(kSpiele);
    if (games == nullptr) return;
    (void)games->SetOrder(4);
    (void)games->GoTop();
    LL_JUV_ALLVER_MODULEINIT();
    hJob = LL_JUV_ALLVER_JOBOPEN(-1);
    const int job = hJob.value_or(kErrBadJob);
    (void)LlSetOption(job, kSpielplanDruckOptionListProject, 1);
    (void)LlSetOption(job, kSpielplanDruckOptionNoVariableCheck, 1);
    LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
    DefineVariablen(false);
    (void)LlDefineFieldStart(job);
    DefineFelder(false);
    (void)LlSetPrinterDefaultsDir(job, cPrinterPath);
    (void)LlPreviewSetTempPath(job, cPrinterPath);
    const int destination = lPreview ? kModePreview : lDruckerwahl ? kModeExport : kModePrinter;
    int result = LlPrintWithBoxStart(job, kProjectList, buffer, destination,
                                     kSpielplanDruckBoxProgress, GetHWND(), BoxTitle)
                     .value_or(kErrBadJob);
    if (result == kOk && lDruckerwahl) {
      result = LlPrintOptionsDialogTitle(job, kSpielplanDruckMainWindow, "Druckerauswahl",
                                         CONV_BEDINGT_TOANSICP("...für: " + form))
                   .value_or(kErrBadJob);
      lDruckerwahl = false;
    }
    if (result == kCancelled) {
      aborted = true;
    } else if (result != kOk) {
      MsgBox(
          "Achtung unvorhergesehener Druckerfehler!\rFehlerNr.: " + SpielplanDruckNumber10(result),
          "Fehler!");
      aborted = true;
    }
    const bool started = !aborted;
    if (!aborted) {
      const int first = LlPrint(job).value_or(kErrBadJob);
      if (first != kOk) {
        MsgBox("Achtung Druckerfehler!\rnRet LlPrint= " + SpielplanDruckNumber10(first),
               "Fehler - Druck wird abgebrochen!");
        aborted = true;
      }
    }
    // The games in the order of play.
    const double records = [games] {
      plat::Result<uint32_t> n = games->RecordCount();
      return n.ok() ? static_cast<double>(*n) : 0.0;
    }();
    int printed = 0;
    bool end = false;
    (void)SpielplanDruckArea(kSpiele);
    (void)games->SetOrder(4);
    (void)games->GoTop();
    while (!aborted && !end && !games->eof()) {
      DefineLine(false, 0);
      if (!PrintLine(job)) {
        aborted = true;
        break;
      }
      ++printed;
      (void)SpielplanDruckArea(kSpiele);
      (void)games->Skip();
      const int percent =
          records > 0 ? std::min(100, 100 * static_cast<int>(printed / records)) : 100;
      if (LlPrintSetBoxText(job, "Drucke...", percent).value_or(kOk) != kOk) end = true;
    }
    // The ranking, best team first.
    WorkArea* teams = SpielplanDruckArea(kTeams);
    if (teams != nullptr && teams->SetOrder(2).ok() && teams->GoBottom().ok()) {
      int place = 1;
      while (!aborted && !teams->eof() && !teams->bof()) {
        DefineLine(false, place);
        if (!PrintLine(job)) {
          aborted = true;
          break;
        }
        (void)SpielplanDruckArea(kTeams);
        const bool at_end = !teams->Skip(-1).ok() || teams->bof();
        ++place;
        if (LlPrintSetBoxText(job, "Drucke Tabelle...", 100).value_or(kOk) != kOk || at_end) break;
      }
    }
    while (LlPrintFieldsEnd(job).value_or(kOk) == kPageFull) {
    }
    // A print cancelled once under way leaves no file and no page behind;
    // nobody may take it for printed.
    if (LlPrintEnd(job, 0).value_or(kOk) == kCancelled && started) {
      MELDUNG({.lines = {"Druck wurde abgebrochen.", "Es wurde nichts gedruckt."},
               .picture = kPictureWarning});
      aborted = true;
    }
    if (lPreview && !aborted) {
      const int shown = LlPreviewDisplay(job, buffer, cPrinterPath, kSpielplanDruckMainWindow)
                            .value_or(kErrBadJob);
      if (shown == kCancelled) {
        aborted = true;
      } else if (shown != kOk) {
        MsgBox("Achtung Vorschaufehler! \rnRet LlPrPreviewDisplay= " +
                   SpielplanDruckNumber10(shown) + "\rFunktion bricht ab!",
               "Fehler!");
        aborted = true;
      }
      (void)LlPreviewDeleteFiles(job, buffer, cPrinterPath);
    }
    (void)LlJobClose(job);
    LL_JUV_ALLVER_MODULEEXIT();
  }
}

}  // namespace juv::kicker
