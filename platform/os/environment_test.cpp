#include "platform/os/environment.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/os/os_test_fixture.h"
#include "platform/os/path_map.h"

namespace plat::os {
namespace {

class EnvironmentTest : public OsTest {};

TEST_F(EnvironmentTest, ReadsAnyCaseAndConvertsToCp1252) {
  SetHostEnv("TONVERA", "/srv/tonvera/M\xC3\xBCller");
  SetHostEnv("Tonvera", std::nullopt);
  EXPECT_EQ(GetEnv("TONVERA"), "/srv/tonvera/M\xFCller");
  EXPECT_EQ(GetEnv("tonvera"), "/srv/tonvera/M\xFCller");
  EXPECT_EQ(GetEnv("JUV_NOT_SET_ANYWHERE"), "");
  EXPECT_EQ(GetEnv(""), "");

  SetHostEnv("PORT_ID", std::nullopt);
  ASSERT_TRUE(SetEnv("PORT_ID", "Arbeitsplatz \xC4").ok());
  EXPECT_STREQ(std::getenv("PORT_ID"), "Arbeitsplatz \xC3\x84");
  EXPECT_EQ(GetEnv("port_id"), "Arbeitsplatz \xC4");
  ASSERT_TRUE(UnsetEnv("PORT_ID").ok());
  EXPECT_EQ(GetEnv("PORT_ID"), "");
  EXPECT_EQ(SetEnv("A=B", "x").code(), kInvalidParameter);

  // Setting under another spelling changes the existing variable.
  ASSERT_TRUE(SetEnv("Tonvera", "/srv/neu").ok());
  EXPECT_STREQ(std::getenv("TONVERA"), "/srv/neu");
  EXPECT_EQ(std::getenv("Tonvera"), nullptr);
}

TEST_F(EnvironmentTest, WindowsVariablesFallBackToTheirLinuxCounterparts) {
  for (const char* name : {"COMPUTERNAME", "USERNAME", "HOMEDRIVE", "HOMEPATH", "APPDATA", "TEMP",
                           "TMP", "TMPDIR", "COMSPEC", "XDG_CONFIG_HOME"}) {
    SetHostEnv(name, std::nullopt);
  }
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const passwd* pw = ::getpwuid(::geteuid());
  ASSERT_NE(pw, nullptr);

  struct Case {
    const char* name;
    std::string value;
  };
  const Case kCases[] = {
      {"COMPUTERNAME", host},
      {"USERNAME", pw->pw_name},
      {"HOMEDRIVE", ""},
      {"HOMEPATH", (root_ / "home").string()},
      {"APPDATA", (root_ / "home/.config").string()},
      {"TEMP", "/tmp"},
      {"TMP", "/tmp"},
      {"COMSPEC", "/bin/sh"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetEnv(c.name), c.value);
  }
  // A set variable wins over the fall-back.
  SetHostEnv("USERNAME", "Zidodod");
  EXPECT_EQ(GetEnv("USERNAME"), "Zidodod");
}

TEST_F(EnvironmentTest, HomeBelowADriveSplitsIntoDriveAndPath) {
  for (const char* name : {"HOMEDRIVE", "HOMEPATH", "TEMP", "TMPDIR"}) {
    SetHostEnv(name, std::nullopt);
  }
  SetHostEnv("HOME", (root_ / "C/Users/anna").string());
  SetHostEnv("TMPDIR", (root_ / "C/TEMP").string());
  EXPECT_EQ(GetEnv("HOMEDRIVE"), "C:");
  EXPECT_EQ(GetEnv("HOMEPATH"), R"(\Users\anna)");
  EXPECT_EQ(GetEnv("TEMP"), R"(C:\TEMP)");
  // The way the system joins them names the home folder again.
  EXPECT_EQ(HostPath(GetEnv("HOMEDRIVE") + GetEnv("HOMEPATH") + R"(\Tonvera\)"),
            root_ / "C/Users/anna/Tonvera");
}

}  // namespace
}  // namespace plat::os
