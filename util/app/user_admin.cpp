#include "util/app/user_admin.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/logs.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

constexpr const char* kLogFile = "_JUV_Error_Log.TXT";
constexpr const char* kListUsers = "EXECUTE PROCEDURE sp_mgGetConnectedUsers()";
constexpr const char* kNoDictionaryShow =
    "Aufruf ::ADS_Anzeige_Aktive_Benutzer() - kein Datadictionary verbunden!";
constexpr const char* kNoDictionaryLogOff =
    "Aufruf ::ADS_AlleBenutzerAbmelden() - kein Datadictionary verbunden!";
constexpr const char* kUserAdminCrLf = "\r\n";

void Log(const std::string& line) { JUV_SYSLOG(std::vector<std::string>{line}, kLogFile); }

std::string Column(const SqlRow& row, const char* name) {
  const plat::Value value = row.Get(name);
  return value.IsChar() ? AllTrim(value.AsString()) : std::string();
}

void AddOnce(std::vector<std::string>& users, const std::string& user) {
  if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
}

// The statement's literal: apostrophes doubled, so a name stays a name.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Runs `work` on the given session, else on the main window's dictionary.
bool WithSession(DictionarySession* session, const std::function<void(DictionarySession&)>& work) {
  if (session != nullptr) {
    work(*session);
    return true;
  }
  return WithMainDictionary(work);
}

void LogOff(DictionarySession& session, bool manual, const UserAdminUi& ui) {
  const std::vector<std::string> first = ADS_Get_Active_Users(session);
  std::string report;
  if (manual) {
    const int answer = MELDUNG(
        {.lines = {"Benutzer abmelden?", "Angemeldete Benutzer: " + std::to_string(first.size())},
         .buttons = {{10, "Ja"}, {27, "Nein"}},
         .title = "Zwangsabmeldung",
         .picture = kPictureQuestion});
    if (answer != 10) return;
    report = "Benutzer abgemeldet: " + std::to_string(first.size()) + kUserAdminCrLf;
  } else {
    for (int left = kLogOffCountdownSeconds; left > 0; --left) {
      Ampel("ROT", "Benutzerabmeldung in " + std::to_string(left) + " Sek.(<ESC>=Abbruch)");
      ui.pause(100);
      if (ui.esc_pressed()) {
        Ampel("GRÜN");
        Log("Benutzerabmeldung abgebrochen per <Esc>");
        return;
      }
    }
  }
  for (size_t i = 0; i < first.size(); ++i) {
    Log("(" + std::to_string(i + 1) + ") Benutzer wird abgemeldet: " + first[i]);
  }
  std::vector<std::string> users = ADS_Get_Active_Users(session);
  int passes = 0;
  while (!users.empty()) {
    if (++passes > kMaxLogOffPasses) {
      const std::string stop = "Benutzerabmeldung beendet nach " +
                               std::to_string(kMaxLogOffPasses) +
                               " Durchgängen, noch angemeldet: " + users.front();
      Log(stop);
      report += stop + kUserAdminCrLf;
      break;
    }
    const std::string user = users.front();
    Ampel("ROT", "Benutzerabmeldung: " + user);
    ui.pause(100);
    (void)session.Query("EXECUTE PROCEDURE sp_mgKillUser(" + Quoted(user) + ")", {});
    Log("Benutzer wurde abgemeldet: " + user);
    report += user + kUserAdminCrLf;
    users = ADS_Get_Active_Users(session);
  }
  Ampel("GRÜN");
  if (manual) ui.show_text("Benutzerabmeldung", report);
}

}  // namespace

UserAdminUi DefaultUserAdminUi() {
  return {
      .pause =
          [](int hundredths) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10L * hundredths));
          },
      .esc_pressed =
          [] {
            // The pending events are taken from the queue and not handled:
            // the run only looks for Esc.
            bool esc = false;
            if (!plat::gui::IsUiThread()) return esc;
            while (plat::gui::NextAppEvent() != plat::gui::kEventNone) {
              const plat::gui::Event e = plat::gui::AppEvent(1);
              if (e.code == plat::gui::kEventKeyboard && e.mp1.IsNumeric() &&
                  e.mp1.AsNumber() == plat::gui::kKeyEsc) {
                esc = true;
              }
            }
            return esc;
          },
      .show_text = [](const std::string& title, const std::string& text) { MsgBox(text, title); },
  };
}

std::vector<std::string> ADS_Get_Active_Users(DictionarySession& session) {
  std::vector<std::string> users;
  const std::optional<std::vector<SqlRow>> rows = session.Query(kListUsers, {});
  if (!rows) return users;
  for (const SqlRow& row : *rows) {
    if (Column(row, "DictionaryUser") == kDefaultDictionaryUser) {
      AddOnce(users, Column(row, "UserName"));
    }
  }
  return users;
}

void ADS_Anzeige_Aktive_Benutzer(DictionarySession* session, const UserAdminUi& ui) {
  std::vector<std::string> users;
  const bool connected = WithSession(session, [&users](DictionarySession& s) {
    const std::optional<std::vector<SqlRow>> rows = s.Query(kListUsers, {});
    if (!rows) return;
    for (const SqlRow& row : *rows) AddOnce(users, Column(row, "UserName"));
  });
  if (!connected) {
    MsgBox(kNoDictionaryShow);
    return;
  }
  std::string text = "Angemeldete Benutzer: " + std::to_string(users.size()) + kUserAdminCrLf;
  for (const std::string& user : users) text += user + kUserAdminCrLf;
  ui.show_text("Angemeldete Benutzer", text);
}

void ADS_AlleBenutzerAbmelden(const plat::Value& manual, DictionarySession* session,
                              const UserAdminUi& ui) {
  const bool by_hand = manual.IsLogical() && manual.AsLogical();
  Log(std::string("Start ::ADS_AlleBenutzerAbmelden() ") +
      (by_hand ? " Manuell!" : " automatisch"));
  const bool connected =
      WithSession(session, [&](DictionarySession& s) { LogOff(s, by_hand, ui); });
  if (!connected) {
    Log(kNoDictionaryLogOff);
    MELDUNG({.lines = {kNoDictionaryLogOff},
             .title = " Benutzer Zwangsabmeldung",
             .picture = kPictureQuestion});
  }
}

}  // namespace juv
