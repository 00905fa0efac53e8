// The individual ranking's game-plan print through the recording engine:
// the record stream of games, current ranking and final table with their
// 22 fields, the refusal of an empty plan, and a cancelled pre-print
// dialog.
#include "util/tournament/windows/einzel_druck.h"

#include <fstream>
#include <map>
#include <sstream>

#include "framework/base/main_window_config.h"
#include "framework/print/engine_binding.h"
#include "platform/report/layout.h"
#include "platform/report/recording_engine.h"
#include "util/tournament/einzel_anzeige.h"
#include "util/tournament/einzel_test_fixture.h"

namespace juv::einzel {
namespace {

class EinzelDruckTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    OpenTables();
    oMainWindow().JUV_Local_Home = "C:\\Temp\\";
    std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "FRM" / "LOCAX");
  }

  // One printed record: its fields in order of definition, by name.
  struct Record {
    std::vector<std::string> names;
    std::map<std::string, std::string> values;
  };

  // The records handed over with LlPrintFields, each with the fields
  // defined since the one before.
  std::vector<Record> Printed() const {
    std::vector<Record> records;
    Record current;
    for (const plat::report::RecordingEngine::Call& call : engine_.calls()) {
      if (call.operation == "LlDefineFieldStart") current = {};
      if (call.operation == "LlDefineFieldExt" && call.args.size() >= 3) {
        if (!current.values.contains(call.args[1])) current.names.push_back(call.args[1]);
        current.values[call.args[1]] = call.args[2];
      }
      if (call.operation == "LlPrintFields") {
        records.push_back(current);
        current = {};
      }
    }
    return records;
  }

  plat::report::RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
};

TEST_F(EinzelDruckTest, GamesCurrentRankingAndFinalTableGoOutWithTwentyTwoFields) {
  Player({.id = "001", .name = "Anna"});
  Player({.id = "002", .name = "Bernd"});
  Player({.id = "003", .name = "Cem"});
  Player({.id = "004", .name = "Dora"});
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  Game("002", {"001", "002", "004", "003"}, 5, 1, "J", "N");
  Game("003", {"002", "001", "003", "004"}, 5, 2, "J", "N");
  Game("004", {"003", "004", "001", "002"}, 5, 4, "J", "N");
  Game("005", {"001", "003", "002", "009"});
  EinzelTurnier turnier;
  turnier.Team_Punkte_Berechnen();
  EinzelDruck druck(turnier);
  druck.cTurniername = " Pokal 2011 ";
  int focused = 0;
  druck.focus_ergebnis = [&] { ++focused; };
  druck.bPreDruck = [](const PreDruckArgs& args) {
    EXPECT_EQ(args.cFrmPfad, "F:\\ALLGEM\\FRM\\LOCAX\\Kickerturnier2\\");
    return PreDruckErgebnis{.cFormular = "Kickerspielplan_Std.lst", .nAnzahl = 1};
  };
  EXPECT_TRUE(druck.Druck_Spielplan());
  EXPECT_EQ(focused, 1);
  EXPECT_EQ(engine_.Variable("Turnier_Name")->content, "Pokal 2011");

  const std::vector<Record> records = Printed();
  // Five games, four current ranking rows, four final rows (the unknown
  // player 009 has no row).
  ASSERT_EQ(records.size(), 5u + 4u + 4u);
  std::string parts;
  for (const Record& r : records) {
    EXPECT_EQ(r.names.size(), 22u);
    EXPECT_EQ(r.names, records[0].names);
    parts += r.values.at("_Teil_Nr_");
  }
  EXPECT_EQ(parts, "1111122223333");
  const Record& game = records[4];
  EXPECT_EQ(game.values.at("Spiel_NR"), "005");
  EXPECT_EQ(game.values.at("Spiel_Team_1_Name"), "Anna & Cem");
  EXPECT_EQ(game.values.at("Spiel_Team_2_Name"), "Bernd & 009???");
  EXPECT_EQ(game.values.at("Spiel_Team_2_Spieler_2"), "ID: 009");
  EXPECT_EQ(game.values.at("Spiel_Nr_Team_1_Spieler_2"), "5");
  EXPECT_EQ(game.values.at("Spiel_Tore_Team_1"), "0");
  EXPECT_EQ(records[0].values.at("Spiel_Tore_Team_2"), "3");
  // 001 and 002 won three of four games: first, sharing the place.
  const Record& best = records[5];
  EXPECT_EQ(best.values.at("Tabelle_ProzWin"), "75,00");
  EXPECT_EQ(best.values.at("Tabelle_Rang"), "1");
  EXPECT_EQ(records[6].values.at("Tabelle_Rang"), "1");
  EXPECT_EQ(records[7].values.at("Tabelle_Rang"), "3");
  EXPECT_EQ(best.values.at("Spiel_NR"), "");
  EXPECT_EQ(best.values.at("Tabelle_AnzSpiele"), "4");
  EXPECT_EQ(records[9].values.at("Tabelle_ProzWin"), "75,00");
  EXPECT_EQ(records[12].values.at("Tabelle_ProzWin"), "25,00");
  EXPECT_EQ(engine_.CallsOf("LlJobClose").size(), 1u);
}

TEST_F(EinzelDruckTest, AnEmptyPlanOrACancelledDialogPrintsNothing) {
  EinzelTurnier turnier;
  EinzelDruck druck(turnier);
  int focused = 0;
  druck.focus_ergebnis = [&] { ++focused; };
  druck.bPreDruck = [](const PreDruckArgs&) { return PreDruckErgebnis{}; };
  Oks(1);
  EXPECT_FALSE(druck.Druck_Spielplan());
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Der Spielplan wurde noch nicht erstellt!"});
  EXPECT_EQ(focused, 0);
  Players(4);
  Game("001", {"001", "002", "003", "004"});
  EXPECT_FALSE(druck.Druck_Spielplan());
  EXPECT_EQ(focused, 1);
  EXPECT_TRUE(engine_.CallsOf("LlJobOpen").empty());
  // The window's format: "100,00", not "100.0000".
  for (const auto& [n, shown] : {std::pair{66.66666, "66,67"}, {100.0, "100,00"}, {0.0, "0,00"}}) {
    EXPECT_EQ(DruckProzent(n), shown);
    EXPECT_EQ(DruckProzent(n), ProzentText(n));
  }
}

TEST(EinzelDruckFormTest, TheShippedGamePlanFormShowsTheFields) {
  const std::string file = JUV_SOURCE_DIR "/resources/reports/kickerturnier2/Kickerspielplan_Std.lst";
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  plat::Result<plat::report::Layout> layout = plat::report::ParseLayout(text.str(), file);
  ASSERT_TRUE(layout.ok()) << layout.status().message();
  EXPECT_EQ(layout->kind, plat::report::FormKind::kList);
  for (const char* field : {"_Teil_Nr_", "Spiel_Team_1_Name", "Tabelle_ProzWin"})
    EXPECT_NE(text.str().find(field), std::string::npos) << field;
}

}  // namespace
}  // namespace juv::einzel
