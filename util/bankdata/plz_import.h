#pragma once
// The postal-code import: adds the codes and towns of a public postal-code
// list (UTF-8, four comma-separated fields: identifier, town, code, state)
// to SPLZ (open EXCLUSIVE under the alias SPLZ), logging every line in
// C:\Temp\PLZ_Import_Protokoll.txt. It never empties the table: a line
// whose code and town are present is left alone.
//
// Fields are comma-separated values with quotes: a quoted field ends at a
// quote followed by a comma or the line end, and "" inside it is one quote.
// The file is outside input, so a check pass reads it whole first and
// refuses it, before anything is written, when a line is not UTF-8, a
// quote is never closed or a line that is not blank has fewer than four
// fields (one message with the file and the first ten line numbers), or
// when the file is too large. A write that fails during the import, the
// protocol's included, puts the table's files back as they were.
//
// The run ends "Dateiimport Fehlerfrei beendet..." only when every line was
// taken (added or found present; a heading line and blank lines aside) and
// no character had to be replaced; otherwise the end message counts the
// ignored lines and the replaced characters, which the protocol lists.
//
// Towns are the same when their trimmed, upper-cased names are equal.
//
// Thread safety: UI thread; works on the calling thread's work areas.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os_status.h"
#include "util/bankdata/blz_import.h"

namespace juv {

// The protocol of the postal-code import (the form's Protokoll).
class PlzProtocol {
 public:
  std::string cZielDateiName;
  int nCSV_Handle = -1;
  std::string cTz = "\t";
  // "CREATE" starts the file (an old one is deleted first; a file that
  // cannot be deleted or made ends the program), "WRITE" appends a line,
  // "CLOSE" closes it; other modes do nothing.
  void Protokoll(std::string_view mode, std::string_view text = {});
  ~PlzProtocol();
  // The first failure of the file's writes or close since "CREATE", known
  // after "CLOSE".
  const plat::os::OsStatus& status() const { return status_; }

 private:
  struct File;
  std::shared_ptr<File> file_;
  plat::os::OsStatus status_;
};

// The characters of a UTF-8 text (well-formed) that the tables cannot hold
// and that are stored as "?" or a look-alike: their code points in order.
// `oem`: the tables hold OEM 858 text.
std::vector<char32_t> ReplacedCharacters(std::string_view utf8, bool oem);

// The fields of one line (1252 text); none when a quote is never closed.
std::optional<std::vector<std::string>> PlzFields(std::string_view line);

// True when `text` is well-formed UTF-8 (plain ASCII included).
bool IsUtf8(std::string_view text);

struct PlzImportArgs {
  std::string file;  // as the field holds it; trimmed here
  std::function<void()> show{};
};

ImportEnd PlzImport(const PlzImportArgs& args, ImportCounter& counter, PlzProtocol& protocol);

}  // namespace juv
