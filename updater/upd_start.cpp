#include "updater/upd_start.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/access/config_ini.h"
#include "framework/access/engines.h"
#include "framework/access/version_check.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/program_end.h"
#include "framework/base/public_vars.h"
#include "framework/base/responder.h"
#include "framework/base/unattended_responder.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/util/file_ops.h"
#include "platform/os/environment.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"
#include "updater/upd_window.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr std::string_view kInstallationHome = R"(C:\Tonvera\)";
constexpr std::string_view kInstallationTemp = R"(C:\TEMP\)";
constexpr std::string_view kMultiuserMarker = R"(C:\Tonvera\Multiuser.juv)";

// The per-user base below HOMEDRIVE and HOMEPATH, with its closing "\";
// nullopt when the two name no folder.
std::optional<std::string> PerUserBase() {
  std::string base = plat::os::GetEnv("HOMEDRIVE") + plat::os::GetEnv("HOMEPATH");
  if (base.size() < 3) return std::nullopt;
  if (base.back() != '\\') base += '\\';
  return base;
}

// MasterPath in the [PARAMETER] section of an INI file, if it is there.
std::optional<std::string> MasterPathIn(const std::string& path, const SectionRules& rules) {
  if (!plat::os::FileExists(path)) return std::nullopt;
  plat::os::OsResult<std::string> text = plat::os::ReadWholeFile(path);
  // A file without the section is not this program's business here; the
  // reader would end the program over it.
  if (!text.ok() || xb::Upper(*text).find("[PARAMETER]\r\n") == std::string::npos) {
    return std::nullopt;
  }
  for (const ParameterEntry& entry : ReadParameterSection(*text, path, rules)) {
    if (entry.name == "MASTERPATH" && entry.value.type() == 'C') return entry.value.AsString();
  }
  return std::nullopt;
}

}  // namespace

std::string UpdaterWorkstationHome() {
  if (!plat::os::FileExists(kMultiuserMarker)) return std::string(kInstallationHome);
  const std::optional<std::string> base = PerUserBase();
  if (base && plat::os::FileExists(*base + R"(Tonvera\LOCAX\JUVPARAM.INI)")) {
    return *base + R"(Tonvera\)";
  }
  return std::string(kInstallationHome);
}

void UPD_APPSYS() {
  PublicVariables& publics = PublicVars();
  publics.PRN = std::string(kUpdaterPrn);
  publics.Tonvera = "F:";  // never used by the updater
  publics.aParameter.clear();
  publics.aLocalParameter.clear();
  publics.IconPlus = 1000;
  InitWindowRegistry(kUpdaterWindowRegistry);  // no window is ever registered

  MainWindowConfig& config = oMainWindow();
  config.JUV_Local_Home = UpdaterWorkstationHome();
  config.JUV_Local_Temp = config.JUV_Local_Home == kInstallationHome
                              ? std::string(kInstallationTemp)
                              : config.JUV_Local_Home + R"(Sort\)";
}

std::string ConfiguredMasterFolder() {
  std::string root = xb::AllTrim(plat::os::GetEnv("TONVERA"));
  if (root.empty()) root = "F:";
  if (std::optional<std::string> set = MasterPathIn(root + R"(\TONVERA.INI)", kProgramIniRules)) {
    return *set;
  }
  if (std::optional<std::string> set = MasterPathIn(
          oMainWindow().JUV_Local_Home + R"(LOCAX\JUVPARAM.INI)", kWorkstationIniRules)) {
    return *set;
  }
  return root + R"(\QPMASTER)";
}

UpdatePlaces InstalledUpdatePlaces() {
  return {.order_file = UpdateOrderFilePath(),
          .master_folder = ConfiguredMasterFolder(),
          .program_folder = ProgramFolder(RunningProgramFile())};
}

bool HasDisplay() {
  // These platforms show nothing: nobody could press the button.
  const std::string platform = plat::os::GetEnv("QT_QPA_PLATFORM");
  if (platform == "offscreen" || platform == "minimal") return false;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!plat::os::GetEnv(name).empty()) return true;
  }
  return !platform.empty();
}

UnattendedResponder::LogSink UnattendedUpdateLog() {
  UnattendedResponder::LogSink to_stderr = UnattendedResponder::ToStandardError();
  UnattendedResponder::LogSink to_file = UnattendedResponder::AppendToFile(
      oMainWindow().JUV_Local_Home + std::string(kErrorLogFile));
  return [to_stderr, to_file](std::string_view message) {
    to_stderr(message);
    to_file(message);
  };
}

int RunJuvUpd(int /*argc*/, char** /*argv*/) {
  bool installed = false;
  try {
    UPD_APPSYS();
    if (!HasDisplay()) {
      UnattendedResponder responder(UnattendedUpdateLog());
      ResponderScope scope(responder);
      DBESYS();
      const UpdateObserver observer{.installed = [&installed] { installed = true; }};
      return RunUpdate(InstalledUpdatePlaces(), {}, observer);
    }
    GuiResponder responder;
    ResponderScope scope(responder);
    std::unique_ptr<UPD_JUVGetDialog> window = MakeUpdaterWindow();
    DBESYS();
    const UpdatePanel panel = BuildUpdatePanel(*window);
    return RunUpdatePanel(*window, panel, InstalledUpdatePlaces(), {}, installed);
  } catch (const ProgramEnd&) {
    // Ended on the way: only a program already in place counts as done.
    return installed ? kUpdateDone : kUpdateFailed;
  }
}

}  // namespace juv
