#pragma once
// Start of JUV_UPD: the start hooks in their order (the standard error
// handling stays, then APPSYS, DBESYS, MAIN). The updater takes no
// arguments, opens no table, connects to no server and reads none of its own
// configuration; of the installation it learns only where the workstation
// home and the master folder are, which JUV_UTIL's version check used when it
// wrote the order.
//
// Thread safety: start-up, on the main thread.

#include <string>

#include "framework/base/unattended_responder.h"
#include "updater/update_run.h"

namespace juv {

// "JUV_UPD " (eight characters): the program name PRN of the updater.
inline constexpr std::string_view kUpdaterPrn = "JUV_UPD ";

// The PUBLIC variables and the workstation home, without the window.
void UPD_APPSYS();

// The workstation home: "C:\Tonvera\", or on a multi-user installation (the
// marker C:\Tonvera\Multiuser.juv) the user's prepared home below HOMEDRIVE
// and HOMEPATH. The updater never prepares a home: JUV_UTIL, which wrote the
// order, ran on a prepared one.
std::string UpdaterWorkstationHome();

// <data root>\QPMASTER, the data root from the environment variable TONVERA
// ("F:" without it), or the setting "MasterPath" of type C as the version
// check finds it: the program INI's [PARAMETER] section first, then the
// workstation's JUVPARAM.INI.
std::string ConfiguredMasterFolder();

// Order file, master folder and program folder of this installation: the
// program folder is the updater's own.
UpdatePlaces InstalledUpdatePlaces();

// True when a window can be shown to someone: a display, or a Qt platform
// other than the ones that show nothing (offscreen, minimal).
bool HasDisplay();

// Where an unattended run's messages go: standard error and the error log
// file in the workstation home.
UnattendedResponder::LogSink UnattendedUpdateLog();

// APPSYS, DBESYS and MAIN; the program's exit status (0 once the new program
// is in place). With a display the updater window shows the run and waits for
// its button, which starts the new program; without one the run goes on
// unattended and leaves the new program for the next start.
int RunJuvUpd(int argc, char** argv);

}  // namespace juv
