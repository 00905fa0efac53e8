#pragma once
// The program parameter files (.QPI), the local parameter file and the
// look-up of settings in the parameter lists.
//
//   <data root>\ALLGEM\INITS\<program>.QPI   untyped lines, shared by all
//       workstations; a window or tool gives its variables or members their
//       defaults and calls JUV_PROG_INIT, which creates a missing file with
//       the defaults and completes a file that lacks names, one information
//       message per missing name.
//   <workstation home>LOCAX\<program>.INI    "[Parameter]" and typed lines,
//       written by JUV_LOCAL_INI_WRITE and read at start by the loader
//       (config_ini.h).
//
// Variables and members are found by name in binding registries that the
// caller passes (framework/base/bindings.h): its PRIVATE variables, the
// PUBLIC ones where the routine allows them, and an object's members.
//
// Files are replaced as a whole (temporary file, then rename), so another
// workstation reads the old file or the new one, never half of one.
//
// Thread safety: JUV_PROG_INIT, JUV_QPI_UPDATE and JUV_LOCAL_INI_WRITE run on
// the UI thread. JUV_GETPARAMETER runs on any thread: it only reads the
// parameter lists, which nothing changes after the start.

#include <string>
#include <string_view>
#include <vector>

#include "framework/base/bindings.h"
#include "platform/base/value.h"
#include "platform/os/os_status.h"

namespace juv {

// The update order file in the workstation's LOCAX folder. The updater's own
// local parameter file therefore takes another name (LocalParameterFilePath).
inline constexpr std::string_view kUpdateOrderFileName = "JUV_UPD.INI";

// What a routine sees by name: the variables, searched in the order given
// (the caller's PRIVATE ones first, then PUBLIC ones where the routine
// allows them), and the members of an object, when there is one.
struct NameScope {
  std::vector<const BindingRegistry*> variables{};
  const BindingRegistry* object = nullptr;
};

// <data root>\ALLGEM\INITS\<program>.QPI
std::string ProgramParameterFilePath(std::string_view program);

// <workstation home>LOCAX\<trimmed PRN>.INI; for the updater, whose program
// name would collide with the update order file, JUV_UPD_PARAM.INI.
std::string LocalParameterFilePath();

// One parameter line per name, in the order of `names`: the object's member
// of that name when there is one, else the first variable of that name.
// `typed` chooses "NAME(T)=value" over "NAME=value". A name that is neither,
// or whose value has no parameter type, ends the program after a message.
std::vector<std::string> JUV_MAKESTRARRAYOF(const std::vector<std::string>& names,
                                            const NameScope& scope, bool typed = false);

// Loads <program>.QPI into the variables and members named by `names`, which
// hold their defaults, and completes the file (when `update`). A value is
// read by its receiver's type; typed lines "NAME(C)=value" are accepted too. The values of
// names that the local parameter list holds are not loaded. A malformed line,
// or a declared name that is neither a variable nor a member, ends the
// program after a message.
void JUV_PROG_INIT(std::string_view program, const std::vector<std::string>& names,
                   const NameScope& scope, bool update = true);

// One value for JUV_QPI_UPDATE.
struct QpiValue {
  std::string name{};
  std::string value{};
};

// Replaces the values of existing lines "name=..." or "name(T)=..." (name
// without regard to case; a type mark stays) of <program>.QPI; names without
// a line are not added. True when the file was changed and written.
[[nodiscard]] bool JUV_QPI_UPDATE(std::string_view program, const std::vector<QpiValue>& values);

// Writes the local parameter file: "[Parameter]", then the typed lines of
// `names` from the variables. Lines of other names stay as they were; a line
// of a name given is replaced where it stood, a new name is added at the end.
// A file that cannot be written ends the program after a message.
void JUV_LOCAL_INI_WRITE(const std::vector<std::string>& names,
                         const std::vector<const BindingRegistry*>& variables);

// Looks a setting up: the first row of aParameter whose name equals the
// upper-cased `name` exactly and whose value has type `type` (C, N, D or L),
// failing that the first such row of aLocalParameter. Sets `value` and
// returns true when one is found; otherwise `value` keeps the caller's
// default.
bool JUV_GETPARAMETER(std::string_view name, char type, plat::Value& value);

// The lines of a parameter file; none when it is missing.
std::vector<std::string> ReadParameterFileLines(std::string_view path);
// Replaces the file with `lines`, CR LF between them and none after the last.
plat::os::OsStatus WriteParameterFileLines(std::string_view path,
                                           const std::vector<std::string>& lines);

}  // namespace juv
