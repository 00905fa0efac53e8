#include "util/app/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/server_connect.h"
#include "framework/base/program_end.h"
#include "framework/dialogs/window_list.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "util/app/start_test_fixture.h"

namespace juv {
namespace {

std::vector<std::string> Titles(const std::vector<SubMenuSpec>& menu) {
  std::vector<std::string> titles;
  for (const SubMenuSpec& sub : menu) titles.push_back(sub.title);
  return titles;
}

const SubMenuSpec& Sub(const std::vector<SubMenuSpec>& menu, const std::string& title) {
  for (const SubMenuSpec& sub : menu) {
    if (sub.title == title) return sub;
  }
  static const SubMenuSpec none;
  ADD_FAILURE() << "no submenu " << title;
  return none;
}

class MainMenuTest : public StartTest {};

TEST_F(MainMenuTest, MenuBarFollowsTheFilesFoundAtStart) {
  struct Case {
    MenuConditions conditions;
    std::vector<std::string> tail;  // the titles after "Yorvel"
    std::string first_help_item;
  };
  const Case cases[] = {
      {{false, false, false}, {"~Hilfe"}, "Info"},
      {{true, false, true}, {"Kicker", "~Hilfe"}, "~Handbuch benutzen"},
      {{false, true, false}, {"Kicker (Einzel)", "~Hilfe"}, "Info"},
      {{true, true, false}, {"Kicker", "Kicker (Einzel)", "~Hilfe"}, "Info"},
  };
  const std::vector<std::string> head = {
      "~Datei",  "Daten~pflege", "~Hilfsprogramme", "Specials",     "CWR",   "VEO Musik",
      "Zelmora", "Zorquist",     "Quistar FFM",     "Quistar ZIVO", "Yorvel"};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.tail));
    const std::vector<SubMenuSpec> menu = MainMenuSpec(c.conditions);
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(Titles(menu), expected);
    EXPECT_EQ(menu.back().items.front().caption, c.first_help_item);
  }
}

TEST_F(MainMenuTest, ItemsHaveTheirCaptionsAndActions) {
  const std::vector<SubMenuSpec> menu = MainMenuSpec({true, true, true});
  struct Case {
    const char* submenu;
    size_t index;
    const char* caption;
    const char* function;
    std::optional<plat::Value> argument;
  };
  const Case cases[] = {
      {"~Datei", 0, "Schnellstartbuttons einrichten", "JUV_SchnellstartButtons", std::nullopt},
      {"~Datei", 2, "Alle Benutzer abmelden (Advantage Database Server)",
       "ADS_AlleBenutzerAbmelden", plat::Value(true)},
      {"~Datei", 5, "Beenden", "APPQUIT", std::nullopt},
      {"Daten~pflege", 3, "~4 Standardtexte", "Win_STEXTE", std::nullopt},
      {"~Hilfsprogramme", 6, "~7 Import PLZ-Verzeichnis (muss immer  getestet werden!)",
       "U_PLZ_Import", std::nullopt},
      {"~Hilfsprogramme", 13, "~E Mailversand sperren ASBET/GEMABT/VARTAS", "H_Mailversand_Sperren",
       std::nullopt},
      {"Specials", 0, R"(~1 !! DBF zu TXT Konverter Tonvera -> C:\Tonvera\_TXT_Export_\)",
       "Win_DBF_to_TXT", std::nullopt},
      {"Specials", 8, "~9 Kreditkarten verschlüsseln VKUND", "JUV_KK_Verschluesseln",
       plat::Value("VKUND")},
      {"CWR", 1, "~2 KVR: TT-Import rückgängig machen (TT/Werkstamm/CWR)", "CWR_Import_DEL",
       plat::Value("KVR")},
      {"VEO Musik", 6, "- Import Soundfile-Namen", "VEO_Import_SFNamen", std::nullopt},
      {"Quistar FFM", 0, "~X Lagerbestände aus Zivo importieren", "QS_ImportBestand",
       plat::Value(true)},
      {"Quistar ZIVO", 0, "~X Lagerbestände für Frankfurt exportieren", "QW_ExportBestand",
       plat::Value(true)},
      {"Yorvel", 0, "~1 aktuell nix.", "Yorvel_Nix", std::nullopt},
      {"Kicker (Einzel)", 1, "~2 Kickerturnier (Einzel) Monitor", "KickerEinzel_Monitor",
       std::nullopt},
      {"~Hilfe", 2, "Extrafenster für Zwischenablage erzeugen", "JUV_Dummy_MemoEdit", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const SubMenuSpec& sub = Sub(menu, c.submenu);
    ASSERT_LT(c.index, sub.items.size());
    const MenuItemSpec& item = sub.items[c.index];
    EXPECT_EQ(item.caption, c.caption);
    EXPECT_EQ(item.action.function, c.function);
    EXPECT_EQ(item.action.argument.has_value(), c.argument.has_value());
    if (c.argument && item.action.argument) {
      EXPECT_TRUE(item.action.argument->ExactlyEquals(*c.argument));
    }
  }
  const size_t counts[] = {6, 5, 14, 14, 2, 12, 4, 2, 7, 7, 1, 2, 2, 3};
  for (size_t i = 0; i < menu.size(); ++i) {
    SCOPED_TRACE(menu[i].title);
    EXPECT_EQ(menu[i].items.size(), counts[i]);
  }
}

// The server items need a server that keeps a list of users; without one
// they are disabled and say why.
TEST_F(MainMenuTest, ServerItemsWaitForAServerWithAUserList) {
  plat::gui::EnsureApplication();
  aoMainMenu().clear();
  for (const char* name : {"ADS_Anzeige_Aktive_Benutzer", "ADS_AlleBenutzerAbmelden"}) {
    RegisterMenuFunction(name, [](const std::optional<plat::Value>&) {});
  }
  ASSERT_FALSE(HasMainDictionary());
  plat::gui::Dialog window(nullptr, nullptr, {0, 0}, {640, 460}, {}, false);
  window.Create();
  auto* bar = new plat::gui::MenuBar(&window);
  MenuCreate(bar, MainMenuSpec({}));
  bar->Create();
  plat::gui::Menu* datei = bar->menus()[0];
  for (int item : {2, 3}) {
    SCOPED_TRACE(item);
    EXPECT_FALSE(datei->item_enabled(item));
    EXPECT_EQ(datei->item_tip(item),
              "Nicht verfügbar: kein Server mit Benutzerliste (Data Dictionary) verbunden");
  }
  EXPECT_EQ(datei->item_tip(6), "");  // Beenden
  EXPECT_EQ(MenuFunctionUnavailable("Yorvel_Unbekannt"), "in diesem Programm nicht vorhanden");
  for (const char* name : {"ADS_Anzeige_Aktive_Benutzer", "ADS_AlleBenutzerAbmelden"}) {
    UnregisterMenuFunction(name);
  }
  aoMainMenu().clear();
  window.Destroy();
}

TEST_F(MainMenuTest, BuiltMenuDisablesWhatIsNotPartOfTheProgram) {
  plat::gui::EnsureApplication();
  aoMainMenu().clear();
  bool opened = false;
  RegisterMenuFunction("Win_STEXTE", [&](const std::optional<plat::Value>&) { opened = true; });
  plat::gui::Dialog window(nullptr, nullptr, {0, 0}, {640, 460}, {}, false);
  window.Create();
  auto* bar = new plat::gui::MenuBar(&window);
  EXPECT_EQ(AppMenu(bar), bar);
  EXPECT_EQ(AppMenu(), bar);
  MenuCreate(bar, MainMenuSpec({}));
  bar->Create();
  ASSERT_EQ(aoMainMenu().size(), 12u);
  ASSERT_EQ(bar->menus().size(), 12u);

  plat::gui::Menu* datei = bar->menus()[0];
  plat::gui::Menu* pflege = bar->menus()[1];
  EXPECT_FALSE(datei->item_enabled(1));  // the quick-start set-up is not built
  EXPECT_TRUE(datei->item_enabled(6));   // Beenden
  EXPECT_TRUE(pflege->item_enabled(4));  // registered above
  EXPECT_FALSE(pflege->item_enabled(5));

  EXPECT_TRUE(RunMenuAction({"Win_STEXTE", std::nullopt}));
  EXPECT_TRUE(opened);
  EXPECT_FALSE(RunMenuAction({"Win_SMEMO", std::nullopt}));
  EXPECT_THROW(RunMenuAction({"APPQUIT", std::nullopt}), ProgramEnd);
  (void)RunMenuAction({"Yorvel_Nix", std::nullopt});
  EXPECT_EQ(responder_.MessageLines().back(), "aktuell nix YV...");

  UnregisterMenuFunction("Win_STEXTE");
  aoMainMenu().clear();
  window.Destroy();
}

}  // namespace
}  // namespace juv
