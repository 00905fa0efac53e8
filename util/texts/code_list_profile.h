#pragma once
// The two code-list editors are one editor driven by this table: the
// standard-text editor over STEXTE and the standard-memo editor over SMEMO
// differ only in the values below.
//
// Thread safety: constant data.

#include <string>
#include <string_view>
#include <vector>

namespace juv {

struct CodeListProfile {
  std::string_view table;          // "STEXTE"
  std::string_view read_alias;     // seeks, moves and display
  std::string_view write_alias;    // locks and writes
  std::string_view registry_row;   // "Win_STEXTE"
  std::string_view function_name;  // "WIN_STEXTE", in the open failure message
  // Method names in the program-error messages ("STEXTE" in "STEXTE_Neu").
  std::string_view method_prefix;
  std::vector<std::string> locked_kinds;  // aGesperrt
  std::string_view sentinel;              // above every kind and code: "ZZZ" or "zzz"
  bool memo = false;  // row 5 is the memo BEZMEMO, else the second text BEZ2
  // SMEMO keeps a record "000"/"000" at the head of its kinds: the first-kind
  // move seeks it and steps past it, the previous-kind move stops before it.
  bool head_000_record = false;
  // Editable width of the name and text rows; 0: the width of BEZ, shown
  // with at most 50 columns.
  int fixed_text_width = 0;
  bool guard_locked_kinds_on_change = true;  // the service key before a locked kind changes
  bool service_key_for_every_delete = true;  // else only for kinds
  bool delete_kind_keeps_head_option = true;  // "~Inhalt" empties the kind and keeps it
  bool ask_before_code_delete = false;        // "Kennzeichen löschen?"
  bool long_invalid_kind_message = true;      // the instruction lines under "ist ungültig!"
  bool save_key = true;                       // Ctrl+Enter saves
  bool clear_on_foreign_code = true;  // Fill_Cargo "KZ" on another kind clears, else ends
  bool focus_after_fill = true;
  // Window.
  int width = 610;
  int height = 170;
  int y_start = 103;
  std::string_view title;           // " Standardtexte (STEXTE) 2.02"
  std::string_view heading;         // "Standardtexte"
  std::vector<std::string> module_checks;  // each asked with messages shown
  std::string_view change_right;           // asked silently; refused: read only
  std::string_view light_text;             // "Erzeuge Fenster Win_STEXTE..."
};

const CodeListProfile& StexteProfile();
const CodeListProfile& SmemoProfile();

// The name of a method in the program-error messages: "STEXTE_Neu".
std::string MethodName(const CodeListProfile& profile, std::string_view method);

}  // namespace juv
