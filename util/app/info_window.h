#pragma once
// The program information window (Hilfe -> Info): the edition with its
// heading, the maker's contact data, and a read-only text with the version,
// the components the program is built on, and the state of the data root
// and the database connections. The text and the edition are plain
// functions; Tonvera_Info builds the window and runs its own event loop
// until it is closed.
//
// Thread safety: UI thread only.

#include <string>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"

namespace juv {

struct InfoEdition {
  std::string heading;
  std::string subheading;
  bool mobile_row = true;
  bool operator==(const InfoEdition&) const = default;
};

// The first edition whose condition holds: the book publishers' where the
// configuration has lIstBuchverlag at all, then by the customer key, then
// the music publishers'.
InfoEdition ChooseInfoEdition(const MainWindowConfig& config);

// Whether the main sessions are connected; the start ends when a configured
// one does not connect, so a running program has each one it configured.
struct ConnectionState {
  bool remote = false;
  bool local = false;
};
ConnectionState MainConnectionState(const MainWindowConfig& config);

// The information text, lines joined by CR LF.
std::string InfoText(const MainWindowConfig& config, const PublicVariables& publics,
                     const ConnectionState& connections, int current_year);

// Shows the window until it is closed.
void Tonvera_Info();

}  // namespace juv
