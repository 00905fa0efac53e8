// The list print run of DruckStandard.

#include <string>

#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/print/preview_split.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/number_format.h"

namespace juv {
namespace {

constexpr int kListOptionNoVariableCheck = 21;
constexpr int kBoxList = 1;
constexpr int kExtensionExport = 1;

std::string Code(int result) { return "FehlerNr.: " + plat::xbase::Str(result); }

// What the engine's failure codes of the print's end mean.
std::string EndText(int result) {
  using namespace plat::report;  // NOLINT: the engine's numbers
  switch (result) {
    case kErrWrite:
      return "Die Ausgabedatei konnte nicht geschrieben werden (Datei, Anhang oder E-Rechnung).";
    case kErrMail:
      return "Die Datei konnte nicht versandt werden.";
    case kErrPrinter:
      return "Der Drucker konnte nicht geöffnet werden.";
    case kErrStorage:
      return "Die Vorschaudatei konnte nicht geschrieben werden.";
    default:
      return "Der Druck wurde nicht abgeschlossen.";
  }
}

std::string ProjectName(std::string_view form) {
  std::string name(form.substr(0, 255));
  name.resize(255, '\0');
  return name;
}

}  // namespace

bool DruckStandard::JUV_Standard_Listen_Druck(std::string_view cFormular, int nKopien,
                                              bool lDruckerwahl, bool lPreview) {
  using namespace plat::report;  // NOLINT: the engine's numbers
  const plat::Value briefkopf = lDruck_Briefkopf;
  aDruckausgabe_Fehler_Info.clear();
  nDrStd_Kopie_Nr = plat::Value(0.0);
  auto fail = [&](std::initializer_list<std::string> lines) {
    aDruckausgabe_Fehler_Info.insert(aDruckausgabe_Fehler_Info.end(), lines);
  };
  if (!bStartRecord || bStartRecord()) {
    fail({"Keine Treffer gefunden!"});
    return false;
  }
  (void)JUV_CHECKPATH(cFRMPath);
  (void)JUV_CHECKPATH(cPrinterPath);
  const std::string project = ProjectName(cFormular);
  std::string preview = project;
  bool ok = true;
  bool choose = lDruckerwahl;
  if (!(lAuto_Archivierung && cAuto_PDF_Name_Archivierung && cAuto_PDF_Pfad_Archivierung)) {
    lAuto_Archivierung = false;
  }
  int n = lAuto_Archivierung ? 0 : 1;
  for (; n <= nKopien; ++n) {
    nExemplar_Aktuell = n;
    nDrStd_Kopie_Nr = plat::Value(static_cast<double>(n - 1));
    const bool csv = l_DRSTD_CSV_Ausgabe && n == 1;
    if (csv && bCSV_Ausgabe_Anlage) bCSV_Ausgabe_Anlage();
    LL_JUV_ALLVER_MODULEINIT();
    hJob = LL_JUV_ALLVER_JOBOPEN(-1);
    if (!hJob || *hJob <= 0) {
      // Without a job nothing of this or any later copy can print.
      fail({"Unvorhergesehener Druckerfehler!", Code(hJob.value_or(kErrBadJob))});
      LL_JUV_ALLVER_MODULEEXIT();
      if (csv && bCSV_Ausgabe_Close) bCSV_Ausgabe_Close();
      return false;
    }
    const int job = *hJob;
    (void)LlSetOption(job, kListOptionNoVariableCheck, 1);
    LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
    DefineVariablen(false);
    (void)LlDefineFieldStart(job);
    bool end = bStartRecord();
    DefineFelder(false, "START");
    (void)LlSetPrinterDefaultsDir(job, cPrinterPath);
    (void)LlPreviewSetTempPath(job, cPrinterPath);

    int result = kOk;
    if (n == 0) {
      const std::string& name = *cAuto_PDF_Name_Archivierung;
      if (l_ZUGFeRD_Ausgabe) {
        result = Set_ZF_PDF_Parameter(job, name, *cAuto_PDF_Pfad_Archivierung, std::nullopt, this);
        lDruck_Briefkopf = plat::Value(true);
        XDefData(false, job, "Druck_Briefkopf_JN", "J", kLlText, false);
      } else {
        const std::pair<const char*, std::string> export_parameters[] = {
            {"Export.File", name}, {"Export.Path", *cAuto_PDF_Pfad_Archivierung},
            {"Export.Quiet", "1"}};
        for (const auto& [key, value] : export_parameters) {
          result = LlXSetParameter(job, kExtensionExport, "PDF", key, value).value_or(kErrBadJob);
          if (result != kOk) {
            ok = false;
            fail({std::string("Archivierungsfehler: LlXSetParameter:") + key});
            break;
          }
        }
      }
      if (result == kOk) {
        result = LlPrintWithBoxStart(job, kProjectList, project, kModeExport, kBoxList, GetHWND(),
                                     "Archivierung: " + name)
                     .value_or(kErrBadJob);
        if (result == kOk) {
          result = LlPrintSetOptionString(job, kPrnOptStrExport, "PDF").value_or(kErrBadJob);
        }
      }
    } else {
      const bool letterhead = briefkopf.IsLogical() && briefkopf.AsLogical();
      lDruck_Briefkopf = plat::Value(letterhead);
      XDefData(false, job, "Druck_Briefkopf_JN", letterhead ? "J" : "N", kLlText, false);
      int mode = kModePrinter;
      if (lPreview) {
        mode = kModePreview;
        SetDivOptions(preview);
      } else if (choose) {
        mode = kModeExport;
      }
      result = LlPrintWithBoxStart(job, kProjectList, project, mode, kBoxList, GetHWND(), BoxTitle)
                   .value_or(kErrBadJob);
    }
    if (n > 0 && result == kOk && choose) {
      result = LlPrintOptionsDialogTitle(job, GetHWND(), "Druckerauswahl",
                                         CONV_BEDINGT_TOANSICP("...für: " + std::string(cFormular)))
                   .value_or(kErrBadJob);
      choose = false;
    }

    if (result == kCancelled) {
      ok = false;
      fail({"Druck wurde abgebrochen."});
    } else if (result != kOk) {
      ok = false;
      fail({"Unvorhergesehener Druckerfehler!", Code(result)});
    } else if (ok) {
      const int printed = LlPrint(job).value_or(kErrBadJob);
      if (printed != kOk) {
        ok = false;
        fail({"Druckerfehler nach ::LlPrint()!", Code(printed)});
      }
    }

    while (ok && !end) {
      DefineFelder(false);
      if (csv && bCSV_Satz_Schreiben) bCSV_Satz_Schreiben();
      int fields = LlPrintFields(job).value_or(kErrBadJob);
      if (fields == kPageFull) {
        // The same record again on a new page.
        while (fields == kPageFull) {
          (void)LlPrint(job);
          fields = LlPrintFields(job).value_or(kErrBadJob);
        }
      } else if (fields == kCancelled) {
        ok = false;
        fail({"Druck wurde abgebrochen."});
      } else if (fields != kOk) {
        ok = false;
        fail({"Druckerfehler nach ::LlPrintFields()!", Code(fields)});
      }
      if (bSet_LL_BoxText) bSet_LL_BoxText();
      end = bNextRecord ? bNextRecord() : true;
    }
    if (csv && bCSV_Ausgabe_Close) bCSV_Ausgabe_Close();
    while (LlPrintFieldsEnd(job).value_or(kOk) == kPageFull) {
    }
    // Only here does the engine write the file: its answer is the run's.
    const bool started = ok;
    (void)TakeEngineMessage();
    const int ended = LlPrintEnd(job, 0).value_or(kErrBadJob);
    std::string cause = TakeEngineMessage();
    if (cause.empty()) cause = EndText(ended);
    if (started && ended == kCancelled) {
      ok = false;
      fail({"Druck wurde abgebrochen."});
    } else if (started && ended != kOk) {
      ok = false;
      if (n == 0) {
        fail({"Archivierungsfehler: Datei nicht geschrieben: " + *cAuto_PDF_Pfad_Archivierung +
                  *cAuto_PDF_Name_Archivierung,
              cause, Code(ended)});
      } else {
        fail({"Druckerfehler nach ::LlPrintEnd()!", cause, Code(ended)});
      }
    }
    // An e-invoice XML beside a PDF that was never written would stand alone.
    if (n == 0 && !ok && l_ZUGFeRD_Ausgabe && !Remove_Optional_XML()) {
      fail({"E-Rechnung: XML-Kopie konnte nicht gelöscht werden: " + cZUGFeRD_PDF_File});
    }

    if (lPreview && ok && n != 0) {
      if (lPreviewKumulieren && !cPV_Path.empty() && !cPV_File.empty()) {
        const std::vector<std::string> errors =
            AppendToAccumulatedPreview(JobPreviewFile(cPrinterPath, preview), cPV_Path + cPV_File);
        if (!errors.empty()) {
          ok = false;
          aDruckausgabe_Fehler_Info.insert(aDruckausgabe_Fehler_Info.end(), errors.begin(),
                                           errors.end());
        }
      } else {
        const int shown =
            LlPreviewDisplay(job, preview, cPrinterPath, GetHWND()).value_or(kErrBadJob);
        if (shown == kCancelled) {
          ok = false;
          fail({"Druck wurde abgebrochen."});
        } else if (shown != kOk) {
          ok = false;
          fail({"Vorschaufehler nach ::LlPreviewDisplay()!", Code(shown)});
        }
      }
      (void)LlPreviewDeleteFiles(job, preview, cPrinterPath);
    }
    (void)LlJobClose(job);
    LL_JUV_ALLVER_MODULEEXIT();
  }
  nExemplar_Aktuell = n;
  return ok;
}

}  // namespace juv
