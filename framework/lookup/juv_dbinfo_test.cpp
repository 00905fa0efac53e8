#include "framework/lookup/juv_dbinfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/runtime.h"
#include "platform/xbase/number_format.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Point;
using plat::gui::Size;

TEST(PickerGeometryTest, ColumnWidthsSizeAndPosition) {
  PublicVarsScope publics;
  PublicVars().FixFontPoints = 8;
  PublicVars().StdFontPoints = 7;
  const std::vector<PickerColumn> columns = {
      {.value = "KZ", .start = 1, .length = 3, .heading = "Kz", .picture = "fix"},
      {.value = "BEZ", .start = 1, .length = 35, .heading = "Land"},
      {.value = "X", .start = 1, .length = 1, .heading = "X"}};
  EXPECT_EQ(PickerColumnWidth(columns[0]), 29);
  EXPECT_EQ(PickerColumnWidth(columns[1]), 245);
  EXPECT_EQ(PickerColumnWidth(columns[2]), 28);  // raised from 7
  // The first column holds the end marker: five fixed-pitch characters.
  EXPECT_EQ(PickerColumnWidths(columns), (std::vector<int>{45, 245, 28}));
  const Size size = PickerDesignSize(columns, 20);
  EXPECT_EQ(size, (Size{318, 395}));
  // The picker's top edge stands 10 pixels below the main window's title bar.
  const Point at = PickerPosition({100, 50}, {1000, 700}, size);
  EXPECT_EQ(at, (Point{772, 318}));
  EXPECT_EQ(at.y + size.height, 50 + 700 - kTitleBarHeight - 10);
  EXPECT_EQ(at.x + size.width, 100 + 1000 - 10);
  // A picker wider than the room left of the main window's right edge.
  EXPECT_EQ(PickerPosition({5, 50}, {200, 700}, size), (Point{1, 1}));
}

// STEXTE (30 records, kinds KDA and VL ) and SLAND (245 records), registered.
class PickerWindowTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().FixFontPoints = 8;
    PublicVars().StdFontPoints = 7;
    std::vector<std::vector<Value>> rows;
    for (int k = 1; k <= 20; ++k) rows.push_back({"KDA", Kz(k), "Text " + Kz(k)});
    for (int k = 1; k <= 10; ++k) rows.push_back({"VL ", Kz(k), "Versand " + Kz(k)});
    MakeTable(R"(F:\ALLGEM\DATEN\STEXTE.DBF)", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}},
              rows);
    MakeNtx(R"(F:\ALLGEM\DATEN\STEXTE.DBF)", R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    std::vector<std::vector<Value>> lands;
    for (int k = 1; k <= 245; ++k) lands.push_back({Kz(k), "Land " + Kz(k)});
    MakeTable(R"(F:\ALLGEM\DATEN\SLAND.DBF)", {{"KZ", 'C', 3}, {"BEZ", 'C', 35}}, lands);
    MakeNtx(R"(F:\ALLGEM\DATEN\SLAND.DBF)", R"(F:\ALLGEM\DATEN\SLANDK1.NTX)", "KZ");
    SetTableRegistry({{"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}, {"SLAND", 1, R"(F:\ALLGEM\DATEN\)"}});
    ASSERT_TRUE(RegisterWindow("Texte", {{"STEXTE ALIAS STEXTE", "READONLY"},
                                         {"SLAND ALIAS SLAND", "READONLY"}})
                    .ok());
    // The caller's own STEXTE: natural order, on record 7, and SLAND selected.
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
    ASSERT_TRUE(Tables().Find("STEXTE")->SetOrder(0).ok());
    ASSERT_TRUE(Tables().Find("STEXTE")->Goto(7).ok());
    ASSERT_TRUE(JUV_USE("SLAND", "SLAND", {}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
  }

  void TearDown() override {
    timer_.Stop();
    TableAccessTest::TearDown();
  }

  static std::string Kz(int k) { return plat::xbase::StrZero(k, 3); }

  static JuvDbInfoArgs Args() {
    JuvDbInfoArgs args;
    args.Datei = "STEXTE";
    args.aFelder = {{.value = "KZ", .start = 1, .length = 3, .heading = "Kz", .picture = "fix"},
                    {.value = "BEZ", .start = 1, .length = 40, .heading = "Bezeichnung"}};
    args.KeyNr = 1;
    args.SKey = "KDA005";
    args.MinKey = "KDA";
    args.MaxKey = std::string("KDA\xFE\xFE\xFE");
    args.nZeilen = 20;
    return args;
  }

  // Runs `act` once on the picker window, as soon as it has the focus.
  void WhenOpen(std::function<void(JUV_DBINFO_Dialog*)> act) {
    acted_ = false;
    timer_.Start(1, [this, act = std::move(act)] {
      plat::gui::Object* focus = plat::gui::AppFocus();
      auto* window = focus != nullptr ? dynamic_cast<JUV_DBINFO_Dialog*>(focus->window()) : nullptr;
      if (window == nullptr || acted_) return;
      acted_ = true;
      act(window);
    });
  }

  static void Key(JUV_DBINFO_Dialog* window, int key) {
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, key, {}, window->oPb_Focus);
  }

  static void Wheel(JUV_DBINFO_Dialog* window, int distance) {
    plat::gui::PostAppEvent(plat::gui::kEventWheel, plat::ValueArray{1, 1},
                            plat::ValueArray{0, distance}, window->Cell(3, 2));
  }

  plat::gui::PeriodicTimer timer_;
  bool acted_ = false;
};

TEST_F(PickerWindowTest, ResultsOfTheWaysOut) {
  struct Case {
    const char* name;
    std::string extra;
    bool excel;
    std::function<void(JUV_DBINFO_Dialog*)> act;
    int result;
  };
  const Case cases[] = {
      {"Down, then Enter", "", false,
       [](JUV_DBINFO_Dialog* w) {
         Key(w, plat::gui::kKeyDown);
         Key(w, plat::gui::kKeyReturn);
       },
       6},
      {"Ctrl+Enter with an extra button", "~Extra", false,
       [](JUV_DBINFO_Dialog* w) { Key(w, plat::gui::kKeyCtrlReturn); }, -5},
      {"the extra button", "~Extra", false,
       [](JUV_DBINFO_Dialog* w) {
         plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, w->oPb_Extra);
       },
       -5},
      {"the Excel button", "", true,
       [](JUV_DBINFO_Dialog* w) {
         plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, w->oPb_Excel);
       },
       kPickerExcelExport},
      {"Esc", "", false, [](JUV_DBINFO_Dialog* w) { Key(w, plat::gui::kKeyEsc); }, 0},
      {"the wheel turned towards the user twice over a cell, then Enter", "", false,
       [](JUV_DBINFO_Dialog* w) {
         for (int i = 0; i < 2; ++i) Wheel(w, -120);
         Key(w, plat::gui::kKeyReturn);
       },
       7},
      {"the wheel turned away, then Enter", "", false,
       [](JUV_DBINFO_Dialog* w) {
         Wheel(w, 120);
         Key(w, plat::gui::kKeyReturn);
       },
       4},
      // The start record fits on the first page: the page begins at record 1.
      {"a double click on line 18", "", false,
       [](JUV_DBINFO_Dialog* w) {
         plat::gui::PostAppEvent(plat::gui::kEventLbDblClick, plat::ValueArray{1, 1}, {},
                                 w->Cell(18, 2));
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JuvDbInfoArgs args = Args();
    args.cExtraButton = c.extra;
    args.lButtonExcelExport = c.excel;
    WhenOpen(c.act);
    EXPECT_EQ(JUV_DBINFO(args), c.result);
    EXPECT_TRUE(acted_);
  }
  // The caller's work areas are as they were.
  EXPECT_EQ(Tables().Current()->alias(), "SLAND");
  plat::table::WorkArea* stexte = Tables().Find("STEXTE");
  EXPECT_EQ(stexte->recno(), 7u);
  EXPECT_EQ(stexte->order(), 0);
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(PickerWindowTest, EmptyRangeShowsTheMessageBeforeAnyWindow) {
  JuvDbInfoArgs args = Args();
  args.SKey = args.MinKey = "KDB";
  args.MaxKey = std::string("KDB\xFF");
  WhenOpen([](JUV_DBINFO_Dialog*) {});
  responder_.AnswerKey(kKeyReturn);
  EXPECT_EQ(JUV_DBINFO(args), 0);
  EXPECT_FALSE(acted_);
  ASSERT_EQ(responder_.MessageLines(), std::vector<std::string>{"Keine Daten gefunden!"});
  EXPECT_EQ(responder_.shown().back().picture, kPictureWarning);
  EXPECT_EQ(Tables().Find("STEXTE")->recno(), 7u);
}

TEST_F(PickerWindowTest, TitleLayoutAndPosition) {
  JUVDialog main(nullptr, nullptr, Point{100, 50}, Size{1000, 700});
  main.Create({.main = true});
  JUVDialog form(nullptr, nullptr, std::nullopt, Size{300, 200});
  form.Create({.size_block = false});
  ASSERT_TRUE(RegisterWindow("Formular", {}).ok());
  ASSERT_TRUE(SetWindowObject("Formular", static_cast<plat::gui::Dialog*>(&form)));

  JuvDbInfoArgs args;
  args.Datei = "SLAND";
  args.aFelder = {{.value = "KZ", .start = 1, .length = 3, .heading = "Kz", .picture = "fix"},
                  {.value = "BEZ", .start = 1, .length = 35, .heading = "Land"},
                  {.value = "RECNO()", .start = 1, .length = 1, .heading = "#"}};
  args.KeyNr = 1;
  args.SKey = args.MinKey = "";
  args.MaxKey = "\xFF";
  std::string title;
  bool form_enabled_while_open = true;
  std::vector<int> cell_ys;
  Size size;
  WhenOpen([&](JUV_DBINFO_Dialog* w) {
    title = w->title();
    size = w->size();
    form_enabled_while_open = form.enabled();
    cell_ys = {w->Cell(1, 1)->position().y, w->Cell(20, 1)->position().y,
               w->Cell(1, 3)->position().x};
    Key(w, plat::gui::kKeyEsc);
  });
  EXPECT_EQ(JUV_DBINFO(args), 0);
  EXPECT_EQ(title, " Datenbankauskunft 3.06 [SLAND/245] ");
  // The headings need our taller title bar, the columns the frame beside them.
  EXPECT_EQ(size, (Size{318 + 8, 395 + 12}));
  // The whole window, frame included, below the main window's title bar.
  EXPECT_EQ(args.position, (Point{764, 306}));
  EXPECT_EQ(args.position.y + size.height, 50 + 700 - kTitleBarHeight - 10);
  EXPECT_EQ(cell_ys, (std::vector<int>{40, 344, 290}));
  EXPECT_FALSE(form_enabled_while_open);
  EXPECT_TRUE(form.enabled());
  form.Destroy();
  main.Destroy();
}

TEST_F(PickerWindowTest, WorkAreaFilterAppliesToThePickersOwnArea) {
  JuvDbInfoArgs args = Args();
  // Only odd codes; the caller's own STEXTE keeps no filter.
  args.area_filter = PickerAreaFilter{"STEXTE",
                                      [](plat::table::WorkArea& area) {
                                        plat::Result<Value> kz = area.Get("KZ");
                                        return kz.ok() && std::stoi(kz->AsString()) % 2 == 1;
                                      },
                                      "ungerade"};
  std::string title;
  WhenOpen([&](JUV_DBINFO_Dialog* w) {
    title = w->title();
    Key(w, plat::gui::kKeyDown);
    Key(w, plat::gui::kKeyReturn);
  });
  EXPECT_EQ(JUV_DBINFO(args), 7);  // 5, then 7
  EXPECT_EQ(title, " Datenbankauskunft 3.06 [STEXTE/30]  ungerade");
  ASSERT_TRUE(Tables().Find("STEXTE")->Goto(2).ok());
  ASSERT_TRUE(Tables().Find("STEXTE")->Skip(1).ok());
  EXPECT_EQ(Tables().Find("STEXTE")->recno(), 3u);
}

TEST_F(PickerWindowTest, CallFromAnotherThreadRunsOnTheUiThread) {
  JuvDbInfoArgs args = Args();
  WhenOpen([](JUV_DBINFO_Dialog* w) { Key(w, plat::gui::kKeyReturn); });
  int result = -1;
  std::thread worker([&] { result = JUV_DBINFO(args); });
  plat::gui::JoinKeepingEventsFlowing(worker);
  EXPECT_EQ(result, 5);
}

// The picker as the documentation shows it: columns, buttons and the
// extra button's caption whole, readable, inside the window.
TEST_F(PickerWindowTest, LayoutWithExtraAndExcelButtonsIsClean) {
  JuvDbInfoArgs args = Args();
  args.SKey = "KDA001";
  args.nZeilen = 12;
  args.cExtraButton = "~Übernehmen";
  args.cKopfzeile = " Texte";
  args.lButtonExcelExport = true;
  args.aFelder[1].length = 50;
  std::vector<std::string> problems;
  WhenOpen([&](JUV_DBINFO_Dialog* w) {
    problems = plat::gui::LayoutProblems(*w);
    Key(w, plat::gui::kKeyEsc);
  });
  EXPECT_EQ(JUV_DBINFO(args), 0);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

// Not a test: the picker scripts/screenshot.sh pictures for the documentation.
//   JUV_WINDOW_TITLE=" Datenbankauskunft 3.06 [STEXTE/30]  Texte" scripts/screenshot.sh
//     docs/screens/picker.png build/framework/lookup/fw_lookup_test
//     --gtest_also_run_disabled_tests --gtest_filter=PickerWindowTest.DISABLED_Show
// The window stays until the program is ended.
TEST_F(PickerWindowTest, DISABLED_Show) {
  JuvDbInfoArgs args = Args();
  args.SKey = "KDA001";
  args.nZeilen = 12;
  args.cExtraButton = "~Übernehmen";
  args.cKopfzeile = " Texte";
  args.lButtonExcelExport = true;
  args.aFelder[1].length = 50;
  args.aSpecialColor = std::vector<PickerColorRule>{{"KZ", "004", 5, std::nullopt, 2}};
  for (;;) (void)JUV_DBINFO(args);
}

}  // namespace
}  // namespace juv
