#pragma once
// A workstation and a data root for start-up tests: drive C: (the
// workstation home C:\Tonvera\) and the data root in a temporary folder,
// fresh PUBLICs, configuration and registries, a test responder that takes
// each box's default answer, and helpers that write the configuration files.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "platform/base/thread_settings.h"
#include "platform/os/path_map.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/app/config_loader.h"
#include "util/app/main_menu.h"

namespace juv {

inline constexpr const char* kTestProgramIni =
    "[TABELLEN]\r\n"
    "STEXTE,0;ALLGEM\r\n"
    "TERMIN,0;TERMIN\r\n"
    "VARTIK,4;ABTVERT\\DATEN\r\n"
    "[PARAMETER]\r\n"
    "FIRMA(C)=Demo Verlag\r\n"
    "[EOF]\r\n";

class StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("util_app_start");
    root_ = sandbox_->root();
    for (const char* folder : {"C/Tonvera/LOCAX", "root/ALLGEM/DATEN", "root/ALLGEM/INITS",
                               "root/ALLGEM/PROT", "home", "xdg", "config"}) {
      std::filesystem::create_directories(root_ / folder);
    }
    SetHostEnv("JUV_DRIVE_C", (root_ / "C").string());
    SetHostEnv("TONVERA", (root_ / "root").string());
    SetHostEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    SetHostEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    SetHostEnv("HOME", (root_ / "home").string());
    SetHostEnv("PORT_ID", std::nullopt);
    PublicVars().PRN = "JUV_UTIL";
    PublicVars().Tonvera = (root_ / "root").string();
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
    settings_ = plat::CurrentSettings();
    UtilMembers() = {};  // a start writes them; each test starts from the defaults
    ForgetMenuFunctions();
  }

  void TearDown() override {
    ForgetMenuFunctions();
    (void)plat::table::CurrentTableContext().CloseAll();
    plat::CurrentSettings() = settings_;
    sandbox_.reset();  // the variables get their old values, the folder goes
  }

  void SetHostEnv(const std::string& name, std::optional<std::string> value) {
    sandbox_->SetEnv(name, std::move(value));
  }

  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }

  void WriteHost(const std::string& relative, const std::string& bytes) {
    (void)sandbox_->Put(relative, bytes);
  }

  std::string ReadHost(const std::string& relative) const { return sandbox_->Get(relative); }

  // The three configuration files of a working start.
  void WriteLocalFile(const std::string& lines) {
    WriteHost("C/Tonvera/LOCAX/JUV_UTIL.INI", "[Parameter]\r\n" + lines);
  }
  void WriteProgramIni(const std::string& text = kTestProgramIni) {
    WriteHost("root/TONVERA.INI", text);
  }
  void WriteWorkstationIni(const std::string& lines) {
    WriteHost("C/Tonvera/LOCAX/JUVPARAM.INI", "[PARAMETER]\r\n" + lines);
  }
  void WriteWorkingConfiguration() {
    WriteLocalFile("");
    WriteProgramIni();
    WriteWorkstationIni("");
  }

  // An empty STEXTE table in the data root's ALLGEM\DATEN folder.
  void MakeStexte() {
    const std::filesystem::path host = Host("root/ALLGEM/DATEN/STEXTE.DBF");
    ASSERT_TRUE(plat::table::WorkArea::Create(
                    host, {{"ART", 'C', 3, 0, 0}, {"KZ", 'C', 3, 0, 0}, {"BEZ", 'C', 40, 0, 0}},
                    plat::table::TableEngine::kDbfNtx)
                    .ok());
  }

  // The menu's function registry lives as long as the process: a start (or
  // a test's stand-in, perhaps capturing its locals) would otherwise stay
  // registered for the tests after it. Leaves the program's own functions.
  static void ForgetMenuFunctions() {
    for (const SubMenuSpec& sub :
         MainMenuSpec({.kicker = true, .kicker_einzel = true, .help = true})) {
      for (const MenuItemSpec& item : sub.items) {
        const std::string& name = item.action.function;
        if (name != "APPQUIT" && name != "Yorvel_Nix") UnregisterMenuFunction(name);
      }
    }
  }

  std::filesystem::path root_;
  TestResponder responder_{TestResponder::Policy::kTakeDefault};
  ResponderScope responder_scope_{responder_};
  PublicVarsScope publics_;
  MainWindowConfigScope config_;
  TableRegistryScope tables_;
  WindowRegistryScope windows_;

 private:
  std::optional<plat::os::testing::HostSandbox> sandbox_;
  plat::ThreadSettings settings_;
};

}  // namespace juv
