#pragma once
// The global income-type code change: renames one code of the STEXTE kind
// "EIN" in the code fields of eight tables (deleted records too), in the
// texts of the STEXTE rows that quote it, and in its own EIN and EID rows.
//
// The run holds the nine tables EXCLUSIVE only while it runs, so an open
// window does not stop the log-ins that read STEXTE elsewhere.
//
// Thread safety: the UI thread (its own work areas).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

// The tables of the table pass and their code fields, in the run's order.
struct KzTable {
  std::string_view table;
  std::string_view field;
};
const std::vector<KzTable>& KzTables();

struct KzResult {
  bool ran = false;  // false: a check, the opening, the confirmation or a failed write stopped it
  // The service confirmation was not given: nothing written.
  bool declined = false;
  long total = 0;    // changed records of the eight tables
  std::vector<long> per_table{};
  long texts = 0;  // STEXTE texts rewritten
};

// Progress line of the window ("Datei: AUFSTA (2 von 8) 45,00%  ...").
using KzProgress = std::function<void(const std::string& line)>;

// Checks both codes against the open STEXTE; false after the message.
[[nodiscard]] bool CheckKzCodes(std::string_view alt, std::string_view neu);

// The whole run on open tables (STEXTE and the eight of KzTables(), under
// their own names): checks, counts, asks for the service key, writes the
// start line of the change protocol, renames, writes a line per table and
// shows the end message. A write that fails stops the run after "Fehler
// beim Schreiben ( <table> )" and a protocol line; a failure in the table
// pass leaves the texts and the code rows alone, so the old code stays an
// income type and the run can be repeated.
KzResult Kz_Aendern(std::string_view alt, std::string_view neu, const KzProgress& progress = {});

// Opens the nine tables EXCLUSIVE (a refusal is reported by the opening and
// changes nothing), runs Kz_Aendern and closes them again.
KzResult Kz_AendernExklusiv(std::string_view alt, std::string_view neu,
                            const KzProgress& progress = {});

// The progress line of table n (1 to 8).
std::string KzProgressLine(std::string_view table, int n, int percent, long read, long changed);

}  // namespace juv
