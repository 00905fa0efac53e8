// SET_SMTP_Parameter of DruckStandard: the mail export of a job.

#include <string>

#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "platform/os/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;

constexpr int kSmtpExtensionExport = 1;
constexpr std::string_view kExport = "LL_LLX_EXTENSIONTYPE_EXPORT/";

}  // namespace

int DruckStandard::SET_SMTP_Parameter(const SmtpParameter& p) {
  const int job = hJob.value_or(0);
  int first_failure = plat::report::kOk;
  auto set = [&](std::string_view key, std::string_view value) {
    const int result = LlXSetParameter(job, kSmtpExtensionExport, "", key, value)
                           .value_or(plat::report::kErrBadJob);
    if (first_failure == plat::report::kOk) first_failure = result;
    return result;
  };
  auto code = [](int result) { return std::to_string(result); };
  std::vector<std::string>& log = aLLProtokollZeilen;

  if (const int r = set("Export.SendAsMail", "1"); r != 0) {
    log.push_back("Fehlercode " + std::string(kExport) + "Export.SendAsMail: " + code(r));
  } else {
    log.push_back("Mailexport erfolgreich eingeleitet " + std::string(kExport) +
                  "Export.SendAsMail");
  }
  const std::string to = StrTran(AllTrim(p.cTo), ",", ";");
  log.push_back("Mail.To: " + to + " Code: " + code(set("Export.Mail.To", to)));
  const std::string from = AllTrim(p.cFrom);
  if (!from.empty()) {
    log.push_back("Mail.From: " + from + " Code: " + code(set("Export.Mail.From", from)));
  }
  if (const std::string bcc = AllTrim(p.cBCC); !bcc.empty()) {
    log.push_back("Mail.BCC: " + bcc + " Code: " + code(set("Export.Mail.BCC", bcc)));
  }
  (void)set("Export.Mail.Provider", "SMTP");
  (void)set("Export.Mail.SMTP.LogonName", AllTrim(p.cLogonName));
  if (p.lSecure1) (void)set("Export.Mail.SMTP.SecureConnection", "1");
  if (p.lSecure2) (void)set("Export.Mail.SMTP.SecureConnection", "2");
  (void)set("Export.Mail.SMTP.ServerAddress", AllTrim(p.cServer));
  (void)set("Export.Mail.SMTP.ServerPort", AllTrim(p.cPort));
  if (const std::string user = AllTrim(p.cUser); !user.empty()) {
    (void)set("Export.Mail.SMTP.ServerUser", user);
  }
  (void)set("Export.Mail.SMTP.ServerPassword", AllTrim(p.cPassword.Reveal()));
  (void)set("Export.Mail.SMTP.POPBeforeSMTP", p.lPOPBeforeSMTP ? "1" : "0");
  (void)set("Export.Mail.SMTP.SenderAddress", from);
  (void)set("Export.Mail.SMTP.SenderName", AllTrim(p.cSenderName));
  (void)set("Export.Mail.Subject", p.cSubject);

  const bool html = p.lHTML || plat::xbase::Upper(p.cBody).find("<HTML>") != std::string::npos;
  if (html && !p.lHTML) {
    log.push_back("Automatische Erkennung HTML-Mailtext: Export.Mail.Body:text/html");
  }
  (void)set(html ? "Export.Mail.Body:text/html" : "Export.Mail.Body", p.cBody);
  if (const int r = set("Export.Mail.ShowDialog", p.lOhneDialog ? "0" : "1"); r != 0) {
    log.push_back("Fehlercode " + std::string(kExport) + "Export.Mail.ShowDialog: " + code(r));
  }
  if (p.aAnhaenge) {
    std::string list;
    for (const std::string& path : *p.aAnhaenge) {
      if (plat::os::FileExists(path)) {
        list += (list.empty() ? "" : "\t") + path;
        log.push_back("Zusätzlicher Anhang: " + path);
      } else {
        log.push_back("Zusätzlicher Anhang nicht gefunden: " + path);
      }
    }
    if (!list.empty()) {
      // Paths given with doubled backslashes stay doubled once.
      list = StrTran(StrTran(list, "\\", "\\\\"), "\\\\\\\\", "\\\\");
      if (const int r = set("Export.Mail.AttachmentList", list); r != 0) {
        log.push_back("Fehlercode " + std::string(kExport) + "Export.Mail.AttachmentList: " +
                      code(r));
      }
    }
  }
  return first_failure;
}

}  // namespace juv
