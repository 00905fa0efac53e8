// The tournament window and its result entry offscreen: the ranking grid,
// the buttons' actions, the live score written through plus, minus,
// "Speichern" and undo, the locks given back on every way out, and the
// refresh thread that brings results saved on another workstation into the
// grid while the window opens and closes again and again.
#include "util/tournament/windows/kickerturnier_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "framework/base/password_hash.h"
#include "framework/input/qp_get.h"
#include "platform/gui/layout_check.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/windows/ergebnis_window.h"
#include "util/tournament/windows/kicker_window_test_fixture.h"
#include "util/tournament/windows/monitor_window.h"

namespace juv::kicker {
namespace {

constexpr char kTurnier[] = "Kickerturnier";
constexpr char kErgebnis[] = "Kickerturnier_Ergebniseintrag";

// Sees the events posted before it: once it has one, those are dispatched.
class Marker : public plat::gui::DrawingArea {
 public:
  Marker() : DrawingArea(nullptr, nullptr, {}, {}) {}
  void HandleEvent(int, const plat::Value&, const plat::Value&) override { seen_ = true; }
  void Settle() {
    seen_ = false;
    plat::gui::PostAppEvent(plat::gui::kEventUser + 99, {}, {}, this);
    plat::gui::WaitKeepingEventsFlowing([this] { return seen_; });
  }

 private:
  bool seen_ = false;
};

// Runs `action` when its event comes, inside whatever loop dispatches it.
class Nested : public plat::gui::DrawingArea {
 public:
  explicit Nested(std::function<void()> action)
      : DrawingArea(nullptr, nullptr, {}, {}), action_(std::move(action)) {}
  void HandleEvent(int, const plat::Value&, const plat::Value&) override { action_(); }

 private:
  std::function<void()> action_;
};

// A refresh thread whose first pass waits until `release` is set.
std::unique_ptr<JUV_ExtraThread> BlockedThread(std::atomic<bool>& release) {
  auto thread = std::make_unique<JUV_ExtraThread>();
  thread->nIntervall = 3600;
  thread->bVarBlock = [&release] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  thread->start();
  while (thread->passes() < 1) std::this_thread::yield();
  return thread;
}

class KickerturnierWindowTest : public KickerWindowTest {
 protected:
  void TearDown() override {
    StopWriter();
    KickerWindowTest::TearDown();
  }

  Kickerturnier_JUV_GetDialog* Open() {
    Kickerturnier_JUV_GetDialog* form = OpenRegistered<Kickerturnier_JUV_GetDialog>(
        kTurnier, [] { return MakeKickerturnierForm(); });
    if (form == nullptr) return nullptr;
    form->druck.bPreDruck = [this](const PreDruckArgs&) {
      ++prints_;
      return PreDruckErgebnis{};
    };
    form->open_result_entry = [this](Kickerturnier_JUV_GetDialog* caller) {
      entry_ = OpenRegistered<NAME_JUVGetDialog>(kErgebnis,
                                                 [caller] { return MakeErgebnisForm(caller); });
      return entry_ != nullptr;
    };
    return form;
  }

  // One row of the grid as shown.
  static RankingRow GridRow(Kickerturnier_JUV_GetDialog* form, int row) {
    RankingRow cells;
    for (int c = 0; c < 6; ++c) cells[c] = form->JUV_Statics.at(row * 6 + c)->caption().AsString();
    return cells;
  }

  // Fields of `table` read through a work area of their own, record by record.
  std::vector<std::string> Read(const std::string& table, const std::vector<std::string>& fields) {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / (table + ".DBF");
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    if (!area.ok()) return {"<not open>"};
    std::vector<std::string> rows;
    for (plat::Status s = (*area)->GoTop(); s.ok() && !(*area)->eof(); s = (*area)->Skip()) {
      std::string row;
      for (const std::string& f : fields) {
        const plat::Value v = *(*area)->Get(f);
        if (!row.empty()) row += "|";
        std::string text =
            v.IsNumeric() ? std::to_string(static_cast<long>(v.AsNumber())) : v.AsString();
        while (!text.empty() && text.back() == ' ') text.pop_back();
        row += text;
      }
      rows.push_back(row);
    }
    return rows;
  }
  // "TORE_ID_1|TORE_ID_2" of the game `id`.
  std::string Goals(const std::string& id) {
    for (const std::string& row : Read("KSPIEL", {"SPIEL_ID", "TORE_ID_1", "TORE_ID_2"})) {
      if (row.substr(0, 2) == id) return row.substr(3);
    }
    return "<none>";
  }
  std::string Jetzt() {
    const std::vector<std::string> rows = Read("KJETZT", {"AKT_SPIEL", "NEXT_SPIEL"});
    return rows.empty() ? "<none>" : rows.front();
  }

  // Another workstation saving results of game 01 and 02 until stopped.
  void StartWriter() {
    writer_ = std::thread([this] {
      plat::CurrentSettings().deleted_hidden = true;
      OpenTables();
      for (int i = 0; !stop_writer_; ++i) {
        Result(i % 2 == 0 ? "01" : "02", 1 + i % 9, 10);
        Team_Punkte_Berechnen({});
        ++saved_;
      }
      (void)plat::table::CurrentTableContext().CloseAll();
    });
  }
  void StopWriter() {
    if (!writer_.joinable()) return;
    stop_writer_ = true;
    writer_.join();
  }

  // Waits with events flowing until the grid has taken a snapshot of a pass
  // that began after this call.
  static void TwoPasses(Kickerturnier_JUV_GetDialog* form) {
    JUV_ExtraThread* thread = form->oAnzeige_Aktualisierung_Extra_Thread.get();
    const int from = thread->passes();
    RunUntil([&] { return thread->passes() >= from + 2; });
    const int applied = form->snapshots_applied;
    RunUntil([&] { return form->snapshots_applied > applied; });
  }

  NAME_JUVGetDialog* entry_ = nullptr;
  int prints_ = 0;
  Marker marker_;
  std::thread writer_;
  std::atomic<bool> stop_writer_{false};
  std::atomic<int> saved_{0};
};

TEST_F(KickerturnierWindowTest, OpensWithTheRankingAndGivesTheRestBackOnClose) {
  Plan(4);
  OpenTables();
  Result("01", 10, 8);  // 01-02
  Result("02", 7, 10);  // 01-03
  Team_Punkte_Berechnen({});
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());
  // Another open window is disabled while the tournament window is open.
  ASSERT_TRUE(RegisterWindow("Andere", {}).ok());
  auto* other = new JUVDialog(main_->drawing_area(), nullptr, plat::gui::Point{0, 0},
                              plat::gui::Size{200, 100});
  other->Create({.size_block = true});
  ASSERT_TRUE(SetWindowObject("Andere", static_cast<plat::gui::Dialog*>(other)));

  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), " Kickerturnier 3.0");
  EXPECT_EQ(form->name_label->caption().AsString(), "Pokal 2026");
  ASSERT_EQ(form->JUV_Statics.size(), 90u);
  EXPECT_EQ(GridRow(form, 0), (RankingRow{"1", "Team 3", "1", "1", "10:7", "3"}));
  EXPECT_EQ(GridRow(form, 1), (RankingRow{"2", "Team 1", "2", "1", "17:18", "-1"}));
  EXPECT_EQ(GridRow(form, 2), (RankingRow{"3", "Team 4", "0", "0", "0:0", "0"}));
  EXPECT_EQ(GridRow(form, 3), (RankingRow{"4", "Team 2", "1", "0", "8:10", "-2"}));
  for (int row = 4; row < kRankingRows; ++row) EXPECT_EQ(GridRow(form, row), RankingRow{}) << row;
  EXPECT_FALSE(menu_item_.enabled());
  EXPECT_FALSE(other->enabled());
  // The thread's first snapshot brings the first picture of the rotation.
  RunUntil([form] { return form->snapshots_applied >= 1; });
  EXPECT_TRUE(form->picture->visible());
  EXPECT_TRUE(form->picture->picture());

  CloseBox(kTurnier);
  EXPECT_EQ(form->oAnzeige_Aktualisierung_Extra_Thread, nullptr);
  EXPECT_TRUE(menu_item_.enabled());
  EXPECT_TRUE(other->enabled());
  EXPECT_EQ(plat::table::CurrentTableContext().Find("KTEAMS_S"), nullptr);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("KSPIEL"), nullptr);
}

// Every button with a text takes an Alt letter of its own, and none takes
// the letter of a menu of the main window (~Datei, Daten~pflege,
// ~Hilfsprogramme, ~Hilfe), which would then never open while the window is
// in front.
TEST_F(KickerturnierWindowTest, EachButtonHasAnAltLetterApartFromTheMenus) {
  Plan(4);
  OpenTables();
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  for (const JUVPushButton* b : form->JUV_PushButtons) {
    if (!b->caption().IsChar()) continue;  // a picture
    const std::string caption = b->caption().AsString();
    const size_t mark = caption.find('~');
    ASSERT_NE(mark, std::string::npos) << caption;
    ASSERT_LT(mark + 1, caption.size()) << caption;
    const std::string letter = plat::xbase::Upper(caption.substr(mark + 1, 1));
    EXPECT_EQ(std::string("DPH").find(letter), std::string::npos) << caption;
  }
  EXPECT_TRUE(plat::gui::ShortcutClashes(*form).empty())
      << ::testing::PrintToString(plat::gui::ShortcutClashes(*form));
  CloseBox(kTurnier);
}

TEST_F(KickerturnierWindowTest, ButtonsRegisterATeamAndComputeThePlan) {
  OpenTables();
  Teams(3);
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->JUV_PushButtons.size(), 7u);
  EXPECT_EQ(form->oButton_Ergebnis->caption().AsString(), "~Ergebnis eintragen");

  responder_.AnswerText("Blau");
  responder_.AnswerKey(13);          // "Neues Team anlegen?"
  responder_.AnswerKey(27);          // "Ein weiteres Team anlegen?"
  responder_.AnswerKey(kKeyReturn);  // "Der Spielplan wird neu berechnet/korrigiert!"
  responder_.AnswerKey(kKeyReturn);  // "Der Spielplan wurde erfolgreich ..."
  Press(form->JUV_PushButtons[1]);   // "~Neues Team eintragen"
  marker_.Settle();
  EXPECT_EQ(responder_.pending(), 0u);
  EXPECT_EQ(Read("KTEAMS", {"TEAM_ID", "TEAM_NAME"}).back(), "04|Blau");
  EXPECT_EQ(Read("KSPIEL", {"SPIEL_ID"}).size(), 6u);
  EXPECT_EQ(prints_, 1);  // the plan goes to the print
  EXPECT_EQ(GridRow(form, 3)[0], "4");

  // The numbering again: the played game keeps number 01, the print follows.
  Result("06", 3, 1);               // through the window's own KSPIEL_S
  Press(form->JUV_PushButtons[4]);  // "Spielplan (erneut) berechnen"
  marker_.Settle();
  EXPECT_EQ(prints_, 2);
  std::string first;
  for (const std::string& row : Read("KSPIEL", {"SPIEL_NR", "SPIEL_ID"})) {
    if (row.substr(0, 2) == "01") first = row.substr(3);
  }
  EXPECT_EQ(first, "06");
}

TEST_F(KickerturnierWindowTest, NewTournamentStopsTheThreadEmptiesTheTablesAndStartsAgain) {
  SetEnv("XDG_CONFIG_HOME", (root_ / "config").string());
  Plan(4);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  RunUntil([form] { return form->snapshots_applied >= 1; });
  // Without a password in the secrets file: refused, the thread keeps running.
  responder_.AnswerKey(kKeyReturn);
  Press(form->JUV_PushButtons[0]);  // "Neues Turnier"
  marker_.Settle();
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Kein Turnier-Passwort eingerichtet!"});
  JUV_ExtraThread* first = form->oAnzeige_Aktualisierung_Extra_Thread.get();
  ASSERT_NE(first, nullptr);

  const std::filesystem::path secrets =
      Put("config/tonvera/secrets.ini", "KICKERTURNIER_HASH=" + MakePasswordHash("sieg", 1000) + "\n");
  std::filesystem::permissions(
      secrets, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  responder_.AnswerText("sieg");
  responder_.AnswerKey(10);  // "Löschen"
  Press(form->JUV_PushButtons[0]);
  marker_.Settle();
  EXPECT_EQ(responder_.pending(), 0u);
  EXPECT_TRUE(Read("KTEAMS", {"TEAM_ID"}).empty());
  EXPECT_TRUE(Read("KSPIEL", {"SPIEL_ID"}).empty());
  ASSERT_NE(form->oAnzeige_Aktualisierung_Extra_Thread, nullptr);
  for (int row = 0; row < kRankingRows; ++row) EXPECT_EQ(GridRow(form, row), RankingRow{});
  // The new thread's snapshots show the empty tables too.
  TwoPasses(form);
  for (int row = 0; row < kRankingRows; ++row) EXPECT_EQ(GridRow(form, row), RankingRow{});
  CloseBox(kTurnier);
  EXPECT_TRUE(menu_item_.enabled());
}

TEST_F(KickerturnierWindowTest, ResultEntryWritesEveryCountAndSavesTheResult) {
  Plan(4);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  // Game 03 (teams 01-04) is the fifth in the order of play.
  ASSERT_TRUE(form->Ergebnis_Eintragen("03"));
  ASSERT_NE(entry_, nullptr);
  EXPECT_EQ(entry_->title(), " Ergebnis eintragen");
  EXPECT_EQ(entry_->cargo[0].label.AsString(), "Team 1:");
  EXPECT_EQ(entry_->cargo[1].label.AsString(), "Team 4:");
  EXPECT_FALSE(form->enabled());
  EXPECT_EQ(Jetzt(), "05|01");
  EXPECT_FALSE(FreeElsewhere("KSPIEL", 3));
  EXPECT_FALSE(FreeElsewhere("KJETZT", 1));

  // Buttons: Speichern, undo, then plus and minus of team 1 and of team 2.
  ASSERT_EQ(entry_->JUV_PushButtons.size(), 6u);
  for (int b : {2, 2, 3, 4, 4, 2, 5}) Press(entry_->JUV_PushButtons[b]);
  marker_.Settle();
  EXPECT_EQ(Goals("03"), "2|1");
  EXPECT_EQ(entry_->cargo[0].value.AsNumber(), 2);
  EXPECT_EQ(entry_->cargo[1].value.AsNumber(), 1);

  Press(entry_->JUV_PushButtons[0]);
  RunUntil([] { return Row(kErgebnis) == 0; });
  EXPECT_EQ(Goals("03"), "2|1");
  EXPECT_EQ(Jetzt(), "00|01");
  EXPECT_TRUE(FreeElsewhere("KSPIEL", 3));
  EXPECT_TRUE(FreeElsewhere("KJETZT", 1));
  EXPECT_TRUE(form->enabled());
  EXPECT_EQ(GridRow(form, 0), (RankingRow{"1", "Team 1", "1", "1", "2:1", "1"}));
  // Ready for the next result.
  marker_.Settle();
  EXPECT_EQ(plat::gui::AppFocus(), form->oButton_Ergebnis);
}

TEST_F(KickerturnierWindowTest, UndoWritesBackTheGoalsOfTheOpening) {
  Plan(4);
  OpenTables();
  Result("01", 4, 2);
  ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Ergebnis_Eintragen("01"));
  for (int b : {2, 5, 5}) Press(entry_->JUV_PushButtons[b]);
  marker_.Settle();
  EXPECT_EQ(Goals("01"), "5|0");
  Press(entry_->JUV_PushButtons[1]);
  RunUntil([] { return Row(kErgebnis) == 0; });
  EXPECT_EQ(Goals("01"), "4|2");
  EXPECT_TRUE(FreeElsewhere("KSPIEL", 1));
  EXPECT_TRUE(FreeElsewhere("KJETZT", 1));
  EXPECT_TRUE(form->enabled());
}

TEST_F(KickerturnierWindowTest, CloseBoxGivesTheGameToAnotherWorkstation) {
  Plan(4);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Ergebnis_Eintragen("03"));
  Press(entry_->JUV_PushButtons[2]);
  marker_.Settle();
  EXPECT_FALSE(FreeElsewhere("KSPIEL", 3));

  CloseBox(kErgebnis);
  EXPECT_EQ(Goals("03"), "1|0");  // the live score stays written
  EXPECT_TRUE(FreeElsewhere("KSPIEL", 3));
  EXPECT_TRUE(FreeElsewhere("KJETZT", 1));
  EXPECT_TRUE(form->enabled());
  // And this window can take it up again.
  entry_ = nullptr;
  ASSERT_TRUE(form->Ergebnis_Eintragen("03"));
  ASSERT_NE(entry_, nullptr);
  EXPECT_EQ(entry_->entry.Tore(1), 1);
  CloseBox(kErgebnis);
}

// A count typed and left with Esc, before the input was left: the game
// stays as it was, open, without a time, and the picker does not show it
// as played.
TEST_F(KickerturnierWindowTest, EscLeavesTheGameAsItWas) {
  Plan(4);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Ergebnis_Eintragen("06"));
  ASSERT_NE(entry_, nullptr);
  marker_.Settle();
  ASSERT_EQ(plat::gui::AppFocus(), entry_->cargo[0].control);
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, '3', {}, plat::gui::AppFocus());
  marker_.Settle();
  auto* input = dynamic_cast<QpGet*>(entry_->cargo[0].control);
  ASSERT_NE(input, nullptr);
  ASSERT_EQ(input->GetData(false).AsNumber(), 3);
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, kKeyEsc, {}, plat::gui::AppFocus());
  RunUntil([] { return Row(kErgebnis) == 0; });
  EXPECT_EQ(Goals("06"), "0|0");
  for (const std::string& row : Read("KSPIEL", {"SPIEL_ID", "SAVETIME"})) {
    if (row.substr(0, 2) == "06") {
      EXPECT_EQ(row, "06|") << "no time for a game not played";
    }
  }
  EXPECT_TRUE(FreeElsewhere("KSPIEL", 6));
  EXPECT_TRUE(form->enabled());

  // A count whose input was left is the running score, written at once for
  // the monitors: Esc keeps it, as the close box does.
  entry_ = nullptr;
  ASSERT_TRUE(form->Ergebnis_Eintragen("06"));
  ASSERT_NE(entry_, nullptr);
  marker_.Settle();
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, '3', {}, plat::gui::AppFocus());
  marker_.Settle();
  (void)plat::gui::SetAppFocus(entry_->cargo[1].control);  // a click into the other input
  marker_.Settle();
  EXPECT_EQ(Goals("06"), "3|0");
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, kKeyEsc, {}, plat::gui::AppFocus());
  RunUntil([] { return Row(kErgebnis) == 0; });
  EXPECT_EQ(Goals("06"), "3|0");
  EXPECT_TRUE(FreeElsewhere("KSPIEL", 6));
}

TEST_F(KickerturnierWindowTest, ResultSavedElsewhereShowsWithinTwoPasses) {
  Plan(4);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(GridRow(form, 0)[4], "0:0");
  std::thread other([this] {
    plat::CurrentSettings().deleted_hidden = true;
    OpenTables();
    Result("05", 9, 3);  // 02-04
    Team_Punkte_Berechnen({});
    (void)plat::table::CurrentTableContext().CloseAll();
  });
  other.join();
  TwoPasses(form);
  EXPECT_EQ(GridRow(form, 0), (RankingRow{"1", "Team 2", "1", "1", "9:3", "6"}));
}

TEST_F(KickerturnierWindowTest, ASnapshotReadBeforeASaveDoesNotBringTheOldRankingBack) {
  WriteSettings(60);
  Plan(4);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  RunUntil([form] { return form->snapshots_applied >= 1; });
  // The pass under way read the ranking before this window saved a result.
  const RankingCells old = RankingCaptions();
  JUV_ExtraThread* thread = form->oAnzeige_Aktualisierung_Extra_Thread.get();
  form->mailbox->Put({old, form->settings.cGrafik_Filename, thread->passes()});
  Result("01", 5, 0);
  Team_Punkte_Berechnen(form->Hooks().plan);
  ASSERT_EQ(GridRow(form, 0), (RankingRow{"1", "Team 1", "1", "1", "5:0", "5"}));
  plat::gui::PostAppEvent(kEventKickerRefresh, {}, {}, form);
  marker_.Settle();
  EXPECT_EQ(form->snapshots_applied, 2);
  EXPECT_EQ(GridRow(form, 0), (RankingRow{"1", "Team 1", "1", "1", "5:0", "5"}));
  // A pass begun after the save shows again.
  form->mailbox->Put({old, form->settings.cGrafik_Filename, thread->passes() + 1});
  plat::gui::PostAppEvent(kEventKickerRefresh, {}, {}, form);
  marker_.Settle();
  EXPECT_EQ(GridRow(form, 0), old[0]);
}

TEST_F(KickerturnierWindowTest, TheLastSnapshotOfAStoppedThreadIsNotShownAfterwards) {
  WriteSettings(60);
  Plan(4);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  RunUntil([form] { return form->snapshots_applied >= 1; });
  const RankingCells old = RankingCaptions();
  // The thread's last pass has left its snapshot and event, and the thread
  // has ended by the time the window stops it.
  JUV_ExtraThread* thread = form->oAnzeige_Aktualisierung_Extra_Thread.get();
  thread->terminate();
  thread->Wait();
  form->mailbox->Put({old, form->settings.cGrafik_Filename, thread->passes() + 5});
  plat::gui::PostAppEvent(kEventKickerRefresh, {}, {}, form);
  form->StopRefresh();
  Result("01", 5, 0);
  Team_Punkte_Berechnen(form->Hooks().plan);
  const RankingRow saved{"1", "Team 1", "1", "1", "5:0", "5"};
  ASSERT_EQ(GridRow(form, 0), saved);
  marker_.Settle();
  EXPECT_EQ(GridRow(form, 0), saved);
}

TEST_F(KickerturnierWindowTest, AStopInsideTheWaitOfAnotherLeavesTheNewThreadAlone) {
  WriteSettings(60);
  Plan(4);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  form->StopRefresh();
  // The thread being stopped is still in a pass when an event of the wait
  // stops and starts the refresh again (a button of the window, say).
  std::atomic<bool> release{false};
  form->oAnzeige_Aktualisierung_Extra_Thread = BlockedThread(release);
  JUV_ExtraThread* started = nullptr;
  Nested nested([&] {
    release = true;
    form->StopRefresh();
    form->StartRefresh();
    started = form->oAnzeige_Aktualisierung_Extra_Thread.get();
    if (started != nullptr) (void)started->terminate();
  });
  plat::gui::PostAppEvent(plat::gui::kEventUser + 98, {}, {}, &nested);
  form->StopRefresh();
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(form->oAnzeige_Aktualisierung_Extra_Thread.get(), started);
  CloseBox(kTurnier);
}

TEST_F(KickerturnierWindowTest, OpensAndClosesFiftyTimesWhileResultsAreSaved) {
  Plan(4);
  StartWriter();
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    Kickerturnier_JUV_GetDialog* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(menu_item_.enabled());
    RunUntil([form] { return form->snapshots_applied >= 1; });
    CloseBox(kTurnier);
    EXPECT_TRUE(menu_item_.enabled());
    auto* monitor = OpenRegistered<Kicker_Monitor_JUV_Dialog>(
        "Kickerturnier_Monitor", [] { return MakeKickerMonitorForm(); });
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(menu_item_.enabled());
    RunUntil([monitor] { return monitor->snapshots_applied >= 1; });
    CloseBox("Kickerturnier_Monitor");
    EXPECT_TRUE(menu_item_.enabled());
    EXPECT_EQ(plat::table::CurrentTableContext().Find("KTEAMS"), nullptr);
  }
  // With the writer stopped, two passes bring its last result.
  StopWriter();
  EXPECT_GT(saved_.load(), 0);
  Kickerturnier_JUV_GetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  const RankingCells before = RankingCaptions();
  TwoPasses(form);
  for (int row = 0; row < kRankingRows; ++row) EXPECT_EQ(GridRow(form, row), before[row]);
  CloseBox(kTurnier);
}

}  // namespace
}  // namespace juv::kicker
