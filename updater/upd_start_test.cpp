#include "updater/upd_start.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "framework/access/access_test_fixture.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "platform/os/file_ops.h"
#include "platform/os/process.h"

namespace juv {
namespace {

using ::testing::HasSubstr;

class UpdStartTest : public AccessTest {};

TEST_F(UpdStartTest, AppsysSetsTheUpdatersOwnValues) {
  PublicVars().aParameter.push_back({"X", "y"});
  PublicVars().Tonvera = "/srv/tonvera";
  WindowRegistryScope registry;
  ASSERT_TRUE(RegisterWindow("ALT", {}).ok());
  UPD_APPSYS();
  EXPECT_EQ(PublicVars().PRN, "JUV_UPD ");
  EXPECT_EQ(PublicVars().Tonvera, "F:");
  EXPECT_TRUE(PublicVars().aParameter.empty());
  EXPECT_EQ(PublicVars().IconPlus, 1000);
  EXPECT_EQ(oMainWindow().JUV_Local_Home, R"(C:\Tonvera\)");
  EXPECT_EQ(oMainWindow().JUV_Local_Temp, R"(C:\TEMP\)");
  // An empty window registry of 20 rows.
  EXPECT_TRUE(aJUVWindows().empty());
  for (int row = 1; row <= 20; ++row) {
    EXPECT_TRUE(RegisterWindow("W" + std::to_string(row), {}).ok()) << row;
  }
  EXPECT_FALSE(RegisterWindow("W21", {}).ok());
}

TEST_F(UpdStartTest, WorkstationHomeFollowsTheMultiUserMarker) {
  struct Case {
    const char* what;
    bool marker;
    const char* home_drive;
    const char* home_path;
    bool prepared;  // the per-user home has its LOCAX\JUVPARAM.INI
    const char* home;
  };
  const Case cases[] = {
      {"single installation", false, "C:", R"(\Users\anna)", true, R"(C:\Tonvera\)"},
      {"prepared per-user home", true, "C:", R"(\Users\anna)", true, R"(C:\Users\anna\Tonvera\)"},
      {"base ending with a backslash", true, "C:", R"(\Users\anna\)", true,
       R"(C:\Users\anna\Tonvera\)"},
      {"per-user home not prepared", true, "C:", R"(\Users\anna)", false, R"(C:\Tonvera\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Host("C/Users"));
    std::filesystem::remove(Host("C/Tonvera/Multiuser.juv"));
    if (c.marker) WriteHost("C/Tonvera/Multiuser.juv", "");
    if (c.prepared) WriteHost("C/Users/anna/Tonvera/LOCAX/JUVPARAM.INI", "[PARAMETER]\r\n");
    SetHostEnv("HOMEDRIVE", c.home_drive);
    SetHostEnv("HOMEPATH", c.home_path);
    EXPECT_EQ(UpdaterWorkstationHome(), c.home);
  }
}

TEST_F(UpdStartTest, MasterFolderAsTheVersionCheckFindsIt) {
  struct Case {
    const char* what;
    std::optional<std::string> tonvera;  // environment
    const char* program_ini;             // nullptr: none
    const char* workstation_ini;         // nullptr: none
    const char* master;
  };
  const Case cases[] = {
      {"default", std::nullopt, nullptr, nullptr, R"(F:\QPMASTER)"},
      {"data root from the environment", "  /srv/tonvera ", nullptr, nullptr,
       R"(/srv/tonvera\QPMASTER)"},
      {"program INI", std::nullopt, "[PARAMETER]\r\nMasterPath(C)=G:\\Master\r\n[EOF]", nullptr,
       R"(G:\MASTER)"},
      {"workstation INI", std::nullopt, "[PARAMETER]\r\nFIRMA(C)=X\r\n[EOF]",
       "[PARAMETER]\r\nMASTERPATH(C)=H:\\M\r\n", R"(H:\M)"},
      {"program INI first", std::nullopt, "[PARAMETER]\r\nMASTERPATH(C)=G:\\M\r\n[EOF]",
       "[PARAMETER]\r\nMASTERPATH(C)=H:\\M\r\n", R"(G:\M)"},
      {"only a text counts", std::nullopt, "[PARAMETER]\r\nMASTERPATH(N)=5\r\n[EOF]", nullptr,
       R"(F:\QPMASTER)"},
      {"a file without the section", std::nullopt, "[TABELLEN]\r\n", "nichts", R"(F:\QPMASTER)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetHostEnv("TONVERA", c.tonvera);
    std::filesystem::remove(Host("F/TONVERA.INI"));
    std::filesystem::remove(Host("C/Tonvera/LOCAX/JUVPARAM.INI"));
    if (c.program_ini) WriteHost("F/TONVERA.INI", c.program_ini);
    if (c.workstation_ini) WriteHost("C/Tonvera/LOCAX/JUVPARAM.INI", c.workstation_ini);
    EXPECT_EQ(ConfiguredMasterFolder(), c.master);
  }
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(UpdStartTest, WindowOnlyWhereSomeoneCanSeeIt) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* platform;
    bool window;
  };
  const Case cases[] = {
      {":0", nullptr, nullptr, true},       {nullptr, "wayland-0", nullptr, true},
      {nullptr, nullptr, "xcb", true},      {":0", nullptr, "offscreen", false},
      {nullptr, nullptr, "minimal", false}, {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.display ? c.display : "-") << " " << (c.platform ? c.platform : "-"));
    const auto set = [this](const char* name, const char* value) {
      SetHostEnv(name, value ? std::optional<std::string>(value) : std::nullopt);
    };
    set("DISPLAY", c.display);
    set("WAYLAND_DISPLAY", c.wayland);
    set("QT_QPA_PLATFORM", c.platform);
    EXPECT_EQ(HasDisplay(), c.window);
  }
}

// The built program in a stand-in installation: it takes its places from
// where it runs and ends with status 0 after an update. Without a display it
// starts nothing (the new program, which here would leave a mark, has
// windows nobody could see) and says that the next start runs it.
TEST_F(UpdStartTest, TheProgramUpdatesWithoutDisplayAndLeavesTheStart) {
  const std::filesystem::path updater = Host("C/Tonvera/Progs/juv_upd");
  std::filesystem::create_directories(updater.parent_path());
  std::filesystem::copy_file(JUV_UPD_PROGRAM, updater);
  WriteHost("C/Tonvera/Progs/juv_util", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(Host("C/Tonvera/Progs/juv_util"), std::filesystem::perms(0755));
  const std::filesystem::path mark = Host("gestartet");
  const std::string master = "#!/bin/sh\necho neu > '" + mark.string() + "'\n";
  WriteHost("F/QPMASTER/juv_util", master);
  std::filesystem::permissions(Host("F/QPMASTER/juv_util"), std::filesystem::perms(0755));

  // No display: the run goes on unattended; "offscreen" shows nothing either.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) SetHostEnv(name, std::nullopt);
  SetHostEnv("QT_QPA_PLATFORM", "offscreen");
  // Without an order: nothing to do, and the status says so.
  plat::os::OsResult<plat::os::RunResult> run = plat::os::RunAndWait({updater.string()});
  ASSERT_TRUE(run.ok()) << run.status().message();
  EXPECT_EQ(run->exit_code, kUpdateFailed);
  EXPECT_THAT(ReadHost("C/Tonvera/_JUV_Error_Log.TXT"), HasSubstr("Datei enthaelt: 0 Zeilen!"));

  WriteHost("C/Tonvera/LOCAX/JUV_UPD.INI",
            "F:\\QPMASTER\\juv_util\r\nC:\\Tonvera\\Progs\\juv_util\r\nTonvera(C)=F:");
  run = plat::os::RunAndWait({updater.string()});
  ASSERT_TRUE(run.ok()) << run.status().message();
  EXPECT_EQ(run->exit_code, kUpdateDone);
  EXPECT_EQ(ReadHost("C/Tonvera/Progs/juv_util"), master);
  EXPECT_FALSE(HostExists("C/Tonvera/LOCAX/JUV_UPD.INI"));
  EXPECT_THAT(ReadHost("C/Tonvera/_JUV_Error_Log.TXT"),
              HasSubstr("Ohne Anzeige nicht gestartet - es laeuft beim naechsten Aufruf."));
  EXPECT_FALSE(std::filesystem::exists(mark));
}

}  // namespace
}  // namespace juv
