#pragma once
// The tables of a record picker: the picker opens its own read-only work
// areas of the browsed table and of its related tables, under the caller's
// aliases, and closes them again with its database sessions.
//
// An alias is found, first source wins: in the window registry's open lists
// (ignoring case; opened through the table registry), as a table of that
// name in the workstation's temp folder, or in oMainWindow().aZusatzDateien
// (alias compared exactly). Temp and extra tables take their numbered index
// files <name>K1.NTX to <name>K9.NTX that exist, in order.
//
// A failure (an alias found nowhere, a table that does not open, a registry
// entry without " ALIAS ") shows its message, closes what the call opened
// and answers nullopt: the picker gives up without ending the program.
//
// Thread safety: any thread, on that thread's current work areas.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access/server_connect.h"

namespace juv {

// The registered table behind `alias`, trimmed; "" when no open list names
// it. nullopt (after the message) when an entry read on the way has no
// " ALIAS ".
std::optional<std::string> DBINFO_GetDateiname(std::string_view alias);

// Opens the extra table of `alias` from oMainWindow().aZusatzDateien. False
// when no row has the alias or no row's file exists; nullopt (after the
// message) when a file exists but does not open. Of two rows with one alias
// the first that opens wins.
std::optional<bool> DBINFO_OPENAUSZUSATZTABELLE(std::string_view alias);

// Opens `alias` and then the related aliases in order; answers the opened
// aliases in that order, or nullopt after a failure (see above).
std::optional<std::vector<std::string>> AUSKUNFT_OEFFNEN(std::string_view alias,
                                                         const std::vector<std::string>& related);

// Closes every alias of `opened` that is open (a missing one is harmless)
// and disconnects `sessions`.
void AUSKUNFT_SCHLIESSEN(const std::vector<std::string>& opened, SessionSet& sessions);

}  // namespace juv
