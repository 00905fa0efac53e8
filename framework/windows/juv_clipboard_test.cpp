#include "framework/windows/juv_clipboard.h"

#include <gtest/gtest.h>

#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "platform/gui/events.h"
#include "platform/gui/runtime.h"

namespace juv {
namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::gui::EnsureApplication(); }
  void TearDown() override { (void)plat::gui::SetClipboardWriter({}); }

  PublicVarsScope publics_;
  TestResponder responder_;
  ResponderScope scope_{responder_};
};

TEST_F(ClipboardTest, LineBreaksFollowTheSetting) {
  struct Case {
    const char* name;
    std::optional<bool> hard_return;  // lClipBoardHardReturn; none: not configured
    bool unchanged;
    std::string text;
    std::string arrives;
  };
  const Case cases[] = {
      {"default: CR LF becomes CHR(11)", std::nullopt, false, "x\r\ny", "x\x0By"},
      {"false: the same", false, false, "x\r\ny\r\nz", "x\x0By\x0Bz"},
      {"true: CHR(11) becomes CR LF", true, false, "x\x0By", "x\r\ny"},
      {"true: CR LF stays", true, false, "x\r\ny\x0Bz", "x\r\ny\r\nz"},
      {"a lone LF stays", std::nullopt, false, "x\ny", "x\ny"},
      {"unchanged: bytes as given", std::nullopt, true, "x\r\ny\x0Bz", "x\r\ny\x0Bz"},
      {"unchanged whatever the setting", true, true, "x\r\ny\x0Bz", "x\r\ny\x0Bz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublicVars().aLocalParameter.clear();
    if (c.hard_return) {
      PublicVars().aLocalParameter.push_back({"LCLIPBOARDHARDRETURN", *c.hard_return});
    }
    JUV_CLIPBOARD(c.text, c.unchanged);
    EXPECT_EQ(plat::gui::ClipboardText().value_or("<none>"), c.arrives);
  }
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(ClipboardTest, ARefusedWriteSaysSoAndGoesOn) {
  ASSERT_TRUE(plat::gui::SetClipboardText("vorher"));
  (void)plat::gui::SetClipboardWriter([](std::string_view) {});  // keeps nothing
  responder_.AnswerKey(kKeyReturn);
  JUV_CLIPBOARD("neu");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Das Schreiben in die Zwischenablage ist gescheitert!"}));
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "vorher");
}

TEST_F(ClipboardTest, UmlautsAndEmptyTextReadBack) {
  EXPECT_TRUE(plat::gui::SetClipboardText("Müller & Söhne"));
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "Müller & Söhne");
  EXPECT_TRUE(plat::gui::SetClipboardText(""));
}

}  // namespace
}  // namespace juv
