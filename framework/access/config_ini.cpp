#include "framework/access/config_ini.h"

#include <optional>

#include "framework/access/parameter_files.h"
#include "framework/access/parameter_line.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr std::string_view kConfigErrorTitle = "Konfigurationsfehler!";
constexpr std::string_view kSectionHeader = "[PARAMETER]\r\n";

// Names of settings that no longer exist; their lines leave the file.
constexpr std::string_view kRetiredNames[] = {
    "INTPARAM", "LPRJ_PLAN", "LASTUSER", "LRECHT_WERKLOESCHEN", "LURHMEMOED", "LSTATISTIKBETRAEGE",
};

bool IsRetired(std::string_view name) {
  const std::string upper = xb::Upper(name);
  for (std::string_view retired : kRetiredNames) {
    if (upper.compare(0, retired.size(), retired) == 0) return true;
  }
  return false;
}

[[noreturn]] void EndWithSystemBox(std::string_view first, std::string_view path,
                                   std::string_view last) {
  MsgBox(std::string(first) + "\r\n" + plat::os::ShownPath(path) + "\r\n" + std::string(last),
         kConfigErrorTitle);
  APPQUIT();
}

[[noreturn]] void EndWithError(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  APPQUIT();
}

std::string ReadIniText(std::string_view path) {
  plat::os::OsResult<std::string> text = plat::os::ReadWholeFile(path);
  if (!text.ok()) {
    EndWithError(
        {"Fehler beim Lesen der .INI-Datei:", plat::os::ShownPath(path), "Programm bricht ab!"});
  }
  return std::move(text).value();
}

}  // namespace

LocalFileReport ReadLocalParameterFile(const BindingRegistry& targets) {
  const std::string path = LocalParameterFilePath();
  if (!plat::os::FileExists(path)) {
    EndWithSystemBox("Parameterdatei fehlt:", path, "Programm kann nicht gestartet werden!");
  }
  LocalFileReport report;
  std::vector<std::string> kept;
  bool removed = false;
  for (std::string& line : ReadParameterFileLines(path)) {
    const std::optional<ParameterLineParts> parts = SplitParameterLine(line);
    if (!parts) {
      kept.push_back(std::move(line));
      continue;
    }
    const TypedHead head = SplitTypedHead(parts->head);
    if (targets.Find(head.name) != nullptr) {
      if (head.type == 0) {
        EndWithError({"Fehlerhafte Parameterliste in der .INI-Datei:", plat::os::ShownPath(path),
                      "Eintragtyp <> (N/C/L/D):", parts->head, "Programm bricht ab!"});
      }
      plat::Value value = ReadTypedValue(head.type, parts->value);
      const SetResult set = targets.SetByName(head.name, value);
      if (set.ok()) {
        PublicVars().aLocalParameter.push_back({head.name, std::move(value)});
      } else {
        report.warnings.push_back(set.warning);
      }
    } else if (IsSecurityName(head.name)) {
      // Never set from a file; the line stays for the program that wrote it.
      if (head.type != 0) {
        report.refused.push_back({head.name, ReadTypedValue(head.type, parts->value)});
      }
    } else if (IsRetired(head.name)) {
      removed = true;
      continue;
    } else {
      MELDUNG(
          {.lines = {"Fehlerhafte Parameterliste in der .INI-Datei:", plat::os::ShownPath(path),
                     "MEMVAR/MEMBERVAR existiert nicht:", head.name, "Bitte Service informieren!"},
           .picture = kPictureWarning});
    }
    kept.push_back(std::move(line));
  }
  if (removed) {
    const plat::os::OsStatus written = WriteParameterFileLines(path, kept);
    if (!written.ok()) report.warnings.push_back(written.message());
  }
  return report;
}

std::string ProgramIniPath() { return PublicVars().Tonvera + R"(\TONVERA.INI)"; }

std::string WorkstationParameterIniPath() {
  return oMainWindow().JUV_Local_Home + R"(LOCAX\JUVPARAM.INI)";
}

std::string ReadProgramIniText(std::string_view path) {
  if (!plat::os::FileExists(path)) {
    EndWithSystemBox(".INI-Datei ist nicht vorhanden, oder wird bearbeitet:", path,
                     "Programm kann nicht gestartet werden!");
  }
  return ReadIniText(path);
}

std::vector<ParameterEntry> ReadParameterSection(std::string_view ini_text, std::string_view path,
                                                 const SectionRules& rules) {
  const std::string upper = xb::Upper(ini_text);
  const size_t header = upper.find(kSectionHeader);
  if (header == std::string::npos) {
    EndWithError({"Fehlerhafte Parameterliste in der .INI-Datei:", plat::os::ShownPath(path),
                  "Programm bricht ab!"});
  }
  std::string section = upper.substr(header + kSectionHeader.size());
  section = section.substr(0, section.find(rules.end_mark));

  std::vector<ParameterEntry> entries;
  while (!section.empty()) {
    // The "=" needs at least a one-letter name and a type mark before it.
    const size_t eq = section.find('=');
    if (eq == std::string::npos || eq < 4) {
      if (section.size() > 4) {
        MELDUNG(
            {.lines = {"Achtung nicht alle Parameter ausgewertet!",
                       "Start nicht auswertbarer Bereich:", section, std::string(rules.rest_hint)},
             .picture = kPictureWarning});
      }
      break;
    }
    const std::string head = section.substr(0, eq);
    // The line end is sought from the start of the rest, so a line without
    // "=" becomes the front of the next entry's name.
    const size_t end = section.find("\r\n");
    std::string value;
    if (end == std::string::npos) {
      value = section.substr(eq + 1);
      section.clear();
    } else {
      if (end > eq) value = section.substr(eq + 1, end - eq - 1);
      section.erase(0, end + 2);
    }
    const TypedHead typed = SplitTypedHead(head);
    if (typed.type == 0 || rules.types.find(typed.type) == std::string_view::npos) {
      EndWithError({"Fehlerhafte Parameterliste in der .INI-Datei:", plat::os::ShownPath(path),
                    std::string(rules.bad_type), head, "Programm bricht ab!"});
    }
    entries.push_back({typed.name, ReadTypedValue(typed.type, value)});
  }
  return entries;
}

void ReadProgramIniParameters(std::string_view ini_text, std::string_view path,
                              const BindingRegistry& members) {
  std::vector<ParameterEntry> entries = ReadParameterSection(ini_text, path, kProgramIniRules);
  for (const ParameterEntry& entry : entries) {
    const Binding* member = members.Find(entry.name);
    if (member == nullptr) continue;
    const char type = ParameterType(entry.value);
    if (ParameterType(member->get()) != type) continue;
    // Security members and read-only ones stay as they are; the row stays.
    (void)members.SetByName(entry.name, entry.value);
  }
  auto& rows = PublicVars().aParameter;
  for (ParameterEntry& entry : entries) rows.push_back(std::move(entry));
}

bool ReadWorkstationParameterIni(std::string_view path) {
  if (!plat::os::FileExists(path)) {
    MELDUNG({.lines = {"Achtung!", "Lokale .INI-Datei nicht vorhanden:", plat::os::ShownPath(path)},
             .picture = kPictureWarning});
    return false;
  }
  const std::string text = ReadIniText(path);
  auto& rows = PublicVars().aLocalParameter;
  for (ParameterEntry& entry : ReadParameterSection(text, path, kWorkstationIniRules)) {
    rows.push_back(std::move(entry));
  }
  return true;
}

}  // namespace juv
