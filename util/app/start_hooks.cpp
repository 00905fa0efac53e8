#include "util/app/start_hooks.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/secrets_file.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/special_password.h"
#include "framework/input/input_trace.h"
#include "framework/login/identity_tools.h"
#include "framework/lookup/standard_lookups.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/gui/dialog.h"
#include "platform/table/table_context.h"
#include "util/app/app_start.h"
#include "util/app/auto_start.h"
#include "util/app/bankdata_windows.h"
#include "util/app/quistar_windows.h"
#include "util/app/sales_windows.h"
#include "util/app/service_jobs.h"
#include "util/app/error_handler.h"
#include "util/app/global_change_windows.h"
#include "util/app/main_menu.h"
#include "util/app/protocol_files.h"
#include "util/app/standard_jobs_windows.h"
#include "util/app/service_jobs.h"

#include "util/app/tournament_windows.h"
#include "util/app/einzel_windows.h"

#include "util/app/quistar_functions.h"
#include "util/app/convert_windows.h"
#include "util/app/table_tool_windows.h"
#include "util/app/user_admin.h"
#include "util/app/veo_jobs.h"
#include "util/sqlexport/contact_split.h"
#include "util/sqlexport/sql_export_window.h"
#include "util/texts/code_list_dialog.h"

namespace juv {
namespace {

void LogSecretsProblem(const std::string& what, const plat::Status& status) {
  // The status names the file and the entry, never a value.
  JUV_SYSLOG(std::vector<std::string>{what + ": " + status.ToString()}, kErrorLogFile);
}

// The window a traced object lies on, as the registry rows name it.
void WriteTrace(std::string_view text, plat::gui::Object* object) {
  const void* window = object != nullptr ? static_cast<const void*>(object->window()) : nullptr;
  TestProtokoll(text, window, object != nullptr);
}

}  // namespace

void LoadStartSecrets() {
  MainWindowConfig& w = oMainWindow();
  w.cCryptKey = plat::Secret();
  plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
  if (!secrets.ok()) {
    SetSpecialFunctionsCheck({});
    if (secrets.status().kind() != plat::Status::Kind::kNotFound) {
      LogSecretsProblem("Geheimnisdatei nicht lesbar", secrets.status());
    }
    return;
  }
  const plat::Status special = InstallSpecialFunctionsPassword(*secrets);
  if (!special.ok() && special.kind() != plat::Status::Kind::kNotFound) {
    LogSecretsProblem("Passwort Sonderfunktionen", special);
  }
  if (plat::Result<plat::Secret> key = secrets->Get(kCryptKeySecret); key.ok()) {
    w.cCryptKey = std::move(key).value();
  }
}

void RegisterProgramFunctions() {
  // The error box names the main sessions' last failure beside the error.
  (void)SetSessionErrorSource([]() -> std::optional<SessionLastError> {
    const std::optional<SessionError> last = MainSessionLastError();
    if (!last) return std::nullopt;
    return SessionLastError{last->code, last->text};
  });

  // Pre-search inputs name these look-ups by text.
  RegisterStandardLookups();

  RegisterStartFunction("ENCRYPT_TEXT", [](const std::vector<std::string>&) { ENCRYPT_TEXT(); });
  RegisterStartFunction("CHANGE_PORT_ID",
                        [](const std::vector<std::string>&) { CHANGE_PORT_ID(); });

  // Unattended: no question, no report; a run without the dictionary
  // session could not log anybody off.
  RegisterUnattendedJob("ADS_AlleBenutzerAbmelden", [] {
    const bool connected = HasMainDictionary();
    ADS_AlleBenutzerAbmelden();
    return connected;
  });

  RegisterTableToolWindows();
  RegisterConvertWindows();
  RegisterGlobalChangeWindows();
  RegisterMenuFunction("Win_DBF_to_SQL",
                       [](const std::optional<plat::Value>&) { sqlexport::WIN_DBF_TO_SQL(); });
  RegisterMenuFunction("Win_DBF_to_SQL_Ansprechpartner", [](const std::optional<plat::Value>&) {
    sqlexport::WIN_DBF_TO_SQL_ANSPRECHPARTNER();
  });
  RegisterBankdataFunctions();
  RegisterSalesFunctions();
  RegisterVeoFunctions();
  RegisterStandardJobFunctions();
  RegisterServiceJobFunctions();
  RegisterTournamentFunctions();
  RegisterEinzelFunctions();
  RegisterQuistarZivoFunctions();
  RegisterQuistarFunctions();
  RegisterMenuFunction("ADS_Anzeige_Aktive_Benutzer",
                       [](const std::optional<plat::Value>&) { ADS_Anzeige_Aktive_Benutzer(); });
  // From the menu the log-off is always the manual one, whatever the item
  // passes.
  RegisterMenuFunction("ADS_AlleBenutzerAbmelden", [](const std::optional<plat::Value>&) {
    ADS_AlleBenutzerAbmelden(plat::Value(true));
  });
  RegisterMenuFunction("Win_STEXTE", [](const std::optional<plat::Value>&) { WIN_STEXTE(); });
  RegisterMenuFunction("Win_SMEMO", [](const std::optional<plat::Value>&) { WIN_SMEMO(); });
}

void ConnectTestProtokoll() {
  SetTestProtokoll(&WriteTrace);
  SetInputTestProtokoll(&WriteTrace);
}

bool OpenRightsTables() {
  if (!oMainWindow().lCheckZugangsberechtigung) return true;
  plat::table::TableContext& context = plat::table::CurrentTableContext();
  const int selected = context.current();
  const std::string folder = PublicVars().Tonvera + R"(\ALLGEM\DATEN\)";
  bool open = JUV_USE("SRECHT", "SRECHT", {"SRECHTK1"}, "SHARED", folder);
  if (open && !JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "SHARED", folder)) {
    CloseAlias("SRECHT");  // half the pair would only mislead the check
    open = false;
  }
  (void)context.Select(selected);
  return open;
}

}  // namespace juv
