#pragma once
// What the converters over the table registry share: the run over every
// registered table with its failure and Esc questions and its end message,
// the progress display (the seven values of the converter window), and the
// checks every per-table step begins with.
//
// The per-table steps know no window: they write progress through a
// ConvertDisplay, which the window fills and a test may leave empty.
// Questions and messages go through MELDUNG.
//
// "~Abbruch" in a question and a fatal condition end the program
// (ConvertQuit); what a step was writing under a temporary name is removed
// by its owner on the way up, so the tables and files are as before.
//
// Thread safety: the UI thread, on its own work areas.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access/table_registry.h"

namespace juv::convert {

inline constexpr int kConvertValues = 7;

// The value statics 1 to 7 of the converter window.
struct ConvertDisplay {
  std::function<void(int value, const std::string& text)> set{};
  // True when Esc was typed since the last poll.
  std::function<bool()> esc_pressed{};

  void Set(int value, const std::string& text) const {
    if (set) set(value, text);
  }
};

// The members of the converter form a run reads and writes.
struct ConvertState {
  int nAktuell_Index = 0;
  std::string cAktuell_Datei;
};

// SHOWSTATICS: "INIT" (data root, registry count, the rest empty) or
// "DATEI" (position and name of the table in work).
void SHOWSTATICS(const ConvertDisplay& display, const ConvertState& state, std::string_view mode);

struct RunCounts {
  int converted = 0;
  int failed = 0;
  int kept = 0;  // existing tables a step left as they were
};

// How a per-table step ended. A step that answers true or false converted
// or failed; an import that found the table already there kept it.
struct StepEnd {
  enum Kind { kConverted, kFailed, kKept };
  Kind kind;
  StepEnd(bool converted) : kind(converted ? kConverted : kFailed) {}  // NOLINT: a plain answer
  StepEnd(Kind k) : kind(k) {}                                         // NOLINT
  explicit operator bool() const { return kind == kConverted; }
};

struct RunHooks {
  std::string busy_hint = "Konvertierung läuft...";
  // Called for every table before its step (the memo cleaner's report lines).
  std::function<void(const std::string& table)> before_table{};
  // Called after the walk, before the end tones (the memo cleaner closes its report).
  std::function<void()> after_walk{};
  // Lines added to the end message (the export's count of changed values).
  std::function<std::vector<std::string>()> end_lines{};
};

// The run over aJUVTables in registry order: `step` with each table name
// and its position (from 1). A failed step is counted, noted as left out
// (framework/base/left_out.h) and asks whether to go on ("~Abbruch" ends
// the program); a kept table is counted and noted as left out under its own
// reason (the step has asked already). Esc between two tables asks whether
// to stop. Ends with the tones, the display reset and
// "Konvertierung beendet.".
using TableStep = std::function<StepEnd(const std::string& table, int position)>;
RunCounts RunOverTables(const TableStep& step, ConvertState& state, const ConvertDisplay& display,
                        const RunHooks& hooks = {});

// Ends the program at once from inside a run.
[[noreturn]] void ConvertQuit();

// The registry row of `table`: the one at `position` (from 1) when it holds
// that name, for two tables of one name may stand in two folders, else the
// first of that name; an unregistered name ends the program after
// "Datei ist nicht in aJUVTables: >" + name + "<".
TableRegistryRow RegisteredRowOrQuit(std::string_view table, int position = 0);

// PKUND on an installation whose data root contains "JUV" is converted only
// after "~Ja". True when the table is to be left out.
bool SkipPkund(std::string_view table);

// The four-line message of a missing table file (picture 2029).
void ReportMissingTable(std::string_view table, std::string_view folder);

// "Weiter oder Abbruch?" after a tone: true for "~Weiter", "~Abbruch" ends the program.
bool WeiterOderAbbruch(const std::vector<std::string>& lines);

// A tone of `hz` through the program's tone player.
void PlayTone(double hz);

// The NTX files "<table>K<n>.NTX" (n one or more digits) in `folder`, by
// their number: names without folder.
std::vector<std::string> NumberedNtxFiles(std::string_view folder, std::string_view table);

// Files written under temporary names: removed when the owner ends, unless
// Release() was called first.
class TemporaryFiles {
 public:
  TemporaryFiles() = default;
  ~TemporaryFiles();
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  // Removes an old file of that name (left by a run that was killed) and
  // takes the name over.
  void Add(const std::string& path);
  void Release() { paths_.clear(); }

 private:
  std::vector<std::string> paths_;
};

// The temporary name of a file that is built beside its final name.
std::string TemporaryName(std::string_view folder, std::string_view file);

}  // namespace juv::convert
