#pragma once
// The log-in window: code, password, and on request a new password typed
// twice. It only asks; the log-in itself is Zugang_Anmelden (login.h), which
// TONVERA_AUTHENTIFIZIERUNG runs with what the window hands back.
//
// Keys: Return in the code field shows the employee's name and moves to the
// password; Return in the password field logs in (or, with "Passwort ändern"
// ticked, moves on to the new password); Return in the repetition logs in
// and changes the password; Return on a button presses it. Esc and the close
// box close the window without a log-in.
//
// Thread safety: UI thread only; the window runs an event loop of its own
// while the caller waits.

#include <optional>

#include "framework/login/login.h"

namespace juv {

// Shows the window for one attempt; nullopt when it was closed.
std::optional<LoginInput> RunLoginWindow(const LoginFormStart& start);

// Makes the log-in window the form of TONVERA_AUTHENTIFIZIERUNG.
void InstallLoginWindow();

}  // namespace juv
