#include "util/app/config_loader.h"

#include <vector>

#include "framework/access/config_ini.h"
#include "framework/access/engines.h"
#include "framework/access/parameter_files.h"
#include "framework/access/table_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/thread_setup.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/base/thread_settings.h"
#include "platform/os/environment.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/text_functions.h"
#include "util/app/display_scaling.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr double kNoColour = 999;
constexpr double kDefaultDisabledForeground = 1;  // blue of the basic palette

void SetRuntimeSettings() {
  plat::ThreadSettings& settings = plat::CurrentSettings();
  settings.soft_seek = true;
  settings.century = true;
  settings.epoch = 1950;
  settings.date_format = "dd.mm.yyyy";
  settings.deleted_hidden = true;
}

void SwitchCharacterSet() {
  MainWindowConfig& config = oMainWindow();
  const bool server = config.lADS_Datenbank || !config.cADS_Local_Server.empty();
  if (config.lCharset_ANSI) {
    config.cAnsiWaehrung = std::string(1, '\x80');
    if (!server)
      MsgBox("Achtung: Ansi-Zeichensatz gewaehlt, obwohl kein ADS-Server eingesetzt ist!");
  } else if (server) {
    MsgBox("Achtung: Kein Ansi-Zeichensatz gewaehlt, obwohl ein ADS-Server eingesetzt ist!");
  }
  ApplyThreadSetup();  // the tables' character set follows lCharset_ANSI
  if (config.lCharset_ANSI) JUV_ANSI_SETLEXRULE();
}

std::optional<double> NumberKey(std::string_view key) {
  plat::Value value;
  if (!JUV_GETPARAMETER(key, 'N', value)) return std::nullopt;
  return value.AsNumber();
}

std::optional<std::string> TextKey(std::string_view key) {
  plat::Value value;
  if (!JUV_GETPARAMETER(key, 'C', value)) return std::nullopt;
  return value.AsString();
}

void AddInputColours() {
  plat::ValueArray& pairs = oMainWindow().aPP_Inputs;
  auto add = [&pairs](double parameter, double colour) {
    pairs.push_back(plat::Value(plat::ValueArray{plat::Value(parameter), plat::Value(colour)}));
  };
  // A missing key counts as "no colour". Through value_or, not `c && *c != ...`:
  // GCC merges that test into one that reads the empty optional's payload,
  // which valgrind reports as a jump on an uninitialised value.
  const auto colour = [](std::string_view key) { return NumberKey(key).value_or(kNoColour); };
  if (const double c = colour("INPUT_DISABLED_HINTERGRUND"); c != kNoColour) add(12, c);
  const double disabled_fg = colour("INPUT_DISABLED_VORDERGRUND");
  add(10, disabled_fg != kNoColour ? disabled_fg : kDefaultDisabledForeground);
  if (const double c = colour("INPUT_HINTERGRUND"); c != kNoColour) add(4, c);
  if (const double c = colour("INPUT_VORDERGRUND"); c != kNoColour) add(2, c);
}

void UpdateLocalHelpFiles() {
  const std::string folder = PublicVars().Tonvera + R"(\JUV_Help\)";
  for (const std::string& name : JUV_FILESEEK(folder + "*.chm")) {
    const std::string source = folder + name;
    const std::string target = R"(C:\Tonvera\)" + name;
    // Any difference counts: a newer copy on the workstation is replaced too.
    if (plat::os::FileExists(target) && JUV_FILEDATE(target) == JUV_FILEDATE(source)) continue;
    if (!JUV_FILECOPY(source, target)) {
      MsgBox("Fehler beim aktualisieren der lokalen Hilfe-Datei!\rQuelle:\r" + source +
             "\rZiel:\r" + target + "\rBitte Service informieren!");
    }
  }
}

void SetSessionIdentity() {
  MainWindowConfig& config = oMainWindow();
  if (config.lSetPORT_ID_To_Benutzername) {
    config.PORT_ID = config.User_Name;
    return;
  }
  config.PORT_ID = config.User_ID;
  if (xb::AllTrim(config.PORT_ID).empty()) {
    config.PORT_ID = CONV_BEDINGT_TOOEMCP(plat::os::GetEnv("PORT_ID"));
  }
}

void ApplyDisplayKeys(const LoaderHooks& hooks) {
  PublicVariables& publics = PublicVars();
  if (auto font = TextKey("FONT")) publics.JUVFont = *font;
  if (auto font = TextKey("FONT_FIX")) publics.JUV_Font_Fix = FixedFontForSizeWord(*font);
  if (auto size = NumberKey("X_SIZE")) {
    publics.SizeFaktor = *size;
    publics.IconPlus = *size >= 1.5 ? 1000 : 0;  // bSizeBlock reads the factor anew
  }
  if (auto points = NumberKey("FIXFONTPOINTS")) publics.FixFontPoints = *points;
  if (auto points = NumberKey("STDFONTPOINTS")) publics.StdFontPoints = *points;
  if (hooks.apply_font) hooks.apply_font(publics.JUVFont);
}

}  // namespace

UtilMainMembers& UtilMembers() {
  static UtilMainMembers members;
  return members;
}

BindingRegistry MakeUtilBindings() {
  BindingRegistry bindings = MakeStandardBindings(oMainWindow(), PublicVars());
  UtilMainMembers& members = UtilMembers();
  (void)bindings.Bind("cBenutzer", &members.cBenutzer);
  (void)bindings.Bind("cXChangeQS_FileName", &members.cXChangeQS_FileName);
  (void)bindings.Bind("cXChangeQS_Directory", &members.cXChangeQS_Directory);
  (void)bindings.Bind("cXChangeQS_Commandfile", &members.cXChangeQS_Commandfile);
  (void)bindings.Bind("cXChangeQS_Server", &members.cXChangeQS_Server);
  (void)bindings.Bind("cXChangeQS_CAFile", &members.cXChangeQS_CAFile);
  (void)bindings.Bind("cXChangeQS_Timeout", &members.cXChangeQS_Timeout);
  (void)bindings.Bind("cXChangeQS_LockWait", &members.cXChangeQS_LockWait);
  return bindings;
}

std::string FixedFontForSizeWord(std::string_view value) {
  std::string font(value);
  if (font.empty() || font[0] != '&') return font;
  struct SizeWord {
    std::string_view word;
    std::string_view font;
  };
  static constexpr SizeWord kWords[] = {{"XLARGE", "14.Courier New"},
                                        {"LARGE", "12.Courier New"},
                                        {"SMALL", "8.Courier New"},
                                        {"MEDIUM", "10.Courier New"}};
  for (const SizeWord& size : kWords) {
    if (font.find(size.word) != std::string::npos) font = std::string(size.font);
  }
  return font;
}

void create_oMainWindow(const LoaderHooks& hooks) {
  PublicVariables& publics = PublicVars();
  MainWindowConfig& config = oMainWindow();

  if (std::string root = plat::os::GetEnv("TONVERA"); !root.empty()) publics.Tonvera = root;
  if (hooks.show_start_picture) hooks.show_start_picture();
  SetRuntimeSettings();
  if (hooks.insert_mode_on) hooks.insert_mode_on();

  const BindingRegistry bindings = MakeUtilBindings();
  const LocalFileReport local = ReadLocalParameterFile(bindings);
  if (!local.warnings.empty()) JUV_SYSLOG(local.warnings);

  const std::string ini_path = ProgramIniPath();
  const std::string ini_text = ReadProgramIniText(ini_path);
  LoadTableRegistry(ini_text, ini_path);
  ReadProgramIniParameters(ini_text, ini_path, bindings);

  SwitchCharacterSet();
  if (ReadWorkstationParameterIni(WorkstationParameterIniPath())) AddInputColours();
  UpdateLocalHelpFiles();
  SetSessionIdentity();
  ApplyDisplayKeys(hooks);

  if (!config.cUNC_Tonvera_Root.empty()) {
    std::string unc = xb::AllTrim(config.cUNC_Tonvera_Root);
    if (!unc.empty() && unc.back() == '\\') unc.pop_back();
    config.cUNC_Tonvera_Root = unc;
  }
  if (auto temp = TextKey("JUV_Local_Temp")) {
    std::string folder = xb::AllTrim(*temp);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    config.JUV_Local_Temp = folder;
  }
}

}  // namespace juv
