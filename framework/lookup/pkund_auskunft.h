#pragma once
// The customer look-up of input forms: a customer of PKUND by account
// number, search term, vehicle code with postal code or town, or customer
// kind with search term (orders 1 to 5); with the data-dictionary session
// also by a full-text search over nearly all customer fields (choice 6) and
// by criteria typed into the SQL criteria window (choice 999). The two
// server searches copy their hits into a small result table in the
// workstation's temp folder (named by cSQL_Sort_Kundenstamm, ordered by
// KURZ + KONTO), which the picker then browses. Blocked customers (SPERRKZ
// "1") show their first column in colour 3.
//
// Statements run with their search texts bound as values, never pasted.
//
// Thread safety: UI thread, on that thread's work areas.
// REQUIRES: PKUND open in the calling thread under the alias "PKUND".

#include <optional>
#include <string>
#include <vector>

#include "framework/access/server_connect.h"
#include "framework/lookup/sql_statement.h"
#include "platform/gui/object.h"

namespace juv {

inline constexpr int kPkundFullText = 6;
inline constexpr int kPkundDefaultMaxHits = 100;
inline constexpr int kPkundMinMaxHits = 10;
inline constexpr int kPkundBlockedColor = 3;

// 0 when nothing was chosen, the search did not run or was refused
// (`konto` unchanged); else PKUND's record number of the chosen customer,
// whose KONTO `konto` receives.
//   recno:  PKUND record whose fields start the pre-search; 0: empty start
//           values; none: the record PKUND stands on.
//   direct: not 0: no pre-search; 1 to 5 an order with `key` as given, 6
//           the full-text search for `key`, 999 the criteria window.
//   first_choice: the choice the pre-search selects first.
int PKUND_AUSKUNFT(std::string& konto, std::optional<long> recno = std::nullopt, int direct = 0,
                   const std::string& key = std::string(), int first_choice = kPkundFullText,
                   plat::gui::Object* call_window = nullptr);

// The criteria of the customer's SQL window.
std::vector<SqlCriterion> CustomerCriteria();
std::vector<SqlCodeCriterion> CustomerCodeCriteria();

// The full-text search's term as it is searched ("*MEIER*"), or nullopt for
// a term the search refuses: empty, with an apostrophe, or one the
// full-text grammar refuses (an unbalanced double quote or bracket).
std::optional<std::string> CustomerFullTextTerm(const std::string& typed);
// The full-text statement with the term in place (`bound` false) or as its
// one "?" mark.
std::string CustomerFullTextStatement(const std::string& term, bool bound);

// Makes the result table afresh and copies up to `max_hits` rows' KONTO with
// PKUND's KURZ into it (an account PKUND lacks gets an empty KURZ); then
// reopens it read-only in the calling thread. The number of rows copied, or
// nullopt when a record could not be appended ("Fehler SatzNeu( ... )"
// shown, the table closed).
std::optional<int> FillCustomerResultTable(const std::vector<SqlRow>& rows, int max_hits);

}  // namespace juv
