#pragma once
// What the service jobs share: opening a table or ending the program, the
// service gate of real runs, the number formats of their messages and the
// upper-case form of table text.
//
// Thread safety: UI thread.

#include <string>
#include <string_view>
#include <vector>

#include "util/batch/job_outcome.h"

namespace juv {

// Opens the table through JUV_USE from the data root plus `folder`; on
// failure "Öffnen <alias> gescheitert - Abbruch!" and the end of the program.
void OpenOrQuit(const std::string& table, const std::vector<std::string>& indexes,
                std::string_view mode, std::string_view folder);

// The index files a writing job opens `table` with: every one the
// installation's table registry lists for it, else `listed`. A key that
// holds a changed field must follow it in every order the installation keeps.
std::vector<std::string> Indexdateien(std::string_view table, std::vector<std::string> listed);

// The service confirmation of a real run: `lines` and "ECHTLAUF!!!
// (Service-Funktion!)"; true only for the special-functions key.
[[nodiscard]] bool EchtlaufBestaetigt(std::vector<std::string> lines);

// A count at default width, trimmed ("250").
std::string Zahl(long count);
// A count with the picture "@E 999,999" ("  2.500").
std::string Zahl7(long count);

// The upper-case form in the tables' character set (1252 or OEM 858).
std::string TabellenUpper(std::string_view text);

// Notes the outcome and answers it.
JobOutcome Outcome(JobOutcome outcome);

}  // namespace juv
