#include "util/app/window_registry_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "util/app/start_test_fixture.h"

namespace juv {
namespace {

using Entries = std::vector<OpenListEntry>;

class WindowRegistryRowsTest : public StartTest {};

int OpenAreas() {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  int open = 0;
  for (int n = 1; n <= plat::table::kMaxWorkAreas; ++n) open += tables.At(n) != nullptr;
  return open;
}

TEST_F(WindowRegistryRowsTest, WritesTheThirtyNineRowsInOrder) {
  FillUtilWindowRegistry();
  const std::vector<WindowRow> rows = aJUVWindows();
  ASSERT_EQ(rows.size(), 39u);
  const char* const some_names[] = {"MainWindow",    "Win_U_DBMANU",   "Win_DBF_to_SQL",
                                    "Win_H_RBET_1",  "Win_BLZ_Import", "Brel_BEWDAT_Loeschen",
                                    "WinModal_Dummy"};
  const int some_rows[] = {1, 2, 9, 13, 23, 33, 39};
  for (size_t i = 0; i < std::size(some_rows); ++i) {
    SCOPED_TRACE(some_names[i]);
    EXPECT_EQ(rows[some_rows[i] - 1].name, some_names[i]);
  }
  std::set<std::string> names;
  for (const WindowRow& row : rows) {
    EXPECT_EQ(row.window, nullptr) << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
  }
}

TEST_F(WindowRegistryRowsTest, OpenListsHoldTheirTablesAliasesAndModes) {
  FillUtilWindowRegistry();
  struct Case {
    const char* window;
    Entries entries;
  };
  const Case cases[] = {
      {"MainWindow", {}},
      {"Win_STEXTE", {{"STEXTE ALIAS STEXTE_S", "SHARED"}, {"STEXTE ALIAS STEXTE", "READONLY"}}},
      {"Win_SMEMO", {{"SMEMO ALIAS SMEMO_S", "SHARED"}, {"SMEMO ALIAS SMEMO", "READONLY"}}},
      {"Win_BLZ_Import", {{"SBLZ  ALIAS SBLZ", "EXCLUSIVE"}}},
      {"Win_H_RBET_2",
       {{"RBET   ALIAS RBET_S", "SHARED"},
        {"SMAT01 ALIAS SMAT01", "READONLY"},
        {"STEXTE ALIAS STEXTE", "READONLY"},
        {"RKUND  ALIAS RKUND", "READONLY"},
        {"RPSEUD ALIAS RPSEUD", "READONLY"}}},
      {"Win_H_EinArt", {{"STEXTE ALIAS STEXTE", "READONLY"}}},
      {"AKM_AbrechnungsImport",
       {{"GIDATA ALIAS GIDATA", "SHARED"}, {"STEXTE ALIAS STEXTE", "READONLY"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const std::optional<WindowRow> row = FindWindow(c.window);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->open_list, c.entries);
  }

  const std::optional<WindowRow> kicker = FindWindow("KickerEinzel");
  ASSERT_TRUE(kicker.has_value());
  ASSERT_EQ(kicker->open_list.size(), 10u);
  EXPECT_EQ(kicker->open_list[9], (OpenListEntry{"ETRANK ALIAS ETRANK_4", "READONLY"}));

  const std::optional<WindowRow> deletion = FindWindow("Brel_BEWDAT_Loeschen");
  ASSERT_TRUE(deletion.has_value());
  ASSERT_EQ(deletion->open_list.size(), 135u);
  EXPECT_EQ(deletion->open_list.front(), (OpenListEntry{"ASBET ALIAS ASBET", "EXCLUSIVE"}));
  EXPECT_EQ(deletion->open_list.back(), (OpenListEntry{"SABDOK ALIAS SABDOK", "EXCLUSIVE"}));
  for (const OpenListEntry& entry : deletion->open_list) {
    ASSERT_TRUE(SplitOpenListEntry(entry.text).has_value()) << entry.text;
    EXPECT_EQ(entry.mode, "EXCLUSIVE");
  }
}

TEST_F(WindowRegistryRowsTest, NamesMatchRegardlessOfCase) {
  FillUtilWindowRegistry();
  EXPECT_TRUE(FindWindow("MainWindow").has_value());
  EXPECT_TRUE(FindWindow("mainwindow").has_value());
  EXPECT_FALSE(FindWindow("MainWindow ").has_value());
  EXPECT_TRUE(OEFFNEN("MainWindow"));  // no tables: opens nothing and succeeds
}

TEST_F(WindowRegistryRowsTest, AWindowOpenedTwiceOpensItsTablesOnce) {
  FillUtilWindowRegistry();
  SetTableRegistry({{"STEXTE", 0, PublicVars().Tonvera + R"(\ALLGEM\DATEN\)"}});
  MakeStexte();
  int made = 0;
  int raised = 0;
  static const int kWindow = 0;
  WindowMaker maker{.make =
                        [&] {
                          ++made;
                          return static_cast<const void*>(&kWindow);
                        },
                    .to_front = [&](const void*) { ++raised; }};

  EXPECT_EQ(OpenRegisteredWindow("Win_STEXTE", "Win_STEXTE", maker), &kWindow);
  EXPECT_EQ(OpenAreas(), 2);  // STEXTE_S and STEXTE
  EXPECT_EQ(OpenRegisteredWindow("Win_STEXTE", "Win_STEXTE", maker), &kWindow);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(OpenAreas(), 2);

  // Closed and opened again: the window and its tables are new.
  CloseRegisteredWindow("Win_STEXTE");
  EXPECT_EQ(OpenAreas(), 0);
  EXPECT_EQ(OpenRegisteredWindow("Win_STEXTE", "Win_STEXTE", maker), &kWindow);
  EXPECT_EQ(made, 2);
}

TEST_F(WindowRegistryRowsTest, RefusesUnknownWindowsAndTablesThatDoNotOpen) {
  FillUtilWindowRegistry();
  SetTableRegistry({{"STEXTE", 0, PublicVars().Tonvera + R"(\ALLGEM\DATEN\)"}});
  int made = 0;
  WindowMaker maker{.make = [&] {
    ++made;
    return static_cast<const void*>(&made);
  }};
  EXPECT_EQ(OpenRegisteredWindow("Win_Unbekannt", "Win_Unbekannt", maker), nullptr);
  EXPECT_EQ(OpenRegisteredWindow("Win_STEXTE", "Win_STEXTE", maker), nullptr);  // no STEXTE.DBF
  EXPECT_EQ(made, 0);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Fenster Win_Unbekannt ist noch nicht definiert!"),
      lines.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Das Öffnen der Dateien für das Fenster 'Win_STEXTE'"),
      lines.end());
  EXPECT_EQ(FindWindow("Win_STEXTE")->window, nullptr);
}

}  // namespace
}  // namespace juv
