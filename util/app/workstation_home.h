#pragma once
// The workstation home (JUV_Local_Home) and temp folder (JUV_Local_Temp) of
// the main window, the multi-user installation, and the hand-over of a start
// parameter from a second start to the running instance.
//
// Without the marker "C:\Tonvera\Multiuser.juv" the home is the
// installation folder "C:\Tonvera\" and the temp folder "C:\TEMP\". With it,
// each user has a home below HOMEDRIVE + HOMEPATH: "<base>Tonvera\" with the
// temp folder "<base>Tonvera\Sort\". A home counts as prepared when its
// "LOCAX\JUVPARAM.INI" exists. On a user's first start the local folders of
// the installation are copied there by this program, the copy is checked
// file by file, and the program ends so that the next start uses the home.
//
// Second start: one instance per user holds a lock in the home. A start that
// finds the lock held leaves its start parameter in the hand-over file
// "<home><program>_juv_start_parameter.txt", asks the running instance to
// come to the front and ends; the running instance runs the parameter the
// next time one of its windows gets the focus.
//
// Thread safety: Check_Multiuser and JUV_ToTopIfRuns at start-up on the main
// thread; TakeStartParameterHandOver on the UI thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

inline constexpr std::string_view kInstallFolder = R"(C:\Tonvera\)";
inline constexpr std::string_view kInstallTempFolder = R"(C:\TEMP\)";
inline constexpr std::string_view kMultiUserMarker = R"(C:\Tonvera\Multiuser.juv)";
inline constexpr std::string_view kMultiUserTitle = "Tonvera - Multiuser - Umschaltung";
// The installation's local folders a first multi-user start copies, in order.
inline constexpr std::string_view kLocalFolders[] = {"Inputsafe", "LOCAX", "Gema", "Tantieme",
                                                     "Temp"};

// HOMEDRIVE + HOMEPATH with a closing "\", or nullopt when the two give
// fewer than 3 characters.
std::optional<std::string> PerUserBase(std::string_view home_drive, std::string_view home_path);

// What the first multi-user start copied: one line per file, for the message
// and the check. `ok` false names the first file that did not arrive whole.
struct LocalCopyReport {
  bool ok = true;
  std::vector<std::string> copied{};  // target paths
  std::string failed{};               // the file that failed, when !ok
};

// Copies the existing local folders of `install` (ending with "\") into
// `home` (ending with "\"), and the appointment files "termin*.*" when
// "termin.dbf" exists; compares each copy's size with its source.
LocalCopyReport CopyLocalFolders(std::string_view install, std::string_view home);

// Sets JUV_Local_Home and JUV_Local_Temp of the main window. A multi-user
// installation with a bad HOMEDRIVE/HOMEPATH, and every first start, end the
// program through APPQUIT after their message; a first start whose copy
// worked is a normal end, the others a failing one.
void Check_Multiuser();

// "<home><trimmed PRN>_juv_start_parameter.txt".
std::string StartParameterHandOverPath(std::string_view home);

// Writes the hand-over file (one line), replacing an old one.
[[nodiscard]] bool WriteStartParameterHandOver(std::string_view home, std::string_view parameter);

// Reads and deletes the hand-over file; the line when it held exactly one.
std::optional<std::string> TakeStartParameterHandOver(std::string_view home);

// At start: takes this user's instance lock in the workstation home. When
// another instance holds it, asks (with lMehrfachaufruf) whether to start
// another one; otherwise, or on "~Nein", hands the start parameter over,
// asks the running instance to come to the front and ends the program
// (a normal end). Returns when this instance goes on.
void JUV_ToTopIfRuns(std::optional<std::string_view> start_parameter);

// Lets the running instance hear a second start: `raise` runs on the
// listener's thread for each request. Stops when the program ends.
using RaiseRequest = std::function<void()>;
void ListenForSecondStarts(std::string_view home, RaiseRequest raise);
// What the instance that holds the lock does when a second start asks it
// to come to the front (the window layer sets it; empty: nothing).
void SetRaiseHandler(RaiseRequest raise);
// Asks the instance listening in `home` to come to the front; false when
// none listens.
bool RequestRaise(std::string_view home);
void StopListening();

}  // namespace juv
