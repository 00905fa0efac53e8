#pragma once
// The version check at start and the hand-over to the updater.
//
// Each workstation runs its own copy of the program file; the master folder
// (<data root>\QPMASTER, or the setting "MasterPath") holds the current build
// of each program and of the updater. When the master copy is newer than the
// running program, CHECKVERSION brings the workstation's updater up to date,
// writes the update order file, starts the updater and ends the program, so
// that the updater can replace the program file.
//
// Update order file <workstation home>LOCAX\JUV_UPD.INI, three lines:
//   the master copy (source), the running program (target),
//   "Tonvera(C)=" and the data root.
//
// Programs are started with an argument vector, never through a command
// interpreter: a path with blanks or shell characters stays one argument.
//
// Thread safety: UI thread, during start-up (CHECKVERSION) or from the main
// window's jobs (JUV_CREATEANDEXCECUTEBAT).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

// The updater's program file, in the program folder and in the master folder.
inline constexpr std::string_view kUpdaterFileName = "juv_upd";

// Starts a program (argv[0] a system path or a name found in PATH). With
// `wait` it returns when the program has ended; without, at once. True when
// the program could be started.
using ProgramStarter = std::function<bool(const std::vector<std::string>& argv, bool wait)>;

// Installs the starter this module uses and returns the one it replaces; an
// empty function restores the real start. Tests record the starts instead.
ProgramStarter SetProgramStarter(ProgramStarter starter);

// The running program file, in system form ("X:\..." below a drive's folder,
// else the host path).
std::string RunningProgramFile();

// The folder of a program file with its closing separator ("\" or "/");
// "C:\Tonvera\Progs\" for a bare file name.
std::string ProgramFolder(std::string_view program_file);

// <workstation home>LOCAX\JUV_UPD.INI
std::string UpdateOrderFilePath();

// What the update order file asks of the updater.
struct UpdateOrder {
  std::string source{};                    // the master copy
  std::string target{};                    // the program file to replace
  std::optional<std::string> data_root{};  // from the line "Tonvera(C)=..."
};

// The order in `path`; nullopt when the file is missing or has fewer than
// the two required lines.
std::optional<UpdateOrder> ReadUpdateOrder(std::string_view path);

// What a run does when it meets a newer master copy. A run with a user hands
// over to the updater. A run without one (an unattended job) keeps its
// program, says that an update waits and goes on with its job: the updater
// starts the program again without the job, where nobody would see it.
enum class VersionCheckMode { kHandOver, kReportOnly };

// Compares the running program with its master copy and hands over to the
// updater when the master copy is newer (the program then ends). Returns
// when start-up is to go on.
void CHECKVERSION();
// The same for a given running program file.
void CHECKVERSION(std::string_view running_program,
                  VersionCheckMode mode = VersionCheckMode::kHandOver);

// Writes `lines` as a shell script (LF line ends), readable by the owner
// only, and runs it with /bin/sh. Every "[AKT_PATH]" in the lines is first replaced by the
// program folder, in the caller's array too. `script` defaults to
// <workstation home>LOCAX\TempStart.BAT; `no_wait` false waits for the
// script's end. False when the script could not be written or started; its
// own outcome is not observed.
[[nodiscard]] bool JUV_CREATEANDEXCECUTEBAT(std::vector<std::string>& lines,
                                            std::optional<std::string_view> script = {},
                                            bool no_wait = true);

}  // namespace juv
