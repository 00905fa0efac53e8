#pragma once
// What the start installs besides the start hooks themselves: the
// installation's secrets, the functions that the menu, a start parameter and
// an unattended run may call, the writers of the test protocol, and the
// tables the module rights check reads.
//
// Registration is an explicit call of the start: functions that registered
// themselves from a static object would be dropped by the linker with their
// unreferenced object files.
//
// Thread safety: start-up only, on the main thread.

namespace juv {

// The names of the installation's secrets the start reads.
inline constexpr const char* kCryptKeySecret = "cCryptKey";

// Reads the secrets file: the special-functions password check (framework/
// dialogs/special_password.h) and the field cipher key cCryptKey. A missing
// file or entry leaves the check refusing every answer and the key empty, so
// the cipher refuses; nothing is built in. A file that is refused or cannot be
// read is noted in the error log file, without any value.
void LoadStartSecrets();

// Registers the program's start functions (ENCRYPT_TEXT, CHANGE_PORT_ID), the
// unattended job ADS_AlleBenutzerAbmelden and the menu functions of the user
// administration, and the main session set's last failure as the error
// handler's session error source. Repeating it replaces the same
// registrations.
void RegisterProgramFunctions();

// Sends the trace lines of the window keys and of the input fields to the
// test protocol file. They are written only while lTestProtokoll is on (the
// traces ask it themselves), so switching it on later needs no new call.
void ConnectTestProtokoll();

// When the module rights check is on, opens SRECHT and STEXTE under their own
// aliases in the calling thread's table context, as the rights check
// requires; the selection stays where it was. False, after the table layer's
// message, when one of them cannot be opened. True at once when the check is
// off.
[[nodiscard]] bool OpenRightsTables();

}  // namespace juv
