#pragma once
// Environment variables in code page 1252 (the host keeps them in UTF-8).
//
// Names are found regardless of case, as on the original platform: an exact
// match first, then any variable whose name equals ignoring ASCII case.
// Variables the system reads that a Linux session does not set fall back to
// what stands for them here, when unset or empty:
//   COMPUTERNAME        the host name
//   USERNAME            the login name
//   HOMEDRIVE, HOMEPATH the user's home folder, split as "X:" and "\rest" when it
//                       lies below a drive's folder, else "" and the host path,
//                       so HOMEDRIVE + HOMEPATH names the home folder either way
//   APPDATA             ${XDG_CONFIG_HOME:-$HOME/.config}, in system form
//   TEMP, TMP           $TMPDIR or /tmp, in system form
//   COMSPEC             /bin/sh
// Thread safety: GetEnv from any thread; SetEnv only while no other thread reads
// the environment (start-up, tests), as setenv() requires.

#include <string>
#include <string_view>

#include "platform/os/os_status.h"

namespace plat::os {

// The value, or "" when the variable is unset and has no fall-back.
std::string GetEnv(std::string_view name);

// Sets the variable for this process and the programs it starts; a variable
// whose name differs only in case is the one set. An empty value keeps the
// variable, empty. Fails for a name with "=" or a zero byte.
OsStatus SetEnv(std::string_view name, std::string_view value);

// Removes the variable.
OsStatus UnsetEnv(std::string_view name);

}  // namespace plat::os
