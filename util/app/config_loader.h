#pragma once
// The configuration loader of JUV_UTIL: runs once at start, after the main
// window was constructed (display values chosen) and created (workstation
// home fixed), and before the engines load. In one pass it takes the data
// root from the environment, sets the process-wide runtime settings, reads
// the local parameter file, the program INI (table registry and
// parameters) and the workstation parameter INI, switches the character set,
// brings the local help files up to date, fixes the session identity and
// applies the font, size and colour keys.
//
// Which names a file may set is the binding registry's business
// (framework/base/bindings.h): the main window's configuration members,
// the members of the utilities' main window below and the PUBLICs; security
// members never come from a file. Every fatal error ends the program through
// APPQUIT after its message.
//
// Thread safety: start-up only, on the main thread.

#include <functional>
#include <string>
#include <string_view>

#include "framework/base/bindings.h"

namespace juv {

// Members the utilities' main window adds to the configuration.
struct UtilMainMembers {
  std::string cBenutzer = "XXX kein Eintrag XXX";
  std::string cXChangeQS_FileName = "qw_bestand_an_qs.txt";
  std::string cXChangeQS_Directory = R"(%TONVERA%\Temp\)";
  std::string cXChangeQS_Commandfile = R"(C:\Tonvera\Progs_QW\commandfile.cmd)";
  std::string cXChangeQS_Server{};  // FTPS server of the stock exchange, "host" or "host:port"
  std::string cXChangeQS_CAFile{};  // its trusted authorities; empty: the system's store
  // Seconds: the transfer's bound for a silent or slow server, and the wait
  // for another exchange of the root. Read when the file has them, never
  // added to it.
  double cXChangeQS_Timeout = 60;
  double cXChangeQS_LockWait = 120;
};
UtilMainMembers& UtilMembers();

// The names parameter lines may set in JUV_UTIL.
BindingRegistry MakeUtilBindings();

// What the window layer does for the loader; each may be empty.
struct LoaderHooks {
  std::function<void()> show_start_picture{};
  std::function<void()> insert_mode_on{};
  std::function<void(std::string_view font)> apply_font{};
};

// The platform's fixed-pitch font for a "FONT_FIX" value beginning with
// "&": the first of the words XLARGE, LARGE, SMALL, MEDIUM it holds picks
// the size. Any other value comes back as it is.
std::string FixedFontForSizeWord(std::string_view value);

// The whole loader.
void create_oMainWindow(const LoaderHooks& hooks = {});

}  // namespace juv
