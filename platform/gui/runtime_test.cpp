#include "platform/gui/runtime.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"

namespace plat::gui {
namespace {

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  void TearDown() override { ASSERT_TRUE(SetTimerEvent(0, nullptr)); }
};

TEST_F(RuntimeTest, TimerRunsBetweenEventsAndArmingReplacesTheAction) {
  int first = 0;
  int second = 0;
  ASSERT_TRUE(SetTimerEvent(1, [&] { ++first; }));
  ASSERT_TRUE(SetTimerEvent(1, [&] { ++second; }));
  WaitKeepingEventsFlowing([&] { return second >= 2; });
  EXPECT_EQ(first, 0);
  ASSERT_TRUE(SetTimerEvent(0, nullptr));
  const int stopped_at = second;
  Pause(3);
  while (AppEvent(1).code != kEventNone) {
  }
  EXPECT_EQ(second, stopped_at);
}

TEST_F(RuntimeTest, TimerBelongsToTheUiThread) {
  bool armed = true;
  std::thread other([&] { armed = SetTimerEvent(10, [] {}); });
  other.join();
  EXPECT_FALSE(armed);
}

TEST_F(RuntimeTest, TonesGoToTheSinkFromAnyThread) {
  std::vector<std::pair<int, int>> tones;
  std::mutex m;
  const ToneSink before = SetToneSink([&](int hz, int length) {
    std::lock_guard<std::mutex> lock(m);
    tones.emplace_back(hz, length);
  });
  Tone(1000);
  std::thread other([] { Tone(300, 5); });
  other.join();
  SetToneSink(before);
  EXPECT_EQ(tones, (std::vector<std::pair<int, int>>{{1000, kDefaultToneHundredths}, {300, 5}}));
}

TEST_F(RuntimeTest, ClipboardKeepsCodePage1252Text) {
  EXPECT_TRUE(SetClipboardText("Grüße für 5 €"));
  EXPECT_EQ(ClipboardText(), std::optional<std::string>("Grüße für 5 €"));
}

TEST_F(RuntimeTest, HelpFileGoesToTheDesktopStarter) {
  std::vector<std::string> opened;
  const DesktopStarter before = SetDesktopStarter([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  EXPECT_TRUE(ShowHelpFile("/srv/tonvera/hilfe/juv_util.chm"));
  SetDesktopStarter(before);
  EXPECT_EQ(opened, (std::vector<std::string>{"/srv/tonvera/hilfe/juv_util.chm"}));
}

TEST_F(RuntimeTest, TextBoxGrowsWithTextAndFont) {
  const Size plain = TextBox("Kundennummer", "8.Arial");
  const Size bold = TextBox("Kundennummer", "8.Arial bold");
  const Size big = TextBox("Kundennummer", "13.Arial");
  EXPECT_GT(plain.width, 0);
  EXPECT_GT(bold.width, plain.width);
  EXPECT_GT(big.height, plain.height);
  EXPECT_EQ(TextBox("", "8.Arial").width, 0);
}

TEST_F(RuntimeTest, InsertModeStartsOffAndTimeOfDayIsWithinADay) {
  EXPECT_FALSE(InsertMode());
  SetInsertMode(true);
  EXPECT_TRUE(InsertMode());
  SetInsertMode(false);
  const double now = SecondsOfDay();
  EXPECT_GE(now, 0.0);
  EXPECT_LT(now, 86400.0);
}

TEST_F(RuntimeTest, OwnTimersDoNotReplaceEachOther) {
  int tips = 0;
  int export_ticks = 0;
  PeriodicTimer tip_timer;
  {
    PeriodicTimer export_timer;
    tip_timer.Start(1, [&] { ++tips; });
    export_timer.Start(1, [&] { ++export_ticks; });
    WaitKeepingEventsFlowing([&] { return tips >= 2 && export_ticks >= 2; });
  }
  // The export's timer is gone with its owner; the tip timer runs on.
  const int exports_at_end = export_ticks;
  const int tips_before = tips;
  WaitKeepingEventsFlowing([&] { return tips >= tips_before + 2; });
  EXPECT_EQ(export_ticks, exports_at_end);
  tip_timer.Stop();
  EXPECT_FALSE(tip_timer.active());
}

TEST_F(RuntimeTest, TextBoxOfAnObjectUsesTheFontItShows) {
  Dialog window(nullptr, nullptr, {10, 10}, {300, 200});
  ASSERT_TRUE(window.SetFontCompoundName("13.Arial"));
  window.Create();
  auto* label = new Static(window.drawing_area(), nullptr, {10, 10}, {200, 20});
  label->Create();
  EXPECT_EQ(TextBoxOf(label, "^g"), TextBox("^g", "13.Arial"));
  EXPECT_NE(TextBoxOf(label, "^g"), TextBox("^g", "8.Arial"));
}

TEST_F(RuntimeTest, PlainMessageBoxShowsItsTextAndWaitsForOk) {
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->windowTitle() + u'|' + box->text();
    box->button(QMessageBox::Ok)->click();
  });
  PlainMessageBox(nullptr, "Berechtigung gilt bis zum Neustart des Programms!",
                  "Berechtigungsprüfung");
  EXPECT_EQ(shown, QString::fromUtf16(
                       u"Berechtigungsprüfung|Berechtigung gilt bis zum Neustart des Programms!"));
}

// A pause on the UI thread holds back a worker's call until it is over, so
// nothing runs in the middle of the code that paused.
TEST_F(RuntimeTest, PauseHoldsBackCallsFromWorkers) {
  std::atomic<bool> posted{false};
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    posted = true;
    CallOnUiThread([&] { ran = true; });
  });
  while (!posted) std::this_thread::yield();
  Pause(2);
  EXPECT_FALSE(ran.load());
  JoinKeepingEventsFlowing(worker);
  EXPECT_TRUE(ran.load());
}

}  // namespace
}  // namespace plat::gui
