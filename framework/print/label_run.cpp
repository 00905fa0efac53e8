// The label print run of DruckStandard.

#include <string>

#include "framework/base/meldung.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/number_format.h"

namespace juv {
namespace {

constexpr int kLabelOptionNoVariableCheck = 21;
constexpr int kBoxLabel = 0;

// The plain message box's lines are joined by a carriage return.
void PlainBox(std::initializer_list<std::string> lines, std::string_view title) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r") + line;
  MsgBox(text, title);
}

}  // namespace

bool DruckStandard::JUV_Standard_Label_Druck(std::string_view cFormular, int nKopien,
                                             bool lDruckerwahl, bool lPreview) {
  using namespace plat::report;  // NOLINT: the engine's numbers
  nDrStd_Kopie_Nr = plat::Value(0.0);
  (void)JUV_CHECKPATH(cFRMPath);
  (void)JUV_CHECKPATH(cPrinterPath);
  std::string project(cFormular.substr(0, 255));
  project.resize(255, '\0');
  std::string preview = project;

  LL_JUV_ALLVER_MODULEINIT();
  hJob = LL_JUV_ALLVER_JOBOPEN(-1);
  if (!hJob || *hJob <= 0) {
    PlainBox({"Achtung unvorhergesehener Druckerfehler!",
              "FehlerNr.: " + plat::xbase::Str(hJob.value_or(kErrBadJob)),
              "Bei LlPrintWithBoxStart/LlPrintOptionsDialogTitle"},
             "Fehler!");
    LL_JUV_ALLVER_MODULEEXIT();
    return false;
  }
  const int job = *hJob;
  (void)LlSetOption(job, kLabelOptionNoVariableCheck, 1);
  LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
  Define_Var_Feld_Standard(job, false, false);
  DefineVariablen(false);
  (void)LlSetPrinterDefaultsDir(job, cPrinterPath);
  (void)LlPreviewSetTempPath(job, cPrinterPath);

  int mode = kModePrinter;
  if (lPreview) {
    mode = kModePreview;
    SetDivOptions(preview);
  } else if (lDruckerwahl) {
    mode = kModeExport;
  }
  int result = LlPrintWithBoxStart(job, kProjectLabel, project, mode, kBoxLabel, GetHWND(),
                                   BoxTitle)
                   .value_or(kErrBadJob);
  if (result == kOk && lDruckerwahl) {
    // The copies are this run's own loop.
    (void)LlPrintSetOption(job, kPrnOptCopies, kPrnOptCopiesHidden);
    result = LlPrintOptionsDialogTitle(job, GetHWND(), "Druckerauswahl",
                                       CONV_BEDINGT_TOANSICP("...für: " + std::string(cFormular)))
                 .value_or(kErrBadJob);
  }
  bool ok = true;
  int copies = nKopien;
  if (result != kOk) {
    ok = false;
    copies = 0;
    if (result != kCancelled) {
      PlainBox({"Achtung unvorhergesehener Druckerfehler!", "FehlerNr.: " + plat::xbase::Str(result),
                "Bei LlPrintWithBoxStart/LlPrintOptionsDialogTitle"},
               "Fehler!");
    }
  }
  for (int n = 1; n <= copies; ++n) {
    nExemplar_Aktuell = n;
    nDrStd_Kopie_Nr = plat::Value(static_cast<double>(n - 1));
    (void)LlPrintSetBoxText(job, "Drucke...", n * 100 / copies);
    int printed = LlPrint(job).value_or(kErrBadJob);
    if (printed == kPageFull) printed = kOk;  // the label went on a new page
    if (printed != kOk) {
      PlainBox({"Achtung Druckerfehler!", "nRet LlPrint= " + plat::xbase::Str(printed),
                "Bei Nr.: " + plat::xbase::Str(n)},
               "Fehler - Druck wird abgebrochen!");
      ok = false;
      break;
    }
    LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
    DefineVariablen(false);
  }
  // The engine writes its output only here: a failure is the run's.
  const int ended = LlPrintEnd(job, 0).value_or(kErrBadJob);
  if (ok && ended != kOk) {
    ok = false;
    if (ended != kCancelled) {
      PlainBox({"Achtung Druckerfehler!", "nRet LlPrintEnd= " + plat::xbase::Str(ended),
                "Die Ausgabe wurde nicht abgeschlossen!"},
               "Fehler!");
    }
  }
  if (lPreview && ok) {
    const int shown = LlPreviewDisplay(job, preview, cPrinterPath, GetHWND()).value_or(kErrBadJob);
    if (shown != kOk) {
      ok = false;
      if (shown != kCancelled) {
        PlainBox({"Achtung Vorschaufehler! ", "nRet LlPrPreviewDisplay= " + plat::xbase::Str(shown),
                  "Funktion bricht ab!"},
                 "Fehler!");
      }
    }
    (void)LlPreviewDeleteFiles(job, preview, cPrinterPath);
  }
  (void)LlJobClose(job);
  LL_JUV_ALLVER_MODULEEXIT();
  return ok;
}

}  // namespace juv
