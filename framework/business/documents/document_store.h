#pragma once
// The order document store: files attached to orders, kept in the document
// folder of the order's kind and recorded in rows of SABDOK.
//
// An order is named by a source letter and a seven-character order number.
// Each letter selects a folder member of the main window:
//   "A", "X" cPfad_SBAUF1_Dokumente   "B" cPfad_SBVORL_Dokumente
//   "E"      cPfad_SBESTS_Dokumente   "P" cPfad_PBAUF0_Dokumente
//   "R"      cPfad_RBAUF0_Dokumente   "V" cPfad_VBAUF0_Dokumente
//   "Y"      cPfad_SANGEB_Dokumente
// Below it, the orders whose numbers share their first four digits share the
// sub-folder "<first four>000ff\". The n-th document of order R3076518 with
// the extension PDF is "<R folder>3076000ff\R3076518<nnn>.PDF".
//
// SABDOK (opened by the caller, order 1 = QUELLE_AB + BESTAUFTNR + LFDNR):
//   QUELLE_AB C1, BESTAUFTNR C7, LFDNR C3 ("001".."999"), INFO_KURZ C,
//   USER_ID C, EXTENSION C (1 to 4 characters, case of the source), DATUM D,
//   INFO_MEMO M.
// Invariant: a row and its file belong together; a row whose file is
// missing is removed by the copy, move and delete runs.
//
// Concurrency: the next running number is taken, the row committed and the
// file made under the SABDOK file lock, and a file is only made where none
// exists, so two workstations never share a number or overwrite a file.
// Thread safety: the thread that owns the SABDOK work areas.

#include <optional>
#include <string>
#include <string_view>

namespace juv {

// The document folder of an order: the letter's folder member ("" for an
// unknown letter or a member not configured) and, when the number's value
// is not 0, the thousand sub-folder. Neither checked nor created.
std::string JUV_GET_DOC_PFAD(std::string_view letter, std::string_view number);

struct AddDocumentArgs {
  std::string alias;           // SABDOK's alias, for the seek and the append
  std::string source_file;     // full path of the file to store
  bool delete_source = false;  // delete the source once stored
  std::string letter;          // order key as stored
  std::string number;
  std::string info_kurz;
  std::optional<std::string> info_memo{};  // empty or none: "Originaldatei:" + path
  bool show_messages = true;               // false: the error log only
};

// Stores the file as the order's next document. False after a logged report
// (nothing stays written); the program ends when the append fails.
[[nodiscard]] bool ADD_LEIHDOK_TO_AUFTRAG(const AddDocumentArgs& args);

// Copies ("COPY"), moves ("MOVE") or deletes ("DELETE") every document of
// the order `source_key` (letter and number, eight characters), files and
// rows together; copy and move to the order `target_key`. A copy reads
// through the alias "SABDOK" as well. No action given: nothing changes and
// the action is reported as invalid. True when the run completed, also when
// the source order has no documents; false after a reported failure or when
// the user gave up waiting for a lock.
[[nodiscard]] bool JUV_DEL_CHANGE_VAUFTRAG_DOC(std::string_view alias, std::string_view source_key,
                                               std::optional<std::string_view> target_key = {},
                                               std::optional<std::string_view> action = {});

}  // namespace juv
