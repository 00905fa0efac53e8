#include "framework/access/parameter_files.h"

#include <algorithm>

#include "framework/access/parameter_line.h"
#include "framework/base/app_quit.h"
#include "framework/base/call_chain.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

// A name and where it was found.
struct Found {
  const BindingRegistry* registry = nullptr;
  const Binding* binding = nullptr;
};

Found FindVariable(const std::vector<const BindingRegistry*>& variables, std::string_view name) {
  for (const BindingRegistry* registry : variables) {
    if (registry == nullptr) continue;
    if (const Binding* binding = registry->Find(name)) return {registry, binding};
  }
  return {};
}

Found FindMember(const BindingRegistry* object, std::string_view name) {
  if (object == nullptr) return {};
  const Binding* binding = object->Find(name);
  return binding != nullptr ? Found{object, binding} : Found{};
}

[[noreturn]] void FailBadType(std::string_view name, const plat::Value& value) {
  MELDUNG({.lines = {"JUV_Prog_Init: Fehler!", "Variable: " + std::string(name),
                     "hat ungültigen Datentyp: " + std::string(1, value.type()),
                     "Abbruch: Service anfordern!"}});
  APPQUIT();
}

void ShowNotWritten(std::string_view path) {
  MELDUNG({.lines = {"Datei konnte nicht geschrieben werden:", plat::os::ShownPath(path),
                     "(Kein Update möglich: Schreib-/Löschrechte vorhanden?)",
                     "Bitte Service anfordern!"},
           .picture = kPictureError});
}

bool NameIsLocalParameter(std::string_view name) {
  const auto& rows = PublicVars().aLocalParameter;
  return std::any_of(rows.begin(), rows.end(),
                     [&](const ParameterEntry& row) { return row.name == name; });
}

// The name of a local parameter file line, upper-cased; "" for a line that
// is no entry.
std::string UpperEntryName(std::string_view line) {
  const std::optional<ParameterLineParts> parts = SplitParameterLine(line);
  if (!parts) return std::string();
  return xb::Upper(SplitTypedHead(parts->head).name);
}

bool FindRow(const std::vector<ParameterEntry>& rows, std::string_view name, char type,
             plat::Value& value) {
  for (const ParameterEntry& row : rows) {
    if (row.name == name && ParameterType(row.value) == type) {
      value = row.value;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ProgramParameterFilePath(std::string_view program) {
  return PublicVars().Tonvera + R"(\ALLGEM\INITS\)" + std::string(program) + ".QPI";
}

std::string LocalParameterFilePath() {
  std::string name = xb::AllTrim(PublicVars().PRN);
  if (xb::Upper(name + ".INI") == kUpdateOrderFileName) name += "_PARAM";
  return oMainWindow().JUV_Local_Home + R"(LOCAX\)" + name + ".INI";
}

std::vector<std::string> JUV_MAKESTRARRAYOF(const std::vector<std::string>& names,
                                            const NameScope& scope, bool typed) {
  std::vector<std::string> lines;
  lines.reserve(names.size());
  for (const std::string& name : names) {
    Found found = FindMember(scope.object, name);
    if (found.binding == nullptr) found = FindVariable(scope.variables, name);
    if (found.binding == nullptr) {
      MELDUNG({.lines = {"JUV_Prog_Init: Fehler!", "Variable: " + name,
                         "...ist keine Private/Public/Member-Variable!",
                         "Abbruch: Service anfordern!"}});
      APPQUIT();
    }
    const plat::Value value = found.binding->get();
    if (ParameterType(value) == 0) FailBadType(name, value);
    lines.push_back(typed ? TypedParameterLine(name, value) : UntypedParameterLine(name, value));
  }
  return lines;
}

void JUV_PROG_INIT(std::string_view program, const std::vector<std::string>& names,
                   const NameScope& scope, bool update) {
  CallGuard call("JUV_PROG_INIT", __LINE__);
  const std::string path = ProgramParameterFilePath(program);

  if (!plat::os::FileExists(path)) {
    if (update && !WriteParameterFileLines(path, JUV_MAKESTRARRAYOF(names, scope)).ok()) {
      ShowNotWritten(path);
    }
    return;
  }

  std::vector<std::string> lines = ReadParameterFileLines(path);
  std::vector<bool> found(names.size(), false);
  for (const std::string& line : lines) {
    const std::optional<ParameterLineParts> parts = SplitParameterLine(line);
    if (!parts) {
      MELDUNG({.lines = {"JUV_Prog_init: Fehler!", plat::os::ShownPath(path),
                         "...enthält ungültigen Eintrag:", line, "Abbruch: Service anfordern!"}});
      APPQUIT();
    }
    // Other parts of the system write typed lines "NAME(C)=value" here too.
    std::string name = parts->head;
    bool typed = false;
    auto declared = std::find(names.begin(), names.end(), name);
    if (declared == names.end()) {
      const TypedHead head = SplitTypedHead(parts->head);
      if (head.type != 0) declared = std::find(names.begin(), names.end(), head.name);
      if (declared == names.end()) continue;  // another version's name: keep it, ignore it
      name = head.name;
      typed = true;
    }
    found[static_cast<size_t>(declared - names.begin())] = true;
    // The workstation's own setting wins over the shared file.
    if (NameIsLocalParameter(name)) continue;

    Found target = FindVariable(scope.variables, name);
    if (target.binding == nullptr) target = FindMember(scope.object, name);
    if (target.binding == nullptr) {
      MELDUNG({.lines = {"JUV_Prog_Init/Fehler in:", plat::os::ShownPath(path), "Variable: " + name,
                         "...ist keine Private-/Member-Variable!", "Abbruch: Service anfordern!"}});
      APPQUIT();
    }
    const plat::Value current = target.binding->get();
    const char type = ParameterType(current);
    if (type == 0) FailBadType(name, current);
    // The receiver's type decides; a typed line is read by the typed rules.
    // A read-only binding keeps its value; nothing else can refuse a value
    // of its own type.
    const plat::Value value =
        typed ? ReadTypedValue(type, parts->value) : ReadUntypedValue(type, parts->value);
    (void)target.registry->SetByName(name, value);
  }
  if (!update) return;

  std::vector<std::string> missing;
  for (size_t i = 0; i < names.size(); ++i) {
    if (found[i]) continue;
    MELDUNG({.lines = {"Achtung es fehlt der Eintrag:", names[i], "...in der LOCAX-Ini-Datei:",
                       plat::os::ShownPath(path), "Default-Wert wird gesetzt!",
                       "Das ist 'normal', wenn es vor Kurzem ein Programm-Update gab.",
                       "Sollte diese Meldung bei jedem Programmstart erscheinen,",
                       "fordern Sie bitte den Service an!"},
             .title = "Information: Update Programm-Parameter",
             .picture = kPictureInfo});
    missing.push_back(names[i]);
  }
  if (missing.empty()) return;
  for (std::string& line : JUV_MAKESTRARRAYOF(missing, scope)) lines.push_back(std::move(line));
  if (!WriteParameterFileLines(path, lines).ok()) ShowNotWritten(path);
}

bool JUV_QPI_UPDATE(std::string_view program, const std::vector<QpiValue>& values) {
  const std::string path = ProgramParameterFilePath(program);
  const std::vector<std::string> old_lines = ReadParameterFileLines(path);
  std::vector<std::string> lines = old_lines;
  for (std::string& line : lines) {
    for (const QpiValue& v : values) {
      // "name=" or a typed "name(T)=", whose type mark stays.
      const std::string upper = xb::Upper(line);
      const std::string name = xb::Upper(v.name);
      if (upper.compare(0, name.size(), name) != 0) continue;
      std::string mark;
      if (upper.compare(name.size(), 1, "=") != 0) {
        if (line.size() <= name.size() + 3 || line[name.size() + 3] != '=') continue;
        if (SplitTypedHead(line.substr(0, name.size() + 3)).type == 0) continue;
        mark = line.substr(name.size(), 3);
      }
      line = v.name + mark + "=" + v.value;
    }
  }
  if (lines == old_lines) return false;
  return WriteParameterFileLines(path, lines).ok();
}

void JUV_LOCAL_INI_WRITE(const std::vector<std::string>& names,
                         const std::vector<const BindingRegistry*>& variables) {
  CallGuard call("JUV_LOCAL_INI_WRITE", __LINE__);
  const std::string path = LocalParameterFilePath();
  const std::vector<std::string> fresh = JUV_MAKESTRARRAYOF(names, {.variables = variables}, true);

  std::vector<std::string> upper_names;
  for (const std::string& name : names) upper_names.push_back(xb::Upper(name));
  std::vector<bool> placed(names.size(), false);

  std::vector<std::string> lines = {"[Parameter]"};
  for (const std::string& old : ReadParameterFileLines(path)) {
    if (xb::Upper(old) == "[PARAMETER]") continue;
    const std::string name = UpperEntryName(old);
    const auto given =
        name.empty() ? upper_names.end() : std::find(upper_names.begin(), upper_names.end(), name);
    if (given == upper_names.end()) {
      lines.push_back(old);
      continue;
    }
    const size_t i = static_cast<size_t>(given - upper_names.begin());
    if (!placed[i]) lines.push_back(fresh[i]);  // a second old line of the name goes
    placed[i] = true;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (!placed[i]) lines.push_back(fresh[i]);
  }

  const plat::os::OsStatus written = WriteParameterFileLines(path, lines);
  if (!written.ok()) {
    MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + plat::os::ShownPath(path),
                       "Fehler: " + std::to_string(-written.code()),
                       FileErrorReason(written.code()), "Programm bricht ab - Service anfordern!"},
             .picture = kPictureError});
    APPQUIT();
  }
}

bool JUV_GETPARAMETER(std::string_view name, char type, plat::Value& value) {
  const std::string upper = xb::Upper(name);
  const PublicVariables& publics = PublicVars();
  return FindRow(publics.aParameter, upper, type, value) ||
         FindRow(publics.aLocalParameter, upper, type, value);
}

std::vector<std::string> ReadParameterFileLines(std::string_view path) {
  return JUV_READFILE(path);
}

plat::os::OsStatus WriteParameterFileLines(std::string_view path,
                                           const std::vector<std::string>& lines) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += "\r\n";
    bytes += lines[i];
  }
  return plat::os::WriteFileAtomic(path, bytes);
}

}  // namespace juv
