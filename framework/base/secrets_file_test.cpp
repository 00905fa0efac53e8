#include "framework/base/secrets_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace juv {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using SecretKind = plat::Status::Kind;

// Sets an environment variable for a scope and puts the old value back.
class EnvScope {
 public:
  EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvScope() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SecretsFileTest : public ::testing::Test {
 protected:
  SecretsFileTest() {
    char dir_template[] = "/tmp/juv_secrets_XXXXXX";
    if (mkdtemp(dir_template) != nullptr) dir_ = dir_template;
  }
  ~SecretsFileTest() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& relative, const std::string& content, mode_t mode = 0600) {
    const std::filesystem::path path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), mode);
    return path.string();
  }

  std::filesystem::path dir_;
};

TEST_F(SecretsFileTest, RefusedWhenOthersMayReadOrWrite) {
  struct Case {
    mode_t mode;
    bool accepted;
  };
  const Case cases[] = {
      {0600, true},  {0400, true},  {0640, true},  {0660, true},
      {0644, false}, {0604, false}, {0602, false}, {0666, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    const std::string path = Write("secrets.ini", "cCryptKey=AbCd1234\n", c.mode);
    plat::Result<SecretsFile> file = SecretsFile::Load(path);
    if (c.accepted) {
      ASSERT_TRUE(file.ok()) << file.status().ToString();
      EXPECT_EQ(file->Get("cCryptKey")->Reveal(), "AbCd1234");
    } else {
      ASSERT_FALSE(file.ok());
      EXPECT_EQ(file.status().kind(), SecretKind::kAccessDenied);
      EXPECT_THAT(file.status().message(), Not(HasSubstr("AbCd")));
    }
  }
}

TEST_F(SecretsFileTest, ReadsNamesAndValues) {
  const std::string path = Write("secrets.ini",
                                 "; Tonvera secrets\r\n"
                                 "[server]\r\n"
                                 "ADS_ADMIN_PASSWORD = Ab=Cd ef \r\n"
                                 "\r\n"
                                 "# card cipher\r\n"
                                 "cCryptKey=MiXeD123\r\n"
                                 "MAIL_ACCOUNT=\r\n");
  plat::Result<SecretsFile> file = SecretsFile::Load(path);
  ASSERT_TRUE(file.ok()) << file.status().ToString();
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"ADS_ADMIN_PASSWORD", "Ab=Cd ef"},  // blanks around dropped, inner kept, "=" kept
      {"ads_admin_password", "Ab=Cd ef"},  // names without regard to case
      {"CCRYPTKEY", "MiXeD123"},           // values keep their case
      {"MAIL_ACCOUNT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Result<plat::Secret> secret = file->Get(c.name);
    ASSERT_TRUE(secret.ok());
    EXPECT_EQ(secret->Reveal(), c.value);
  }
}

TEST_F(SecretsFileTest, MissingNameIsAnErrorNotADefault) {
  plat::Result<SecretsFile> file = SecretsFile::Load(Write("secrets.ini", "cCryptKey=k\n"));
  ASSERT_TRUE(file.ok());
  plat::Result<plat::Secret> missing = file->Get("SONDERFUNKTIONEN_HASH");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().kind(), SecretKind::kNotFound);
  EXPECT_THAT(missing.status().message(), HasSubstr("SONDERFUNKTIONEN_HASH"));
  EXPECT_FALSE(file->Has("SONDERFUNKTIONEN_HASH"));
}

TEST_F(SecretsFileTest, RefusesFilesItCannotTrust) {
  std::filesystem::create_directories(dir_ / "folder.ini");
  struct Case {
    const char* what;
    std::string path;
    SecretKind kind;
  };
  const Case cases[] = {
      {"no file", (dir_ / "none.ini").string(), SecretKind::kNotFound},
      {"a folder", (dir_ / "folder.ini").string(), SecretKind::kInvalidArgument},
      {"a line without =", Write("a.ini", "cCryptKey=k\nGeheimWort\n"), SecretKind::kCorruption},
      {"a name given twice", Write("b.ini", "cCryptKey=eins\nCCRYPTKEY=zwei\n"),
       SecretKind::kCorruption},
      {"no name", Write("c.ini", " =Geheimwert\n"), SecretKind::kCorruption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Result<SecretsFile> file = SecretsFile::Load(c.path);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.status().kind(), c.kind);
    EXPECT_THAT(file.status().message(), Not(HasSubstr("Geheim")));
    EXPECT_THAT(file.status().message(), Not(HasSubstr("zwei")));
  }
}

TEST_F(SecretsFileTest, LooksInTheUsersConfigFirst) {
  const std::string home = (dir_ / "home").string();
  const std::string xdg = (dir_ / "xdg").string();
  struct Case {
    const char* what;
    std::optional<std::string> xdg_config_home;
    std::string first;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME set", xdg, xdg + "/tonvera/secrets.ini"},
      {"XDG_CONFIG_HOME unset", std::nullopt, home + "/.config/tonvera/secrets.ini"},
      {"XDG_CONFIG_HOME empty", "", home + "/.config/tonvera/secrets.ini"},
      {"XDG_CONFIG_HOME relative", "rel/cfg", home + "/.config/tonvera/secrets.ini"},
  };
  EnvScope home_env("HOME", home);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvScope xdg_env("XDG_CONFIG_HOME", c.xdg_config_home);
    EXPECT_THAT(SecretsFile::CandidatePaths(),
                ::testing::ElementsAre(c.first, "/etc/tonvera/secrets.ini"));
  }
}

TEST_F(SecretsFileTest, DefaultFileIsTheUsersAndARefusedOneStaysRefused) {
  EnvScope xdg_env("XDG_CONFIG_HOME", (dir_ / "xdg").string());
  Write("xdg/tonvera/secrets.ini", "cCryptKey=user-key\n");
  plat::Result<SecretsFile> file = SecretsFile::LoadDefault();
  ASSERT_TRUE(file.ok()) << file.status().ToString();
  EXPECT_EQ(file->Get("cCryptKey")->Reveal(), "user-key");

  // A user file open to others must not fall back to the system's file.
  chmod((dir_ / "xdg/tonvera/secrets.ini").c_str(), 0644);
  plat::Result<SecretsFile> refused = SecretsFile::LoadDefault();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().kind(), SecretKind::kAccessDenied);
}

}  // namespace
}  // namespace juv
