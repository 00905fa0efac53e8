#pragma once
// The update run of JUV_UPD: carry out one update order and start the new
// program. No window here: the updater window shows what these functions
// report, and an unattended run or a test drives them alone.
//
// The order file (<workstation home>LOCAX\JUV_UPD.INI, written by the version
// check of JUV_UTIL) has two or three lines: the master copy, the installed
// program, and optionally "Tonvera(C)=<data root>", which is not used.
//
// An order is accepted only when
//   - the master copy lies in the configured master folder and is named as
//     the installed program,
//   - neither the master folder nor the master copy can be written by others
//     than their owner and group, nor be replaced through a folder above
//     them (links resolved) that all may write and that is not sticky
//     (anyone could otherwise plant a program that every workstation runs),
//   - the target is the installed juv_util in the updater's program folder.
// The installed program is never removed before its successor is safely
// there: the master copy goes to a temporary file in the program folder, is
// checked against the master (size and SHA-256), keeps the master's date and
// time, takes the old program's permissions, and is renamed over the old
// program. On any failure the old program
// stays, and so does the order file, for the next try.
//
// Every failure is shown through MELDUNG (title "Update-Fehler!") and the
// program then ends with a non-zero status.
//
// Thread safety: one run at a time, on the thread that owns the responder's
// windows (the UI thread, or the only thread of an unattended run).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/access/version_check.h"
#include "platform/os/os_status.h"

namespace juv {

// The program the updater replaces and starts.
inline constexpr std::string_view kInstalledProgramName = "juv_util";

inline constexpr std::string_view kUpdateErrorTitle = "Update-Fehler!";

// Exit status of the updater.
inline constexpr int kUpdateDone = 0;
inline constexpr int kUpdateFailed = 1;

// Where the run looks; main takes them from the installation, tests from
// their temporary folders. System paths.
struct UpdatePlaces {
  std::string order_file{};      // <workstation home>LOCAX\JUV_UPD.INI
  std::string master_folder{};   // the configured master folder, no closing "\"
  std::string program_folder{};  // the updater's own folder, with its closing separator
};

// What the run needs from the outside world; each has a real default.
struct UpdateHooks {
  // Starts the new program (argument vector, no shell); empty: detached start.
  ProgramStarter start{};
  // Waits so many hundredths of a second; empty: sleeps.
  std::function<void(int hundredths)> pause{};
  // Copies a file keeping its date, time and permissions, failing when the
  // target exists; empty: plat::os::FileCopy.
  std::function<plat::os::OsStatus(std::string_view from, std::string_view to)> copy{};
};

// An order that passed every check, with what the window shows of it.
struct AcceptedOrder {
  std::string source{};        // line 1, as it stands
  std::string target{};        // line 2, as it stands
  std::string source_stamp{};  // "DD.MM.YYYY hh:mm:ss" of the master copy
  std::string target_stamp{};  // the same of the installed program
};

// Reads the order file and checks it. nullopt after the message that says why.
std::optional<AcceptedOrder> ReadAcceptedOrder(const UpdatePlaces& places);

// Puts the master copy in place of the installed program. False after the
// message that says why; the installed program is then unchanged.
[[nodiscard]] bool InstallNewProgram(const AcceptedOrder& order, const UpdateHooks& hooks = {});

// Removes the order file after a successful update; a file that stays is
// reported, and the update counts as done all the same.
void RemoveUpdateOrder(const UpdatePlaces& places);

// Starts the program, with no arguments and without waiting for it. False
// after a message when the path is too short to be one or the start failed.
[[nodiscard]] bool STARTNEW(std::string_view program, const UpdateHooks& hooks = {});

// Progress of a run for whoever shows it.
struct UpdateObserver {
  std::function<void(const AcceptedOrder&)> accepted{};  // the order is shown
  std::function<void()> installed{};                     // the new program is in place
};

// Reads and checks the order, waits for JUV_UTIL to end, installs the new
// program and removes the order file, with status lines through the
// responder. The installed program's path, or nullopt after a failure.
std::optional<std::string> CarryOutUpdate(const UpdatePlaces& places, const UpdateHooks& hooks = {},
                                          const UpdateObserver& observer = {});

// The whole run without a user: CarryOutUpdate, and a note that the new
// program is in place. It is not started: it is a program with windows, and
// without a display it would end at once or wait where nobody sees it; the
// next start with a user runs it. The program's exit status: kUpdateDone
// once the new program is in place, else kUpdateFailed.
int RunUpdate(const UpdatePlaces& places, const UpdateHooks& hooks = {},
              const UpdateObserver& observer = {});

// "DD.MM.YYYY hh:mm:ss" of a file's last change (program date format).
std::string FileStamp(std::string_view file);

// A byte count as "@E 99,999,999.99": 15412 gives "    15.412,00".
std::string ByteCount(int64_t bytes);

}  // namespace juv
