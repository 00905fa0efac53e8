#include "util/tournament/windows/turnier_druck.h"

#include <algorithm>

#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/table/table_context.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

// The engine's numbers.
using plat::report::kCancelled;
using plat::report::kErrBadJob;
using plat::report::kLlText;
using plat::report::kModeExport;
using plat::report::kModePreview;
using plat::report::kModePrinter;
using plat::report::kOk;
using plat::report::kPageFull;
using plat::report::kProjectList;
namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr int kTurnierDruckOptionListProject = 20;
constexpr int kTurnierDruckOptionNoVariableCheck = 21;
constexpr int kTurnierDruckBoxProgress = 1;
constexpr int kTurnierDruckNameBuffer = 255;
constexpr EngineOwner kTurnierDruckMainWindow = nullptr;

// A folder of the print that is missing and cannot be made ends the print.
bool TurnierDruckFolderReady(const std::string& folder) {
  if (JUV_CHECKPATH(folder, true) || JUV_DIRNEU(folder)) return true;
  MELDUNG({.lines = {"Pfad konnte nicht angelegt werden:", folder, "Druck wird abgebrochen!"},
           .picture = kPictureError});
  return false;
}

std::string TurnierDruckNumber10(int n) { return xb::Str(n, 10); }

}  // namespace

WorkArea* DruckArea(const char* alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)tables.Select(alias);
  return tables.Find(alias);
}

std::string DruckText(WorkArea* area, const char* field) {
  if (area == nullptr || area->eof()) return std::string();
  plat::Result<plat::Value> v = area->Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

bool DruckeSatz(int job, const std::string& error_line) {
  int result = LlPrintFields(job).value_or(kErrBadJob);
  while (result == kPageFull) {
    (void)LlPrint(job);
    result = LlPrintFields(job).value_or(kErrBadJob);
  }
  if (result == kOk) return true;
  if (result != kCancelled) {
    MsgBox(error_line + "\rnRet LlPrintFields= " + TurnierDruckNumber10(result) +
               "\rFunktion bricht ab!",
           "Fehler!");
  }
  return false;
}

TurnierDruck::TurnierDruck(Art art) : art_(art) {}

bool TurnierDruck::Druck_Spielplan() {
  WorkArea* games = DruckArea(art_.spiele);
  if (games == nullptr || !games->SetOrder(1).ok() || !games->GoTop().ok() || games->eof()) {
    MELDUNG({.lines = {art_.leer}, .picture = kPictureError});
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

void TurnierDruck::Druck_Dummy(int job) {
  hJob = job;
  LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
  DefineVariablen(true);
  (void)LlDefineFieldStart(job);
  DefineFelder(true);
}

void TurnierDruck::DefineVariablen(bool lDesigner) {
  XDefData(false, hJob, "Turnier_Name", xb::AllTrim(cTurniername), kLlText, lDesigner);
}

void TurnierDruck::Des_DefineFelder() { DefineFelder(true); }

bool TurnierDruck::Drucke_Spiele(int job) {
  WorkArea* games = DruckArea(art_.spiele);
  if (games == nullptr) return true;
  const double records = [games] {
    plat::Result<uint32_t> n = games->RecordCount();
    return n.ok() ? static_cast<double>(*n) : 0.0;
  }();
  int handed = 0;
  bool end = games->eof();
  while (!end) {
    DefineFelder(false);
    if (!DruckeSatz(job, "Achtung Druckerfehler!")) return false;
    ++handed;
    games = DruckArea(art_.spiele);
    (void)games->SetOrder(art_.order);
    end = !games->Skip().ok() || games->eof();
    const int percent = records > 0 ? std::min(100, static_cast<int>(handed * 100 / records)) : 100;
    if (LlPrintSetBoxText(job, "Drucke...", percent).value_or(kOk) != kOk) end = true;
  }
  return true;
}

void TurnierDruck::Druck_Schleife(std::string_view cFormular, int nAnzahl, bool lDruckerwahl,
                                  bool lPreview) {
  if (!TurnierDruckFolderReady(cFRMPath) || !TurnierDruckFolderReady(cPrinterPath)) return;
  // Every path goes whole to the engine: a bare name lies in the forms folder.
  std::string form = xb::AllTrim(cFormular);
  if (form.find('\\') == std::string::npos) {
    std::string folder = xb::AllTrim(cFRMPath);
    if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
    form = folder + form;
  }
  std::string buffer = form.substr(0, kTurnierDruckNameBuffer);
  buffer.resize(kTurnierDruckNameBuffer, '\0');
  // A cancel holds for the remaining copies too.
  bool aborted = false;
  for (int copy = 1; copy <= nAnzahl; ++copy) {
    WorkArea* games = DruckArea(art_.spiele);
    if (games == nullptr) return;
    (void)games->SetOrder(art_.order);
    (void)games->GoTop();
    Vor_Dem_Lauf();
    LL_JUV_ALLVER_MODULEINIT();
    hJob = LL_JUV_ALLVER_JOBOPEN(-1);
    const int job = hJob.value_or(kErrBadJob);
    (void)LlSetOption(job, kTurnierDruckOptionListProject, 1);
    (void)LlSetOption(job, kTurnierDruckOptionNoVariableCheck, 1);
    LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
    DefineVariablen(false);
    (void)LlDefineFieldStart(job);
    DefineFelder(false);
    (void)LlSetPrinterDefaultsDir(job, cPrinterPath);
    (void)LlPreviewSetTempPath(job, cPrinterPath);
    const int destination = lPreview ? kModePreview : lDruckerwahl ? kModeExport : kModePrinter;
    int result = LlPrintWithBoxStart(job, kProjectList, buffer, destination,
                                     kTurnierDruckBoxProgress, GetHWND(), BoxTitle)
                     .value_or(kErrBadJob);
    if (result == kOk && lDruckerwahl) {
      result = LlPrintOptionsDialogTitle(job, kTurnierDruckMainWindow, "Druckerauswahl",
                                         CONV_BEDINGT_TOANSICP("...für: " + form))
                   .value_or(kErrBadJob);
      lDruckerwahl = false;
    }
    if (result == kCancelled) {
      aborted = true;
    } else if (result != kOk) {
      MsgBox("Achtung unvorhergesehener Druckerfehler!\rFehlerNr.: " + TurnierDruckNumber10(result),
             "Fehler!");
      aborted = true;
    }
    const bool started = !aborted;
    if (!aborted) {
      const int first = LlPrint(job).value_or(kErrBadJob);
      if (first != kOk) {
        MsgBox("Achtung Druckerfehler!\rnRet LlPrint= " + TurnierDruckNumber10(first),
               "Fehler - Druck wird abgebrochen!");
        aborted = true;
      }
    }
    if (!aborted) aborted = !Drucke_Spiele(job);
    if (!aborted) aborted = !Drucke_Tabellen(job);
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
          LlPreviewDisplay(job, buffer, cPrinterPath, kTurnierDruckMainWindow).value_or(kErrBadJob);
      if (shown == kCancelled) {
        aborted = true;
      } else if (shown != kOk) {
        MsgBox("Achtung Vorschaufehler! \rnRet LlPrPreviewDisplay= " + TurnierDruckNumber10(shown) +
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

}  // namespace juv
