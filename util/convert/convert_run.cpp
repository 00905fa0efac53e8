#include "util/convert/convert_run.h"

#include <algorithm>
#include <cstdio>

#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "framework/util/sound.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"

namespace juv::convert {

void SHOWSTATICS(const ConvertDisplay& display, const ConvertState& state, std::string_view mode) {
  if (mode == "INIT") {
    display.Set(1, PublicVars().Tonvera);
    display.Set(2, plat::xbase::Transform(plat::Value(static_cast<double>(aJUVTables().size())),
                                          "@E 9999"));
    for (int i = 3; i <= kConvertValues; ++i) display.Set(i, "");
  } else if (mode == "DATEI") {
    display.Set(3, std::to_string(state.nAktuell_Index));
    display.Set(4, state.cAktuell_Datei);
  }
}

RunCounts RunOverTables(const TableStep& step, ConvertState& state, const ConvertDisplay& display,
                        const RunHooks& hooks) {
  Ampel("ROT", hooks.busy_hint);
  RunCounts counts;
  const std::vector<TableRegistryRow> rows = aJUVTables();
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& table = rows[i].name;
    if (hooks.before_table) hooks.before_table(table);
    const StepEnd end = step(table, static_cast<int>(i) + 1);
    if (end.kind == StepEnd::kConverted) {
      ++counts.converted;
    } else if (end.kind == StepEnd::kKept) {
      // Not a fault, yet the text file's records are not in the root.
      ++counts.kept;
      NoteLeftOut("Tabelle vorhanden, nicht ersetzt: " + table);
    } else {
      ++counts.failed;
      // Missing from the run's output however the question is answered.
      NoteLeftOut("Fehler beim Konvertieren: " + table);
      const int key =
          MELDUNG({.lines = {"Fehler beim Konvertieren: " + table, "Weiter oder Abbruch?"},
                   .buttons = {{10, "~Weiter"}, {27, "~Abbruch"}},
                   .picture = kPictureQuestion});
      if (key != 10) ConvertQuit();
    }
    if (display.esc_pressed && display.esc_pressed()) {
      const int key = MELDUNG({.lines = {"Exc-Taste gedrückt!", "Konvertierung abbrechen?"},
                               .buttons = {{10, "~Ja"}, {27, "~Nein"}},
                               .picture = kPictureQuestion});
      if (key == 10) break;
    }
  }
  if (hooks.after_walk) hooks.after_walk();
  JUV_SOUND();
  Ampel("GRÜN");
  SHOWSTATICS(display, state, "INIT");
  std::vector<std::string> lines = {"Konvertierung beendet.",
                                    "Dateien konvertiert: " + std::to_string(counts.converted),
                                    "Fehler: " + std::to_string(counts.failed)};
  if (counts.kept > 0) {
    lines.push_back("Vorhanden, nicht ersetzt: " + std::to_string(counts.kept));
  }
  if (hooks.end_lines) {
    for (std::string& line : hooks.end_lines()) lines.push_back(std::move(line));
  }
  MELDUNG({.lines = std::move(lines), .picture = kPictureInfo});
  return counts;
}

void ConvertQuit() { JobQuit(); }

TableRegistryRow RegisteredRowOrQuit(std::string_view table, int position) {
  if (position > 0) {
    const std::vector<TableRegistryRow> rows = aJUVTables();
    if (static_cast<size_t>(position) <= rows.size() && rows[position - 1].name == table) {
      return rows[position - 1];
    }
  }
  std::optional<TableRegistryRow> row = FindRegisteredTable(table);
  if (!row) {
    MELDUNG({.lines = {"Datei ist nicht in aJUVTables: >" + std::string(table) + "<",
                       "Programm wird abgebrochen!"},
             .picture = kPictureError});
    ConvertQuit();
  }
  return *row;
}

bool SkipPkund(std::string_view table) {
  if (table.substr(0, 5) != "PKUND") return false;
  if (plat::xbase::Upper(PublicVars().Tonvera).find("JUV") == std::string::npos) return false;
  return MELDUNG({.lines = {"PKUND ebenfalls konvertieren?"},
                  .buttons = {{27, "~Nein"}, {13, "~Ja"}},
                  .picture = kPictureQuestion}) != 13;
}

void ReportMissingTable(std::string_view table, std::string_view folder) {
  // The table layer has no default search path here.
  MELDUNG({.lines = {"Datei: " + std::string(table) + " nicht vorhanden!",
                     "Tonvera=" + PublicVars().Tonvera, "Pfad (opt.): " + std::string(folder), ""},
           .picture = kPictureError});
}

bool WeiterOderAbbruch(const std::vector<std::string>& lines) {
  PlayTone(100);
  std::vector<std::string> shown = lines;
  shown.push_back("Weiter oder Abbruch?");
  const int key = MELDUNG({.lines = shown,
                           .buttons = {{10, "~Weiter"}, {27, "~Abbruch"}},
                           .picture = kPictureQuestion});
  if (key != 10) ConvertQuit();
  return true;
}

void PlayTone(double hz) {
  TonePlayer player = SetTonePlayer({});
  SetTonePlayer(player);
  if (player) {
    player({hz, 0});
  } else {
    std::fputc('\a', stderr);
  }
}

std::vector<std::string> NumberedNtxFiles(std::string_view folder, std::string_view table) {
  const std::string prefix = plat::xbase::Upper(table) + "K";
  std::vector<std::pair<int, std::string>> found;
  for (const std::string& name :
       JUV_FILESEEK(std::string(folder) + std::string(table) + "K*.NTX")) {
    const std::string upper = plat::xbase::Upper(name);
    if (upper.size() <= prefix.size() + 4 || upper.compare(0, prefix.size(), prefix) != 0 ||
        upper.substr(upper.size() - 4) != ".NTX") {
      continue;
    }
    // Only "<table>K<digits>.NTX": "STEXTEK*" must not take another table's files.
    const std::string digits = upper.substr(prefix.size(), upper.size() - 4 - prefix.size());
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    found.emplace_back(std::stoi(digits), name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [number, name] : found) names.push_back(std::move(name));
  return names;
}

TemporaryFiles::~TemporaryFiles() {
  for (const std::string& path : paths_) (void)plat::os::FileDelete(path);
}

void TemporaryFiles::Add(const std::string& path) {
  (void)plat::os::FileDelete(path);
  paths_.push_back(path);
}

std::string TemporaryName(std::string_view folder, std::string_view file) {
  return std::string(folder) + "~KV_" + std::string(file);
}

}  // namespace juv::convert
