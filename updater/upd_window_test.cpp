#include "updater/upd_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/access/access_test_fixture.h"
#include "framework/access/window_registry.h"
#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/base/test_responder.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/os/file_ops.h"
#include "updater/upd_start.h"

namespace juv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr char kOrderHost[] = "C/Tonvera/LOCAX/JUV_UPD.INI";

// The updater window on the offscreen platform, over a stand-in
// installation; starts are recorded, pauses skipped.
class UpdWindowTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) SetHostEnv("QT_QPA_PLATFORM", "offscreen");
    UPD_APPSYS();
    WriteHost("C/Tonvera/Progs/juv_util", "alt");
    WriteHost("F/QPMASTER/juv_util", "neu");
    std::filesystem::permissions(Host("F/QPMASTER"), std::filesystem::perms(0755));
    hooks_.start = [this](const std::vector<std::string>& argv, bool) {
      starts_.push_back(argv);
      return true;
    };
    hooks_.pause = [](int) {};
    window_ = MakeUpdaterWindow();
    panel_ = BuildUpdatePanel(*window_);
  }

  void TearDown() override {
    window_.reset();
    AccessTest::TearDown();
  }

  // As the version check writes it under a data root that is a host folder
  // ("/srv/tonvera"): the master copy's path has both separators.
  void WriteOrder() {
    WriteHost(kOrderHost, Host("F").string() +
                              "\\QPMASTER\\juv_util\r\nC:\\Tonvera\\Progs\\juv_util\r\n"
                              "Tonvera(C)=" +
                              Host("F").string());
  }

  // Runs the panel; true when the program ended through APPQUIT.
  bool Run(int& status) {
    try {
      status = RunUpdatePanel(*window_, panel_, places_, hooks_, installed_);
      return false;
    } catch (const ProgramEnd&) {
      return true;
    }
  }

  std::string Caption(const plat::gui::Object* o) const { return o->caption().AsString(); }

  UpdatePlaces places_{.order_file = R"(C:\Tonvera\LOCAX\JUV_UPD.INI)",
                       .master_folder = R"(F:\QPMASTER)",
                       .program_folder = R"(C:\Tonvera\Progs\)"};
  WindowRegistryScope registry_;
  UpdateHooks hooks_;
  std::vector<std::vector<std::string>> starts_;
  bool installed_ = false;
  std::unique_ptr<UPD_JUVGetDialog> window_;
  UpdatePanel panel_;
};

TEST_F(UpdWindowTest, WindowIsTheFixedMainWindowOfTheUpdater) {
  EXPECT_THAT(window_->title(), StartsWith("[JUV_UPD] - Programm-Update 25.09.08 "));
  EXPECT_EQ(UpdaterTitleAtCreation(), "[JUV_UPD] - Automatischer Programm-Update");
  EXPECT_TRUE(window_->is_main());
  EXPECT_EQ(window_->frame_state(), plat::gui::kFrameNormal);
  EXPECT_EQ(PublicVars().IconPlus, 1000);
  EXPECT_EQ(panel_.picture->caption().AsNumber(), kPictureNewVersion);
  EXPECT_EQ(Caption(panel_.headline), "Neue Programmversion!");
  EXPECT_EQ(Caption(panel_.button), "~Beenden");
  EXPECT_FALSE(panel_.button->enabled());
}

TEST_F(UpdWindowTest, AfterTheUpdateTheButtonRestartsAndClosingDoesNot) {
  struct Case {
    const char* what;
    int event;
    int key;  // keyboard events only
    bool to_button;
    bool started;
    bool asked;  // "Programm beenden?"
  };
  const Case cases[] = {
      {"button pressed", plat::gui::kEventActivate, 0, true, true, false},
      {"Alt+B", plat::gui::kEventKeyboard, plat::gui::AltKey('B'), false, true, false},
      {"window closed", plat::gui::kEventClose, 0, false, false, false},
      {"Esc answered with ~Ja", plat::gui::kEventKeyboard, plat::gui::kKeyEsc, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder(TestResponder::Policy::kFail);
    if (c.asked) responder.AnswerKey(kKeyReturn);
    ResponderScope scope(responder);
    window_.reset();
    window_ = MakeUpdaterWindow();
    panel_ = BuildUpdatePanel(*window_);
    WriteHost("C/Tonvera/Progs/juv_util", "alt");
    WriteOrder();
    starts_.clear();
    installed_ = false;
    plat::gui::Object* target = c.to_button ? static_cast<plat::gui::Object*>(panel_.button)
                                            : static_cast<plat::gui::Object*>(window_.get());
    plat::gui::PostAppEvent(c.event, c.key, {}, target);

    int status = -1;
    EXPECT_TRUE(Run(status));
    EXPECT_TRUE(installed_);
    EXPECT_EQ(ReadHost("C/Tonvera/Progs/juv_util"), "neu");
    EXPECT_FALSE(HostExists(kOrderHost));
    if (c.started) {
      EXPECT_THAT(starts_, ElementsAre(ElementsAre(R"(C:\Tonvera\Progs\juv_util)")));
    } else {
      EXPECT_THAT(starts_, IsEmpty());
    }
    // Shown as the host has them, with one kind of separator.
    EXPECT_EQ(Caption(panel_.values[0]), Host("F/QPMASTER/juv_util").string());
    EXPECT_EQ(Caption(panel_.values[2]), Host("C/Tonvera/Progs/juv_util").string());
    // The new program has the master's time, so the two stamps agree.
    EXPECT_EQ(Caption(panel_.values[1]), FileStamp(R"(C:\Tonvera\Progs\juv_util)"));
    EXPECT_EQ(panel_.picture->caption().AsNumber(), kPictureInstalled);
    EXPECT_TRUE(panel_.button->enabled());
    if (c.asked) {
      EXPECT_THAT(responder.MessageLines(), ElementsAre("Programm beenden?"));
    } else {
      EXPECT_THAT(responder.MessageLines(), IsEmpty());
    }
    EXPECT_THAT(responder.failures(), IsEmpty());
  }
}

TEST_F(UpdWindowTest, FailureEndsWithoutTheButton) {
  int status = -1;
  EXPECT_FALSE(Run(status));
  EXPECT_EQ(status, kUpdateFailed);
  EXPECT_FALSE(installed_);
  EXPECT_EQ(ReadHost("C/Tonvera/Progs/juv_util"), "alt");
  EXPECT_FALSE(panel_.button->enabled());
  EXPECT_EQ(panel_.picture->caption().AsNumber(), kPictureNewVersion);
  EXPECT_EQ(responder_.MessageLines().front(), "Fehler in Datei:");
}

}  // namespace
}  // namespace juv
