#pragma once
// The records of an account document table (SKUDOK for SKUND accounts,
// RKUDOK for RKUND) and the files in its document folder, without a window:
// the type a chosen file is stored as, the import that gives a document its
// number and its file, the look-up of one document of an account and the
// picker call over an account's documents.
//
// Table: DOK_NR (7 digits, unique over all accounts), KONTO, EXTENSION,
// DATUM, USER_ID, INFO_KURZ, INFO_MEMO; order 1 DOK_NR, order 2 KONTO+DOK_NR.
// The stored file of a record is <folder><DOK_NR>.<trimmed EXTENSION>.
//
// Invariants kept by StoreDocument, also against other workstations that
// import at the same moment:
//  (1) no two visible records share a number: the number is read and its
//      record appended and committed under the table's file lock;
//  (2) a stored file is never replaced: a number whose file already lies in
//      the folder is passed over, and the copy refuses an existing target;
//  (3) no record stands without its file: a failed copy marks the appended
//      record deleted again.
//
// REQUIRES: the document alias is open SHARED in the calling thread's table
// context with its two orders; deleted records hidden.
// Thread safety: any thread, on that thread's work areas.

#include <string>
#include <string_view>

#include "framework/lookup/picker_rows.h"

namespace juv {

inline constexpr double kLastDocumentNumber = 9999999;

// How a chosen file is stored.
struct DocumentType {
  bool refused = false;   // an executable type: never stored
  std::string extension;  // the stored extension, without the point
  bool as_text = false;   // no usual extension: stored as "TXT"
};

// The type of `path`. Refused are, regardless of case, the xBase system's
// executable types (.CMD .EXE .VBS .COM .BAT .PIF .SCR .SCF .JS .JSE .MSC
// .WSH .WSF .VBE) and those of this desktop (.SH .BASH .DESKTOP .PY .PL .JAR
// .APPIMAGE .RUN .BIN .PS1 .HTA .LNK .MSI .REG .CPL). The extension is the
// text after the last point of the file name when 1 to 4 characters follow
// it, kept in its case; otherwise "TXT".
DocumentType DocumentTypeOf(std::string_view path);

// 43 -> "0000043".
std::string DocumentNumber(double number);

// <folder><number>.<trimmed extension>; `folder` ends with "\".
std::string DocumentFile(std::string_view folder, std::string_view number,
                         std::string_view extension);

enum class StoreOutcome {
  kStored,            // record appended, committed with number and account, locked; file copied
  kBusy,              // the table's file lock was not to be had; nothing written
  kNumbersExhausted,  // the next number would pass 9999999; nothing written
  kAppendFailed,      // the append failed; a record appended is marked deleted
  kCopyFailed,        // the copy failed; the appended record is marked deleted and unlocked
};

struct StoreResult {
  StoreOutcome outcome = StoreOutcome::kAppendFailed;
  double number = 0;          // the number taken (or refused)
  std::string dok_nr;         // it in seven digits
  unsigned long recno = 0;    // the appended record
  std::string target;         // the stored file
};

// Appends a record for `konto` with the next free number and copies `source`
// into `folder` as that number's file, without execute permission. On
// kStored the new record is the current record of `dok_alias` and the only
// lock the alias holds; the caller stamps it (StampImported) and commits.
StoreResult StoreDocument(std::string_view dok_alias, std::string_view konto,
                          std::string_view folder, std::string_view source,
                          std::string_view extension);

// Writes USER_ID (the user's code, the workstation's PORT_ID when that is
// blank), EXTENSION, DATUM (today) and INFO_MEMO ("Originaldatei:", CR LF,
// the source path) into the current record of `dok_alias`, uncommitted.
void StampImported(std::string_view dok_alias, std::string_view extension,
                   std::string_view source);

// Seeks KONTO + the number (brought to seven digits) in order 2; true when
// the account has that document, which is then the current record.
[[nodiscard]] bool FindAccountDocument(std::string_view dok_alias, std::string_view konto,
                                       std::string_view number);

// The record picker's call over the documents of `konto`, in number order,
// opened at the number (blank: the first).
JuvDbInfoArgs DocumentPickerArgs(std::string_view dok_alias, std::string_view konto,
                                 std::string_view number);

}  // namespace juv
