#include "framework/util/stored_password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "framework/base/password_hash.h"
#include "framework/util/file_test_fixture.h"

namespace juv {
namespace {

class StoredPasswordTest : public FileTest {
 protected:
  SecretsFile Secrets(const std::string& content) {
    const std::filesystem::path path = Put("secrets/secrets.ini", content);
    ::chmod(path.c_str(), 0600);
    plat::Result<SecretsFile> file = SecretsFile::Load(path.string());
    EXPECT_TRUE(file.ok()) << file.status().ToString();
    return file.ok() ? std::move(*file) : SecretsFile();
  }
  std::string ErrorLog() const {
    return Exists("F/ALLGEM/PROT/_JUV_Error_Log.TXT") ? Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT")
                                                      : "";
  }
};

TEST_F(StoredPasswordTest, DamagedLineIsNoPasswordAndTheErrorLogSaysSo) {
  const std::string good = MakePasswordHash("Geheim12", kMinHashIterations);
  const std::string salt = good.substr(good.find('$', 14) + 1, 2 * kPasswordSaltBytes);
  struct Case {
    const char* what;
    std::string line;
  };
  const Case cases[] = {
      {"one-byte salt and hash", "pbkdf2-sha256$1$00$5a"},
      {"short hash", "pbkdf2-sha256$1000$" + salt + "$5a5a5a5a5a5a"},
      {"count beyond what is written", "pbkdf2-sha256$10000000" + good.substr(good.find('$', 14))},
      {"clear password", "Geheim12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(root_ / "F/ALLGEM/PROT/_JUV_Error_Log.TXT");
    const SecretsFile secrets = Secrets("ANDERES=1\nDBMANU_ZAP_HASH=" + c.line + "\n");
    EXPECT_FALSE(StoredPasswordHash(secrets, "DBMANU_ZAP_HASH").has_value());
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("DBMANU_ZAP_HASH"), std::string::npos) << log;
    EXPECT_NE(log.find("kein Passwort eingerichtet"), std::string::npos) << log;
    EXPECT_EQ(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(log.find(salt), std::string::npos) << log;
    EXPECT_EQ(log.find("Geheim12"), std::string::npos) << log;
  }
}

TEST_F(StoredPasswordTest, SoundOrMissingLineLogsNothing) {
  const std::string good = MakePasswordHash("Geheim12", kMinHashIterations);
  const SecretsFile secrets = Secrets("DBMANU_ZAP_HASH=" + good + "\n");
  const std::optional<plat::Secret> stored = StoredPasswordHash(secrets, "DBMANU_ZAP_HASH");
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(VerifyPasswordHash(stored->Reveal(), "Geheim12"));
  EXPECT_FALSE(StoredPasswordHash(secrets, "DBMANU_PFLEGE_HASH").has_value());
  EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
}  // namespace juv
