#include "util/texts/code_list_print.h"

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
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
using plat::xbase::AllTrim;

constexpr const char* kAlias = "STEXTE";
constexpr int kOptionListProject = 20;
constexpr int kOptionNoVariableCheck = 21;
constexpr int kBoxWithAbort = 4;
constexpr int kNameBuffer = 255;
// The engine's boxes of the printer choice and the preview belong to the
// main window (the active one).
constexpr EngineOwner kMainWindow = nullptr;

plat::table::WorkArea* Stexte() { return plat::table::CurrentTableContext().Find(kAlias); }

std::string Text(std::string_view field) {
  plat::table::WorkArea* area = Stexte();
  if (area == nullptr) return {};
  plat::Result<plat::Value> v = area->Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

std::string CodeListPrintKind(std::string kind) { return plat::xbase::PadR(kind, 3); }

// A folder of the print that is missing and cannot be made ends the print
// with a message; the program goes on.
bool FolderReady(const std::string& folder) {
  if (JUV_CHECKPATH(folder, true) || JUV_DIRNEU(folder)) return true;
  MELDUNG({.lines = {"Pfad konnte nicht angelegt werden:", folder, "Druck wird abgebrochen!"},
           .picture = kPictureError});
  return false;
}

}  // namespace

void StexteDruck::Drucken() {
  const std::string kind = CodeListPrintKind(Druck_Art());
  if (!LESEN(kAlias, 1, plat::Value("000" + kind))) {
    MELDUNG({.lines = {"Bitte wählen Sie eine gültige Kennzeichen-Art!"},
             .picture = kPictureError});
    return;
  }
  Druck_Fenster(false);
  PreDruckArgs args;
  args.cFrmPfad = cFRMPath;
  args.cFrmMaske = cFRM_Maske;
  args.cPrinterPfad = cPrinterPath;
  args.bLL_Block = [this](int job) { Druck_Dummy(job); };
  args.cAlias = kAlias;
  args.cArt = "XB0";
  args.cTitel = BoxTitle;
  args.nAnzahl = 1;
  args.cAktivFrm = cFRM_Standard;
  args.lChangePrinter = true;
  args.lWithPreview = true;
  args.lPreviewVorschlag = true;
  const PreDruckErgebnis chosen = bPreDruck ? bPreDruck(args) : JUV_PRE_DRUCK(args);
  Druck_Fenster(true);
  if (chosen.cFormular.empty()) return;
  Ampel("ROT", "Druck läuft...");
  Druck_Schleife(chosen.cFormular, chosen.nAnzahl, chosen.lDruckerwahl, chosen.lPreview);
  Ampel("GRÜN");
}

void StexteDruck::Druck_Dummy(int job) {
  hJob = job;
  LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
  DefineVariablen(true);
  (void)LlDefineFieldStart(job);
  Des_DefineFelder();
}

void StexteDruck::Druck_Schleife(std::string_view cForm, int nCopies, bool lPrinterChoice,
                                 bool lPreview) {
  if (Next_Record("START")) {
    MELDUNG({.lines = {"Keine Treffer gefunden!"}});
    return;
  }
  if (!FolderReady(cFRMPath) || !FolderReady(cPrinterPath)) return;
  // Every path goes whole to the engine: a bare name lies in the forms folder.
  std::string form = AllTrim(cForm);
  if (form.find('\\') == std::string::npos) {
    std::string folder = AllTrim(cFRMPath);
    if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
    form = folder + form;
  }
  std::string buffer = form.substr(0, kNameBuffer);
  buffer.resize(kNameBuffer, '\0');

  // An abort holds for the remaining copies too.
  bool aborted = false;
  for (int copy = 1; copy <= nCopies; ++copy) {
    LL_JUV_ALLVER_MODULEINIT();
    hJob = LL_JUV_ALLVER_JOBOPEN(-1);
    const int job = hJob.value_or(kErrBadJob);
    (void)LlSetOption(job, kOptionListProject, 1);
    (void)LlSetOption(job, kOptionNoVariableCheck, 1);
    LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
    DefineVariablen(false);
    (void)LlDefineFieldStart(job);
    bool end = Next_Record("START");
    DefineFelder(false);
    (void)LlSetPrinterDefaultsDir(job, cPrinterPath);
    (void)LlPreviewSetTempPath(job, cPrinterPath);

    const int destination = lPreview ? kModePreview : lPrinterChoice ? kModeExport : kModePrinter;
    int result = LlPrintWithBoxStart(job, kProjectList, buffer, destination, kBoxWithAbort,
                                     GetHWND(), BoxTitle)
                     .value_or(kErrBadJob);
    if (result == kOk && lPrinterChoice) {
      result = LlPrintOptionsDialogTitle(job, kMainWindow, "Druckerauswahl",
                                         CONV_BEDINGT_TOANSICP("...für: " + form))
                   .value_or(kErrBadJob);
      lPrinterChoice = false;
    }
    if (result == kCancelled) {
      aborted = true;
    } else if (result != kOk) {
      MsgBox("Achtung unvorhergesehener Druckerfehler!\nFehlerNr.: " + plat::xbase::Str(result),
             "Fehler!");
      aborted = true;
    } else {
      const int first = LlPrint(job).value_or(kErrBadJob);
      if (first != kOk) {
        MsgBox("Achtung Druckerfehler!\nnRet LlPrint= " + plat::xbase::Str(first),
               "Fehler - Druck wird abgebrochen!");
        aborted = true;
      }
    }

    while (!aborted && !end) {
      DefineFelder(false);
      int fields = LlPrintFields(job).value_or(kErrBadJob);
      // A full page: the same record again at the top of the next one.
      while (fields == kPageFull) {
        (void)LlPrint(job);
        fields = LlPrintFields(job).value_or(kErrBadJob);
      }
      if (fields == kCancelled) {
        aborted = true;
      } else if (fields != kOk) {
        MsgBox("Achtung Druckerfehler!\nnRet LlPrintFields= " + plat::xbase::Str(fields) +
                   "\nFunktion bricht ab!",
               "Fehler!");
        aborted = true;
      }
      if (LlPrintSetBoxText(job, "drucke: " + AllTrim(Text("BEZ")), 0).value_or(kOk) != kOk) {
        end = true;
      } else {
        end = Next_Record();
      }
    }
    while (LlPrintFieldsEnd(job).value_or(kOk) == kPageFull) {
    }
    (void)LlPrintEnd(job, 0);

    if (lPreview && !aborted) {
      const int shown = LlPreviewDisplay(job, buffer, cPrinterPath, kMainWindow).value_or(kErrBadJob);
      if (shown == kCancelled) {
        aborted = true;
      } else if (shown != kOk) {
        MsgBox("Achtung Vorschaufehler! \nnRet LlPrPreviewDisplay= " + plat::xbase::Str(shown) +
                   "\nFunktion bricht ab!",
               "Fehler!");
        aborted = true;
      }
      (void)LlPreviewDeleteFiles(job, buffer, cPrinterPath);
    }
    (void)LlJobClose(job);
    LL_JUV_ALLVER_MODULEEXIT();
  }
}

bool StexteDruck::Next_Record(std::string_view cMode) {
  const std::string kind = CodeListPrintKind(Druck_Art());
  plat::table::WorkArea* area = Stexte();
  if (area == nullptr) return true;
  if (cMode == "START") {
    (void)LESEN(kAlias, 1, plat::Value(kind));
  } else {
    (void)plat::table::CurrentTableContext().Select(kAlias);
    (void)area->SetOrder(1);
    (void)area->Skip(1);
  }
  return area->eof() || Text("ART") != kind;
}

void StexteDruck::DefineVariablen(bool lDesign) {
  plat::table::WorkArea* area = Stexte();
  const plat::table::RecNo recno = area != nullptr ? area->recno() : 0;
  const std::string kind = CodeListPrintKind(Druck_Art());
  Define_Var_Feld_Standard(hJob, lDesign, false);
  XDefData(false, hJob, "Kz_Art_Kz", kind, kLlText, lDesign);
  std::string bez = "unbekannte Kennzeichen-Art: " + kind;
  std::string bez2 = bez;
  if (LESEN(kAlias, 1, plat::Value("000" + kind))) {
    bez = AllTrim(Text("BEZ"));
    bez2 = AllTrim(Text("BEZ2"));
  }
  XDefData(false, hJob, "Kz_Art_Bez", bez, kLlText, lDesign);
  XDefData(false, hJob, "Kz_Art_Bez2", bez2, kLlText, lDesign);
  if (area != nullptr) {
    (void)plat::table::CurrentTableContext().Select(kAlias);
    (void)area->Goto(recno);
  }
}

void StexteDruck::DefineFelder(bool lDesign, std::string_view) {
  XDefData(true, hJob, "Kennzeichen", AllTrim(Text("KZ")), kLlText, lDesign);
  XDefData(true, hJob, "Bezeichnung", AllTrim(Text("BEZ")), kLlText, lDesign);
  XDefData(true, hJob, "Bezeichnung_2", AllTrim(Text("BEZ2")), kLlText, lDesign);
}

void StexteDruck::Des_DefineFelder() { DefineFelder(true); }

}  // namespace juv
