#pragma once
// The readers of the three configuration files the start-up loads, in this
// order:
//   1. the local parameter file (LocalParameterFilePath, required): typed
//      lines that set members and PUBLIC variables by name, each line that
//      set something also a row of aLocalParameter;
//   2. the [PARAMETER] section of the program INI <data root>\TONVERA.INI
//      (required): read in upper case, into aParameter, setting a member only
//      when its current value has the line's type;
//   3. the [PARAMETER] section of <workstation home>LOCAX\JUVPARAM.INI
//      (optional): read in upper case, into aLocalParameter, setting nothing.
// Fatal configuration errors end the program after their message; warnings
// are shown and reading goes on. The two INI files are taken byte for byte.
//
// Thread safety: start-up only, on the main thread, before other threads
// read the parameter lists.

#include <string>
#include <string_view>
#include <vector>

#include "framework/base/bindings.h"
#include "framework/base/public_vars.h"

namespace juv {

// What reading the local parameter file leaves for the start-up to decide.
struct LocalFileReport {
  // Lines the bindings refused (a value of another type than the target's,
  // a read-only name), and a file that could not be rewritten, for the
  // system log; they are not shown.
  std::vector<std::string> warnings{};
  // Lines of security names (the log-in identity and the like), which no
  // file sets: their values, in file order, set nothing and are in no list.
  std::vector<ParameterEntry> refused{};
};

// Reads the local parameter file into `targets` and aLocalParameter. Lines
// of the retired names without a target are removed from the file.
LocalFileReport ReadLocalParameterFile(const BindingRegistry& targets);

// <data root>\TONVERA.INI and <workstation home>LOCAX\JUVPARAM.INI.
std::string ProgramIniPath();
std::string WorkstationParameterIniPath();

// The program INI's whole text; a missing or unreadable file ends the program.
std::string ReadProgramIniText(std::string_view path);

// Appends the [PARAMETER] section of the program INI's text to aParameter
// (types N, C, L) and sets the members of `members` whose current value has
// the type of the entry of their name. `path` names the file in messages.
void ReadProgramIniParameters(std::string_view ini_text, std::string_view path,
                              const BindingRegistry& members);

// Appends the [PARAMETER] section of JUVPARAM.INI (types L, N, D, C) to
// aLocalParameter. False, after a warning, when the file is missing.
[[nodiscard]] bool ReadWorkstationParameterIni(std::string_view path);

// The entries of a [PARAMETER] section as the two INI readers cut them.
struct SectionRules {
  std::string_view end_mark;   // the section ends before its first occurrence
  std::string_view types;      // accepted type letters
  std::string_view bad_type;   // message line before the offending head
  std::string_view rest_hint;  // last line of the unread-rest warning
};
inline constexpr SectionRules kProgramIniRules = {
    "[EOF]", "NCL", "Eintrag <> (N)/(C)/(L):", "Bitte .INI-Datei korrigieren lassen!"};
inline constexpr SectionRules kWorkstationIniRules = {
    "[", "LNDC", "Eintrag <> (L/N/D/C):", "Bitte lokale .INI-Datei korrigieren lassen!"};
std::vector<ParameterEntry> ReadParameterSection(std::string_view ini_text, std::string_view path,
                                                 const SectionRules& rules);

}  // namespace juv
