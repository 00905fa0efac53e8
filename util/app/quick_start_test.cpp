#include "util/app/quick_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace juv {
namespace {

// The seven candidates and the default layout the start fills.
QuickStartLists StartLists() {
  return {.aSSB_Defines = {{1008, "APPQUIT", "Programm beenden"},
                           {1088, "Win_U_DBMANU", "Manuelle Dateibearbeitung"},
                           {1087, "Win_U_DBCOPY", "Datei anlegen/kopieren"},
                           {1054, "Kickerturnier", "Kickerturnier"},
                           {1081, "Kickerturnier_Monitor", "Kickerturnier Monitor"},
                           {1054, "KickerEinzel", "Kickerturnier (Einzel)"},
                           {1081, "KickerEinzel_Monitor", "Kickerturnier (Einzel) Monitor"}},
          .aSSB_Default = {{1088, 2}, {1087, 3}, {1008, 1}}};
}

MainWindowConfig OwnLayout(int slot, std::string value) {
  MainWindowConfig config;
  config.lSchnellStartDefault = false;
  config.cSSB_Paramater[static_cast<size_t>(slot - 1)] = std::move(value);
  return config;
}

TEST(QuickStartTest, SlotValuesGiveTheirButton) {
  struct Case {
    const char* value;
    bool button;
    int motif;
    int candidate;
  };
  const Case cases[] = {
      {"1054;4", true, 1054, 4},
      {"7;4", true, 1054, 4},      // no motif: the candidate's own picture
      {"0;3", true, 1087, 3},
      {";3", true, 1087, 3},
      {"1088;2;7", true, 1088, 2},  // the candidate ends at its last digit
      {"500;2", true, 1088, 2},
      {"1100;2", true, 1100, 2},
      {"1054", false, 0, 0},  // no ";": unassigned
      {"1054;8", false, 0, 0},
      {"1054;0", false, 0, 0},
      {"1054;-1", false, 0, 0},
      {"", false, 0, 0},
  };
  const QuickStartLists lists = StartLists();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::vector<BarButton> bar = QuickStartBar(OwnLayout(17, c.value), lists);
    ASSERT_EQ(bar.size(), c.button ? 1u : 0u);
    if (!c.button) continue;
    EXPECT_EQ(bar[0].slot, 17);
    EXPECT_EQ(bar[0].picture, (ButtonPicture{c.motif, ""}));
    EXPECT_EQ(bar[0].candidate, c.candidate);
  }
}

TEST(QuickStartTest, CandidateWithoutMotifShowsItsCaption) {
  QuickStartLists lists = StartLists();
  lists.aSSB_Defines[2].bitmap = 17;
  EXPECT_EQ(ResolvePicture(0, 3, lists.aSSB_Defines),
            (ButtonPicture{0, "Datei anlegen/kopieren"}));
  EXPECT_EQ(ResolvePicture(1128, 3, lists.aSSB_Defines), (ButtonPicture{1128, ""}));
  EXPECT_EQ(ResolvePicture(1000, 3, lists.aSSB_Defines).motif, 0);
  EXPECT_EQ(ResolvePicture(1129, 2, lists.aSSB_Defines).motif, 1088);
}

TEST(QuickStartTest, DefaultLayoutAndSwitchedOffBar) {
  const QuickStartLists lists = StartLists();
  MainWindowConfig config;
  config.cSSB_Paramater[0] = "1100;2";  // slots count only in the own layout
  const std::vector<BarButton> bar = QuickStartBar(config, lists);
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(bar[0].picture.motif, 1088);
  EXPECT_EQ(bar[1].picture.motif, 1087);
  EXPECT_EQ(bar[2].picture.motif, 1008);
  EXPECT_EQ(bar[2].slot, 3);
  EXPECT_EQ(bar[2].candidate, 1);

  config.lSchnellStartButtons = false;
  EXPECT_TRUE(QuickStartBar(config, lists).empty());
  config.lSchnellStartButtons = true;
  config.lSchnellStartDefault = false;
  config.cSSB_Paramater[0].clear();
  EXPECT_TRUE(QuickStartBar(config, lists).empty());

  // A skipped default row keeps its place empty.
  QuickStartLists broken = lists;
  broken.aSSB_Default[0].candidate = 9;
  const std::vector<BarButton> rest = QuickStartBar(MainWindowConfig{}, broken);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].slot, 2);
}

TEST(QuickStartTest, ButtonPositionsOnTheBar) {
  const int h = 700;
  struct Case {
    int slot;
    int row;
    int column;
  };
  const Case cases[] = {{1, 1, 1}, {10, 1, 10}, {11, 2, 1}, {12, 2, 2}, {50, 5, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(PlaceOfSlot(c.slot), (SlotPlace{c.row, c.column}));
    const PixelPoint at = BarButtonPosition(c.slot, h);
    EXPECT_EQ(at.x, 20 + (c.column - 1) * 110);
    EXPECT_EQ(at.y, h - 20 - c.row * 100 - (c.row - 1) * 10);
  }
  EXPECT_EQ(BarButtonPosition(12, h), (PixelPoint{130, h - 230}));
  EXPECT_EQ(BarButtonPosition(10, h).x, 1010);
  EXPECT_EQ(BarButtonPosition(1, h), (PixelPoint{20, h - 120}));  // top edge 20 below the top
}

TEST(QuickStartTest, GridFollowsTheMainWindowWidth) {
  EXPECT_EQ(QuickStartGrid(640), (GridSize{1, 6}));
  EXPECT_EQ(QuickStartGrid(799), (GridSize{1, 6}));
  EXPECT_EQ(QuickStartGrid(800), (GridSize{2, 8}));
  EXPECT_EQ(QuickStartGrid(1030), (GridSize{2, 8}));
  EXPECT_EQ(QuickStartGrid(1031), (GridSize{5, 10}));
}

TEST(QuickStartTest, LoadedAssignmentsFollowTheMode) {
  const QuickStartLists lists = StartLists();
  MainWindowConfig config;
  LayoutAssignments slots = LoadedAssignments(config, lists);
  ASSERT_TRUE(slots[0] && slots[1] && slots[2]);
  EXPECT_EQ(*slots[1], (SlotAssignment{{1087, ""}, 3}));
  EXPECT_FALSE(slots[3]);

  config = OwnLayout(15, "500;2");
  config.cSSB_Paramater[3] = "1088;9";
  config.cSSB_Paramater[4] = "1088";
  slots = LoadedAssignments(config, lists);
  EXPECT_EQ(slots[14], (SlotAssignment{{1088, ""}, 2}));
  EXPECT_FALSE(slots[3]);
  EXPECT_FALSE(slots[4]);

  config.lSchnellStartButtons = false;
  slots = LoadedAssignments(config, lists);
  for (const auto& slot : slots) EXPECT_FALSE(slot);
}

class MergeTest : public ::testing::Test {
 protected:
  const std::vector<std::string> file_ = {
      "[Parameter]",
      "cFont(C)=8.Arial",
      "",
      "LSCHNELLSTARTBUTTONS(L)=FALSE",
      "  lSchnellStartDefault(L)=TRUE",
      "cSSB_Paramater07(C)=1054;4",
      "nZahl(N)=  3 ",
      "cssb_paramater07(C)=1054;4",
      "cSSB_Paramater09(C)=500;2",
  };
};

TEST_F(MergeTest, DefaultsTakenOverInTheOwnLayout) {
  const QuickStartFlags own{true, false, true};
  const std::vector<std::string> out =
      MergeQuickStartLines(file_, own, DefaultAssignments(StartLists()));
  EXPECT_EQ(out, (std::vector<std::string>{
                     "[Parameter]",
                     "cFont(C)=8.Arial",
                     "",
                     "lSchnellStartButtons(L)=TRUE",
                     "  lSchnellStartDefault(L)=TRUE",  // blanks before the key: no match
                     "nZahl(N)=  3 ",
                     "lSchnellStartDefault(L)=FALSE",
                     "lSchnellStartIndividuell(L)=TRUE",
                     "cSSB_Paramater01(C)=1088;2",
                     "cSSB_Paramater02(C)=1087;3",
                     "cSSB_Paramater03(C)=1008;1",
                 }));
}

TEST_F(MergeTest, OwnSlotsReplaceEveryLineOfTheirKey) {
  MainWindowConfig config = OwnLayout(7, "1054;4");
  config.cSSB_Paramater[8] = "500;2";
  LayoutAssignments slots = LoadedAssignments(config, StartLists());
  slots[6] = SlotAssignment{{1100, ""}, 2};
  const std::vector<std::string> out = MergeQuickStartLines(file_, {true, false, true}, slots);
  EXPECT_EQ(out[5], "cSSB_Paramater07(C)=1100;2");
  EXPECT_EQ(out[7], "cSSB_Paramater07(C)=1100;2");
  EXPECT_EQ(out[8], "cSSB_Paramater09(C)=1088;2");
  EXPECT_EQ(out.size(), file_.size() + 2);  // two flags appended
}

TEST_F(MergeTest, OutsideTheOwnLayoutNoSlotLineStays) {
  for (const QuickStartFlags flags : {QuickStartFlags{true, true, false},
                                      QuickStartFlags{false, false, false}}) {
    const std::vector<std::string> out =
        MergeQuickStartLines(file_, flags, DefaultAssignments(StartLists()));
    const std::string on = flags.buttons ? "TRUE" : "FALSE";
    EXPECT_EQ(out, (std::vector<std::string>{
                       "[Parameter]", "cFont(C)=8.Arial", "", "lSchnellStartButtons(L)=" + on,
                       "  lSchnellStartDefault(L)=TRUE", "nZahl(N)=  3 ",
                       "lSchnellStartDefault(L)=" + on, "lSchnellStartIndividuell(L)=FALSE"}));
  }
}

TEST_F(MergeTest, CaptionWithoutMotifIsStoredForTheCandidatesOwnPicture) {
  LayoutAssignments slots{};
  slots[0] = SlotAssignment{{0, "Datei anlegen/kopieren"}, 3};
  const std::vector<std::string> out = MergeQuickStartLines({}, {true, false, true}, slots);
  EXPECT_EQ(out.back(), "cSSB_Paramater01(C)=0;3");
}

TEST(MotifPageTest, PagesOfEveryGridEndAtTheLastMotif) {
  struct Case {
    GridSize grid;
    std::vector<int> starts;
    int empty_on_last;
  };
  const Case cases[] = {
      {{2, 8}, {1001, 1017, 1033, 1049, 1065, 1081, 1097, 1113}, 0},
      {{5, 10}, {1001, 1051, 1101}, 22},
      {{1, 6}, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid.rows);
    MotifPage page = MotifPageFrom(kFirstMotif, c.grid);
    std::vector<int> starts = {page.first};
    while (page.last < kLastMotif) {
      page = MotifPageFrom(NextMotifPageStart(page), c.grid);
      starts.push_back(page.first);
    }
    if (!c.starts.empty()) {
      EXPECT_EQ(starts, c.starts);
    }
    EXPECT_EQ(page.last, kLastMotif);
    int empty = 0;
    for (const MotifPlace& place : page.places) empty += place.motif == 0 ? 1 : 0;
    EXPECT_EQ(empty, c.empty_on_last);
    EXPECT_EQ(page.places.size(), static_cast<size_t>(c.grid.rows * c.grid.columns));
    // Back from the last page lands on the page before it.
    const int before = starts.size() > 1 ? starts[starts.size() - 2] : kFirstMotif;
    EXPECT_EQ(PreviousMotifPageStart(page, c.grid), before);
  }
  const MotifPage six = MotifPageFrom(1127, {1, 6});
  EXPECT_EQ(six.places[1], (MotifPlace{2, 1128}));
  EXPECT_EQ(six.places[5], (MotifPlace{6, 0}));
  // Places are numbered ten a row whatever the columns.
  EXPECT_EQ(MotifPageFrom(1001, {2, 8}).places[8], (MotifPlace{11, 1009}));
}

TEST(QuickStartTest, CandidateEntriesStartWithTheEmptyChoice) {
  const std::vector<std::string> entries = CandidateEntries(StartLists().aSSB_Defines);
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0], "0 Button nicht anzeigen");
  EXPECT_EQ(entries[1], "1 Programm beenden");
  EXPECT_EQ(entries[7], "7 Kickerturnier (Einzel) Monitor");
}

}  // namespace
}  // namespace juv
