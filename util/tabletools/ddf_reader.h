#pragma once
// READ_DDF: reads a table description file (*.DDF) into the description the
// create/copy tool builds a table from. The file is plain text found by
// markers, in any case and any order:
//   #PFAD#<folder>#
//   #FELD<n>#<name>#<type>#<length>#<decimals>##    n = 1, 2, ... (gapless, at most 500)
//   #KEY<n>#<key name>#<key expression>#            n = 1 to 9 (gapless)
// Only the first occurrence of a marker counts. The text is taken as code
// page 1252 and upper-cased before any marker is sought; "%TONVERA%" in the
// folder becomes the data root. The table's name is the description file's
// base name (1 to 6 characters), in upper case.
// Key names become file names and field names go into the DBF header, so
// both are checked here: 1 to 10 characters of A-Z, 0-9 and "_", a field
// name beginning with a letter; the type must be one the engine can create
// and the lengths and decimals must fit it, the whole record at most 65535 bytes;
// a key expression is no longer than the installation's index files hold.
//
// Knows no window: messages go through MELDUNG.
// Thread safety: any thread.

#include <string>
#include <string_view>
#include <vector>

namespace juv::dbcopy {

struct DdfField {
  std::string name;
  std::string type;
  int length = 0;
  int decimals = 0;
  bool operator==(const DdfField&) const = default;
};

struct DdfKey {
  std::string name;
  std::string expression;
  bool operator==(const DdfKey&) const = default;
};

// What a description says; all empty when none is loaded.
struct DdfDescription {
  std::string cPfad;   // target folder, ending with "\"
  std::string cDatei;  // table name, 1 to 6 characters
  std::vector<DdfField> aFelder;
  std::vector<DdfKey> aKeys;
};

inline constexpr int kMaxDdfFields = 500;
inline constexpr int kMaxDdfKeys = 9;

// Reads `file_name` (as the window's input holds it, perhaps padded with
// blanks; a drive path or a host path, in any case) into `description`, which is emptied first and
// stays empty after any failure. `show_messages` quiets only the checks of the file name itself;
// every later fault is reported. True when the description was read completely.
[[nodiscard]] bool READ_DDF(std::string_view file_name, DdfDescription& description,
                            bool show_messages = true);

}  // namespace juv::dbcopy
