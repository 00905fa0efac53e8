#include "framework/dialogs/chooser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/base/test_responder.h"
#include "framework/dialogs/window_test_fixture.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"

namespace juv {
namespace {

using plat::gui::Size;

constexpr int kAltO = plat::gui::kKeyAlt + plat::gui::kKeyVirtual + 'O';

// A calling window with two list members.
class CallerWindow : public JUVDialog, public ListMembers {
 public:
  CallerWindow() : JUVDialog(nullptr, nullptr, std::nullopt, Size{300, 200}) {}
  ItemList* ListMember(std::string_view name) override {
    if (name == "aFelder") return &aFelder;
    if (name == "aRest") return &aRest;
    return nullptr;
  }
  ItemList aFelder;
  ItemList aRest;
};

class ChooserTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    caller_.SetTitle("Export");
    caller_.Create({.size_block = false});
    caller_.aFelder = {"Name", "Ort", "Alter"};
    caller_.aRest = {"Zeta", "Beta"};
  }

  DoppelAuswahlArgs Args() {
    return {.caller = &caller_,
            .title = "Felder wählen",
            .caLinks = "aFelder",
            .caRechts = "aRest",
            .cLinks = "Ausgewählte Felder",
            .cRechts = "Ausgeschlossene Felder",
            .after_close = [this] { after_close_runs_.push_back(caller_.enabled()); }};
  }

  // A chooser built on the caller as the window function builds it, without
  // its event loop.
  std::unique_ptr<Doppel_Auswahl_Fenster_JUVGetDialog> Build(bool sorted, ItemList left,
                                                             ItemList right) {
    caller_.aFelder = std::move(left);
    caller_.aRest = std::move(right);
    auto chooser = std::make_unique<Doppel_Auswahl_Fenster_JUVGetDialog>(
        nullptr, nullptr, plat::gui::Point{0, 0}, Size{410, 270});
    chooser->oCallWindow = &caller_;
    chooser->caLinks = "aFelder";
    chooser->caRechts = "aRest";
    chooser->lAutoSortieren = sorted;
    chooser->Create();
    return chooser;
  }

  // Runs `act` once on the chooser, as soon as it has the focus.
  void WhenOpen(std::function<void(Doppel_Auswahl_Fenster_JUVGetDialog*)> act) {
    acted_ = false;
    timer_.Start(1, [this, act = std::move(act)] {
      plat::gui::Object* focus = plat::gui::AppFocus();
      auto* chooser = focus != nullptr
                          ? dynamic_cast<Doppel_Auswahl_Fenster_JUVGetDialog*>(focus->window())
                          : nullptr;
      if (chooser == nullptr || acted_) return;
      acted_ = true;
      act(chooser);
    });
  }

  plat::gui::PeriodicTimer timer_;
  bool acted_ = false;
  TestResponder test_responder_;
  ResponderScope test_scope_{test_responder_};
  CallerWindow caller_;
  std::vector<bool> after_close_runs_;  // the caller's enabled state at each run
};

TEST_F(ChooserTest, MovesBetweenAndWithinTheLists) {
  using Marks = std::vector<int>;
  struct Case {
    const char* name;
    bool sorted;
    ItemList left, right;
    Marks left_marked, right_marked;
    const char* action;
    ItemList want_left, want_right;
    std::optional<Marks> want_left_marked;  // checked when given
  };
  const ItemList six = {"f", "b", "d", "a", "e", "c"};
  const std::nullopt_t any = std::nullopt;
  // clang-format off
  const Case cases[] = {
      {"left to right: exactly the marked go, right sorted", true, six, {"z", "g"}, {2, 5}, {},
       "LINKS-RECHTS", {"f", "d", "a", "c"}, {"b", "e", "g", "z"}, any},
      {"left to right, nothing marked, still sorts the right", true, six, {"z", "g"}, {}, {},
       "LINKS-RECHTS", six, {"g", "z"}, any},
      {"right to left sorts the left", true, {"b", "a"}, {"z", "c", "y", "d"}, {}, {2, 4},
       "RECHTS-LINKS", {"a", "b", "c", "d"}, {"z", "y"}, any},
      {"right to left, nothing marked, sorts the left", true, {"b", "a"}, {"z"}, {}, {},
       "RECHTS-LINKS", {"a", "b"}, {"z"}, any},
      {"unsorted: the fourth, then the second at the end", false, {"b", "a"},
       {"z", "c", "y", "d"}, {}, {2, 4}, "RECHTS-LINKS", {"b", "a", "d", "c"}, {"z", "y"}, any},
      {"unsorted, nothing marked: left keeps its order", false, {"b", "a"}, {"z"}, {}, {},
       "RECHTS-LINKS", {"b", "a"}, {"z"}, any},
      {"up: third and fourth move up, stay marked", false, {"a", "b", "c", "d"}, {}, {3, 4}, {},
       "LINKS-OBEN", {"a", "c", "d", "b"}, {}, Marks{2, 3}},
      {"up: the first stays and loses its mark", false, {"a", "b", "c"}, {}, {1}, {},
       "LINKS-OBEN", {"a", "b", "c"}, {}, Marks{}},
      {"up: first and second exchange", false, {"a", "b", "c"}, {}, {1, 2}, {},
       "LINKS-OBEN", {"b", "a", "c"}, {}, Marks{1}},
      {"down: first and second move down", false, {"a", "b", "c", "d"}, {}, {1, 2}, {},
       "LINKS-UNTEN", {"c", "a", "b", "d"}, {}, Marks{2, 3}},
      {"down: the last stays and loses its mark", false, {"a", "b", "c"}, {}, {3}, {},
       "LINKS-UNTEN", {"a", "b", "c"}, {}, Marks{}},
      {"unknown word moves nothing", true, {"b", "a"}, {"z", "c"}, {1}, {1},
       "OBEN", {"b", "a"}, {"z", "c"}, Marks{1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto chooser = Build(c.sorted, c.left, c.right);
    // Shown as the caller holds them, unsorted.
    EXPECT_EQ(chooser->oListBoxLinks->items(), c.left);
    EXPECT_EQ(chooser->oListBoxRechts->items(), c.right);
    chooser->oListBoxLinks->SetMarked(c.left_marked);
    chooser->oListBoxRechts->SetMarked(c.right_marked);
    chooser->Item_Move(c.action);
    EXPECT_EQ(chooser->oListBoxLinks->items(), c.want_left);
    EXPECT_EQ(chooser->oListBoxRechts->items(), c.want_right);
    if (c.want_left_marked) {
      EXPECT_EQ(chooser->oListBoxLinks->Marked(), *c.want_left_marked);
    }
  }
  const std::vector<std::string> lines = test_responder_.MessageLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Fehler cAction: OBEN");
}

TEST_F(ChooserTest, UnsortedChooserAddsTheUpAndDownButtons) {
  struct Case {
    bool sorted;
    std::vector<int> pictures;  // captions of the buttons, the last is "~OK"
  };
  const Case cases[] = {{true, {2005, 2008}}, {false, {2065, 2005, 2008, 2066}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sorted);
    auto chooser = Build(c.sorted, {"a"}, {"b"});
    ASSERT_EQ(chooser->JUV_PushButtons.size(), c.pictures.size() + 1);
    for (size_t i = 0; i < c.pictures.size(); ++i) {
      EXPECT_EQ(chooser->JUV_PushButtons[i]->caption().AsNumber(), c.pictures[i]);
      EXPECT_TRUE(chooser->JUV_PushButtons[i]->tab_stop);  // every button is reached by Tab
    }
    JUVPushButton* ok = chooser->JUV_PushButtons.back();
    EXPECT_EQ(ok->caption().AsString(), "~OK");
    EXPECT_TRUE(ok->tab_stop);
    EXPECT_EQ(ok->position(), (plat::gui::Point{190, 20}));
    EXPECT_EQ(chooser->GetShortCut(kAltO), ok);
    EXPECT_EQ(chooser->oListBoxRechts->position(), (plat::gui::Point{230, 20}));
    EXPECT_EQ(chooser->oListBoxRechts->size(), (Size{170, 200}));
  }
}

TEST_F(ChooserTest, ListSizeIsRaisedAndFollowsMemoRows) {
  struct Case {
    const char* name;
    std::optional<Size> given;
    std::optional<double> rows;
    int app_height;
    Size want;
  };
  const Case cases[] = {
      {"none: the default", std::nullopt, 30, 1000, {170, 200}},
      {"raised to the least", Size{80, 50}, std::nullopt, 1000, {100, 140}},
      {"rows out of range", Size{80, 50}, 60, 1000, {100, 140}},
      {"30 rows", Size{220, 240}, 30, 1000, {220, 420}},
      {"30 rows on a small screen", Size{220, 240}, 30, 900, {220, 364}},
      {"15 rows change nothing", Size{220, 240}, 15, 1000, {220, 240}},
      {"50 rows change nothing", Size{220, 240}, 50, 1000, {220, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooserListSize(c.given, c.rows, c.app_height), c.want);
  }
}

TEST_F(ChooserTest, ConfirmWritesBothListsAndCancelLeavesThem) {
  struct Case {
    const char* name;
    int key;
    bool confirms;
  };
  const Case cases[] = {
      {"Return confirms", plat::gui::kKeyReturn, true},
      {"Alt+O confirms", kAltO, true},
      {"Esc cancels", plat::gui::kKeyEsc, false},
      {"Alt+F4 cancels", plat::gui::kKeyAltF4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    after_close_runs_.clear();
    caller_.aFelder = {"Name", "Ort", "Alter"};
    caller_.aRest = {"Zeta", "Beta"};
    std::string title;
    // Once open: another window's close event, which must not end the
    // chooser; a double click on the left list's "Ort"; then the key.
    WhenOpen([&](Doppel_Auswahl_Fenster_JUVGetDialog* chooser) {
      title = chooser->title();
      plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, &caller_);
      chooser->oListBoxLinks->SetMarked({2});
      plat::gui::PostAppEvent(plat::gui::kEventItemSelected, 2, {}, chooser->oListBoxLinks);
      plat::gui::PostAppEvent(plat::gui::kEventKeyboard, c.key, {}, chooser);
    });
    DOPPEL_AUSWAHL_FENSTER(Args());
    timer_.Stop();
    EXPECT_EQ(title, "Felder wählen");
    if (c.confirms) {
      EXPECT_EQ(caller_.aFelder, (ItemList{"Name", "Alter"}));
      EXPECT_EQ(caller_.aRest, (ItemList{"Beta", "Ort", "Zeta"}));
    } else {
      EXPECT_EQ(caller_.aFelder, (ItemList{"Name", "Ort", "Alter"}));
      EXPECT_EQ(caller_.aRest, (ItemList{"Zeta", "Beta"}));
    }
    EXPECT_EQ(after_close_runs_, std::vector<bool>{true});  // once, the caller enabled again
    EXPECT_EQ(plat::gui::AppFocus(), &caller_);
  }
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(ChooserTest, MissingMemberIsReportedAndNoWindowOpens) {
  struct Case {
    const char* left;
    const char* right;
    const char* message;
  };
  const Case cases[] = {
      {"aFehlt", "aAuchNicht", "Var-Fehler / caLinks - Abbruch!"},
      {"aFelder", "aFehlt", "Var-Fehler / caRechts - Abbruch!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    after_close_runs_.clear();
    test_responder_.AnswerKey(kKeyReturn);
    DoppelAuswahlArgs args = Args();
    args.caLinks = c.left;
    args.caRechts = c.right;
    DOPPEL_AUSWAHL_FENSTER(args);
    const std::vector<TestResponder::Shown> shown = test_responder_.shown();
    const TestResponder::Shown& last_message = [&]() -> const TestResponder::Shown& {
      for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (it->kind == BoxKind::kMeldung) return *it;
      }
      return shown.front();
    }();
    EXPECT_EQ(last_message.lines, std::vector<std::string>{c.message});
    EXPECT_EQ(last_message.picture, kPictureError);
    EXPECT_TRUE(caller_.enabled());
    EXPECT_TRUE(seen_.empty());
    EXPECT_FALSE(oMainWindow().lBusy);
  }
  EXPECT_TRUE(test_responder_.failures().empty());
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

class PictureCaller : public JUVDialog, public ListMembers {
 public:
  PictureCaller() : JUVDialog(nullptr, nullptr, plat::gui::Point{0, 0}, Size{300, 100}) {}
  ItemList* ListMember(std::string_view name) override {
    return name == "aSpalten" ? &aSpalten : name == "aRest" ? &aRest : nullptr;
  }
  ItemList aSpalten = {"Kundennummer", "Name", "Ort", "Umsatz"};
  ItemList aRest = {"Bankleitzahl", "Fax", "Postleitzahl", "Straße", "Telefon"};
};

// Not a test: the chooser scripts/screenshot.sh pictures for the documentation.
//   JUV_WINDOW_TITLE="Spalten für Excel" scripts/screenshot.sh docs/screens/chooser.png
//     fw_dialogs_test --gtest_also_run_disabled_tests --gtest_filter=ChooserPicture.DISABLED_Show
// The window stays until the program is ended.
TEST(ChooserPicture, DISABLED_Show) {
  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 6;
  PictureCaller caller;
  caller.SetTitle("Export");
  caller.Create({.size_block = false});
  for (;;) {
    DOPPEL_AUSWAHL_FENSTER({.caller = &caller,
                            .title = "Spalten für Excel",
                            .caLinks = "aSpalten",
                            .caRechts = "aRest",
                            .cLinks = "Ausgewählte Felder",
                            .cRechts = "Ausgeschlossene Felder",
                            .list_size = Size{220, 240},
                            .options = "nosort"});
  }
}

}  // namespace
}  // namespace juv
