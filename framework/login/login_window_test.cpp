#include "framework/login/login_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/login/login_statics.h"
#include "framework/login/login_test_fixture.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"

namespace juv {
namespace {

using Strings = std::vector<std::string>;

// The log-in window on the offscreen platform, typed into through the event
// queue as a keyboard would; the messages go to the test responder.
class LoginWindowTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().StdFontPoints = 6;
    InstallLoginWindow();
  }

  void TearDown() override {
    (void)plat::gui::SetTimerEvent(0, {});
    LoginTest::TearDown();
  }

  // Types `keys` into whatever control of the modal window has the focus,
  // one key after the one before was read.
  void Type(const std::string& text, std::vector<int> keys = {}) {
    keys_.clear();
    for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    (void)plat::gui::SetTimerEvent(2, [this] {
      using namespace plat::gui;
      Object* focus = AppFocus();
      if (focus == nullptr || focus->window() == nullptr ||
          focus->window()->modal_state() != kApplicationModal) {
        return;
      }
      if (keys_.empty() || NextAppEvent() != kEventNone) return;
      PostAppEvent(kEventKeyboard, keys_.front(), {}, focus);
      keys_.pop_front();
    });
  }

  std::deque<int> keys_;
};

constexpr int kReturn = plat::gui::kKeyReturn;

struct WindowCase {
  const char* name;
  const char* preset;  // User_ID before
  std::string typed;
  std::vector<int> keys;
  const char* user_id;
  const char* user_name;
  Strings boxes;
  bool file_written;
};

TEST_F(LoginWindowTest, TypedLogInSetsTheIdentityOnce) {
  const WindowCase cases[] = {
      {"preset code: starts in the password",
       "MEI",
       "geheim",
       {kReturn},
       "MEI",
       "Hans Meier",
       {},
       true},
      {"code first",
       "   ",
       "AB",
       {kReturn, 'b', 'e', 'r', 'g', '7', kReturn},
       "AB ",
       "Anna Berg",
       {},
       true},
      {"wrong password",
       "MEI",
       "falsch",
       {kReturn},
       "   ",
       "",
       {"Falsches Passwort eingegeben!"},
       true},
      {"Tab to the box, Space, new password twice",
       "MEI",
       "geheim",
       {plat::gui::kKeyTab, plat::gui::kKeyTab, plat::gui::kKeySpace, 'n', 'e', 'u', kReturn, 'n',
        'e', 'u', kReturn},
       "MEI",
       "Hans Meier",
       {"Das neue Passwort wurde gespeichert!"},
       true},
      {"the new password counts", "MEI", "NEU", {kReturn}, "MEI", "Hans Meier", {}, true},
      {"Esc closes without a log-in", "MEI", "", {plat::gui::kKeyEsc}, "   ", "", {}, false},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ / "C/Tonvera/LOCAX/JUV_UTIL.INI");
    const size_t before = Boxes().size();
    oMainWindow().User_ID = c.preset;
    Type(c.typed, c.keys);
    TONVERA_AUTHENTIFIZIERUNG();
    EXPECT_EQ(oMainWindow().User_ID, c.user_id);
    EXPECT_EQ(oMainWindow().User_Name, c.user_name);
    const Strings boxes = Boxes();
    EXPECT_EQ(Strings(boxes.begin() + static_cast<long>(before), boxes.end()), c.boxes);
    EXPECT_EQ(LocalIni(), c.file_written ? std::string("User_ID(C)=") + c.user_id : "");
    EXPECT_FALSE(oMainWindow().lBusy);
  }
}

TEST_F(LoginWindowTest, F3ChoosesTheEmployeeFromTheList) {
  // The employee list opens its own STEXTE through the registries.
  SetTableRegistry({{"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}});
  ASSERT_TRUE(RegisterWindow("Anmeldung", {{"STEXTE ALIAS STEXTE", "READONLY"}}).ok());
  oMainWindow().User_ID = "   ";
  // F3 in the code field; in the list (AB, MEI, OHN) Down and Return choose
  // MEI, which moves on to the password as Return would.
  Type("", {plat::gui::FunctionKey(3), plat::gui::kKeyDown, kReturn, 'g', 'e', 'h', 'e', 'i',
            'm', kReturn});
  TONVERA_AUTHENTIFIZIERUNG();
  EXPECT_EQ(oMainWindow().User_ID, "MEI");
  EXPECT_EQ(oMainWindow().User_Name, "Hans Meier");
}

TEST_F(LoginWindowTest, LoginDisplayShowsTheCompletedName) {
  JUVDialog window(nullptr, nullptr, std::nullopt, plat::gui::Size{300, 200});
  window.Create({.size_block = false});
  {
    Def_LoginStatics statics(window);
    oMainWindow().User_ID = "AB";
    oMainWindow().User_Name.clear();
    AnzeigeBenutzer();
    EXPECT_EQ(statics.Static_Benutzername->caption().AsString(), "Anna Berg");
    EXPECT_EQ(oMainWindow().PORT_ID, "AB");
  }
  // Without the display the identity stays as it is.
  oMainWindow().User_Name.clear();
  AnzeigeBenutzer();
  EXPECT_EQ(oMainWindow().User_Name, "");
  window.Destroy();
}

}  // namespace
}  // namespace juv
