#pragma once
// Employees and the session identity.
//
// An employee is a row of STEXTE of kind "PMT": the code in KZ (three
// characters, the value of User_ID), the name in BEZ and the stored password
// in BEZ2. BEZ2 holds a salted PBKDF2-HMAC-SHA256 hash of the upper-cased
// password (see PasswordHash below), never the password itself; a blank BEZ2
// means no password is set.
//
// The session identity (User_ID, User_Name, PORT_ID, lSuperUser) lives in
// oMainWindow(). The functions that seek employees work on the work area
// "STEXTE" of the calling thread's table context and move its record pointer.
// REQUIRES for those: STEXTE open under its own alias with the index STEXTEK1
// (order 1 on ART + KZ).
//
// Thread safety: the thread that owns the STEXTE work area; the identity
// members are written while no other thread reads them (the caller of the
// log-in waits for it).

#include <functional>
#include <string>
#include <string_view>

namespace juv {

inline constexpr std::string_view kEmployeeKind = "PMT";
inline constexpr int kEmployeeCodeLength = 3;
inline constexpr int kStoredPasswordLength = 70;  // BEZ2
inline constexpr int kMinPasswordLength = 3;
// Iterations of a new password hash; stored with the hash, so this can grow.
inline constexpr int kPasswordHashIterations = 600000;

// The stored form of a password, at most 70 characters:
//   "p" + iterations/1000 + "$" + 20 hex digits of salt + "$" + 43 characters
//   of base64 (no padding) of PBKDF2-HMAC-SHA256(upper-cased password, salt)
// The password is taken without surrounding blanks and upper-cased, so the
// check ignores case as the log-in always did. A fresh salt every call: two
// stores of one password differ.
// REQUIRES: iterations a multiple of 1000, at least 1000.
std::string Passwort_Verschluesseln(std::string_view password,
                                    int iterations = kPasswordHashIterations);

enum class PasswordCheck {
  kRight,
  kWrong,    // also for a stored text that is no hash this program can read
  kNoneSet,  // blank stored text: the employee has no password yet
};
// Compares in constant time; `typed` is trimmed and upper-cased first.
PasswordCheck CheckPassword(std::string_view stored, std::string_view typed);
// Whether `stored` is a stored form as Passwort_Verschluesseln makes it (a
// configured log-in that is to go into BEZ2 as it stands).
bool IsStoredPasswordForm(std::string_view stored);

// "PMT" + code padded or cut to three characters.
std::string EmployeeKey(std::string_view code);
// Seeks the employee row of `code` (padded to three characters) in STEXTE.
[[nodiscard]] bool SeekEmployee(std::string_view code);
// The current STEXTE record's BEZ, or BEZ2, without surrounding blanks.
std::string CurrentEmployeeName();
std::string CurrentStoredPassword();

// Characters 46 to 127, drawn at random: what unused slots of a rights list
// hold.
std::string FillerText(int length);

// The user key of an employee code for the rights lists: three characters,
// or "+++" when the employee has no row (no filler can be "+").
std::string Zugang_GetUserKey(std::string_view code);
// The check value of a right name for the mode "ALLE" (open to all) or any
// other mode (listed employees only): the sum of the name's character codes,
// padded to the width of SRECHT's PROG_ID, times the mode's multiplier.
// REQUIRES: SRECHT open under its own alias.
long long Zugang_NumCode(std::string_view right, std::string_view mode);

// The identity completion rule: with the customer key "ZORQUIST..." PORT_ID
// becomes User_ID; otherwise, when lSetPORT_ID_To_Benutzername, User_Name.
void ApplyIdentityRule();

// The log-in display of a window that shows the logged-in employee: receives
// the name to show. Without one AnzeigeBenutzer does nothing.
using LoginDisplay = std::function<void(std::string_view name)>;
void SetLoginDisplay(LoginDisplay display);

// Completes User_Name and PORT_ID from the employee row of User_ID, shows the
// name on the log-in display and sets lSuperUser when the configured
// super-user name matches User_Name or PORT_ID.
void AnzeigeBenutzer();

// The configured super-user name matches (trimmed, ignoring case); nobody
// matches an empty configuration.
bool IsSuperUserName(std::string_view name);

}  // namespace juv
