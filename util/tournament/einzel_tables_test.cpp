// The individual ranking's settings and the name and game-number look-ups.
#include "util/tournament/einzel_tables.h"

#include "util/tournament/einzel_test_fixture.h"

namespace juv::einzel {
namespace {

class EinzelTablesTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    OpenTables();
    Player({.id = "001", .name = "Anna   "});
    Player({.id = "002", .name = "Bernd"});
  }
};

TEST_F(EinzelTablesTest, NamesOfPlayersAndPairsShowMissingIdsWithQuestionMarks) {
  struct Case {
    const char* id_1;
    const char* id_2;
    const char* team;
  } cases[] = {
      {"001", "002", "Anna & Bernd"},
      {"001", "017", "Anna & 017???"},
      {"016", "002", "016??? & Bernd"},
      {"016", "017", "016??? & 017???"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTeamName(c.id_1, c.id_2), c.team) << c.team;
  EXPECT_EQ(GetPlayerName("001"), "Anna");
  EXPECT_EQ(GetPlayerName("009"), "???");
}

TEST_F(EinzelTablesTest, APlayersRunningGameNumberCountsHisGamesUpToTheOneAsked) {
  Player({.id = "003"});
  Player({.id = "004"});
  Player({.id = "005"});
  Game("001", {"001", "002", "003", "004"});
  Game("002", {"002", "003", "004", "005"});
  Game("003", {"002", "003", "004", "005"});
  Game("004", {"002", "001", "004", "005"});
  Game("005", {"002", "003", "004", "005"});
  Game("006", {"002", "003", "004", "001"});
  plat::table::WorkArea* games = plat::table::CurrentTableContext().Find("ETGAME");
  ASSERT_TRUE(games->Goto(3).ok());
  EXPECT_EQ(GetSpielNummerFuerSpieler("005", "001"), 2);
  EXPECT_EQ(GetSpielNummerFuerSpieler("006", "001"), 3);
  EXPECT_EQ(GetSpielNummerFuerSpieler("006", "009"), 0);
  EXPECT_EQ(GetSpielNummerFuerSpieler("000", "002"), 0);
  EXPECT_EQ(games->recno(), 3u);
}

TEST_F(EinzelTablesTest, TheMainWindowWritesItsDefaultsAndTheMonitorKeepsTheName) {
  std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "INITS");
  EinzelSettings window;
  LoadEinzelSettings(window, MainWindowSettingNames());
  EXPECT_EQ(window.cGrafik_Pfad, "F:\\Allgem\\Grafik\\");
  EinzelSettings monitor{.cTurniername = "Pokal 2019"};
  responder_.AnswerKey(kKeyReturn);  // the new name reported once
  LoadEinzelSettings(monitor, MonitorSettingNames());
  EXPECT_EQ(monitor.cTurniername, "Pokal 2011");
  EXPECT_EQ(monitor.nIntervall_Monitor, 20);
  const std::string file = Get("F/ALLGEM/INITS/Kickerturnier2.QPI");
  EXPECT_NE(file.find("nIntervall_Anzeige"), std::string::npos) << file;
  EXPECT_NE(file.find("nIntervall_Monitor"), std::string::npos) << file;
  // The password never goes into the file every workstation reads.
  EXPECT_EQ(file.find("Passwort"), std::string::npos) << file;
  EXPECT_EQ(ThreeDigits(7), "007");
  EXPECT_EQ(ThreeDigits(999), "999");
}

TEST_F(EinzelTablesTest, AnIntervalOutsideOneSecondToAnHourKeepsTheDefault) {
  std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "INITS");
  const struct {
    const char* value;
    double anzeige;
    double monitor;
  } cases[] = {
      {"0", 60, 20},   {"-3", 60, 20},       {"x", 60, 20},
      {"0.5", 60, 20}, {"3601", 60, 20},     {"99999999999", 60, 20},
      {"1", 1, 1},     {"3600", 3600, 3600}, {"30", 30, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Put("F/ALLGEM/INITS/Kickerturnier2.QPI", std::string("cTurniername=Pokal\r\n") +
                                                 "nIntervall_Anzeige=" + c.value + "\r\n" +
                                                 "nIntervall_Monitor=" + c.value + "\r\n");
    EinzelSettings settings;
    LoadEinzelSettings(settings, {"cTurniername", "nIntervall_Anzeige", "nIntervall_Monitor"});
    EXPECT_EQ(settings.nIntervall_Anzeige, c.anzeige);
    EXPECT_EQ(settings.nIntervall_Monitor, c.monitor);
  }
}

}  // namespace
}  // namespace juv::einzel
