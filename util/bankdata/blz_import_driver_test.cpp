// The bank-code import window through the job-test driver: the gate with
// the service password, the file name typed into the form, "~Start" and
// the question, on a fixture with a duplicate name after transcription, a
// "D" record, bank code 00000000, umlauts and a BIC.
#include <filesystem>

#include "framework/access/window_registry.h"
#include "framework/base/secrets_file.h"
#include "framework/dialogs/special_password.h"
#include "platform/gui/runtime.h"
#include "util/bankdata/bankdata_test_fixture.h"
#include "util/bankdata/import_form.h"
#include "util/batch/job_test_driver.h"

namespace juv {
namespace {

std::string Record(const std::string& code, const std::string& name, const std::string& bic,
                   char flag) {
  std::string r(168, ' ');
  r.replace(0, 8, code);
  r.replace(107, name.size(), name);
  r.replace(139, bic.size(), bic);
  r[158] = flag;
  return r;
}

class BlzImportDriverTest : public BankdataTest {
 protected:
  void SetUp() override {
    BankdataTest::SetUp();
    oMainWindow().lSuperUser = false;
    plat::gui::EnsureApplication();
    MakeTable("SBLZ");
    Put("config/tonvera/secrets.ini", MakeSpecialFunctionsSecretLine("geheim", 1000) + "\n");
    std::filesystem::permissions(
        root_ / "config/tonvera/secrets.ini",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
  }
  void TearDown() override {
    ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
    if (form_ != nullptr) {
      (void)SetWindowObject("Win_BLZ_Import", nullptr);
      form_->Destroy();
      delete form_;
    }
    BankdataTest::TearDown();
  }

  int Drive(const std::string& answers) {
    Put("answers.txt", answers);
    const std::vector<std::string> args = {"--root",        (root_ / "F").string(),
                                           "--work",        root_.string(),
                                           "--answers",     (root_ / "answers.txt").string(),
                                           "--protocol",    (root_ / "protocol.txt").string(),
                                           "--clock",       "2026-12-16 14:03:22",
                                           "Win_BLZ_Import"};
    const int status = JobTestMain(args, [this](JobTestSession& session) {
      plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
      if (!secrets.ok() || !InstallSpecialFunctionsPassword(*secrets).ok()) {
        return JobStart::kRootNotLoadable;
      }
      const std::vector<const void*> before = OpenWindowObjects();
      if (!ImportGate(BlzImportDesign())) return JobStart::kRan;
      if (!Use("SBLZ")) return JobStart::kRan;
      form_ = MakeImportForm(BlzImportDesign());
      (void)SetWindowObject("Win_BLZ_Import", form_);
      session.DriveForms(before);
      return JobStart::kRan;
    });
    protocol_ = Get("protocol.txt");
    return status;
  }

  WindowRegistryScope windows_;
  Import_JUVGetDialog* form_ = nullptr;
  std::string protocol_;
};

TEST_F(BlzImportDriverTest, ImportsTheFixtureThroughTheForm) {
  ASSERT_TRUE(RegisterWindow("Win_BLZ_Import", {{"SBLZ  ALIAS SBLZ", "EXCLUSIVE"}}).ok());
  const std::vector<std::string> lines = {
      Record("37010050", "Beispielbank Köln", "BSPLDEK1XXX", 'U'),
      Record("37010050", "BEISPIELBANK KOELN", "BSPLDEK2XXX", 'U'),
      Record("37010050", "Beispielbank Bonn Süd", "", 'D'), Record("00000000", "Nullbank", "", 'U'),
      Record("37010050", "Beispielbank Bonn", "", 'U')};
  std::string file;
  for (const std::string& l : lines) file += l + "\r\n";
  Put("C/A-NEU/blz.txt", file);
  EXPECT_EQ(Drive("277\nfield BLZ-Datei:=C:\\A-NEU\\blz.txt\npress Start\n10\n13\n"), kJobTestDone)
      << protocol_;
  EXPECT_NE(protocol_.find("LINE Dateiimport Fehlerfrei beendet...\n"), std::string::npos)
      << protocol_;
  EXPECT_EQ(Rows("SBLZ", 1, {"BLZ", "LFDNR", "BANKBEZ", "SWIFT_BIC"}),
            (std::vector<std::string>{"37010050|  0|BEISPIELBANK KOELN         |BSPLDEK1XXX",
                                      "37010050|  1|BEISPIELBANK BONN          |           "}));
  EXPECT_EQ(Rows("SBLZ", 2, {"LFDNR"}), (std::vector<std::string>{"  1", "  0"}));
}

TEST_F(BlzImportDriverTest, GateWithoutTheServiceKeyOpensNothing) {
  EXPECT_EQ(Drive("13\n"), kJobTestDone);
  EXPECT_EQ(form_, nullptr);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("SBLZ"), nullptr);
  EXPECT_NE(protocol_.find("LINE Start BLZ-Import:\n"), std::string::npos) << protocol_;
}

}  // namespace
}  // namespace juv
