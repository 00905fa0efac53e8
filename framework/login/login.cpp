#include "framework/login/login.h"

#include <openssl/crypto.h>

#include <mutex>
#include <string>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/modal_context.h"
#include "framework/login/employees.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::PadR;
using plat::xbase::Upper;

constexpr std::string_view kUserIdLine = "User_ID(C)=";

std::mutex form_mutex;
LoginForm& Form() {
  static LoginForm form;  // guarded by form_mutex
  return form;
}

void ClearIdentity() {
  oMainWindow().User_ID = "   ";
  oMainWindow().User_Name.clear();
}

void Error(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
}

// Stores the new password in the employee row of User_ID.
void SavePassword(const std::string& stored) {
  if (!SeekEmployee(oMainWindow().User_ID)) {
    Error({"Fehler Lesen Passwort-Satz für User_ID: " + oMainWindow().User_ID,
           "Abbruch - bitte Service anfordern!"});
    APPQUIT();
  }
  while (!SATZSPERRE("STEXTE")) {
    MELDUNG({.lines = {"Konflikt SatzSperre(STEXTE)!",
                       "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
             .picture = kPictureWarning});
  }
  plat::table::WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
  const bool written = stexte->Put("BEZ2", plat::Value(stored)).ok();
  const bool committed = CommitAndUnlock("STEXTE");
  if (!written || !committed) {
    Error({"Das neue Passwort wurde NICHT gespeichert:", "Fehler beim Schreiben (STEXTE)!"});
    return;
  }
  MELDUNG({.lines = {"Das neue Passwort wurde gespeichert!"}, .picture = kPictureInfo});
}

void ChangePassword(const LoginInput& input) {
  const std::string fresh = AllTrim(input.new_password);
  const std::string again = AllTrim(input.repetition);
  if (static_cast<int>(fresh.size()) >= kMinPasswordLength && fresh == again) {
    SavePassword(Passwort_Verschluesseln(fresh));
  } else if (static_cast<int>(fresh.size()) >= kMinPasswordLength) {
    MELDUNG({.lines = {"Das neue Passwort wurde NICHT gespeichert, da es eine",
                       "Abweichung zwischen der 1. und 2. Eingabe gab!"},
             .picture = kPictureWarning});
  } else {
    MELDUNG({.lines = {"Das neue Passwort wurde NICHT gespeichert, da es ",
                       "weniger als 3 Zeichen hat!"},
             .picture = kPictureWarning});
  }
}

}  // namespace

void SetLoginForm(LoginForm form) {
  std::lock_guard<std::mutex> lock(form_mutex);
  Form() = std::move(form);
}

std::string EmployeeLabel(std::string_view code) {
  return SeekEmployee(code) ? CurrentEmployeeName() : "Bitte gültiges Kennzeichen wählen!";
}

void Zugang_Anmelden(const LoginInput& input) {
  const std::string code = PadR(input.code, kEmployeeCodeLength);
  if (SeekEmployee(code)) {
    switch (CheckPassword(CurrentStoredPassword(), input.password)) {
      case PasswordCheck::kRight:
        oMainWindow().User_ID = code;
        oMainWindow().User_Name = CurrentEmployeeName();
        ApplyIdentityRule();
        break;
      case PasswordCheck::kNoneSet:
        Error({"Es ist (noch) kein Passwort eingetragen!",
               "Bitte lassen Sie eins von der Geschäftsleitung eintragen.",
               "Danach können Sie Ihr Passwort ändern."});
        ClearIdentity();
        break;
      case PasswordCheck::kWrong:
        Error({"Falsches Passwort eingegeben!"});
        ClearIdentity();
        break;
    }
  } else {
    Error({"Mitarbeiter-Kennzeichen ungültig!"});
    ClearIdentity();
  }
  RememberUserId();
  if (input.change_password && !AllTrim(oMainWindow().User_ID).empty()) ChangePassword(input);
}

void RememberUserId() {
  const std::string path = LocalParameterFilePath();
  const std::string wanted = std::string(kUserIdLine) + oMainWindow().User_ID;
  std::vector<std::string> lines = ReadParameterFileLines(path);
  bool found = false;
  bool changed = false;
  for (std::string& line : lines) {
    if (line.find(kUserIdLine) == std::string::npos) continue;
    found = true;
    if (line != wanted) {
      line = wanted;
      changed = true;
    }
  }
  if (!found) {
    lines.push_back(wanted);
    changed = true;
  }
  if (changed && !WriteParameterFileLines(path, lines).ok()) {
    MsgBox("Fehler beim Schreiben der Datei " + path);
  }
}

void TONVERA_AUTHENTIFIZIERUNG() {
  LoginForm form;
  {
    std::lock_guard<std::mutex> lock(form_mutex);
    form = Form();
  }
  // Work areas and thread settings of its own: the caller's tables,
  // selection and date format come back untouched however the log-in ends.
  ModalWindowContext own_tables_and_settings;
  SessionSet sessions = Connect_To_Server();
  struct Disconnect {
    SessionSet& sessions;
    ~Disconnect() { DisconnectSessionSet(sessions); }
  } disconnect{sessions};
  if (!JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "SHARED",
               PublicVars().Tonvera + R"(\ALLGEM\DATEN\)")) {
    MELDUNG({.lines = {"Authentifizierungsfehler #1!", "Abbruch - bitte Service anfordern!"}});
    APPQUIT();
  }
  Ampel("ROT", "Login...");
  struct Green {
    ~Green() { Ampel("GRÜN"); }
  } green;

  LoginFormStart start;
  start.code = PadR(oMainWindow().User_ID, kEmployeeCodeLength);
  start.name_label = EmployeeLabel(start.code);
  start.start_row = SeekEmployee(start.code) ? 2 : 1;
  // The super-user right of a name goes with that employee: whoever logs in
  // next gets it only by his own name (AnzeigeBenutzer below). A right from
  // the service code (another name) stays until the program ends.
  const bool super_by_name =
      IsSuperUserName(oMainWindow().User_Name) || IsSuperUserName(oMainWindow().PORT_ID);
  if (super_by_name) oMainWindow().lSuperUser = false;
  ClearIdentity();
  std::optional<LoginInput> input = form ? form(start) : std::nullopt;
  if (input) {
    Zugang_Anmelden(*input);
    // Typed passwords do not linger in freed memory.
    for (std::string* typed : {&input->password, &input->new_password, &input->repetition}) {
      OPENSSL_cleanse(typed->data(), typed->size());
    }
  }
  AnzeigeBenutzer();
  // Nobody logged in: the PORT_ID left from the super user grants nothing.
  if (super_by_name && AllTrim(oMainWindow().User_ID).empty()) oMainWindow().lSuperUser = false;
  CloseAlias("STEXTE");
}

void Zugang_Authentifizierung() { TONVERA_AUTHENTIFIZIERUNG(); }

}  // namespace juv
