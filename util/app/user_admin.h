#pragma once
// Administration of the users connected to the database server: list them
// and force the connections of the default dictionary login ("tonvera") off
// the server, through the server's procedures sp_mgGetConnectedUsers and
// sp_mgKillUser on a data-dictionary session.
//
// The forced log-off runs manually (question first, report at the end) or
// unattended (ten-second countdown that Esc stops, no question, no report);
// every step is written to the error log file. Its loop reads the list anew
// after every kill, so it also catches clients that connect meanwhile; it
// gives up after kMaxLogOffPasses kills, since a client that reconnects at
// once would otherwise keep it going for ever.
//
// Thread safety: the UI thread. The session is the caller's; it must stay
// connected for the call.

#include <functional>
#include <string>
#include <vector>

#include "framework/access/server_connect.h"
#include "platform/base/value.h"

namespace juv {

inline constexpr int kLogOffCountdownSeconds = 10;
inline constexpr int kMaxLogOffPasses = 200;

// The waits and the window of the tools; a test replaces them.
struct UserAdminUi {
  // Pauses for hundredths of a second.
  std::function<void(int hundredths)> pause;
  // Takes the pending events from the queue; true when Esc was among them.
  std::function<bool()> esc_pressed;
  // Shows a read-only text (title, text with CR LF between lines).
  std::function<void(const std::string& title, const std::string& text)> show_text;
};
// Sleeps, looks for Esc among the pending events of the UI thread, and
// shows texts in the plain message box.
UserAdminUi DefaultUserAdminUi();

// The distinct user names (trimmed, in the order of their first row) of the
// connections whose dictionary login, trimmed, is "tonvera".
std::vector<std::string> ADS_Get_Active_Users(DictionarySession& session);

// Shows every connected user, whatever the login. `session` nullptr: the
// main window's dictionary session, and a message when there is none.
void ADS_Anzeige_Aktive_Benutzer(DictionarySession* session = nullptr,
                                 const UserAdminUi& ui = DefaultUserAdminUi());

// Logs every user of the default login off. `manual`: true for a run from
// the menu; anything else is an unattended run. `session` as above.
void ADS_AlleBenutzerAbmelden(const plat::Value& manual = plat::Value(),
                              DictionarySession* session = nullptr,
                              const UserAdminUi& ui = DefaultUserAdminUi());

}  // namespace juv
