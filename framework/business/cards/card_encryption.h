#pragma once
// The bulk run that enciphers every card number of one account table: KK_NR
// moves, enciphered under cCryptKey, into KK_CRYPTNR as hex text, and KK_NR
// gets the marker "[Verschlüsselt]". A record already holding the marker, or
// without a number, is left alone, so the run can be repeated.
//
// The run refuses to start without a key or with a KK_CRYPTNR narrower than
// twice KK_NR (the hex text would be cut and the number lost). Each number is
// deciphered back and compared before the record is written, and both fields
// go out in one locked write; a number that fails stays as it was.
//
// Thread safety: the UI thread (it asks the user).

#include <string_view>

namespace juv {

inline constexpr std::string_view kCardMarker = "[Verschlüsselt]";

// Counts of one run, as its closing message reports them.
struct KKEncryptResult {
  bool started = false;  // confirmed with the special-functions key and checked
  bool refused = false;  // confirmed, but the checks failed (no key, no room)
  long gelesen = 0;      // records read
  long verschluesselt = 0;
  long fehler = 0;              // numbers that did not survive the round trip
  bool abgebrochen = false;     // the user ended the run at a lock conflict
  bool tabellenfehler = false;  // the table refused a write or a step: the run stopped
};

// Enciphers the card numbers of the table open under `alias` (order 1).
// Starts only after the question is answered with the special-functions key.
KKEncryptResult KKEncrypt(std::string_view alias);

}  // namespace juv
