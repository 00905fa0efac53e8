#include "util/jobs/service/service_report.h"

#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"
#include "platform/text/cp858.h"
#include "platform/xbase/date_format.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

constexpr std::string_view kServiceReportCrLf = "\r\n";

[[noreturn]] void RefuseCreate(const std::string& file, int code) {
  MELDUNG(
      {.lines = {"Fehler bei Dateianlage!", "Datei: " + file,
                 "Fehler: " + std::to_string(ShownErrorCode(code)),
                 FileErrorReason(ShownErrorCode(code)), "Programm bricht ab - Service anfordern!"},
       .picture = kPictureError});
  JobQuit();
}

// Asks before an existing report is replaced; ends the program when the
// user declines or gives up deleting.
void ClearWay(const std::string& file) {
  for (;;) {
    AskOrQuit(
        {"Achtung!", "Die Datei: " + file, "existiert, soll aber jetzt erzeugt werden!",
         "Soll die bestehende Datei ersetzt werden?", "(Sonst wird dieses Programm abgebrochen.)"},
        kPictureQuestion);
    if (JUV_FILEDELETE(file)) return;
    AskOrQuit({"Datei konnte nicht gelöscht werden:", file, "Neuer Löschversuch?"},
              kPictureWarning);
  }
}

}  // namespace

ServiceReport::~ServiceReport() {
  if (file_) (void)file_->Close();
}

std::string ServiceReport::Convert(std::string_view text, ReportConversion conversion) const {
  switch (conversion) {
    case ReportConversion::kNone:
      return std::string(text);
    case ReportConversion::kConditional:
      return CONV_BEDINGT_TOANSICP(text);
    case ReportConversion::kOemToAnsi:
      return plat::text::Oem858ToCp1252(text);
  }
  return std::string(text);
}

void ServiceReport::Protokoll(std::string_view action, std::string_view text,
                              std::optional<plat::Date> date) {
  if (action == "CREATE") {
    Create(date);
  } else if (action == "WRITE") {
    if (!file_) return;
    file_->Write(Convert(text, description_.line_conversion));
    file_->Write(kServiceReportCrLf);
  } else if (action == "CLOSE") {
    Close();
  }
}

void ServiceReport::WriteOwnLine(std::string_view text) {
  if (!file_) return;
  file_->Write(text);
  file_->Write(kServiceReportCrLf);
}

void ServiceReport::Create(std::optional<plat::Date> date) {
  if (file_) (void)file_->Close();
  file_.reset();
  cZielDateiName = description_.file;
  // A link at the report's name is refused before anything is deleted.
  if (IsSymbolicLink(cZielDateiName)) RefuseCreate(cZielDateiName, plat::os::kAccessDenied);
  if (plat::os::FileExists(cZielDateiName)) ClearWay(cZielDateiName);
  plat::os::OsResult<ReportFile> made = ReportFile::Create(cZielDateiName);
  if (!made.ok()) RefuseCreate(cZielDateiName, made.code());
  file_ = std::move(made).value();
  nCSV_Handle = file_->handle();

  const plat::Date shown = description_.date_argument && date ? *date : plat::os::Today();
  std::string title = description_.title + plat::xbase::Dtoc(shown) + " " + plat::os::TimeOfDay();
  if (description_.title_line_end) title += kServiceReportCrLf;
  if (description_.program_name) title = PublicVars().PRN + title;
  file_->Write(title);
  file_->Write(kServiceReportCrLf);
  if (description_.rule_width > 0) {
    file_->Write(std::string(description_.rule_width, '-'));
    file_->Write(kServiceReportCrLf);
  }
}

void ServiceReport::Close() {
  if (!file_) return;
  if (description_.closing) {
    file_->Write(std::string(60, '-'));
    file_->Write(kServiceReportCrLf);
    file_->Write("- Verarbeitung Ende " + plat::xbase::Dtoc(plat::os::Today()) + " " +
                 plat::os::TimeOfDay() + " - ");
  }
  const plat::os::OsStatus status = file_->Close();
  file_.reset();
  if (status.ok()) return;
  // The lines written so far stay; the run must not look finished.
  failed_ = true;
  ReportFailedWrite(cZielDateiName, status);
}

UTEMP_DUMMY_2_CLASS::UTEMP_DUMMY_2_CLASS()
    : ServiceReport({.file = R"(C:\Temp\ZQ_Beteiligungskorrektur.txt)",
                     .title = " Beteiligungen 5090010 nach 5000232 kopieren ",
                     .line_conversion = ReportConversion::kOemToAnsi,
                     .rule_width = 60}) {}

H_REBT_BETEILVL_CLASS::H_REBT_BETEILVL_CLASS()
    : ServiceReport({.file = R"(C:\Temp\Util_Beteiligungen_Zaehlen.txt)",
                     .title = " Beteiligte mit Werken mehrerer Verlage oder nicht angelegten "
                              "Abrechnungsdaten ",
                     .rule_width = 67}) {}

BREL_SMAT_01_BT_KORR_CLASS::BREL_SMAT_01_BT_KORR_CLASS()
    : ServiceReport({.file = R"(C:\Temp\Brel_SMATBT_Check.txt)",
                     .title = "Check/Nachtrag SMATBT ",
                     .program_name = false,
                     .title_line_end = true,
                     .line_conversion = ReportConversion::kNone,
                     .rule_width = 0,
                     .closing = false}) {}

UTEMP_DUMMYCLASS::UTEMP_DUMMYCLASS()
    : ServiceReport({.file = R"(C:\Temp\H_DEL_GEMASammelMerker.txt)",
                     .title = " Rücksetzen GEMA-Meldungen vom ab 01.06.2006 ",
                     .date_argument = true,
                     .rule_width = 67}) {}

UTEMP_DUMMY_MAILVERSAND_CLASS::UTEMP_DUMMY_MAILVERSAND_CLASS()
    : ServiceReport({.file = R"(C:\Temp\ZQ_Beteiligungskorrektur.txt)",
                     .title = " Beteiligungen 5090010 nach 5000232 kopieren ",
                     .line_conversion = ReportConversion::kOemToAnsi,
                     .rule_width = 60}) {}

}  // namespace juv
