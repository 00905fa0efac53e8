#pragma once
// The transaction-data deletion of the Brelvan version: empties the 121
// transaction and master tables, deletes the ordinary files of 90 document,
// archive and exchange folders under the data root, replaces the employee
// rows of STEXTE by the service and test log-ins and writes the
// demonstration publisher ("DEM", account 9000001).
//
// The run works on the work areas the window opened (every catalogue table
// under its own name as alias, EXCLUSIVE); the window, the job-test driver
// and the tests call it the same way.
//
// Before its prompt the run checks everything it will need: the data root
// (not empty, an existing folder), each folder row (a row whose real path
// lies outside the data root is skipped and named in the end message), the
// service log-in in the secrets file (BREL_Service_Kz, BREL_Service_Name,
// BREL_Service_Passwort_HASH; BREL_Test_Passwort_HASH optional: the
// passwords as the stored forms of the log-in, made by juv_secret_line, never
// in clear) and every table open exclusively. A refusal changes nothing and
// fails the run; only the start prompt declines it.
//
// During the run the new STEXTE rows are written before the old employee
// rows go, so a failure in the middle never leaves the database without a
// log-in. A second run updates the "VL "/"VLN" rows "DEM" instead of adding
// twins. A file that will not go, when the user goes on past its question,
// is named in the end message and the error log, and the run has failed.
//
// Thread safety: UI thread.

#include <functional>
#include <string>
#include <vector>

#include "util/batch/job_outcome.h"

namespace juv {

// The service log-in in the secrets file.
inline constexpr char kBrelServiceKz[] = "BREL_Service_Kz";
inline constexpr char kBrelServiceName[] = "BREL_Service_Name";
inline constexpr char kBrelServiceHash[] = "BREL_Service_Passwort_HASH";
inline constexpr char kBrelTestHash[] = "BREL_Test_Passwort_HASH";
// Entries of clear passwords, refused.
inline constexpr char kBrelServiceClear[] = "BREL_Service_Passwort";
inline constexpr char kBrelTestClear[] = "BREL_Test_Passwort";

// The tables the run empties, in order (121).
const std::vector<std::string>& BewdatZapTabellen();
// The further tables the window opens exclusively (14), each with the
// catalogue table it follows.
const std::vector<std::pair<std::string, std::string>>& BewdatWeitereTabellen();
// The 135 tables of the window: the catalogue with the further tables
// inserted.
std::vector<std::string> BewdatFensterTabellen();
// The folders whose files the run deletes, with the data-root placeholder
// "%TONVERA%" (90).
std::vector<std::string> BewdatTempVerzeichnisse();
// The STEXTE kinds whose rows go: "PMT", "VLM".
const std::vector<std::string>& BewdatSTEXTE_Del();

// The run. `status` receives the texts of the window's status line.
JobOutcome BREL_Daten_Loeschen(const std::function<void(const std::string&)>& status = {});

}  // namespace juv
