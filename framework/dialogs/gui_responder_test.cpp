#include "framework/dialogs/gui_responder.h"

#include <gtest/gtest.h>

#include "framework/dialogs/special_password.h"
#include "framework/dialogs/window_test_fixture.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/controls.h"
#include "platform/table/table_context.h"

namespace juv {
namespace {

using plat::gui::AltKey;
using plat::gui::kKeyEsc;
using plat::gui::kKeyReturn;
using plat::gui::kKeyTab;

const MeldungArgs kJaNein{
    .lines = {"Wirklich?"}, .buttons = {{13, "~Ja"}, {27, "~Nein"}}, .picture = kPictureQuestion};

class MeldungWindowTest : public WindowTest {
 protected:
  void InstallPassword(const std::string& password) {
    const std::string stored = MakePasswordHash(password, 1000);
    SetSpecialFunctionsCheck(
        [stored](std::string_view answer) { return VerifyPasswordHash(stored, answer); });
  }
};

TEST_F(MeldungWindowTest, KeysFromAWorkerThreadGiveTheirCodes) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int result;
  };
  const Case cases[] = {
      {"Alt+N chooses ~Nein", {AltKey('N')}, 27},
      {"Alt+J chooses ~Ja", {AltKey('J')}, 13},
      {"Return presses the first button", {kKeyReturn}, 13},
      {"Tab, then Return presses the second", {kKeyTab, kKeyReturn}, 27},
      {"Esc closes without a choice", {kKeyEsc}, 0},
      {"Alt+F4 closes without a choice", {plat::gui::kKeyAltF4}, 0},
      {"Alt+Q confirms", {AltKey('Q')}, 272},
      {"Right, then Return presses the second", {plat::gui::kKeyRight, kKeyReturn}, 27},
      {"arrows stay on the visible row",
       {plat::gui::kKeyLeft, plat::gui::kKeyUp, plat::gui::kKeyLeft, kKeyReturn},
       13},
      {"arrows past the end stay on the last",
       {plat::gui::kKeyDown, plat::gui::kKeyRight, plat::gui::kKeyRight, kKeyReturn},
       27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script({{.keys = c.keys}});
    EXPECT_EQ(MeldungFromWorker(kJaNein), c.result);
    EXPECT_TRUE(script_.empty());
  }
}

TEST_F(MeldungWindowTest, OnlyTextLinesGiveOneOkButton) {
  Script({{.keys = {AltKey('O')}}, {.keys = {kKeyReturn}}});
  EXPECT_EQ(MeldungFromWorker({.lines = {"Fertig & gut"}}), 13);
  EXPECT_EQ(MELDUNG({.lines = {"Auf dem UI-Thread"}}), 13);  // the window runs in place
}

TEST_F(MeldungWindowTest, AltYNeedsTheServicePasswordOnce) {
  InstallPassword("Geheim12");
  // Wrong password: refused, and the flag stays off.
  Script(
      {{.keys = {AltKey('Y')}}, {.text = "falsch", .keys = {kKeyReturn}}, {.keys = {kKeyReturn}}});
  EXPECT_EQ(MeldungFromWorker(kJaNein), 0);
  EXPECT_FALSE(oMainWindow().lSuperUser);
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[1].title, "Berechtigungsprüfung");

  // The right one: 277, and the user is a super user from now on.
  Script({{.keys = {AltKey('Y')}},
          {.text = "Geheim12", .keys = {kKeyReturn}},
          {.keys = {kKeyReturn}}});
  EXPECT_EQ(MeldungFromWorker(kJaNein), 277);
  EXPECT_TRUE(oMainWindow().lSuperUser);
  EXPECT_TRUE(script_.empty());

  // The next Alt+Y asks nothing.
  seen_.clear();
  Script({{.keys = {AltKey('Y')}}});
  EXPECT_EQ(MeldungFromWorker(kJaNein), 277);
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(MeldungWindowTest, EmptyPasswordIsRefused) {
  InstallPassword("Geheim12");
  Script({{.keys = {AltKey('Y')}}, {.keys = {kKeyReturn}}, {.keys = {kKeyReturn}}});
  EXPECT_EQ(MeldungFromWorker(kJaNein), 0);
  EXPECT_FALSE(oMainWindow().lSuperUser);
}

TEST_F(MeldungWindowTest, RegisteredWindowsAreDisabledWhileItIsOpen) {
  JUVDialog* enabled = OpenWindow("KONTEN");
  JUVDialog* disabled = OpenWindow("ARTIKEL");
  disabled->Disable();
  watched_ = {enabled, disabled};
  Script({{.keys = {AltKey('N')}}});
  EXPECT_EQ(MeldungFromWorker(kJaNein), 27);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].watched_enabled, (std::vector<bool>{false, false}));
  EXPECT_TRUE(enabled->enabled());
  EXPECT_FALSE(disabled->enabled());  // as before
}

TEST_F(MeldungWindowTest, WindowHasItsOwnTablesAndSettings) {
  plat::CurrentSettings().date_format = "yy.mm.dd";
  plat::table::TableContext* outside = &plat::table::CurrentTableContext();
  std::string inside_format;
  plat::table::TableContext* inside = nullptr;
  on_window_ = [&] {
    inside_format = plat::CurrentSettings().date_format;
    inside = &plat::table::CurrentTableContext();
  };
  Script({{.keys = {kKeyReturn}}});
  EXPECT_EQ(MELDUNG({.lines = {"Auf dem UI-Thread"}}), 13);
  EXPECT_EQ(inside_format, "dd.mm.yyyy");
  EXPECT_NE(inside, outside);
  EXPECT_EQ(plat::CurrentSettings().date_format, "yy.mm.dd");
  EXPECT_EQ(&plat::table::CurrentTableContext(), outside);
  plat::CurrentSettings().date_format = "dd.mm.yyyy";
}

TEST_F(MeldungWindowTest, MinimisedMainWindowIsRestoredFirst) {
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{800, 600});
  main.Create({.main = true});
  main.SetFrameState(plat::gui::kFrameMinimized);
  Script({{.keys = {kKeyReturn}}});
  EXPECT_EQ(MeldungFromWorker({.lines = {"Hallo"}}), 13);
  EXPECT_NE(main.frame_state(), plat::gui::kFrameMinimized);
}

// After a box, typing goes on in the field that had the focus.
TEST_F(MeldungWindowTest, FocusGoesBackToTheControlThatHadIt) {
  JUVDialog* window = OpenWindow("KONTEN");
  auto* edit = new plat::gui::LineEdit(window->drawing_area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  window->Show();
  plat::gui::SetAppFocus(edit);
  Drain();
  Script({{.keys = {kKeyReturn}}, {.keys = {kKeyReturn}}, {.keys = {kKeyEsc}}});
  EXPECT_EQ(MELDUNG({.lines = {"Erste"}}), 13);
  EXPECT_EQ(plat::gui::AppFocus(), edit);
  MsgBox("Zweite");
  EXPECT_EQ(plat::gui::AppFocus(), edit);
  EXPECT_EQ(MeldungFromWorker(kJaNein), 0);
  Drain();
  EXPECT_EQ(plat::gui::AppFocus(), edit);
}

TEST_F(MeldungWindowTest, InputBoxAnswersOrCancels) {
  struct Case {
    const char* name;
    Step step;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"typed and Return", {.text = "neu", .keys = {kKeyReturn}}, "altneu"},
      {"Esc cancels", {.keys = {kKeyEsc}}, std::nullopt},
      {"Abbruch cancels", {.keys = {AltKey('A')}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script({c.step});
    std::optional<std::string> answer;
    std::thread worker([&] { answer = InputBox({.lines = {"Name?"}, .initial = "alt"}); });
    plat::gui::JoinKeepingEventsFlowing(worker);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(MsgBoxLinesTest, PlainBoxShowsOneLinePerPart) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Parameterdatei fehlt:\r\n/srv/x.INI\r\nAbbruch",
       {"Parameterdatei fehlt:", "/srv/x.INI", "Abbruch"}},
      {"eins\rzwei", {"eins", "zwei"}},  // CR alone, as the multi-user boxes join them
      {"eins\nzwei", {"eins", "zwei"}},
      {"eins\r\n\r\nzwei", {"eins", "", "zwei"}},
      {"nur eine", {"nur eine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MsgBoxLines(c.text), c.lines);
  }
}

}  // namespace
}  // namespace juv
