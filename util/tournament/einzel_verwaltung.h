#pragma once
// The individual ranking's administration, over the main window's work
// areas: new players and who plays (open to everybody), and the start and
// end of a tournament (behind the password of the secrets file,
// a salted hash under KICKERTURNIER2_HASH; without one they are refused).
//
// New player ids are the highest id ever given plus one, deleted records
// included, read and appended under the file lock of ETRANK_S so that two
// workstations never take one id twice. The end of a tournament adds the
// current games and wins to the all-time totals; a player record locked
// elsewhere stops it, and a second run completes it without counting
// anybody twice.
//
// Thread safety: the UI thread of the main window.

#include <optional>
#include <string>

#include "util/tournament/einzel_plan.h"

namespace juv::einzel {

// "Anna (007)": what the chooser shows and the activation pass looks for.
std::string SpielerAuswahlText(const std::string& name, const std::string& play_id);

// Appends an active player under the file lock of ETRANK_S; his id, or
// nothing after "Keine Spieler-ID mehr frei!" once "999" is given.
std::optional<std::string> NeuerSpieler(const std::string& name);

// Creates players and switches them between active and inactive; re-plans
// the open games when anything changed. Always refreshes the display.
void Spieler_Neu(EinzelTurnier& turnier);

// True when the typed password (trimmed) is the installation's. Shows
// "Kein Turnier-Passwort eingerichtet!" and answers false when the secrets
// file has none, "Falsches Passwort!" on a wrong or cancelled input.
bool CheckPasswort();

// True when the tournament was started / ended. Once the refresh was
// stopped, every way out starts it again and sets the light back.
bool Turnier_Neu(EinzelTurnier& turnier);
bool Turnier_Ende(EinzelTurnier& turnier);

}  // namespace juv::einzel
