#pragma once
// The employee log-in: one attempt with code and password, optionally with a
// new password, checked against the employee rows of STEXTE; sets User_ID,
// User_Name and PORT_ID of oMainWindow() and remembers the code in the
// workstation's local parameter file.
//
// TONVERA_AUTHENTIFIZIERUNG runs the whole log-in on the calling thread in a
// table context of its own (the caller's work areas and selection stay as
// they were) with server sessions of its own, which it closes again. The form
// that asks is a seam (SetLoginForm): the window layer installs the log-in
// window, a test installs a scripted form. Without a form no log-in can take
// place and the identity stays cleared.
//
// Thread safety: the UI thread (the log-in is modal); the caller waits.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace juv {

// What the form hands over when one of its two buttons was pressed.
struct LoginInput {
  std::string code;              // employee code (row 1)
  std::string password;          // row 2
  bool change_password = false;  // "~Anmelden und Passwort ändern"
  std::string new_password{};    // row 4
  std::string repetition{};      // row 5
};

// What the form shows at its start.
struct LoginFormStart {
  std::string code;        // the preset code: User_ID before the log-in
  std::string name_label;  // the employee's name, or the request for a valid code
  int start_row = 1;       // 2 (password) when the preset code names an employee
};

// The form: nullopt when it was closed without a button.
using LoginForm = std::function<std::optional<LoginInput>(const LoginFormStart& start)>;
void SetLoginForm(LoginForm form);

// The label beside the code field for `code`: the employee's name or
// "Bitte gültiges Kennzeichen wählen!". Moves the STEXTE record pointer.
std::string EmployeeLabel(std::string_view code);

// One log-in attempt on the work area STEXTE of the current context:
// checks the password, sets or clears the identity, writes the code to the
// local parameter file, and saves a new password when asked and allowed.
// Every outcome is told through MELDUNG with the system's texts.
void Zugang_Anmelden(const LoginInput& input);

// Writes "User_ID(C)=" + User_ID into the local parameter file: every line
// holding "User_ID(C)=" is replaced, a file without one gets it at its end;
// an unchanged file is not rewritten.
void RememberUserId();

// The log-in as a whole; see the top of this file.
void TONVERA_AUTHENTIFIZIERUNG();
// Runs the log-in; the outcome is the identity in oMainWindow().
void Zugang_Authentifizierung();

}  // namespace juv
