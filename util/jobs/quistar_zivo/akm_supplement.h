#pragma once
// The AKM statement supplement: reads a folder of statement files again and
// completes the existing GIDATA lines from them (a shortened or empty title
// or composer, an empty foreign society of a kind-5 line). It never adds or
// deletes GIDATA records and changes no other field.
//
// Each file is read and checked whole (akm_statement_file.h) before a record
// of it is changed: a refused file changes nothing, gets its lines in the
// report (naming the file and the record) and the run goes on with the next.
// Each changed GIDATA record is locked before it is read for the comparison
// and committed at once; a lock conflict asks through LockForWrite, whose
// "~Abbruch" skips the record with a report line.
//
// The report AKM_DatenUpdate.txt (in oMainWindow().JUV_Local_Temp) is made
// anew for each run; lines end with CR LF, the last line has none.
//
// The window (akm_import_window.h) chooses the folder and the files and
// shows the progress through AkmProgress; the run itself knows no window.
//
// Thread safety: UI thread; GIDATA must be open (alias "GIDATA", order 1
// AKM_ABRNR+LFDNR) in the calling thread's table context.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/batch/report_file.h"
#include "util/jobs/quistar_zivo/akm_statement_file.h"

namespace juv {

// What the window shows while a run goes on; each member may be empty.
struct AkmProgress {
  std::function<void(std::string_view)> status_line;  // MeldeZeile
  // Static texts 3 to 7: file being read, its date, its size, updates, read.
  std::function<void(int number, std::string_view text)> static_text;
};

class AKM_Abr_Import {
 public:
  AKM_Abr_Import();
  ~AKM_Abr_Import();
  AKM_Abr_Import(const AKM_Abr_Import&) = delete;
  AKM_Abr_Import& operator=(const AKM_Abr_Import&) = delete;

  std::vector<AkmSatzArt> aSatzArten = AkmSatzArtenStandard();
  std::vector<std::string> aImportDateien;
  std::string cQuellVerzeichnis;  // the source folder, ending with "\"
  int nIDateiNr = -1;
  std::string cSatzEndeZeichen = "\r\n";
  std::string cProtokollDateiName;
  int nCSV_Handle = 0;
  long nErrors = 0;
  long nGesamt_Count_Saetze = 0;
  long nGesamt_Updates = 0;
  // Readable files left out because their statement has no GIDATA lines;
  // each is noted as left out (left_out.h) too.
  long nAusgelassen = 0;
  AkmProgress progress;
  // Polls for Esc between two files; empty: JUV_CHECK_FOR_ESC.
  std::function<bool()> esc_poll;

  // The whole run over aImportDateien with start and closing questions.
  void Datei_Massen_Import();
  // One statement file of `folder` (ending with "\"); false only when it
  // exists but cannot be opened.
  bool Datei_Import(std::string_view folder, std::string_view file);
  // "CREATE", "WRITE" (line) or "CLOSE".
  void Protokoll(std::string_view mode, std::string_view line = {});

 private:
  void Static(int number, std::string_view text);
  // Applies the file's records to GIDATA; false when the file broke off.
  bool Ergaenzen(const AkmStatementFile& file, const std::string& abrnr, long& read, long& changed);

  std::optional<ReportFile> report_;
};

// Number pictures of the report, trimmed: "@E 999,999" and "@E 999.99%"
// (a division by zero gives 0).
std::string AkmAnzahl(long n);
std::string AkmProzent(long part, long whole);

}  // namespace juv
