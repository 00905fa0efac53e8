#include "framework/dialogs/special_password.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/test_responder.h"

namespace juv {
namespace {

constexpr int kFast = 1000;  // iterations for tests; the count is stored in the line

TEST(SpecialPasswordTest, HashAcceptsOnlyTheExactPassword) {
  const std::string stored = MakePasswordHash("Geheim12", kFast);
  ASSERT_TRUE(stored.starts_with("pbkdf2-sha256$1000$"));
  EXPECT_EQ(stored.find("Geheim12"), std::string::npos);
  struct Case {
    const char* answer;
    bool ok;
  };
  const Case cases[] = {
      {"Geheim12", true},   {"geheim12", false},  {"Geheim1", false},
      {"Geheim123", false}, {" Geheim12", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(VerifyPasswordHash(stored, c.answer), c.ok);
  }
  // A fresh salt each time: the same password never gives the same line.
  EXPECT_NE(MakePasswordHash("Geheim12", kFast), stored);
}

TEST(SpecialPasswordTest, DamagedStoredFormsRefuseEveryAnswer) {
  const std::string good = MakePasswordHash("Geheim12", kFast);
  const std::string salt_and_hash = good.substr(good.find('$', 14));  // "$salt$hash"
  const std::string damaged[] = {
      "",
      "Geheim12",                          // a clear password is no hash
      "pbkdf2-sha1$1000" + salt_and_hash,  // another scheme
      "pbkdf2-sha256$0" + salt_and_hash,   // no iterations
      "pbkdf2-sha256$x1000" + salt_and_hash,
      "pbkdf2-sha256$99999999" + salt_and_hash,  // beyond any sane count
      good.substr(0, good.size() - 1),           // odd hex
      good + "$extra",
      good.substr(0, good.size() - 2) + "zz",  // not hex
  };
  for (const std::string& stored : damaged) {
    SCOPED_TRACE(stored);
    EXPECT_FALSE(VerifyPasswordHash(stored, "Geheim12"));
  }
  EXPECT_EQ(MakePasswordHash("", kFast), "");
}

class SecretsInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/fw_dialogs_secrets_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    SetSpecialFunctionsCheck({});
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& content) {
    const std::string path = (dir_ / "secrets.ini").string();
    std::ofstream(path) << content;
    ::chmod(path.c_str(), 0600);
    return path;
  }
  // What MELDUNG answers to Alt+Y followed by `typed` at the prompt.
  int AltYWith(const std::string& typed) {
    MainWindowConfigScope config;
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(kKeySpecialFunctions);
    responder.AnswerText(typed);
    return MELDUNG({.lines = {"Sonderfunktion?"}});
  }
  std::filesystem::path dir_;
};

TEST_F(SecretsInstallTest, InstalledHashDecidesTheServicePrompt) {
  const std::string line = MakeSpecialFunctionsSecretLine("Geheim12", kFast);
  ASSERT_TRUE(line.starts_with("SONDERFUNKTIONEN_HASH=pbkdf2-sha256$"));
  plat::Result<SecretsFile> file = SecretsFile::Load(Write("[geheim]\n" + line + "\n"));
  ASSERT_TRUE(file.ok()) << file.status().message();
  ASSERT_TRUE(InstallSpecialFunctionsPassword(*file).ok());
  EXPECT_EQ(AltYWith("Geheim12"), kKeySpecialFunctions);
  EXPECT_EQ(AltYWith("  Geheim12  "), kKeySpecialFunctions);  // the prompt trims
  EXPECT_EQ(AltYWith("GEHEIM12"), kKeyNone);
}

TEST_F(SecretsInstallTest, MissingOrDamagedLineLeavesNoPassword) {
  struct Case {
    const char* content;
    plat::Status::Kind kind;
  };
  const Case cases[] = {
      {"ANDERES=1\n", plat::Status::Kind::kNotFound},
      {"SONDERFUNKTIONEN_HASH=Geheim12\n", plat::Status::Kind::kCorruption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // A check from before must not survive a failed install.
    SetSpecialFunctionsCheck([](std::string_view) { return true; });
    plat::Result<SecretsFile> file = SecretsFile::Load(Write(c.content));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(InstallSpecialFunctionsPassword(*file).kind(), c.kind);
    EXPECT_EQ(AltYWith("Geheim12"), kKeyNone);
  }
}

}  // namespace
}  // namespace juv
