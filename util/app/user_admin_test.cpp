#include "util/app/user_admin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/access/access_test_fixture.h"
#include "framework/access/server_connect.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/sql/session_registry.h"

namespace juv {
namespace {

using Strings = std::vector<std::string>;

// Other workstations' processes as the session registry of the data root
// lists them, and an administrative dictionary session of this program.
class UserAdminTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    SetHostEnv("COMPUTERNAME", "WS-ADMIN");
    std::filesystem::create_directories(Host("F/ALLGEM/DATEN"));
    std::filesystem::create_directories(Host("F/ALLGEM/PROT"));
    DictionaryLogin login;
    login.path = R"(F:\ALLGEM\DATEN\)";
    login.user = "ADSSYS";
    admin_ = CurrentServerConnector().ConnectDictionary(login);
    ASSERT_TRUE(admin_ && admin_->connected());
    ui_.pause = [this](int hundredths) { pauses_.push_back(hundredths); };
    ui_.esc_pressed = [this] {
      if (esc_after_ > 0 && --esc_after_ == 0) return true;
      return false;
    };
    ui_.show_text = [this](const std::string& title, const std::string& text) {
      texts_.push_back(title + "|" + text);
    };
  }

  void TearDown() override {
    admin_.reset();
    others_.clear();
    AccessTest::TearDown();
  }

  plat::sql::RegisteredSession& Connect(const std::string& user, const std::string& login) {
    plat::sql::SessionRegistry registry(Host("F/ALLGEM/SQLSESS"));
    auto session = registry.Register({user, login, user, "os"});
    EXPECT_TRUE(session.ok());
    others_.push_back(std::move(*session));
    return *others_.back();
  }

  std::string ErrorLog() const { return ReadHost("F/ALLGEM/PROT/_JUV_Error_Log.TXT"); }

  bool Logged(const std::string& text) const { return ErrorLog().find(text) != std::string::npos; }

  std::vector<std::string> Lights() const {
    std::vector<std::string> out;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind != BoxKind::kBusyLight) continue;
      // Red hints only: the session's own light around each statement is
      // not the tool's, and the end state is read from lBusy.
      if (s.key == 1 && s.lines[0].find("SQL-") == std::string::npos) out.push_back(s.lines[0]);
    }
    return out;
  }

  std::unique_ptr<DictionarySession> admin_;
  std::vector<std::unique_ptr<plat::sql::RegisteredSession>> others_;
  UserAdminUi ui_;
  std::vector<int> pauses_;
  int esc_after_ = 0;  // Esc seen at this check of the countdown; 0: never
  Strings texts_;
};

TEST_F(UserAdminTest, ListsTheDefaultLoginsOnceAndShowsEveryUser) {
  Connect("WS-A", "tonvera");
  Connect("WS-B", " tonvera ");
  Connect("WS-A", "tonvera");  // a second connection of one client
  Connect("WS-C", "ADSSYS");
  Strings users = ADS_Get_Active_Users(*admin_);
  std::sort(users.begin(), users.end());
  EXPECT_EQ(users, (Strings{"WS-A", "WS-B"}));

  ADS_Anzeige_Aktive_Benutzer(admin_.get(), ui_);
  ASSERT_EQ(texts_.size(), 1u);
  // The administrative connections are listed too: this program's and WS-C.
  EXPECT_EQ(texts_[0].substr(0, texts_[0].find('\r')),
            "Angemeldete Benutzer|Angemeldete Benutzer: 4");
  for (const char* user : {"WS-A\r\n", "WS-B\r\n", "WS-C\r\n", "WS-ADMIN\r\n"}) {
    EXPECT_NE(texts_[0].find(user), std::string::npos) << user;
  }
}

TEST_F(UserAdminTest, ManualRunLogsTheDefaultLoginOffAndReports) {
  plat::sql::RegisteredSession& a = Connect("WS-A", "tonvera");
  plat::sql::RegisteredSession& c = Connect("WS-C", "ADSSYS");
  responder_.AnswerKey(10);
  ADS_AlleBenutzerAbmelden(true, admin_.get(), ui_);
  EXPECT_TRUE(a.kill_requested());
  EXPECT_FALSE(c.kill_requested());
  EXPECT_EQ(texts_, Strings{"Benutzerabmeldung|Benutzer abgemeldet: 1\r\nWS-A\r\n"});
  EXPECT_EQ(Lights(), (Strings{"Benutzerabmeldung: WS-A"}));
  EXPECT_FALSE(oMainWindow().lBusy);
  EXPECT_EQ(pauses_, std::vector<int>{100});
  for (const char* line :
       {"Start ::ADS_AlleBenutzerAbmelden()  Manuell!", "(1) Benutzer wird abgemeldet: WS-A",
        "Benutzer wurde abgemeldet: WS-A"}) {
    EXPECT_TRUE(Logged(line)) << line;
  }
  TestResponder::Shown question{BoxKind::kMeldung};
  for (const TestResponder::Shown& s : responder_.shown()) {
    if (s.kind == BoxKind::kMeldung) question = s;
  }
  EXPECT_EQ(question.lines, (Strings{"Benutzer abmelden?", "Angemeldete Benutzer: 1"}));
  EXPECT_EQ(question.title, "Zwangsabmeldung");
  Strings users = ADS_Get_Active_Users(*admin_);
  EXPECT_TRUE(users.empty());
}

TEST_F(UserAdminTest, NameWithApostropheIsPassedAsAName) {
  plat::sql::RegisteredSession& o = Connect("O'Brien", "tonvera");
  plat::sql::RegisteredSession& a = Connect("WS-A", "tonvera");
  responder_.AnswerKey(10);
  ADS_AlleBenutzerAbmelden(true, admin_.get(), ui_);
  EXPECT_TRUE(o.kill_requested());
  EXPECT_TRUE(a.kill_requested());
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_NE(texts_[0].find("Benutzer abgemeldet: 2\r\n"), std::string::npos);
  EXPECT_NE(texts_[0].find("O'Brien\r\n"), std::string::npos);
}

TEST_F(UserAdminTest, ManualNoChangesNothingAndNobodyConnectedReportsZero) {
  plat::sql::RegisteredSession& a = Connect("WS-A", "tonvera");
  responder_.AnswerKey(27);
  ADS_AlleBenutzerAbmelden(true, admin_.get(), ui_);
  EXPECT_FALSE(a.kill_requested());
  EXPECT_TRUE(texts_.empty());
  EXPECT_TRUE(Logged("Start ::ADS_AlleBenutzerAbmelden()  Manuell!"));
  EXPECT_FALSE(Logged("wird abgemeldet"));

  others_.clear();
  responder_.AnswerKey(10);
  ADS_AlleBenutzerAbmelden(true, admin_.get(), ui_);
  EXPECT_EQ(texts_, Strings{"Benutzerabmeldung|Benutzer abgemeldet: 0\r\n"});
}

TEST_F(UserAdminTest, UnattendedRunCountsDownAndEscStopsIt) {
  plat::sql::RegisteredSession& a = Connect("WS-A", "tonvera");
  esc_after_ = 3;
  ADS_AlleBenutzerAbmelden(plat::Value(), admin_.get(), ui_);
  EXPECT_FALSE(a.kill_requested());
  EXPECT_TRUE(Logged("Benutzerabmeldung abgebrochen per <Esc>"));
  EXPECT_TRUE(Logged("Start ::ADS_AlleBenutzerAbmelden()  automatisch"));
  EXPECT_EQ(Lights(), (Strings{"Benutzerabmeldung in 10 Sek.(<ESC>=Abbruch)",
                               "Benutzerabmeldung in 9 Sek.(<ESC>=Abbruch)",
                               "Benutzerabmeldung in 8 Sek.(<ESC>=Abbruch)"}));
  EXPECT_FALSE(oMainWindow().lBusy);

  pauses_.clear();
  ADS_AlleBenutzerAbmelden("kein logischer Wert", admin_.get(), ui_);
  EXPECT_TRUE(a.kill_requested());
  EXPECT_EQ(pauses_.size(), 11u);  // ten seconds of countdown, one per log-off
  EXPECT_TRUE(texts_.empty());     // no report and no question unattended
}

TEST_F(UserAdminTest, WithoutDictionaryNothingHappens) {
  ADS_Anzeige_Aktive_Benutzer(nullptr, ui_);
  ADS_AlleBenutzerAbmelden(true, nullptr, ui_);
  EXPECT_EQ(Boxes(),
            (Strings{"Aufruf ::ADS_Anzeige_Aktive_Benutzer() - kein Datadictionary verbunden!",
                     "Aufruf ::ADS_AlleBenutzerAbmelden() - kein Datadictionary verbunden!"}));
  EXPECT_TRUE(Logged("Aufruf ::ADS_AlleBenutzerAbmelden() - kein Datadictionary verbunden!"));
  EXPECT_TRUE(texts_.empty());
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

TEST(UserAdminUiTest, EscAmongThePendingEventsIsSeenAndTheEventsAreTaken) {
  plat::gui::EnsureApplication();
  const UserAdminUi ui = DefaultUserAdminUi();
  EXPECT_FALSE(ui.esc_pressed());
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, 'a', {}, nullptr);
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyEsc, {}, nullptr);
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, 'b', {}, nullptr);
  EXPECT_TRUE(ui.esc_pressed());
  EXPECT_EQ(plat::gui::NextAppEvent(), plat::gui::kEventNone);
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, 'a', {}, nullptr);
  EXPECT_FALSE(ui.esc_pressed());
}

}  // namespace
}  // namespace juv
