#pragma once
// The game pickers of both tournaments, as the tournament window and the
// monitor open them: the games in the order of play, the ones just played
// above and the cursor on the next one to play, played games marked.
//
// Thread safety: UI thread only.

#include <string>

#include "framework/lookup/picker_rows.h"

namespace juv {

// The team league's games (KSPIEL with both teams' names).
JuvDbInfoArgs KickerSpielAuswahl(plat::gui::Object* caller);
// The individual ranking's games (ETGAME with the four players' names).
JuvDbInfoArgs EinzelSpielAuswahl(plat::gui::Object* caller);

// The SPIEL_ID of the record `recno` the picker gave (negative when it was
// marked) in `alias`; empty when none was chosen.
std::string GewaehlteSpielId(int recno, const char* alias);

}  // namespace juv
