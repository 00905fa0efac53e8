#pragma once
// The DIO import of the Vienna site: reads the registration files (*.dat)
// and then the feedback files (*.txt) of <data root>\temp\import_DIO\ and
// brings each work into the Vienna AKM work list GTIT01 with its parties
// (GTITIP), alternative titles (GTITAT) and contract link (GTITVT).
//
// Per work (Check_Import_Titel): the former-system number check on titles
// entered by hand (CheckUpdateCOBOL_Nummer), feedback values into the title
// that holds the former-system number, the contract back-fill of a title
// already in the list, the refusal of a title entered by hand, and the import
// of a new title. Each work writes one block of report lines.
//
// The contract rules (which original publisher gives which firm code and
// contract) are the site's file \ALLGEM\INITS\QW_DIO_Vertragsregeln.txt
// under the data root: TAB-separated, one row a line: rule number, sub-rule
// number (0 for the rule itself), match text 1, match text 2, firm code,
// contract key (empty for none). Sub-rules follow their rule and are tested
// only when it matched. A missing file or a line that does not parse ends
// the job before any table is opened.
//
// New records get their running number under a file lock of the write alias,
// so two workstations never hand out one number twice.
//
// A table that refuses a write ends the program after the work's report
// lines and "Fehler beim Schreiben ( <alias> )": the report never counts a
// record that did not reach its table.
//
// Thread safety: one job object per thread, on that thread's table context.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/quistar_zivo/dio_file.h"

namespace juv {

struct DioRegel {
  int nummer = 0;
  std::vector<std::string> texte;  // one or two, upper case
  std::string firma;               // three characters; sub-rules have none
  std::string vt_key;              // seven digits, or empty
  std::vector<DioRegel> unterregeln;
};

struct DioRegelnGelesen {
  std::vector<DioRegel> regeln;
  std::vector<std::string> fehler;  // message lines when the file is refused
};

// The rules file's name under the data root.
std::string DioRegelnDatei();
// Reads and checks the rules file `path`.
DioRegelnGelesen LoadDioRegeln(std::string_view path);
// The same from the file's text (lines split at CR LF, LF or CR).
DioRegelnGelesen ParseDioRegeln(std::string_view text, std::string_view path);

class UTEMP_DIOIMPORT_DUMMYCLASS : public BatchJob {
 public:
  explicit UTEMP_DIOIMPORT_DUMMYCLASS(std::vector<DioRegel> regeln = {});
  ~UTEMP_DIOIMPORT_DUMMYCLASS() override;

  // The work members of the work being handled (dio_file.h).
  std::vector<std::string> aTitel;
  std::vector<std::array<std::string, 2>> aAltTitel;
  std::vector<DioBerechtigter> aBerechtigte;
  std::vector<DioVertragsdaten> aVertragsdaten;
  std::vector<std::array<std::string, 11>> aVertragsgebiet;
  std::string cDivInfo;
  std::string cR_AKM_Nummer;
  std::string cR_AKM_Version;
  std::string cR_ISWC_nummer;
  plat::Date dR_Registrierung;
  std::string cCB_WRKNR;
  std::string cCB_VERNR;
  std::string cAktQuellDatei;

  // Counters 1 to 7 at 0, the work members empty.
  void DivInits() override;
  // Reads the file `file` of `folder` and hands each work to Check_Import_Titel.
  bool Datenimport(std::string_view folder, std::string_view file) override;
  // One work: feedback, former-system number, duplicates, import.
  void Check_Import_Titel();
  // The former-system number on a title entered by hand; true when exactly
  // one title was (in a test run: would be) updated. `meldung` gets the line.
  bool CheckUpdateCOBOL_Nummer(std::string& meldung);
  // {EMPF_TYP, IPI_NAME, IPI_NUMBER} of the parties of `key` (QS_WRKNR + QS_VERNR).
  std::vector<std::array<std::string, 3>> GetIP_Info(std::string_view key);

  // The writers: each appends through its write alias and leaves the new
  // record current and locked.
  void GTIT01_Neu();
  void GTITIP_Neu();
  void GTITAT_Neu();
  void GTITVT_Neu(std::string_view wrknr, std::string_view vernr, std::string_view vt_key);

  // Opens the nine work areas; a failure ends the program after its message.
  void Dateien_Oeffnen();
  void Dateien_Schliessen();

  // The run over the import folder: the .dat files, then the .txt files.
  void Verarbeitung() override;
  std::string cImportPfad;

  // The work members from a work of the reader.
  void SetWerk(const DioWerk& werk);

 private:
  struct Vertrag;
  void RegelnAnwenden(const DioBerechtigter& partei, bool nur_vertraege, Vertrag& v) const;
  void VertragAnlegen(Vertrag& v, std::string& block);
  void TitelImportieren(bool rueckmeldung, std::string& block);
  // The file lock of `alias` for a new running number; "~Abbruch" ends the program.
  void FileLock(std::string_view alias);
  // A refused write of `alias`: the work's report lines so far with the
  // error line, then the end of the program.
  [[noreturn]] void SchreibFehler(std::string_view alias);
  // Commits `alias`; a refused write ends the program.
  void Festschreiben(std::string_view alias);

  std::vector<DioRegel> regeln_;
  std::vector<std::string> offen_;  // aliases opened by Dateien_Oeffnen
  std::string* block_ = nullptr;    // the report lines of the work being handled
};

// The job function of the menu entry "~4 Import DIO-Daten".
JobOutcome QW_DIO_IMPORT();

}  // namespace juv
