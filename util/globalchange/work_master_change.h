#pragma once
// The global work-master change: sets or clears the block flag SPERRKZ and
// the internet flag INET_JN of the works (SMAT01, written through SMAT01_S)
// that a participant or recipient account takes part in, or of one
// publisher's works. The counting pass ("Prüfen") only counts; the change
// pass writes and appends the change protocol to SMAT01.TXT.
//
// Tables expected open in the calling thread: SMAT01_S (order 1 by work),
// RBET (orders 2 and 3 by account and work), RKUND and STEXTE (order 1).
//
// Thread safety: the thread that owns those work areas (the UI thread).

#include <string>
#include <vector>

#include "util/globalchange/change_pass.h"
#include "util/globalchange/participation_change.h"

namespace juv {

// The form's values: the conditions and the two switch triples.
struct WerkForm {
  std::string beteiligt = "       ";
  std::string empfaenger = "       ";
  std::string art = " ";
  std::string verlag = "   ";
  bool sperre = false;
  bool gesperrt = false;
  bool ungesperrt = true;
  bool inet_sperre = false;
  bool inet_gesperrt = false;
  bool inet_ungesperrt = true;
};

struct WerkRunResult {
  bool refused = false;    // no account or publisher found, or no switch ticked
  bool cancelled = false;  // Esc confirmed or a lock conflict abandoned
  long examined = 0;       // participations or works the walk reached
  long changed = 0;        // works to change (counting) or changed; each work once
  std::vector<std::string> protocol_lines{};  // change pass: what went to SMAT01.TXT
};

// One pass. With a known publisher code it walks all works (the accounts
// then filter on the first participation each seek finds); otherwise it
// walks the participations of the known participant, else recipient,
// account. Each work is counted and changed once, however many of its
// participations lead to it. The change pass locks, writes and unlocks each
// work, syncs the table once and appends the change protocol, also after an
// end by Esc, "~Abbruch" or a work that cannot be written (not counted),
// with the count reached.
WerkRunResult Bet_Aendern(const WerkForm& form, BetAction action, const EscPoll& esc = {});

// The change protocol of a change pass that changed `count` works.
std::vector<std::string> BB_Prot(const WerkForm& form, long count);
// Its lines after "* Änderungen: *".
std::vector<std::string> WerkChangeLines(const WerkForm& form);

// "Änderungen durchführen": the counting pass, the service confirmation
// with the counts and the requested changes, and only on the
// special-functions key the change pass with its closing counts. Any other
// answer changes nothing and writes no protocol.
WerkRunResult Bet_AendernFreigabe(const WerkForm& form, const EscPoll& esc = {});

// "Prüfen": the counting pass and its closing counts.
WerkRunResult Bet_AendernPruefen(const WerkForm& form, const EscPoll& esc = {});

}  // namespace juv
