#pragma once
// The Excel export of a search result, without its window: the remembered
// field choice per source table (file
// "<workstation home>Inputsafe\SQL_Excel_Export_<alias>.ini", one
// "NAME|T|LEN|DEC" line per field) and the run that writes one sheet row
// per result record whose source record is found, in the result table's
// first order.
//
// The key expression is compiled once over the result table by the table
// layer's expression evaluator; one it cannot compile is refused before the
// run, so no text is ever run as a program.
//
// Thread safety: the thread that owns the two tables' work areas.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/excel/juv_excel_class2.h"

namespace juv {

struct ExcelExportQuelle {
  std::string cDBF_Sort;    // alias of the open result table
  std::string cKey_Quelle;  // key expression over the result table
  int nKeyNr_Quelle = 1;    // order of the source table for that key
  std::string cDBF_Quelle;  // alias of the open source table
};

// The source table's structure, in field order; empty when it is not open.
std::vector<ExcelFeld> ExcelExportStruktur(std::string_view cDBF_Quelle);

// The choice file's full name (system path).
std::string FeldAuswahlDatei(std::string_view cDBF_Quelle);

// One line per field: "KONTO|C|7|0".
std::vector<std::string> FeldAuswahlZeilen(const std::vector<ExcelFeld>& aFeldAuswahl);

// Writes the choice (the whole structure when it is empty); shows
// "Aktuelle Auswahl wurde gespeichert!" with `lMeldung`. Returns what was
// written.
std::vector<ExcelFeld> Auswahl_Schreiben(std::string_view cDatei,
                                         const std::vector<ExcelFeld>& aFeldAuswahl,
                                         const std::vector<ExcelFeld>& aDBF_Struct,
                                         bool lMeldung = false);

// Loads the choice: the whole structure when the file is missing; an
// invalid file is reported and replaced by the whole structure. Fields the
// table no longer has are dropped; the rest come in the table's order.
std::vector<ExcelFeld> Auswahl_Laden(std::string_view cDatei,
                                     const std::vector<ExcelFeld>& aDBF_Struct,
                                     bool lMeldung = false);

// The chooser's left list turned into the choice, in the table's order.
std::vector<ExcelFeld> AuswahlAusNamen(const std::vector<ExcelFeld>& aDBF_Struct,
                                       const std::vector<std::string>& aLinksFelder);

// What the run shows while it goes; all optional.
struct ExcelExportHooks {
  std::function<void(int nZeile)> row_written;       // the sheet row just written
  std::function<void()> second_passed;              // once a second, from the loop
  std::function<bool()> esc_pressed;                 // looked at once a second
  std::function<void(std::string_view)> status_line; // the window's status line
};

enum class ExcelExportEnde {
  kNichtGestartet,  // refused before the run; the message was shown
  kAbgebrochen,     // stopped with Esc; nothing saved
  kFertig,
};

struct ExcelExportErgebnis {
  ExcelExportEnde ende = ExcelExportEnde::kNichtGestartet;
  int nZeilen = 0;                     // data rows written
  std::vector<std::string> aFehlend;   // keys without a source record
};

// The run: checks the choice and the target name (`cZiel` empty: not
// saved, the sheet is shown), writes the sheet through `excel` and saves it
// (excel.cExcelFileName then holds the saved name, or "" when nothing was
// saved). Keys without a source record are listed in one message at the end.
ExcelExportErgebnis ExcelExportRun(JUV_Excel_Class2& excel, const ExcelExportQuelle& quelle,
                                   const std::vector<ExcelFeld>& aFeldAuswahl,
                                   std::string_view cZiel, const ExcelExportHooks& hooks = {});

// "mm:ss", or "hh:mm:ss" from one hour on.
std::string SekundenText(double seconds);

// The progress texts of value statics 4 and 5 after `nCountSeconds`
// seconds, with `done` rows of `total` written after a lead-in of
// `nVorlauf` seconds.
struct Fortschritt {
  std::string verstrichen;
  std::string verbleibend;
};
Fortschritt ExcelExportFortschritt(int nCountSeconds, int nVorlauf, int done, int total);

// Writes one record at `offset` of an open low-level file and returns the
// offset after it; the text goes to the OEM code page when the tables are
// OEM. A short write ends the program after its message.
double SimpleSatzDazu(int handle, double offset, std::string_view cSatz);

}  // namespace juv
