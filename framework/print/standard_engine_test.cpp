#include "framework/print/standard_engine.h"

#include <gtest/gtest.h>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/print/engine_binding.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/report/report_codes.h"

namespace juv {
namespace {

TEST(StandardEngineTest, FormChoiceAndMessagesGoThroughTheResponder) {
  plat::os::testing::HostSandbox sandbox("fw_print_engine");
  sandbox.SetEnv("JUV_DRIVE_F", (sandbox.root() / "F").string());
  sandbox.MakeDirs("F/FRM");
  MainWindowConfigScope config;
  PublicVarsScope publics;
  TestResponder responder;
  ResponderScope responder_scope(responder);
  ReportEngineScope engine_scope(nullptr);
  InstallStandardReportEngine();

  LL_JUV_ALLVER_MODULEINIT();
  const EngineResult job = LL_JUV_ALLVER_JOBOPEN(-1);
  ASSERT_TRUE(job.has_value());
  responder.AnswerText(R"(F:\FRM\Neu.lst)");
  std::string buffer = R"(F:\FRM\*.lst)";
  EXPECT_EQ(LlSelectFileDlgTitleEx(*job, nullptr, "Auswahl Formular",
                                   plat::report::kProjectList + plat::report::kAllowNewFile,
                                   buffer, 255),
            plat::report::kOk);
  EXPECT_EQ(buffer.substr(0, buffer.find('\0')), R"(F:\FRM\Neu.lst)");
  ASSERT_FALSE(responder.shown().empty());
  EXPECT_EQ(responder.shown().front().kind, BoxKind::kFileDialog);
  // A new form may be named, an existing one is chosen for editing: an
  // open dialog ("Öffnen") that takes a new name too, never a save dialog
  // that asks whether to write over the form.
  ASSERT_TRUE(responder.shown().front().file_dialog.has_value());
  EXPECT_FALSE(responder.shown().front().file_dialog->save);
  EXPECT_TRUE(responder.shown().front().file_dialog->allow_new);
  // The mask filters the list; it is no name to take with Enter.
  EXPECT_EQ(responder.shown().front().file_dialog->file_name, "");
  ASSERT_EQ(responder.shown().front().file_dialog->filters.size(), 1u);
  EXPECT_EQ(responder.shown().front().file_dialog->filters[0].mask, "*.lst");

  responder.AnswerCancel();
  EXPECT_EQ(LlSelectFileDlgTitleEx(*job, nullptr, "Auswahl Formular", 2, buffer, 255),
            plat::report::kCancelled);

  EXPECT_EQ(LlPrintWithBoxStart(*job, plat::report::kProjectList, R"(F:\FRM\Fehlt.lst)",
                                plat::report::kModePreview, 1, nullptr, "Liste"),
            plat::report::kErrNoForm);
  const std::vector<std::string> lines = responder.MessageLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), R"(Formular nicht gefunden: F:\FRM\Fehlt.lst)");
  (void)LlJobClose(*job);
  LL_JUV_ALLVER_MODULEEXIT();
}

}  // namespace
}  // namespace juv
