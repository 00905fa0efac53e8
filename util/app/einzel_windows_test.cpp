// The individual ranking's windows from the menu: the main window with its
// ranking pages, the result entry it opens on a game, the monitor, and
// both opened and closed many times at a short refresh interval while
// another workstation saves results.
#include "util/app/einzel_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/qp_get.h"
#include "framework/windows/win_close.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "platform/xbase/text_functions.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/tournament/einzel_ergebnis.h"
#include "util/tournament/einzel_test_fixture.h"
#include "util/tournament/windows/einzel_ergebnis_window.h"
#include "util/tournament/windows/einzel_monitor_window.h"
#include "util/tournament/windows/einzel_window.h"

namespace juv {
namespace {

using einzel::ThreeDigits;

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

class EinzelWindowsTest : public einzel::EinzelTest {
 protected:
  std::string TableFolder(const std::string& name) const override {
    return name == "STEXTE" ? "ALLGEM/DATEN" : "KICKER2/DATEN";
  }

  void SetUp() override {
    EinzelTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeTable("STEXTE");
    SetTableRegistry({{"ETGAME", 1, R"(F:\KICKER2\DATEN\)"},
                      {"ETRANK", 4, R"(F:\KICKER2\DATEN\)"},
                      {"EJETZT", 1, R"(F:\KICKER2\DATEN\)"},
                      {"STEXTE", 0, R"(F:\ALLGEM\DATEN\)"}});
    FillUtilWindowRegistry();
    std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "INITS");
    // Short refresh intervals, written before a window writes its defaults.
    einzel::EinzelSettings fast{.nIntervall_Anzeige = 0.01, .nIntervall_Monitor = 0.01};
    einzel::LoadEinzelSettings(
        fast, {"cTurniername", "cGrafik_Pfad", "cGrafik_Filename", "cGrafik_Filenames",
               "nIntervall_Anzeige", "nIntervall_Monitor"});
    OpenTables();
    for (int i = 1; i <= 18; ++i) Player({.id = ThreeDigits(i), .ttl_proz = 100.0 - i});
    for (int g = 1; g <= 6; ++g)
      Game(ThreeDigits(g),
           {ThreeDigits(g), ThreeDigits(g + 1), ThreeDigits(g + 2), ThreeDigits(g + 3)});
    ASSERT_TRUE(plat::table::CurrentTableContext().CloseAll().ok());
    RegisterEinzelFunctions();
  }

  static int RowOf(std::string_view name) {
    for (const OpenWindow& open : OpenRegisteredWindows()) {
      if (FindWindow(name)->window ==
          static_cast<const void*>(static_cast<plat::gui::Dialog*>(open.window)))
        return open.row;
    }
    return 0;
  }

  template <typename T>
  static T* Window(std::string_view row) {
    const void* window = FindWindow(row)->window;
    return window == nullptr
               ? nullptr
               : dynamic_cast<T*>(static_cast<plat::gui::Dialog*>(const_cast<void*>(window)));
  }

  static std::string Cell(const std::vector<STD_QpStatic*>& cells, size_t i) {
    return cells.at(i)->caption().AsString();
  }

  // The grid as shown, row by row.
  static std::vector<einzel::RankingRow> Grid(Kickerturnier_Einzel_JUV_GetDialog* form) {
    std::vector<einzel::RankingRow> rows(static_cast<size_t>(form->nAnzeigeZeilen));
    for (size_t i = 0; i < rows.size() * 6; ++i) rows[i / 6][i % 6] = Cell(form->JUV_Statics, i);
    return rows;
  }

  // Game `id` saved 1 : 0 on this workstation, the figures recomputed.
  static void SaveOneNil(Kickerturnier_Einzel_JUV_GetDialog* form, const std::string& id) {
    ASSERT_TRUE(einzel::Spiel_Sperren(id));
    einzel::EinzelErgebnis entry;
    ASSERT_TRUE(entry.Ergebnis_PlusMinus(1, +1));
    (void)entry.Ergebnis_Speichern([form] { form->turnier->Team_Punkte_Berechnen(); });
    entry.ReleaseLocks();
  }

  WindowRegistryScope registry_;
  TableRegistryScope tables_;
  Marker marker_;
};

TEST_F(EinzelWindowsTest, TheMainWindowPagesTheRankingAndEntersAResult) {
  ASSERT_TRUE(RunMenuAction({"KickerEinzel", std::nullopt}));
  auto* form = Window<Kickerturnier_Einzel_JUV_GetDialog>("KickerEinzel");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->JUV_PushButtons.size(), 6u);
  EXPECT_EQ(form->JUV_Statics.size(), 120u);
  EXPECT_EQ(form->oButton_Ergebnis->caption().AsString(), "~Ergebnis eintragen");
  // 18 players, none has played: all alike, all on place 1.
  EXPECT_EQ(Cell(form->JUV_Statics, 0), "1");
  EXPECT_EQ(Cell(form->JUV_Statics, 17 * 6), "1");
  EXPECT_NE(Cell(form->JUV_Statics, 17 * 6 + 1), "");
  EXPECT_EQ(Cell(form->JUV_Statics, 18 * 6), "");
  form->Keyboard(plat::gui::kKeyPageDown);
  EXPECT_EQ(Cell(form->JUV_Statics, 0), "1");
  EXPECT_NE(Cell(form->JUV_Statics, 2 * 6 + 1), "");
  EXPECT_EQ(Cell(form->JUV_Statics, 3 * 6 + 1), "");  // players 16 to 18
  form->Keyboard(plat::gui::kKeyPageUp);
  EXPECT_NE(Cell(form->JUV_Statics, 17 * 6 + 1), "");

  // The result entry on game 002.
  ASSERT_TRUE(form->Ergebnis_Eintragen(std::string("002")));
  auto* entry = Window<Kicker_Einzel_JUVGetDialog>("Kickerturnier_Ergebniseintrag");
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(form->enabled());
  EXPECT_EQ(entry->entry.Team_Name(1), "Spieler 002 & Spieler 003");
  for (int i = 0; i < 3; ++i) entry->Ergebnis_PlusMinus(1, +1);
  entry->Ergebnis_PlusMinus(2, +1);
  entry->Ergebnis_Speichern();
  plat::gui::WaitKeepingEventsFlowing(
      [] { return FindWindow("Kickerturnier_Ergebniseintrag")->window == nullptr; });
  EXPECT_TRUE(form->enabled());
  // Ready for the next result.
  marker_.Settle();
  EXPECT_EQ(plat::gui::AppFocus(), form->oButton_Ergebnis);
  EXPECT_EQ(Records("ETGAME", 1, {"SPIEL_ID", "T1_TORE", "T2_TORE", "T1_WIN_JN"}).at(1),
            "002|3|1|J");
  EXPECT_EQ(Records("EJETZT_S", 1, {"AKT_SPIEL", "NEXT_SPIEL"}).at(0), "000|001");
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("KickerEinzel"), "KickerEinzel"));
  EXPECT_EQ(FindWindow("KickerEinzel")->window, nullptr);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("ETGAME_S"), nullptr);
}

// A count typed into the result entry and left with Esc, before the input
// was left: the game stays as it was, with no time and no winner.
TEST_F(EinzelWindowsTest, EscLeavesTheGameAsItWas) {
  ASSERT_TRUE(RunMenuAction({"KickerEinzel", std::nullopt}));
  auto* form = Window<Kickerturnier_Einzel_JUV_GetDialog>("KickerEinzel");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Ergebnis_Eintragen(std::string("006")));
  auto* entry = Window<Kicker_Einzel_JUVGetDialog>("Kickerturnier_Ergebniseintrag");
  ASSERT_NE(entry, nullptr);
  marker_.Settle();
  ASSERT_EQ(plat::gui::AppFocus(), entry->cargo[0].control);
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, '3', {}, plat::gui::AppFocus());
  marker_.Settle();
  auto* input = dynamic_cast<QpGet*>(entry->cargo[0].control);
  ASSERT_NE(input, nullptr);
  ASSERT_EQ(input->GetData(false).AsNumber(), 3);
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyEsc, {}, plat::gui::AppFocus());
  plat::gui::WaitKeepingEventsFlowing(
      [] { return FindWindow("Kickerturnier_Ergebniseintrag")->window == nullptr; });
  EXPECT_TRUE(form->enabled());
  EXPECT_EQ(Records("ETGAME", 1, {"SPIEL_ID", "T1_TORE", "T2_TORE", "SAVETIME", "T1_WIN_JN"}).at(5),
            "006|0|0|" + std::string(8, ' ') + "| ");
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("KickerEinzel"), "KickerEinzel"));
}

TEST_F(EinzelWindowsTest, EachWindowCarriesItsTitle) {
  const struct {
    const char* row;
    const char* title;
  } cases[] = {{"KickerEinzel", " Kickerturnier (Einzelwertung) 1.13"},
               {"KickerEinzel_Monitor", " Kickerturnier Monitor (Einzelwertung) 1.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(RunMenuAction({c.row, std::nullopt}));
    auto* window = Window<plat::gui::Dialog>(c.row);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), c.title);
    EXPECT_TRUE(JUV_WIN_CLOSE(RowOf(c.row), c.row));
  }
}

// Every button with a text in the tournament window takes an Alt letter of
// its own, and none the letter of a menu of the main window: that menu
// would never open while the window is in front.
TEST_F(EinzelWindowsTest, EachButtonHasAnAltLetterApartFromTheMenus) {
  std::string menu_letters;
  for (const SubMenuSpec& sub : MainMenuSpec({.kicker = true, .kicker_einzel = true, .help = true})) {
    if (const size_t mark = sub.title.find('~'); mark != std::string::npos) {
      menu_letters += plat::xbase::Upper(sub.title.substr(mark + 1, 1));
    }
  }
  ASSERT_NE(menu_letters.find('D'), std::string::npos);
  ASSERT_TRUE(RunMenuAction({"KickerEinzel", std::nullopt}));
  auto* form = Window<Kickerturnier_Einzel_JUV_GetDialog>("KickerEinzel");
  ASSERT_NE(form, nullptr);
  for (const JUVPushButton* b : form->JUV_PushButtons) {
    if (!b->caption().IsChar()) continue;  // a picture
    const std::string caption = b->caption().AsString();
    const size_t mark = caption.find('~');
    ASSERT_NE(mark, std::string::npos) << caption;
    ASSERT_LT(mark + 1, caption.size()) << caption;
    const std::string letter = plat::xbase::Upper(caption.substr(mark + 1, 1));
    EXPECT_EQ(menu_letters.find(letter), std::string::npos) << caption;
  }
  EXPECT_TRUE(plat::gui::ShortcutClashes(*form).empty())
      << ::testing::PrintToString(plat::gui::ShortcutClashes(*form));
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("KickerEinzel"), "KickerEinzel"));
}

TEST_F(EinzelWindowsTest, TheMonitorHeadsItsListsWithItsOwnColumns) {
  ASSERT_TRUE(RunMenuAction({"KickerEinzel_Monitor", std::nullopt}));
  auto* monitor = Window<Kicker_Einzel_Monitor_JUV_Dialog>("KickerEinzel_Monitor");
  ASSERT_NE(monitor, nullptr);
  std::vector<std::string> headings;
  for (plat::gui::Object* child : monitor->drawing_area()->children()) {
    auto* text = dynamic_cast<STD_QpStatic*>(child);
    if (text == nullptr || !text->caption().IsChar()) continue;
    const std::string caption = text->caption().AsString();
    const bool cell = std::find(monitor->JUV_Statics.begin(), monitor->JUV_Statics.end(), text) !=
                      monitor->JUV_Statics.end();
    if (!cell && !caption.empty() && caption.rfind("Monitor ", 0) != 0) headings.push_back(caption);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Platz", "Name", "Sp", "%Win", "Tore", "Diff.",
                                                "Spiel", "Team-1", "Team-2", "Tore"}));
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("KickerEinzel_Monitor"), "KickerEinzel_Monitor"));
}

TEST_F(EinzelWindowsTest, OldSnapshotsDoNotBringTheOldRankingBack) {
  ASSERT_TRUE(RunMenuAction({"KickerEinzel", std::nullopt}));
  auto* form = Window<Kickerturnier_Einzel_JUV_GetDialog>("KickerEinzel");
  ASSERT_NE(form, nullptr);
  // One pass at once, the next one an hour later.
  form->StopRefresh();
  form->settings.nIntervall_Anzeige = 3600;
  form->StartRefresh();
  plat::gui::WaitKeepingEventsFlowing([form] { return form->snapshots_applied >= 1; });
  const std::vector<einzel::RankingRow> old = Grid(form);
  JUV_ExtraThread* thread = form->oAnzeige_Aktualisierung_Extra_Thread.get();

  // The pass under way read the ranking before this window saved a result.
  form->mailbox->Put({old, thread->passes()});
  SaveOneNil(form, "001");
  form->Show_Statics();
  const std::vector<einzel::RankingRow> saved = Grid(form);
  ASSERT_NE(saved, old);
  plat::gui::PostAppEvent(kEventEinzelRefresh, {}, {}, form);
  marker_.Settle();
  EXPECT_EQ(form->snapshots_applied, 2);
  EXPECT_EQ(Grid(form), saved);

  // The last pass of a thread that has ended, its event still on the way
  // while the window stops the thread and saves the next result.
  thread->terminate();
  thread->Wait();
  form->mailbox->Put({saved, thread->passes() + 5});
  plat::gui::PostAppEvent(kEventEinzelRefresh, {}, {}, form);
  form->StopRefresh();
  SaveOneNil(form, "002");
  form->Show_Statics();
  const std::vector<einzel::RankingRow> again = Grid(form);
  ASSERT_NE(again, saved);
  marker_.Settle();
  EXPECT_EQ(Grid(form), again);
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("KickerEinzel"), "KickerEinzel"));
}

TEST_F(EinzelWindowsTest, AStopInsideTheWaitOfAnotherLeavesTheNewThreadAlone) {
  ASSERT_TRUE(RunMenuAction({"KickerEinzel", std::nullopt}));
  auto* form = Window<Kickerturnier_Einzel_JUV_GetDialog>("KickerEinzel");
  ASSERT_NE(form, nullptr);
  form->StopRefresh();
  form->settings.nIntervall_Anzeige = 3600;
  // The thread being stopped is still in a pass when an event of the wait
  // stops and starts the refresh again ("Turnier beenden", say).
  std::atomic<bool> release{false};
  auto blocked = std::make_unique<JUV_ExtraThread>();
  blocked->nIntervall = 3600;
  blocked->bVarBlock = [&release] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  blocked->start();
  while (blocked->passes() < 1) std::this_thread::yield();
  form->oAnzeige_Aktualisierung_Extra_Thread = std::move(blocked);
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
  EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("KickerEinzel"), "KickerEinzel"));
}

TEST_F(EinzelWindowsTest, BothWindowsOpenAndCloseWhileResultsAreSavedElsewhere) {
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    plat::CurrentSettings().deleted_hidden = true;
    OpenTables();
    einzel::EinzelTurnier turnier;
    for (int round = 0; round < 20; ++round) {
      const std::string id = ThreeDigits(round % 6 + 1);
      if (!einzel::Spiel_Sperren(id)) continue;
      einzel::EinzelErgebnis entry;
      entry.Write_Actual_Game();
      (void)entry.Ergebnis_PlusMinus(1, +1);
      (void)entry.Ergebnis_Speichern([&] { turnier.Team_Punkte_Berechnen(); });
      entry.ReleaseLocks();
    }
    (void)plat::table::CurrentTableContext().CloseAll();
    writing = false;
  });
  // Joins the writer however the loop ends.
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{writer};
  // One workstation runs one of the two at a time: both open the same
  // aliases.
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(RunMenuAction({"KickerEinzel", std::nullopt}));
    auto* form = Window<Kickerturnier_Einzel_JUV_GetDialog>("KickerEinzel");
    EXPECT_NE(form, nullptr) << i;
    if (form == nullptr) break;
    plat::gui::WaitKeepingEventsFlowing([form] { return form->snapshots_applied > 0; });
    EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("KickerEinzel"), "KickerEinzel"));
  }
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(RunMenuAction({"KickerEinzel_Monitor", std::nullopt}));
    auto* monitor = Window<Kicker_Einzel_Monitor_JUV_Dialog>("KickerEinzel_Monitor");
    EXPECT_NE(monitor, nullptr) << i;
    if (monitor == nullptr) break;
    plat::gui::WaitKeepingEventsFlowing([monitor] { return monitor->snapshots_applied > 0; });
    EXPECT_TRUE(JUV_WIN_CLOSE(RowOf("KickerEinzel_Monitor"), "KickerEinzel_Monitor"));
  }
  writer.join();
  EXPECT_FALSE(writing);
  EXPECT_EQ(FindWindow("KickerEinzel")->window, nullptr);
  EXPECT_EQ(FindWindow("KickerEinzel_Monitor")->window, nullptr);
}

}  // namespace
}  // namespace juv
