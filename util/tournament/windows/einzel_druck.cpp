#include "util/tournament/windows/einzel_druck.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/einzel_anzeige.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {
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

constexpr int kOptionListProject = 20;
constexpr int kOptionNoVariableCheck = 21;
constexpr int kBoxProgress = 1;
constexpr int kNameBuffer = 255;
constexpr EngineOwner kMainWindow = nullptr;

WorkArea* Area(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string Text(WorkArea* area, const char* field) {
  if (area == nullptr || area->eof()) return std::string();
  plat::Result<plat::Value> v = area->Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

double Number(WorkArea* area, const char* field) {
  if (area == nullptr || area->eof()) return 0;
  plat::Result<plat::Value> v = area->Get(field);
  return v.ok() ? v->AsNumber() : 0;
}

std::string Drei(double n) { return xb::AllTrim(xb::Str(n, 3, 0)); }

std::string SpielerName(const std::string& id) {
  if (!LESEN(kPlayers, 1, plat::Value(id))) return "ID: " + id;
  return xb::AllTrim(Text(Area(kPlayers), "NAME"));
}

bool FolderReady(const std::string& folder) {
  if (JUV_CHECKPATH(folder, true) || JUV_DIRNEU(folder)) return true;
  MELDUNG({.lines = {"Pfad konnte nicht angelegt werden:", folder, "Druck wird abgebrochen!"},
           .picture = kPictureError});
  return false;
}

std::string Number10(int n) { return xb::Str(n, 10); }

// One record's LlPrintFields: a full page prints it again on the next one.
// False when the pass ends (cancelled, or an error after its message).
bool PrintRecord(int job, const std::string& error_line) {
  int result = LlPrintFields(job).value_or(kErrBadJob);
  while (result == kPageFull) {
    (void)LlPrint(job);
    result = LlPrintFields(job).value_or(kErrBadJob);
  }
  if (result == kOk) return true;
  if (result != kCancelled) {
    MsgBox(error_line + "\rnRet LlPrintFields= " + Number10(result) + "\rFunktion bricht ab!",
           "Fehler!");
  }
  return false;
}

}  // namespace

std::string DruckProzent(double n) { return ProzentText(n); }

EinzelDruck::EinzelDruck(EinzelTurnier& turnier) : turnier_(turnier) {
  cFRMPath = PublicVars().Tonvera + "\\ALLGEM\\FRM\\LOCAX\\Kickerturnier2\\";
  cPrinterPath = oMainWindow().JUV_Local_Home + "LOCAX\\Kicker2\\";
  cFRM_Maske = "Kickerspielplan_*.lst";
  cFRM_Standard = "Kickerspielplan_Std.lst";
  BoxTitle = "Druck Spielplan";
}

bool EinzelDruck::Druck_Spielplan() {
  WorkArea* games = Area(kGames);
  if (games == nullptr || !games->SetOrder(1).ok() || !games->GoTop().ok() || games->eof()) {
    MELDUNG({.lines = {"Der Spielplan wurde noch nicht erstellt!"}, .picture = kPictureError});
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
  const bool printed = !chosen.cFormular.empty();
  if (printed) {
    Ampel("ROT", "Druck läuft...");
    Druck_Schleife(chosen.cFormular, chosen.nAnzahl, chosen.lDruckerwahl, chosen.lPreview);
    Ampel("GRÜN");
  }
  if (focus_ergebnis) focus_ergebnis();
  return printed;
}

void EinzelDruck::Druck_Dummy(int job) {
  hJob = job;
  LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
  DefineVariablen(true);
  (void)LlDefineFieldStart(job);
  DefineFelder(true);
}

void EinzelDruck::DefineVariablen(bool lDesigner) {
  XDefData(false, hJob, "Turnier_Name", xb::AllTrim(cTurniername), kLlText, lDesigner);
}

void EinzelDruck::DefineFelder(bool lDesigner, std::string_view) { DefineRecord(lDesigner, 0, 0); }

void EinzelDruck::Des_DefineFelder() { DefineFelder(true); }

void EinzelDruck::DefineRecord(bool lDesigner, int aktuell, int ende) {
  const auto field = [this, lDesigner](const char* name, const std::string& value, long type) {
    XDefData(true, hJob, name, value, type, lDesigner);
  };
  const int row_nr = aktuell != 0 ? aktuell : ende;
  if (row_nr == 0 || row_nr > static_cast<int>(aErgebnisTabelle.size())) {
    WorkArea* game = Area(kGames);
    const std::string spiel = Text(game, "SPIEL_ID");
    const std::string ids[4] = {Text(game, "T1_S1_ID"), Text(game, "T1_S2_ID"),
                                Text(game, "T2_S1_ID"), Text(game, "T2_S2_ID")};
    const double tore[2] = {Number(game, "T1_TORE"), Number(game, "T2_TORE")};
    const std::string save_time = Text(game, "SAVETIME");
    const auto nummer = [&spiel](const std::string& id) {
      return xb::AllTrim(xb::Str(GetSpielNummerFuerSpieler(spiel, id)));
    };
    field("_Teil_Nr_", "1", kLlText);
    field("Spiel_NR", spiel, kLlText);
    field("Spiel_SaveTime", save_time, kLlText);
    for (int team = 0; team < 2; ++team) {
      const std::string t = std::to_string(team + 1);
      const std::string& first = ids[2 * team];
      const std::string& second = ids[2 * team + 1];
      field(("Spiel_Team_" + t + "_Name").c_str(), xb::AllTrim(GetTeamName(first, second)),
            kLlText);
      field(("Spiel_Tore_Team_" + t).c_str(), Drei(tore[team]), kLlNumeric);
      field(("Spiel_Team_" + t + "_Spieler_1").c_str(), SpielerName(first), kLlText);
      field(("Spiel_Nr_Team_" + t + "_Spieler_1").c_str(), nummer(first), kLlNumeric);
      field(("Spiel_Team_" + t + "_Spieler_2").c_str(), SpielerName(second), kLlText);
      field(("Spiel_Nr_Team_" + t + "_Spieler_2").c_str(), nummer(second), kLlNumeric);
    }
    field("Tabelle_Rang", "0", kLlNumeric);
    field("Tabelle_Spieler_Name", "", kLlText);
    for (const char* n : {"Tabelle_ProzWin", "Tabelle_Tore_Put", "Tabelle_Tore_Get",
                          "Tabelle_Tore_Diff", "Tabelle_AnzSpiele"}) {
      field(n, "0", kLlNumeric);
    }
    return;
  }
  const ErgebnisZeile& row = aErgebnisTabelle[static_cast<size_t>(row_nr - 1)];
  field("_Teil_Nr_", aktuell != 0 ? "2" : "3", kLlText);
  field("Spiel_NR", "", kLlText);
  field("Spiel_SaveTime", "", kLlText);
  for (const char* t : {"1", "2"}) {
    const std::string team = t;
    field(("Spiel_Team_" + team + "_Name").c_str(), "", kLlText);
    field(("Spiel_Tore_Team_" + team).c_str(), "0", kLlNumeric);
    for (const char* s : {"1", "2"}) {
      field(("Spiel_Team_" + team + "_Spieler_" + s).c_str(), "", kLlText);
      field(("Spiel_Nr_Team_" + team + "_Spieler_" + s).c_str(), "0", kLlNumeric);
    }
  }
  field("Tabelle_Rang", Drei(aktuell != 0 ? row.platz_aktuell : row.platz_ende), kLlNumeric);
  field("Tabelle_Spieler_Name", xb::AllTrim(row.name), kLlText);
  field("Tabelle_ProzWin", DruckProzent(row.proz), kLlNumeric);
  field("Tabelle_Tore_Put", Drei(row.puts), kLlNumeric);
  field("Tabelle_Tore_Get", Drei(row.gets), kLlNumeric);
  field("Tabelle_Tore_Diff", Drei(row.diff), kLlNumeric);
  field("Tabelle_AnzSpiele", Drei(row.spiele), kLlNumeric);
}

void EinzelDruck::Druck_Schleife(std::string_view cFormular, int nAnzahl, bool lDruckerwahl,
                                 bool lPreview) {
  if (!FolderReady(cFRMPath) || !FolderReady(cPrinterPath)) return;
  // Every path goes whole to the engine: a bare name lies in the forms folder.
  std::string form = xb::AllTrim(cFormular);
  if (form.find('\\') == std::string::npos) {
    std::string folder = xb::AllTrim(cFRMPath);
    if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
    form = folder + form;
  }
  std::string buffer = form.substr(0, kNameBuffer);
  buffer.resize(kNameBuffer, '\0');
  // A cancel holds for the remaining copies too.
  bool aborted = false;
  for (int copy = 1; copy <= nAnzahl; ++copy) {
    WorkArea* games = Area(kGames);
    if (games == nullptr) return;
    (void)games->SetOrder(1);
    (void)games->GoTop();
    aErgebnisTabelle.clear();
    LL_JUV_ALLVER_MODULEINIT();
    hJob = LL_JUV_ALLVER_JOBOPEN(-1);
    const int job = hJob.value_or(kErrBadJob);
    (void)LlSetOption(job, kOptionListProject, 1);
    (void)LlSetOption(job, kOptionNoVariableCheck, 1);
    LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
    DefineVariablen(false);
    (void)LlDefineFieldStart(job);
    DefineFelder(false);
    (void)LlSetPrinterDefaultsDir(job, cPrinterPath);
    (void)LlPreviewSetTempPath(job, cPrinterPath);
    const int destination = lPreview ? kModePreview : lDruckerwahl ? kModeExport : kModePrinter;
    int result = LlPrintWithBoxStart(job, kProjectList, buffer, destination, kBoxProgress,
                                     GetHWND(), BoxTitle)
                     .value_or(kErrBadJob);
    if (result == kOk && lDruckerwahl) {
      result = LlPrintOptionsDialogTitle(job, kMainWindow, "Druckerauswahl",
                                         CONV_BEDINGT_TOANSICP("...für: " + xb::AllTrim(form)))
                   .value_or(kErrBadJob);
      lDruckerwahl = false;
    }
    if (result == kCancelled) {
      aborted = true;
    } else if (result != kOk) {
      MsgBox("Achtung unvorhergesehener Druckerfehler!\rFehlerNr.: " + Number10(result), "Fehler!");
      aborted = true;
    }
    const bool started = !aborted;
    if (!aborted) {
      const int first = LlPrint(job).value_or(kErrBadJob);
      if (first != kOk) {
        MsgBox("Achtung Druckerfehler!\rnRet LlPrint= " + Number10(first),
               "Fehler - Druck wird abgebrochen!");
        aborted = true;
      }
    }
    const double records = [games] {
      plat::Result<uint32_t> n = games->RecordCount();
      return n.ok() ? static_cast<double>(*n) : 0.0;
    }();
    int handed = 0;
    bool end = games->eof();
    while (!aborted && !end) {
      DefineFelder(false);
      if (!PrintRecord(job, "Achtung Druckerfehler!")) {
        aborted = true;
        break;
      }
      ++handed;
      games = Area(kGames);
      (void)games->SetOrder(1);
      end = !games->Skip().ok() || games->eof();
      const int percent =
          records > 0 ? std::min(100, static_cast<int>(handed * 100 / records)) : 100;
      if (LlPrintSetBoxText(job, "Drucke...", percent).value_or(kOk) != kOk) end = true;
    }
    if (!aborted) {
      aErgebnisTabelle = GetErgebnisTabelle();
      for (int row = 1; row <= static_cast<int>(aErgebnisTabelle.size()); ++row) {
        DefineRecord(false, row, 0);
        if (!PrintRecord(job, "Achtung Druckerfehler(E1)!")) {
          aborted = true;
          break;
        }
      }
    }
    if (!aborted) {
      aErgebnisTabelle = GetEndErgebnisTabelle(turnier_);
      for (int row = 1; row <= static_cast<int>(aErgebnisTabelle.size()); ++row) {
        DefineRecord(false, 0, row);
        if (!PrintRecord(job, "Achtung Druckerfehler!(E2)")) {
          aborted = true;
          break;
        }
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
      const int shown =
          LlPreviewDisplay(job, buffer, cPrinterPath, kMainWindow).value_or(kErrBadJob);
      if (shown == kCancelled) {
        aborted = true;
      } else if (shown != kOk) {
        MsgBox("Achtung Vorschaufehler! \rnRet LlPrPreviewDisplay= " + Number10(shown) +
                   "\rFunktion bricht ab!",
               "Fehler!");
        aborted = true;
      }
      (void)LlPreviewDeleteFiles(job, buffer, cPrinterPath);
    }
    (void)LlJobClose(job);
    LL_JUV_ALLVER_MODULEEXIT();
  }
}

}  // namespace juv::einzel
