#include "util/app/crash_mail.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "framework/base/call_chain.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/secrets_file.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "framework/util/starters.h"
#include "framework/util/text_file.h"
#include "platform/base/runtime_error.h"
#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/net/smtp_mail.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr long kConnectTimeoutSeconds = 20;
constexpr long kTransferTimeoutSeconds = 120;
constexpr std::string_view kCustomerUxa = "TONVERA_UXA";
constexpr std::string_view kManualCustomers = "ZORQUIST*TONVERA_KELDA";

std::mutex g_hooks_mutex;
CrashMailHooks g_hooks;  // guarded by g_hooks_mutex

CrashMailHooks Hooks() {
  std::lock_guard<std::mutex> lock(g_hooks_mutex);
  return g_hooks;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string WithoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;

// The internet check: 0 when the check host answered a GET of /robots.txt,
// else the number of the step that failed.
int InternetCheck(const CrashMailSettings& settings) {
  InitCurlOnce();
  CurlPtr curl(curl_easy_init());
  if (!curl) return 1;
  if (!plat::net::IsPlainHost(settings.check_host)) return 2;
  const std::string url = "http://" + settings.check_host + "/robots.txt";
  const std::string agent = plat::text::Cp1252ToUtf8(PublicVars().PRN);
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl.get(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kConnectTimeoutSeconds * 2);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Discard);
  const CURLcode rc = curl_easy_perform(curl.get());
  if (rc == CURLE_OK) return 0;
  if (rc == CURLE_URL_MALFORMAT || rc == CURLE_COULDNT_RESOLVE_HOST) return 2;
  return 4;
}

// The own publisher's entry of kind "VLN" in the code list STEXTE, when the
// table is open on this thread.
std::optional<std::string> PublisherFromCodeList(std::string_view code) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (tables.Number("STEXTE") == 0) return std::nullopt;
  if (!LESEN("STEXTE", 1, plat::Value("VLN" + std::string(code)))) return std::nullopt;
  plat::Result<plat::Value> name = tables.Find("STEXTE")->Get("BEZ");
  if (!name.ok()) return std::nullopt;
  return plat::xbase::AllTrim(name->AsString());
}

void LogMailFailure(std::string_view why) {
  JUV_SYSLOG(plat::Value("Mailversand gescheitert: " + std::string(why)), kErrorLogFile);
}

}  // namespace

CrashMailHooks SetCrashMailHooks(CrashMailHooks hooks) {
  std::lock_guard<std::mutex> lock(g_hooks_mutex);
  std::swap(g_hooks, hooks);
  return hooks;
}

CrashMailSettings LoadCrashMailSettings() {
  CrashMailSettings settings;
  plat::Value value = std::string();
  if (JUV_GETPARAMETER("cFehlerMail_Server", 'C', value)) {
    settings.smtp_host = plat::xbase::AllTrim(value.AsString());
  }
  value = 465;
  if (JUV_GETPARAMETER("nFehlerMail_Port", 'N', value)) {
    settings.smtp_port = static_cast<int>(value.AsNumber());
  }
  value = std::string();
  if (JUV_GETPARAMETER("cFehlerMail_Empfaenger", 'C', value)) {
    settings.recipient = plat::xbase::AllTrim(value.AsString());
  }
  value = std::string();
  if (JUV_GETPARAMETER("cFehlerMail_Pruefhost", 'C', value)) {
    settings.check_host = plat::xbase::AllTrim(value.AsString());
  }
  value = false;
  if (JUV_GETPARAMETER("lFehlerMail_OhneTLS", 'L', value)) settings.allow_plain = value.AsLogical();

  plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
  if (secrets.ok()) {
    plat::Result<plat::Secret> account = secrets->Get("FehlerMail_Konto");
    if (account.ok()) settings.account = *account;
    plat::Result<plat::Secret> password = secrets->Get("FehlerMail_Passwort");
    if (password.ok()) {
      settings.password = *password;
      plat::AddSecretToRedact(settings.password);
    }
  }
  return settings;
}

CrashMailIdentity CurrentCrashMailIdentity() {
  const MainWindowConfig& config = oMainWindow();
  CrashMailIdentity identity;
  identity.program = PublicVars().PRN;
  identity.windows_user = plat::os::GetEnv("USERNAME");
  identity.user_name = config.User_Name;
  identity.port_id = config.PORT_ID;
  identity.customer = config.cJUV_Kunde;
  identity.version = config.Tonvera_Version;
  const CrashMailHooks hooks = Hooks();
  if (identity.customer && StartsWith(*identity.customer, kCustomerUxa) &&
      config.cEigenes_Verlagskuerzel) {
    const std::string& code = *config.cEigenes_Verlagskuerzel;
    identity.publisher_name =
        hooks.publisher_name ? hooks.publisher_name(code) : PublisherFromCodeList(code);
  }
  return identity;
}

CrashMail BuildCrashMail(const std::vector<std::string>& log_lines,
                         const CrashMailIdentity& identity) {
  std::vector<std::string> lines = {
      "Fehlerprotokoll automatisch versendet von: " + identity.program,
      "Windows Username : " + identity.windows_user,
      "Tonvera Username: " + identity.user_name,
      "Tonvera PORT_ID : " + identity.port_id,
  };
  CrashMail mail;
  mail.subject = "Fehlerprotokoll ";
  if (identity.customer) {
    const std::string& customer = *identity.customer;
    lines.push_back("Version-ID       : " + customer);
    mail.subject = "Fehlerprotokoll " + customer + "-" + identity.user_name;
    const bool uxa = StartsWith(customer, kCustomerUxa);
    if (uxa) {
      lines.push_back("uxa-Version      : " + identity.version);
      if (identity.publisher_name) {
        lines.push_back("Verlag           : " + *identity.publisher_name);
        mail.subject = "Fehlerprotokoll UXA - " + *identity.publisher_name;
      }
    }
    // An empty key is part of every text; it names no customer that mails by hand.
    mail.manual =
        uxa || (!customer.empty() && kManualCustomers.find(customer) != std::string_view::npos);
  }
  lines.push_back(std::string(60, '-'));
  for (const std::string& line : log_lines) {
    lines.push_back(line);
    if (plat::xbase::Upper(line).find(":SENDE_JUV_MAIL") != std::string::npos) {
      mail.mail_failure = true;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) mail.text += kCrLf;
    mail.text += lines[i];
  }
  return mail;
}

std::string CrashLogArchivePath(std::string_view path, std::string_view user,
                                std::string_view date, std::string_view time) {
  std::string target(path);
  const size_t dot = target.rfind('.');
  const std::string stamp = "_" + WithoutBlanks(user) + "_" + std::string(date) + "_" +
                            std::string(time) + ".";
  if (dot == std::string::npos) target += stamp;
  else target.replace(dot, 1, stamp);
  target = plat::xbase::Upper(target);
  constexpr std::string_view kHome = R"(C:\TONVERA\)";
  if (StartsWith(target, kHome)) {
    target = PublicVars().Tonvera + R"(\Allgem\Prot\QPPERROR\)" + target.substr(kHome.size());
  }
  return target;
}

bool Sende_JUV_Mail(std::string_view subject, std::string_view body,
                    const std::vector<std::string>& attachments,
                    std::optional<std::string_view> recipient) {
  return Sende_JUV_Mail(LoadCrashMailSettings(), subject, body, attachments, recipient);
}

bool Sende_JUV_Mail(const CrashMailSettings& settings, std::string_view subject,
                    std::string_view body, const std::vector<std::string>& attachments,
                    std::optional<std::string_view> recipient) {
  CallGuard call("JUVDialog:Sende_JUV_Mail", __LINE__);
  if (const int failed = InternetCheck(settings); failed != 0) {
    MELDUNG({.lines = {"Internetverbindung (" + std::to_string(failed) +
                       ") konnte nicht hergestellt werden!"},
             .title = "Mailversand gescheitert!",
             .picture = kPictureWarning});
    return false;
  }
  call.Line(__LINE__);
  const plat::net::SmtpServer server{.host = settings.smtp_host,
                                     .port = settings.smtp_port,
                                     .user = std::string(settings.account.Reveal()),
                                     .password = settings.password,
                                     .allow_plain = settings.allow_plain,
                                     .connect_timeout = kConnectTimeoutSeconds,
                                     .transfer_timeout = kTransferTimeoutSeconds};
  const plat::net::MailMessage message{
      .from = std::string(settings.account.Reveal()),
      .to = {std::string(recipient ? *recipient : std::string_view(settings.recipient))},
      .subject = std::string(subject),
      .body = std::string(body),
      .attachments = attachments};
  const plat::Status sent = plat::net::SendMail(server, message);
  if (!sent.ok()) {
    LogMailFailure(sent.message());
    return false;
  }
  return true;
}

void Archiviere_QPPERROR_LOG(std::string_view path) {
  CallGuard call("JUVDialog:Archiviere_QPPERROR_LOG", __LINE__);
  const std::string log_path(path);
  const plat::Date changed = JUV_FILEDATE(log_path);
  std::string time = JUV_FILETIME(log_path);
  std::erase(time, ':');
  const std::string user = plat::os::GetEnv("USERNAME");

  CrashMail mail = BuildCrashMail(JUV_READFILE(log_path), CurrentCrashMailIdentity());
  const CrashMailHooks hooks = Hooks();
  const MessageButton ja{kKeyReturn, "~Ja"};
  const MessageButton nein{kKeyEsc, "~Nein"};
  bool send = false;
  if (mail.manual) {
    const int answer = MELDUNG({
        .lines = {"Es liegt ein Fehlerprotoll vor, das bei einem Programmabsturz", "erzeugt wurde.",
                  "Sie würden uns sehr helfen, wenn Sie das Protokoll an uns weiterleiten.",
                  "Wenn Sie einverstanden sind, versucht das Programm Ihr Mail-Programm",
                  "zu starten und trägt unsere Adresse ein.",
                  "Der Fehlertext wird in die Windows-Zwischenablage übertragen. Bitte",
                  "übernehmen Sie den Text über die Funktion 'Einfügen' in die Mail",
                  "und schicken Sie sie anschließend ab.", "", "Mail-Programm starten?"},
        .buttons = {ja, nein},
        .title = std::string(kCrashMailTitle),
        .picture = kPictureQuestion});
    if (answer == kKeyReturn) {
      if (hooks.clipboard) {
        hooks.clipboard("Betreff: " + mail.subject + "\r\n\r\n" + mail.text);
      }
      (void)JUV_SENDEMAIL(LoadCrashMailSettings().recipient);
    }
  } else if (mail.mail_failure) {
    const int answer = MELDUNG({
        .lines = {"Es liegt ein Fehlerprotoll vor, das offenbar beim Versuch erzeugt",
                  "wurde, ein anderes Fehlerprotokoll per E-Mail zu versenden.",
                  "Soll das System versuchen, das Protokoll zu versenden?",
                  "Achtung: Wenn Sie diese Meldung zum 2. Mal sehen und im Prinzip",
                  "eine funktionierende Internetverbindung haben, sollten",
                  "Sie sich an den Service wenden!"},
        .buttons = {nein, ja},
        .title = " Mailversand Fehler!",
        .picture = kPictureQuestion});
    send = answer == kKeyReturn;
  } else {
    const int answer = MELDUNG({
        .lines = {"Es liegt ein Fehlerprotoll vor, das bei einem Programmabsturz", "erzeugt wurde.",
                  "Sie würden uns sehr helfen, wenn Sie zulassen, dass das Protokoll",
                  "per E-Mail an uns gesendet wird. Der Versand erfolgt über unseren",
                  "Mailserver.",
                  "Wenn Sie den Inhalt der Mail erst prüfen möchten, klicken Sie bitte",
                  "auf 'Ansehen'.", "Darf das Protokoll gesendet werden?"},
        .buttons = {ja, nein, {kButtonAnsehen, "Ansehen"}},
        .title = std::string(kCrashMailTitle),
        .picture = kPictureQuestion});
    if (answer == kButtonAnsehen) {
      std::optional<std::string> edited;
      if (hooks.memo_show) {
        edited = hooks.memo_show(
            {.title = "Fehlerprotokoll senden",
             .hints = {"Sie können den Text bei Bedarf ändern oder ergänzen!",
                       "Klicken Sie 'Speichern' falls Sie den Text verändert haben",
                       "Sie werden anschließend noch gefragt, ob der Text gesendet werden darf."},
             .text = mail.text});
      }
      if (edited) mail.text = *edited;
      while (!mail.text.empty() && (mail.text.back() == '\n' || mail.text.back() == '\r')) {
        mail.text.pop_back();
      }
      send = MELDUNG({.lines = {"Darf das Protokoll gesendet werden?"},
                      .buttons = {ja, nein},
                      .title = std::string(kCrashMailTitle),
                      .picture = kPictureQuestion}) == kKeyReturn;
    } else {
      send = answer != kKeyEsc;
    }
  }

  if (send) {
    call.Line(__LINE__);
    if (Sende_JUV_Mail(mail.subject, mail.text, {log_path})) {
      MELDUNG({.lines = {"Fehlerprotokoll gesendet!"}, .picture = kPictureInfo});
    } else {
      MELDUNG({.lines = {"Fehler beim Senden des Fehlerprotokolls!"}, .picture = kPictureError});
    }
  }

  call.Line(__LINE__);
  const std::string target = CrashLogArchivePath(log_path, user, changed.Dtos(), time);
  const size_t folder_end = target.find_last_of('\\');
  (void)JUV_CHECKPATH(target.substr(0, folder_end + 1));  // ends the program when it cannot
  const bool copied = JUV_FILECOPY(log_path, target, false) &&
                      JUV_FILESIZE(target) == JUV_FILESIZE(log_path);
  if (!copied) {
    // The log stays where it is and is offered again at the next start.
    JUV_SYSLOG(plat::Value("Fehler beim Kopieren der Datei: " + log_path + " nach " + target),
               kErrorLogFile);
    return;
  }
  if (!JUV_FILEDELETE(log_path)) {
    JUV_SYSLOG(plat::Value("Fehler beim Löschen der Datei: " + log_path +
                           " nach Archivierung als " + target),
               kErrorLogFile);
  }
}

}  // namespace juv
