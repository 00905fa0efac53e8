#pragma once
// The global participation change: one walk over the participation records
// of an account (RBET, written through RBET_S) that counts the records the
// form's switches would change ("PRÜFEN") or changes them ("ÄNDERN"), and
// the change protocol appended to SMAT01.TXT after a change pass.
//
// Both window versions share this run; a version is the list of its value
// rows (field, check-protocol text, protocol text), so the dated version only
// differs in its rows and in building no check protocol.
//
// Tables expected open in the calling thread: RBET_S (orders 2 and 3 walk an
// account), SMAT01, RKUND and STEXTE (order 1 each).
//
// Thread safety: the thread that owns those work areas (the UI thread).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"
#include "util/globalchange/change_pass.h"

namespace juv {

// One value row of a version: the RBET field it sets, the line of the check
// protocol, and the change-protocol text with the picture and unit after it.
struct BetChangeRow {
  std::string_view field;
  std::string_view check_line;
  std::string_view protocol_text;
  std::string_view picture;  // "@E 999.99" or "@D"
  std::string_view unit;     // " 12tel", " %" or empty
};

struct BetVersion {
  std::vector<BetChangeRow> rows;
  bool check_protocol = true;  // the counting pass lists each record
};

// The standard version: contract dates in VERTRDAT and VERTRBIS.
const BetVersion& StandardBetVersion();
// The version with contract (VTDATUM, VTABLAUF) and billing dates.
const BetVersion& DatedBetVersion();

// A change switch and the value it sets.
struct BetSwitchedValue {
  bool on = false;
  plat::Value value{};
};

// The form's values: conditions, the billing block and one switched value
// per row of the version, in the version's order.
struct BetForm {
  std::string beteiligt = "       ";
  std::string empfaenger = "       ";
  std::string art = " ";
  std::string verlag = "   ";
  bool sperre = false;
  bool gesperrt = false;
  bool ungesperrt = true;
  std::vector<BetSwitchedValue> values{};
};

enum class BetAction { kPruefen, kAendern };

struct BetRunResult {
  bool refused = false;    // no known account: nothing was walked
  bool cancelled = false;  // Esc confirmed or a lock conflict abandoned
  long examined = 0;
  long changed = 0;                           // to change (counting) or changed
  std::string check_protocol{};               // counting pass of a listing version
  std::vector<std::string> protocol_lines{};  // change pass: what went to SMAT01.TXT
};

// One pass. Refuses with "Ungültige Auswahl:" when neither account row names
// an RKUND account. Every tenth record asks `esc` and, when Esc was typed,
// whether to stop. The change pass locks, writes and unlocks each record
// ("~Abbruch" in the lock conflict ends the walk like a confirmed Esc, and
// so does a record that cannot be written, which is not counted), syncs
// the table once and then appends the change protocol, also after an end by
// Esc, with the count reached.
BetRunResult Bet_Aendern(const BetVersion& version, const BetForm& form, BetAction action,
                         const EscPoll& esc = {});

// The change protocol of a change pass that changed `count` records.
std::vector<std::string> BB_Prot(const BetVersion& version, const BetForm& form, long count);
// Its lines between "* Änderungen: *" and the end: what the run would set.
std::vector<std::string> BetChangeLines(const BetVersion& version, const BetForm& form);

// "Änderungen durchführen": a counting pass, then the service confirmation
// with the counts and the requested changes; only the special-functions key
// runs the change pass, which ends with its counts. Any other answer changes
// nothing and writes no protocol; the result is then the counting pass's
// with `refused` false and no protocol lines.
BetRunResult Bet_AendernFreigabe(const BetVersion& version, const BetForm& form,
                                 const EscPoll& esc = {});

// "Prüfen": the counting pass and its closing counts. A version that lists
// the records then asks "Protokoll öffnen?" and on "~Ja" hands the check
// protocol to `show_protocol` (the window's memo window).
using ProtocolShow = std::function<void(const std::string& protocol)>;
BetRunResult Bet_AendernPruefen(const BetVersion& version, const BetForm& form,
                                const EscPoll& esc = {}, const ProtocolShow& show_protocol = {});

}  // namespace juv
